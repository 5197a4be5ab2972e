// The preferences store: first run, reading, critical values, thresholds, saving.
#include "admin/frame/AdminPrefs.h"

#include "platform/Registry.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace arkadmin;

namespace {

// Each test gets its own temporary folder and registry file, so it starts without the preferences
// key. Tests change values through registry() and read them back through a store, which checks the
// stored form and the loaded form separately.
class AdminPrefsStore : public ::testing::Test
{
protected:
    platform::Registry& registry() { return *m_registry; }
    // Every call builds a new store over the same registry and folder, so what a later call sees
    // has come through the registry and not from an earlier store object.
    PrefsStore store() { return PrefsStore(*m_registry, m_folder.path()); }
    const std::string key{PrefsStore::kKey};

    // Must stay declared before m_registry: the registry's path is built from this folder during
    // initialization, and the reverse order of destruction closes the registry before the folder
    // object goes.
    TempFolder m_folder;
    std::unique_ptr<platform::Registry> m_registry = std::make_unique<platform::Registry>(m_folder / "registry.db");
};

TEST_F(AdminPrefsStore, FirstRunCreatesTheKeyWithEveryDefault)
{
    PrefsStore prefsStore = store();
    const PrefsStore::Loaded loaded = prefsStore.load();
    EXPECT_EQ(loaded.outcome, PrefsStore::Outcome::Created);
    EXPECT_EQ(loaded.prefs, prefsStore.defaults());
    // A stored 0 is returned as 0. Only a missing or wrongly typed Splitter becomes 170 on
    // loading, as the later tests check.
    EXPECT_EQ(loaded.splitter, 0) << "the main form turns 0 into 170";
    EXPECT_EQ(loaded.chartChoice, 0);

    // The final slash is part of the stored text, so the same strings serve for the loaded
    // preferences here and for the raw registry values below.
    const std::string logs = (m_folder.path() / "logs").string() + "/";
    const std::string scripts = (m_folder.path() / "scripts").string() + "/";
    EXPECT_EQ(loaded.prefs.LogDir, logs);
    EXPECT_EQ(loaded.prefs.ScriptDir, scripts);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "logs"));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "scripts"));

    struct Number
    {
        const char* name;
        uint32_t value;
    } numbers[] = {
        {"ConfirmDel", 1},
        {"Debug", 0},
        {"FileWarning", 1},
        {"IsOperator", 0},
        {"HasLabelPrn", 0},
        {"BufferLines", 250},
        {"TimeOutSecs", 60},
        {"ChartChoice", 0},
        {"Splitter", 0},
        {"CmdConsWColor", 0xFF0000},
        {"CmdConsTColor", 0xFFFFFF},
        {"CWFontSize", 8},
        {"CWFontHeight", 11},
        {"CWFontPitch", 0},
        {"CWFontStyle", 0},
        {"CWWinBackColor", 0},
        {"CWWinTextColor", 0xFFFF00},
        {"CWWinWidth", 583},
        {"CWWinHeight", 387},
    };
    // Reads the registry directly, so that a wrong value name or type shows even if loading and
    // saving agreed on it.
    for (const Number& n : numbers) {
        const auto value = registry().readDword(key, n.name);
        ASSERT_TRUE(value) << n.name;
        EXPECT_EQ(value.value(), n.value) << n.name;
    }
    struct Text
    {
        const char* name;
        std::string value;
    } texts[] = {
        {"XferDest", ""},
        {"QNRelease", "4.2"},
        {"LogDir", logs},
        {"ScriptDir", scripts},
        {"CWFontName", "Courier New"},
        {"ChartThlds", "90,95,90,95,90,95,90,95,90,95,90,95,90,95,"},
    };
    for (const Text& t : texts) {
        const auto value = registry().readString(key, t.name);
        ASSERT_TRUE(value) << t.name;
        EXPECT_EQ(value.value(), t.value) << t.name;
    }
    EXPECT_FALSE(registry().valueExists(key, "LoginSeed")) << "never created";

    // The same store object now finds the key, so the outcome changes from Created to Read.
    const PrefsStore::Loaded again = prefsStore.load();
    EXPECT_EQ(again.outcome, PrefsStore::Outcome::Read);
    EXPECT_EQ(again.prefs, loaded.prefs) << "the second start reads what the first wrote";
}

TEST_F(AdminPrefsStore, ReadsAnExistingKey)
{
    // The first load fills in every critical value. Without it the hand-written values below would
    // not be enough for the outcome Read.
    ASSERT_EQ(store().load().outcome, PrefsStore::Outcome::Created);
    ASSERT_TRUE(registry().writeDword(key, "TimeOutSecs", 120));
    ASSERT_TRUE(registry().writeDword(key, "Debug", 1));
    ASSERT_TRUE(registry().writeDword(key, "LoginSeed", 1));
    ASSERT_TRUE(registry().writeString(key, "LogDir", "/var/log/helmgate"));
    ASSERT_TRUE(registry().writeString(key, "ScriptDir", "/srv/scripts/"));
    ASSERT_TRUE(registry().deleteValue(key, "XferDest"));
    ASSERT_TRUE(registry().writeDword(key, "ChartChoice", 3));
    ASSERT_TRUE(registry().deleteValue(key, "Splitter"));
    ASSERT_TRUE(registry().writeString(key, "ChartThlds", "80,85"));

    const PrefsStore::Loaded loaded = store().load();
    ASSERT_EQ(loaded.outcome, PrefsStore::Outcome::Read);
    EXPECT_EQ(loaded.prefs.TimeOutSecs, 120);
    EXPECT_TRUE(loaded.prefs.Debug);
    EXPECT_TRUE(loaded.prefs.LoginSeed);
    EXPECT_EQ(loaded.prefs.LogDir, "/var/log/helmgate/") << "a trailing slash is added";
    EXPECT_EQ(loaded.prefs.ScriptDir, "/srv/scripts/");
    EXPECT_EQ(loaded.prefs.XferDest, "") << "a missing text reads as empty";
    EXPECT_EQ(loaded.chartChoice, 3);
    EXPECT_EQ(loaded.splitter, 170) << "a missing tree width";
    EXPECT_EQ(loaded.prefs.ChartThlds[0], (ChartThreshold{80, 85}));
    // "80,85" fills only the first pair. The others become 50,50, not the 90,95 that a first run
    // writes.
    for (size_t i = 1; i < loaded.prefs.ChartThlds.size(); ++i)
        EXPECT_EQ(loaded.prefs.ChartThlds[i], (ChartThreshold{50, 50})) << i;
}

TEST_F(AdminPrefsStore, MissingOrWrongCriticalValues)
{
    // Damaging any one of these gives MissingCritical. Splitter and LoginSeed are not among them
    // because they have fallbacks, tested after the loop.
    const char* critical[] = {"ConfirmDel", "BufferLines", "TimeOutSecs", "FileWarning",
                              "IsOperator", "HasLabelPrn", "Debug",       "ChartChoice"};
    for (const char* name : critical) {
        for (bool wrongType : {false, true}) {
            // The key is made anew for each case, so exactly one value is damaged at a time. The
            // result is not asserted because the first pass has no key to delete.
            registry().deleteTree(key);
            ASSERT_EQ(store().load().outcome, PrefsStore::Outcome::Created);
            if (wrongType)
                ASSERT_TRUE(registry().writeString(key, name, "1"));
            else
                ASSERT_TRUE(registry().deleteValue(key, name));
            const PrefsStore::Loaded loaded = store().load();
            EXPECT_EQ(loaded.outcome, PrefsStore::Outcome::MissingCritical) << name << (wrongType ? " wrong" : "");
            // A wrongly typed value is still there by the test's own doing, so this can fail only
            // for a deleted value that the load has put back.
            EXPECT_FALSE(registry().valueExists(key, name) && !wrongType) << "no defaults written: " << name;
        }
    }

    ASSERT_TRUE(registry().deleteTree(key));
    ASSERT_EQ(store().load().outcome, PrefsStore::Outcome::Created);
    ASSERT_TRUE(registry().writeString(key, "LoginSeed", "yes"));
    ASSERT_TRUE(registry().writeString(key, "Splitter", "wide"));
    const PrefsStore::Loaded loaded = store().load();
    EXPECT_EQ(loaded.outcome, PrefsStore::Outcome::Read) << "the two values with fallbacks";
    EXPECT_FALSE(loaded.prefs.LoginSeed);
    EXPECT_EQ(loaded.splitter, 170);
}

TEST_F(AdminPrefsStore, ChartThresholdTexts)
{
    struct Case
    {
        const char* text;
        ChartThreshold first;
        ChartThreshold last;
    } cases[] = {
        {"90,95,90,95,90,95,90,95,90,95,90,95,70,75,", {90, 95}, {70, 75}},
        {"90,95,90,95,90,95,90,95,90,95,90,95,70,75", {90, 95}, {70, 75}}, // no final comma
        {"", {50, 50}, {50, 50}},
        {"x,95", {50, 95}, {50, 50}},
        {",,", {50, 50}, {50, 50}},
        {" 80 , 85", {80, 85}, {50, 50}},
    };
    for (const Case& c : cases) {
        // Each number falls back to 50 on its own: "x,95" gives 50 and 95, while the last pair,
        // absent from that text, gives 50,50.
        const ChartThresholds thresholds = parseChartThresholds(c.text);
        EXPECT_EQ(thresholds.front(), c.first) << c.text;
        EXPECT_EQ(thresholds.back(), c.last) << c.text;
    }
    ChartThresholds thresholds;
    // Changing the last of the seven pairs makes the round trip fail if formatting or parsing
    // stops one pair short.
    thresholds[6] = {10, 20};
    EXPECT_EQ(parseChartThresholds(formatChartThresholds(thresholds)), thresholds);
}

TEST_F(AdminPrefsStore, SavingWritesTheDialogsValues)
{
    // Saving needs an existing key and does not create one. The load further down creates it,
    // which is why the same calls then succeed.
    PrefsStore prefsStore = store();
    EXPECT_FALSE(prefsStore.save(prefsStore.defaults())) << "no key, nothing written";
    EXPECT_FALSE(prefsStore.saveSplitter(200));
    EXPECT_FALSE(registry().keyExists(key));

    TrecPrefs prefs = prefsStore.load().prefs;
    prefs.ConfirmDel = false;
    prefs.BufferLines = 100;
    // Zero must come back as 0 and not be taken for a missing value.
    prefs.TimeOutSecs = 0;
    prefs.IsOperator = true;
    prefs.Debug = true;
    prefs.XferDest = "/home/admin/transfers";
    prefs.LogDir = "";
    prefs.ChartThlds[2] = {60, 70};
    ASSERT_TRUE(prefsStore.save(prefs));
    // The tree width is not part of TrecPrefs, so it has a save call of its own.
    ASSERT_TRUE(prefsStore.saveSplitter(240));

    EXPECT_EQ(registry().readString(key, "XferDest").valueOr({}), "/home/admin/transfers")
        << "written as XFerDest, the same value";
    // A first run writes 19 numbers and 6 texts, 25 in all. A differently spelled XferDest kept as
    // a separate value, or a newly written LoginSeed, would make it 26.
    EXPECT_EQ(registry().valueNames(key).size(), 25u) << "no second value";
    const PrefsStore::Loaded loaded = prefsStore.load();
    EXPECT_FALSE(loaded.prefs.ConfirmDel);
    EXPECT_EQ(loaded.prefs.BufferLines, 100);
    EXPECT_EQ(loaded.prefs.TimeOutSecs, 0);
    EXPECT_TRUE(loaded.prefs.IsOperator);
    EXPECT_TRUE(loaded.prefs.Debug);
    // The slash is added on loading: the registry text checked above still has none.
    EXPECT_EQ(loaded.prefs.XferDest, "/home/admin/transfers/");
    EXPECT_EQ(loaded.prefs.LogDir, "") << "an empty folder stays empty";
    EXPECT_EQ(loaded.prefs.ChartThlds[2], (ChartThreshold{60, 70}));
    EXPECT_EQ(loaded.splitter, 240);
}

} // namespace
