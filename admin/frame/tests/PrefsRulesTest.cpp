// The preferences dialog's threshold and folder checks.
#include "admin/frame/PrefsRules.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Checks the two rule sets behind the preferences dialog without opening it: table cases run the
// yellow and red threshold checks, and real and missing paths run the folder check.
TEST(PrefsRules, Thresholds)
{
    struct Case
    {
        const char* name;
        // Picks the function under test. The spin being left is the one that gives way: yellow
        // drops to red - 1, as 99 against 50 becomes 49, and red rises to yellow + 1, as 10
        // against 60 becomes 61. At the ends of the range the other one moves too: red 0 gives 0
        // and 1, yellow 100 gives 99 and 100.
        bool leavingYellow;
        int yellow, red;
        ThresholdCheck expected;
    } cases[] = {
        {"yellow below red", true, 80, 90, {true, 80, 90}},   {"yellow equal to red", true, 95, 95, {false, 94, 95}},
        {"yellow above red", true, 99, 50, {false, 49, 50}},  {"red 0", true, 5, 0, {false, 0, 1}},
        {"red above yellow", false, 80, 90, {true, 80, 90}},  {"red equal to yellow", false, 95, 95, {false, 95, 96}},
        {"red below yellow", false, 60, 10, {false, 60, 61}}, {"yellow 100", false, 100, 100, {false, 99, 100}},
    };
    for (const Case& c : cases) {
        const ThresholdCheck check =
            c.leavingYellow ? checkYellowThreshold(c.yellow, c.red) : checkRedThreshold(c.yellow, c.red);
        EXPECT_EQ(check.accepted, c.expected.accepted) << c.name;
        EXPECT_EQ(check.yellow, c.expected.yellow) << c.name;
        EXPECT_EQ(check.red, c.expected.red) << c.name;
    }
}

TEST(PrefsRules, FoldersAreCheckedInOrder)
{
    TempFolder folder;
    const std::string there = folder.path().string();
    const std::string missing = (folder / "missing").string();

    EXPECT_EQ(checkPrefsFolders(there, there, there), std::nullopt);
    EXPECT_EQ(checkPrefsFolders("", "", ""), std::nullopt) << "empty folders are accepted";

    // With all three missing, only the first in order is reported.
    auto problem = checkPrefsFolders(missing, missing, missing);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->folder, PrefsFolder::XferDest);
    EXPECT_EQ(problem->message, "The directory named as the default destination for files being copied or moved does "
                                "not exist. Please create it and retry the operation.");
    problem = checkPrefsFolders(there, missing, missing);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->folder, PrefsFolder::LogDir);
    // Empty folders are passed over and do not stop the search, so the third is still found.
    problem = checkPrefsFolders("", "", missing);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->folder, PrefsFolder::ScriptDir);
    EXPECT_EQ(problem->message, "The directory named as the default location for script files does not exist. "
                                "Please create it and retry the operation.");
}

} // namespace
