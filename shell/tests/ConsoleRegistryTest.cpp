/*
 * Checks how console modules and their shortcuts are read from the registry and written back. A
 * test writes keys and values straight into a registry file of its own, calls the class under
 * test, and compares the result or reads the registry again. Modules are keys below the consoles
 * key and shortcuts are subkeys of a module, so most cases turn on which of the two levels
 * supplies a value. Names that hold a backslash are tried at several calls, because they would
 * reach another key.
 */
#include "shell/ConsoleRegistry.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

namespace hgframe {
namespace {

// Joins a path below the consoles key; an empty path gives that key itself, without a trailing
// backslash.
std::string key(const std::string& path)
{
    return std::string(ConsolesKey) + (path.empty() ? "" : "\\" + path);
}

// Gives each test an empty registry in a file named after the process and the test, so tests that
// run at the same time don't share one.
class ConsoleRegistryTest : public ::testing::Test
{
protected:
    ConsoleRegistryTest()
        : m_file(std::filesystem::temp_directory_path() /
                 ("shell-registry-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db")),
          registry(std::make_unique<platform::Registry>(m_file)), consoles(*registry)
    {
    }
    ~ConsoleRegistryTest() override
    {
        // The registry is closed before its file is removed, since the default order would destroy
        // it after this body.
        registry.reset();
        std::filesystem::remove(m_file);
    }

    // Writing ExePath is enough to create the module: its key comes into being with the value.
    void module(const std::string& name, const std::string& path) { registry->writeString(key(name), "ExePath", path); }

    std::vector<std::string> captions(const std::vector<ShortcutEntry>& entries)
    {
        std::vector<std::string> list;
        for (const ShortcutEntry& entry : entries)
            list.push_back(entry.caption());
        return list;
    }

    // The order of these members matters: the registry is opened from the path, and consoles is
    // built on the open registry.
    std::filesystem::path m_file;
    std::unique_ptr<platform::Registry> registry;
    ConsoleRegistry consoles;
};

TEST_F(ConsoleRegistryTest, SettingsAreCreatedAndReadWithTheirFallbacks)
{
    // Reading has an effect here: on an empty registry it creates the consoles key, which the next
    // line checks.
    ConsoleSettings settings = consoles.readSettings();
    EXPECT_TRUE(registry->keyExists(ConsolesKey));
    EXPECT_TRUE(settings.modules.empty());
    EXPECT_EQ(settings.defaultShortcut, "");
    // The width is an optional, so a missing value is told from a stored one.
    EXPECT_FALSE(settings.launchWidth);

    // Sheet styles count only together with a bar width.
    registry->writeDword(ConsolesKey, "Sheet1", 1);
    EXPECT_FALSE(consoles.readSettings().smallImages[1]);
    registry->writeDword(ConsolesKey, "LaunchWidth", 120);
    registry->writeString(ConsolesKey, "DefaultShortcut", "HG Admin");
    registry->writeString(ConsolesKey, "DefaultSource", "Site A");
    module("HG Admin", "/lib/libarkadmin.so");
    settings = consoles.readSettings();
    EXPECT_EQ(settings.launchWidth, 120);
    EXPECT_EQ(settings.smallImages[1], true);
    // Tests for a missing value, not for a stored false: Sheet0 was not written, while Sheet1
    // above holds true.
    EXPECT_FALSE(settings.smallImages[0]);
    EXPECT_EQ(settings.defaultShortcut, "HG Admin");
    EXPECT_EQ(settings.defaultSource, "Site A");
    EXPECT_EQ(settings.modules, std::vector<std::string>{"HG Admin"});
}

TEST_F(ConsoleRegistryTest, ShortcutsPerSubkeyOrModuleAloneOnTheirSheets)
{
    module("HG Admin", "/lib/libarkadmin.so");
    // Two subkeys turn one module into two entries, and the module's bare name is then not listed.
    // Modules without subkeys are listed once, under their own names.
    registry->createKey(key("HG Admin\\Site A"));
    registry->createKey(key("HG Admin\\Site B"));
    module("Guide", "/usr/bin/AcroRd32.exe");
    module("Terminal", "/usr/bin/xterm");
    // Has .so inside its name but not at the end, and gets its sheet from the Sheet value below.
    module("Notes", "/usr/bin/notes.so.viewer");
    registry->writeDword(key("Notes"), "Sheet", 1);

    const ConsoleSettings settings = consoles.readSettings();
    // No shell version is given, so no file version is asked for and the reader can stay empty.
    const std::vector<ShortcutEntry> entries = consoles.loadShortcuts(settings.modules, std::nullopt, {});
    std::map<std::string, SheetKind> sheets;
    for (const ShortcutEntry& entry : entries)
        sheets[entry.caption()] = entry.sheet;
    // The entries come in the order of their names, not of their creation: Guide was written after
    // the admin module and is listed before it.
    EXPECT_EQ(captions(entries),
              (std::vector<std::string>{"Guide", "HG Admin - Site A", "HG Admin - Site B", "Notes", "Terminal"}));
    EXPECT_EQ(sheets["HG Admin - Site A"], SheetKind::Modules);
    EXPECT_EQ(sheets["Guide"], SheetKind::OnlineDocs);
    // Nothing in the path of Notes points to documents as it does for Guide; the stored Sheet
    // value 1 puts it there.
    EXPECT_EQ(sheets["Notes"], SheetKind::OnlineDocs);
    EXPECT_EQ(sheets["Terminal"], SheetKind::Applications);
}

TEST_F(ConsoleRegistryTest, VersionGateHidesModulesOfAnotherMajorVersion)
{
    module("Current", "/lib/current.so");
    module("Future", "/lib/future.so");
    module("Plain", "/lib/plain.so");
    module("Blank", "/lib/blank.so");
    module("Tool", "/usr/bin/tool"); // not a module: never gated
    // Holds both a missing version and an empty one. Neither hides a module, as Plain and Blank
    // stay in the list.
    const std::map<std::string, std::optional<std::string>> versions = {
        {"/lib/current.so", "2.1.0.7"}, {"/lib/future.so", "9.0.0.1"}, {"/lib/plain.so", std::nullopt},
        {"/lib/blank.so", ""},          {"/usr/bin/tool", "9.9"},
    };
    // at() throws for a path outside the table, so a lookup of an unexpected file fails the test.
    const auto reader = [&versions](const std::string& path) { return versions.at(path); };
    const std::vector<std::string> modules = consoles.readSettings().modules;

    EXPECT_EQ(captions(consoles.loadShortcuts(modules, std::string("2.1.0"), reader)),
              (std::vector<std::string>{"Blank", "Current", "Plain", "Tool"}));
    // A shell without a file version lists every module.
    EXPECT_EQ(consoles.loadShortcuts(modules, std::string(""), reader).size(), 5u);
    EXPECT_EQ(consoles.loadShortcuts(modules, std::nullopt, reader).size(), 5u);
}

TEST_F(ConsoleRegistryTest, TargetsOfModulesProgramsAndOverrides)
{
    module("HG Admin", "/lib/libarkadmin.so");
    // The module and its shortcut get different parameters, so the checks show which level was
    // read.
    registry->writeString(key("HG Admin"), "Params", "module params");
    registry->writeString(key("HG Admin"), "WorkingDir", "/tmp");
    registry->writeString(key("HG Admin\\Site A"), "System", "Site A");
    registry->writeString(key("HG Admin\\Site A"), "Params", "-x");
    registry->writeString(key("HG Admin\\Old"), "ExePath", "/lib/libreladmin.so");
    module("Terminal", "/usr/bin/xterm");
    registry->writeString(key("Terminal"), "WorkingDir", "/home");
    registry->writeString(key("Terminal"), "Params", "-e top");

    // The path comes from the module, as this shortcut has no ExePath, while system and parameters
    // come from the shortcut.
    auto target = consoles.shortcutTarget("HG Admin", "Site A");
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isModule);
    EXPECT_EQ(target->path, "/lib/libarkadmin.so");
    EXPECT_EQ(target->system, "Site A");
    EXPECT_EQ(target->params, "-x");
    EXPECT_EQ(target->workingDir, ""); // modules get no working folder

    target = consoles.shortcutTarget("HG Admin", "Old");
    EXPECT_EQ(target->path, "/lib/libreladmin.so");
    EXPECT_EQ(target->params, ""); // the shortcut's (missing) params replace the module's

    target = consoles.shortcutTarget("Terminal", "");
    EXPECT_FALSE(target->isModule);
    EXPECT_EQ(target->workingDir, "/home");
    EXPECT_EQ(target->params, "-e top");

    // Joined to the module's key, this name would climb to another module. It gives no target, and
    // neither does an empty module name.
    EXPECT_FALSE(consoles.shortcutTarget("HG Admin", "..\\Terminal"));
    EXPECT_FALSE(consoles.shortcutTarget("", "Site A"));
}

TEST_F(ConsoleRegistryTest, HandOverWritesOrRemovesTheOverride)
{
    module("HG Admin", "/lib/libarkadmin.so");
    registry->createKey(key("HG Admin\\Site A"));

    // The new path differs from the module's own, so it is stored at the shortcut and the module's
    // value stays as it was.
    EXPECT_TRUE(consoles.saveModulePath("HG Admin", "Site A", "/lib/libreladmin.so"));
    EXPECT_EQ(registry->readString(key("HG Admin\\Site A"), "ExePath").valueOr(""), "/lib/libreladmin.so");
    EXPECT_EQ(consoles.shortcutTarget("HG Admin", "Site A")->path, "/lib/libreladmin.so");

    // Back to the module's own file: the override goes.
    EXPECT_TRUE(consoles.saveModulePath("HG Admin", "Site A", "/lib/libarkadmin.so"));
    EXPECT_FALSE(registry->valueExists(key("HG Admin\\Site A"), "ExePath"));
    EXPECT_EQ(registry->readString(key("HG Admin"), "ExePath").valueOr(""), "/lib/libarkadmin.so");

    // A module entry without shortcut: the module's own path changes.
    EXPECT_TRUE(consoles.saveModulePath("HG Admin", "", "/lib/libreladmin.so"));
    EXPECT_EQ(registry->readString(key("HG Admin"), "ExePath").valueOr(""), "/lib/libreladmin.so");

    EXPECT_FALSE(consoles.saveModulePath("HG Admin", "a\\b", "/x.so"));
    // The refused call must leave nothing behind, not even the first part of the path as a new
    // key.
    EXPECT_FALSE(registry->keyExists(key("HG Admin\\a")));
}

TEST_F(ConsoleRegistryTest, DataSourcesAreLookedUpUnderSystems)
{
    module("HG Admin", "/lib/libarkadmin.so");
    registry->writeDword(key("HG Admin"), "NeedsSystem", 1);
    registry->writeString(key("HG Admin\\Site A"), "System", "Site A");
    registry->writeString(key("HG Admin\\Escape"), "System", "Site A\\Deeper");
    registry->createKey(key("HG Admin\\None"));

    EXPECT_FALSE(consoles.dataSourceState("HG Admin", "Site A").exists);
    // Creates Site A on the way to Deeper. It also makes the key that Escape points to real, so
    // the refusal below can't come from a missing key.
    registry->createKey(std::string(SystemsKey) + "\\Site A\\Deeper");
    DataSourceState state = consoles.dataSourceState("HG Admin", "Site A");
    EXPECT_EQ(state.needsSystem, 1u);
    EXPECT_EQ(state.system, "Site A");
    EXPECT_TRUE(state.exists);
    // A System value holding '\' would name another key: it is no data source.
    EXPECT_FALSE(consoles.dataSourceState("HG Admin", "Escape").exists);
    state = consoles.dataSourceState("HG Admin", "None");
    // The shortcut has no System value, which reads as an empty name and leads to the question
    // whether to configure one.
    EXPECT_EQ(state.system, "");
    EXPECT_EQ(decideDataSource(state, "HG Admin").action, DataSourceAction::AskToConfigure);

    // With 2 the existence of the systems key is enough: the same shortcut without a System value
    // now counts as having its source.
    registry->writeDword(key("HG Admin"), "NeedsSystem", 2);
    EXPECT_TRUE(consoles.dataSourceState("HG Admin", "None").exists); // the Systems key exists
}

TEST_F(ConsoleRegistryTest, DeletingAnEntryTakesItsValues)
{
    module("HG Admin", "/lib/libarkadmin.so");
    registry->writeString(key("HG Admin\\Site A"), "System", "Site A");
    EXPECT_TRUE(consoles.deleteEntry("HG Admin", "Site A"));
    EXPECT_FALSE(registry->keyExists(key("HG Admin\\Site A")));
    // Deleting a shortcut leaves its module alone; an empty shortcut name in the next call deletes
    // the module itself.
    EXPECT_TRUE(registry->keyExists(key("HG Admin")));
    EXPECT_TRUE(consoles.deleteEntry("HG Admin", ""));
    EXPECT_FALSE(registry->keyExists(key("HG Admin")));
    EXPECT_FALSE(consoles.deleteEntry("HG Admin", "x\\y"));
}

TEST_F(ConsoleRegistryTest, BarWidthAndSheetStylesAreWritten)
{
    // The width has to be written for this check, since the sheet styles are read only together
    // with it.
    consoles.writeLaunchWidth(140);
    consoles.writeSheetStyle(2, true);
    consoles.writeSheetStyle(0, false);
    const ConsoleSettings settings = consoles.readSettings();
    EXPECT_EQ(settings.launchWidth, 140);
    EXPECT_EQ(settings.smallImages[2], true);
    // A stored false, unlike the missing value of an unset style: the comparison with false would
    // fail on an empty optional.
    EXPECT_EQ(settings.smallImages[0], false);
}

} // namespace
} // namespace hgframe
