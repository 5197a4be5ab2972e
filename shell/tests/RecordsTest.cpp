// The small rules of the shell: captions, module paths and sheets, data-source decisions, notice texts, the
// recent-window list and the splitter's limits.
#include "shell/ConsoleRecords.h"
#include "shell/ConsoleRegistry.h"
#include "shell/LauncherSplitter.h"
#include "shell/RecentWindows.h"
#include "shell/ShortcutCaption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hgframe {
namespace {

// Calls the shell's small rules directly with plain values and compares the results, without
// opening a frame. Where a rule has many cases, a table of local Case rows is run through one
// loop, so a new case is one more row, and the failure message usually names the input. The
// recent-window test is different: its steps change one shared list, so their order matters and
// each expected list builds on the step before.
TEST(ShortcutCaption, SplitsAtTheFirstSeparator)
{
    struct Case
    {
        std::string caption;
        ShortcutName expected;
    };
    // The separator is a dash with a blank on both sides, so "HG Admin-Site" stays whole, and a
    // second separator belongs to the source name. A source name of 60 characters is cut to 50.
    const Case cases[] = {
        {"HG Admin", {"HG Admin", ""}},
        {"HG Admin - Site A", {"HG Admin", "Site A"}},
        {"HG Admin - Site - B", {"HG Admin", "Site - B"}},
        {"HG Admin-Site", {"HG Admin-Site", ""}},
        {"M - " + std::string(60, 'x'), {"M", std::string(50, 'x')}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitShortcutCaption(c.caption), c.expected) << c.caption;
    // An empty source adds no separator, so joining gives back the caption that was split.
    EXPECT_EQ(shortcutCaption("HG Admin", ""), "HG Admin");
    EXPECT_EQ(shortcutCaption("HG Admin", "Site A"), "HG Admin - Site A");
}

TEST(ModulePaths, ModulesAndSheetsByPath)
{
    // `module` tells whether the path is opened as a module, `sheet` where its shortcut is placed
    // by default. They are separate rules and may disagree, as one row shows.
    struct Case
    {
        const char* path;
        bool module;
        SheetKind sheet;
    };
    // Case is ignored, and ".so" counts at the end of the path alone: guide.so.pdf is no module.
    // An empty path falls to the applications.
    const Case cases[] = {
        {"/opt/helmgate/lib/libarkadmin.so", true, SheetKind::Modules},
        {"/opt/helmgate/lib/LIBARKADMIN.SO", true, SheetKind::Modules},
        {"C:\\HG\\arkadmin.dll", true, SheetKind::Modules},
        {"/opt/dll-tools/run", true, SheetKind::Applications}, // "DLL" opens as a module, ".DLL" sorts it
        {"/usr/bin/acrord32.exe", false, SheetKind::OnlineDocs},
        {"/usr/bin/xterm", false, SheetKind::Applications},
        {"/opt/doc/guide.so.pdf", false, SheetKind::Applications},
        {"", false, SheetKind::Applications},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isModulePath(c.path), c.module) << c.path;
        EXPECT_EQ(defaultSheetForPath(c.path), c.sheet) << c.path;
    }
}

TEST(KeyNames, EmptyAndBackslashNamesAreRefused)
{
    EXPECT_TRUE(isValidKeyName("Site A"));
    EXPECT_FALSE(isValidKeyName(""));
    // The backslash separates registry keys, so a name containing one would address a different
    // key.
    EXPECT_FALSE(isValidKeyName("..\\Systems"));
    EXPECT_FALSE(isValidKeyName("a\\b"));
}

TEST(DataSourceDecision, ByNeedsSystem)
{
    struct Case
    {
        DataSourceState state;
        DataSourceAction action;
        std::string message;
    };
    const std::string tail = "\nClick OK to configure the shortcut now or click Cancel to exit.";
    // A row's state is needsSystem, the system's name and a flag. With 1, a false flag asks the
    // user, and the name merely picks the message: none configured or invalid. With 2 the flag
    // alone decides between allowing and the wizard. Both 0 and the unlisted 7 allow the start.
    const Case cases[] = {
        {{0, "", false}, DataSourceAction::Allow, ""},
        {{1, "Site A", true}, DataSourceAction::Allow, ""},
        {{1, "", false}, DataSourceAction::AskToConfigure, "No data source has been configured for HG Admin." + tail},
        {{1, "Gone", false},
         DataSourceAction::AskToConfigure,
         "The data source for this HG Admin shortcut is invalid." + tail},
        {{2, "", true}, DataSourceAction::Allow, ""},
        {{2, "", false}, DataSourceAction::StartWizard, ""},
        {{7, "", false}, DataSourceAction::Allow, ""},
    };
    for (const Case& c : cases) {
        const DataSourceDecision decision = decideDataSource(c.state, "HG Admin");
        EXPECT_EQ(decision.action, c.action) << c.state.needsSystem << " " << c.state.system;
        EXPECT_EQ(decision.message, c.message);
    }
}

TEST(NoticeText, IsBoundedByFieldAndMessage)
{
    // A record is 4 bytes followed by a text field of 255, together 259. The first byte, 14, marks
    // a notice; the zeros left after the text end it.
    std::vector<char> notice(259, '\0');
    notice[0] = 14;
    const std::string text = "The Helmgate Server is shutting down NOW.  Please exit Helmgate.";
    std::copy(text.begin(), text.end(), notice.begin() + 4);
    EXPECT_TRUE(isNotice(notice));
    EXPECT_EQ(noticeText(notice), text);

    std::vector<char> full(259, 'x'); // no NUL in the field
    full[0] = 14;
    EXPECT_EQ(noticeText(full), std::string(255, 'x'));
    // The 400 bytes hold 396 after the first 4, yet the result stops at the field's 255. The first
    // byte is not 14 here: noticeText() does not check the kind, which is left to isNotice().
    std::vector<char> longer(400, 'y'); // beyond the field is not text
    EXPECT_EQ(noticeText(longer).size(), 255u);
    const std::vector<char> cut = {14, 0, 0, 0, 'a', 'b'}; // shorter than the record
    EXPECT_EQ(noticeText(cut), "ab");
    // With fewer than 4 bytes there is no text at all, and the length must be checked before the
    // text's start is computed.
    EXPECT_EQ(noticeText(std::vector<char>{14, 0}), "");
    EXPECT_FALSE(isNotice(std::vector<char>{}));
    EXPECT_FALSE(isNotice(std::vector<char>{2, 0, 0, 0}));
}

TEST(RecentWindows, ClosingRenumbersSoTheNextMostRecentStays)
{
    RecentWindows recent;
    // Each index goes to the front, which leaves 3 2 1 0 before the next call.
    for (int index : {0, 1, 2, 3})
        recent.bringToFront(index);
    recent.bringToFront(1); // 1 3 2 0
    EXPECT_EQ(recent.indices(), (std::vector<int>{1, 3, 2, 0}));
    recent.remove(1); // window 3 is now index 2, window 2 index 1
    EXPECT_EQ(recent.indices(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(recent.mostRecent(), 2);
    // Closing the highest index first leaves the others unchanged: 2 1 0 becomes 1 0, then 0, then
    // empty, where mostRecent() has no value.
    recent.remove(2);
    recent.remove(1);
    recent.remove(0);
    EXPECT_FALSE(recent.mostRecent());
}

TEST(LauncherSplitter, WidthStaysThirtyPixelsInsideTheScreen)
{
    // The width is the sum of the first two arguments, kept between 30 and the screen less 30: 77
    // + 23 = 100, 77 - 70 = 7 is raised to 30, and 5077 is lowered to 800 - 30 = 770.
    EXPECT_EQ(draggedLaunchWidth(77, 23, 800), 100);
    EXPECT_EQ(draggedLaunchWidth(77, -70, 800), 30);
    EXPECT_EQ(draggedLaunchWidth(77, 5000, 800), 770);
}

} // namespace
} // namespace hgframe
