// The rules of the shortcut properties dialog: what it shows of an entry, where a changed path goes, the key move
// of a rename, and the auto-start values.
#include "shell/ShortcutProperties.h"
#include "shell/ConsoleRegistry.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace hgframe {
namespace {

// An empty path gives the consoles key itself, where the auto-start values are kept; any other is
// taken as a subkey below it.
std::string key(const std::string& path)
{
    return std::string(ConsolesKey) + (path.empty() ? "" : "\\" + path);
}

class ShortcutPropertiesTest : public ::testing::Test
{
protected:
    // The file name holds the process id and the test's name, so tests running at the same time do
    // not share a database.
    ShortcutPropertiesTest()
        : m_file(std::filesystem::temp_directory_path() /
                 ("shell-properties-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db")),
          registry(std::make_unique<platform::Registry>(m_file))
    {
        // The sample entries cover each kind: HG Admin is a module with two shortcuts below it,
        // Editor is a program with parameters, and Guide is a document. Site A takes its path from
        // the module, while Site B has one of its own.
        registry->writeString(key("HG Admin"), "ExePath", "/opt/helmgate/libarkadmin.so");
        registry->writeDword(key("HG Admin"), "NeedsSystem", 1);
        registry->writeString(key("HG Admin\\Site A"), "System", "Site A");
        registry->writeString(key("HG Admin\\Site A"), "Params", "quiet");
        // A value one level deeper, so that a rename that copied only the shortcut's own values
        // would be noticed.
        registry->writeString(key("HG Admin\\Site A\\Layout"), "Columns", "4");
        registry->writeString(key("HG Admin\\Site B"), "System", "Site B");
        registry->writeString(key("HG Admin\\Site B"), "ExePath", "/opt/old/libreladmin.so");
        registry->writeString(key("Editor"), "ExePath", "/bin/true");
        registry->writeString(key("Editor"), "Params", "--new-window notes.txt");
        registry->writeString(key("Editor"), "WorkingDir", "/tmp");
        registry->writeString(key("Guide"), "ExePath", "/opt/docs/guide.pdf");
        registry->writeString(key("Guide"), "Params", "ignored");
        // The data sources are the subkeys of another branch. The keys need no values, as only
        // their names are listed.
        registry->createKey("Software\\Quorvane\\HG\\Systems\\Site A");
        registry->createKey("Software\\Quorvane\\HG\\Systems\\Site B");
    }
    ~ShortcutPropertiesTest() override
    {
        // The registry is closed first, so that the file is no longer in use when it is removed.
        registry.reset();
        std::filesystem::remove(m_file);
    }

    std::string text(const std::string& path, const std::string& name)
    {
        return registry->readString(key(path), name).valueOr("<none>");
    }

    std::filesystem::path m_file;
    std::unique_ptr<platform::Registry> registry;
};

TEST_F(ShortcutPropertiesTest, ShowsProgramsWithParametersAndModulesWithTheirDataSource)
{
    const ShortcutPropertiesView program = readShortcutProperties(*registry, "Editor", "");
    EXPECT_TRUE(program.paramsEnabled);
    EXPECT_FALSE(program.dataSourcePart);
    EXPECT_EQ(program.params, "--new-window notes.txt");
    EXPECT_EQ(program.workingDir, "/tmp");
    EXPECT_EQ(program.shortcutName, "");

    const ShortcutPropertiesView document = readShortcutProperties(*registry, "Guide", "");
    EXPECT_FALSE(document.paramsEnabled);
    EXPECT_FALSE(document.dataSourcePart);
    // Parameters are stored for this entry, but a document takes none, so they must not be shown.
    EXPECT_EQ(document.params, "");

    const ShortcutPropertiesView own = readShortcutProperties(*registry, "HG Admin", "Site A");
    EXPECT_TRUE(own.dataSourcePart);
    EXPECT_FALSE(own.paramsEnabled);
    EXPECT_EQ(own.shortcutName, "Site A");
    EXPECT_EQ(own.system, "Site A");
    EXPECT_EQ(own.params, "quiet");
    EXPECT_EQ(own.shownPath, "/opt/helmgate/libarkadmin.so");
    EXPECT_FALSE(own.shownIsOverride);
    EXPECT_EQ(own.systems, (std::vector<std::string>{"Site A", "Site B"}));

    // The shortcut's own path is shown in place of the module's. The module path is still handed
    // over, since decidePath needs it to notice a return to it.
    const ShortcutPropertiesView overridden = readShortcutProperties(*registry, "HG Admin", "Site B");
    EXPECT_EQ(overridden.shownPath, "/opt/old/libreladmin.so");
    EXPECT_TRUE(overridden.shownIsOverride);
    EXPECT_EQ(overridden.modulePath, "/opt/helmgate/libarkadmin.so");

    // A module that needs no data source shows no shortcut name.
    registry->writeDword(key("HG Admin"), "NeedsSystem", 2);
    EXPECT_FALSE(readShortcutProperties(*registry, "HG Admin", "Site A").dataSourcePart);
}

TEST(ShortcutPaths, TheModulePathGoesToTheModuleAndAnOverrideStaysWithItsShortcut)
{
    ShortcutPropertiesView own;
    own.modulePath = "/m/own.so";
    own.shownPath = own.modulePath;
    ShortcutPropertiesView overridden = own;
    overridden.shownPath = "/m/other.so";
    overridden.shownIsOverride = true;

    struct Case
    {
        const char* what;
        std::string newPath;
        // A reference, so both views must outlive the table; they are declared before it for that
        // reason.
        const ShortcutPropertiesView& shown;
        PathDecision expected;
    };
    // The first part of the decision is a new path for the module, the second an override for the
    // shortcut. Both empty means that the module keeps its path and the shortcut has no override,
    // which is how an override is dropped by typing the module path again.
    const Case cases[] = {
        {"unchanged module path", "/m/own.so", own, {}},
        {"module path with blanks", "  /m/own.so ", own, {}},
        {"changed while the module path shows", "/m/new.so", own, {"/m/new.so", std::nullopt}},
        {"unchanged override", "/m/other.so", overridden, {std::nullopt, "/m/other.so"}},
        {"changed override", "/m/third.so", overridden, {std::nullopt, "/m/third.so"}},
        {"back to the module path", "/m/own.so", overridden, {}},
    };
    // An override that was left alone is still returned, because saving without one removes the
    // stored value.
    for (const Case& c : cases)
        EXPECT_EQ(decidePath(c.newPath, c.shown), c.expected) << c.what;
}

TEST_F(ShortcutPropertiesTest, AKeyTreeMovesWholeAndOnlyWithinTheShellsKey)
{
    ASSERT_EQ(moveKeyTree(*registry, key("HG Admin\\Site A"), key("HG Admin\\Production")), MoveResult::Moved);
    EXPECT_FALSE(registry->keyExists(key("HG Admin\\Site A")));
    EXPECT_EQ(text("HG Admin\\Production", "System"), "Site A");
    EXPECT_EQ(text("HG Admin\\Production", "Params"), "quiet");
    EXPECT_EQ(text("HG Admin\\Production\\Layout", "Columns"), "4");

    // The target exists (names match without regard to case): nothing moves.
    EXPECT_EQ(moveKeyTree(*registry, key("HG Admin\\Production"), key("HG Admin\\site b")), MoveResult::Failed);
    EXPECT_EQ(text("HG Admin\\Production", "System"), "Site A");
    EXPECT_EQ(moveKeyTree(*registry, key("HG Admin\\Missing"), key("HG Admin\\New")), MoveResult::Failed);

    struct Refused
    {
        std::string from;
        std::string to;
    };
    // Refused differs from Failed: these moves are turned down for where they lead. The cases are
    // a target outside the shell's key, a source whose name merely begins like it (HGX), and the
    // shell's key itself as source and as target.
    for (const Refused& c : {Refused{key("HG Admin\\Production"), "Software\\Quorvane\\ARKAdmin\\Production"},
                             Refused{"Software\\Quorvane\\HGX\\A", key("HG Admin\\A")},
                             Refused{"Software\\Quorvane\\HG", key("Elsewhere")},
                             Refused{key("HG Admin\\Production"), "Software\\Quorvane\\HG"}})
        EXPECT_EQ(moveKeyTree(*registry, c.from, c.to), MoveResult::Refused) << c.from << " -> " << c.to;
    // A refused move must leave its source in place.
    EXPECT_TRUE(registry->keyExists(key("HG Admin\\Production")));
    // Key names match without regard to case, the guard too.
    EXPECT_EQ(moveKeyTree(*registry, "software\\quorvane\\hg\\Consoles\\HG Admin\\Production", key("HG Admin\\Site A")),
              MoveResult::Moved);
}

TEST_F(ShortcutPropertiesTest, SavingWritesTheModuleKeyTheShortcutAndTheAutoStartValues)
{
    PropertiesToSave values;
    values.module = "HG Admin";
    values.shortcutName = "Site B";
    values.autoStartName = "Site B";
    values.openedName = "Site B";
    values.autoStart = true;
    values.workingDir = "/srv";
    values.system = "Site A";
    // No new module path and no override: the module's path stays as it is, and the one stored
    // with Site B is deleted.
    values.path = {std::nullopt, std::nullopt};
    saveShortcutProperties(*registry, values);
    EXPECT_EQ(text("", "DefaultShortcut"), "HG Admin");
    // Auto-start takes two values, the module and the shortcut within it. They are written and
    // removed together.
    EXPECT_EQ(text("", "DefaultSource"), "Site B");
    EXPECT_EQ(text("HG Admin", "WorkingDir"), "/srv");
    EXPECT_EQ(text("HG Admin\\Site B", "System"), "Site A");
    EXPECT_EQ(text("HG Admin\\Site B", "ExePath"), "<none>"); // the override went
    EXPECT_EQ(text("HG Admin", "ExePath"), "/opt/helmgate/libarkadmin.so");

    // Unticked on another entry: the auto-start entry stays.
    values.shortcutName = values.autoStartName = values.openedName = "Site A";
    values.autoStart = false;
    values.path = {"/opt/new/libarkadmin.so", std::nullopt};
    saveShortcutProperties(*registry, values);
    EXPECT_EQ(text("", "DefaultSource"), "Site B");
    // A new module path goes to the module's key, so it applies to each shortcut without an
    // override.
    EXPECT_EQ(text("HG Admin", "ExePath"), "/opt/new/libarkadmin.so");

    // Unticked on the auto-start entry: both values go.
    values.shortcutName = values.autoStartName = values.openedName = "Site B";
    // The override is written back in the same save that clears auto-start, which shows that the
    // two do not disturb each other.
    values.path = {std::nullopt, "/opt/old/libreladmin.so"};
    saveShortcutProperties(*registry, values);
    EXPECT_EQ(text("", "DefaultShortcut"), "<none>");
    EXPECT_EQ(text("", "DefaultSource"), "<none>");
    EXPECT_EQ(text("HG Admin\\Site B", "ExePath"), "/opt/old/libreladmin.so");
}

} // namespace
} // namespace hgframe
