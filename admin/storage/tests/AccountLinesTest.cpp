// The account lines' parts: rights, privilege abbreviations, the password set and the split of a long line.
#include "admin/storage/AccountLines.h"

#include <gtest/gtest.h>

using namespace arkadmin::storage;

TEST(AccountLines, RightsAndPrivilegesAreWrittenAsTheStorageManagerReadsThem)
{
    EXPECT_EQ(rightsValue(true, true, false), "R:W:");
    EXPECT_EQ(rightsValue(false, false, true), "::D");
    EXPECT_EQ(rightsValue(false, false, false), "");
    EXPECT_EQ(privilegeAbbreviations({"ALLPRIVILEGE", "SHOW"}), "ALLP,SHOW");
    EXPECT_EQ(privilegeAbbreviations({}), "");
    EXPECT_TRUE(passwordCharactersValid("A$_9"));
    for (const char* bad : {"A B", "A/B", "A~B", "A\"B", "A!B", "A\nB"})
        EXPECT_FALSE(passwordCharactersValid(bad)) << bad;
}

TEST(AccountLines, ALineOf255GoesWholeAndOneOf256IsSplitAtThePrivileges)
{
    const std::string tail = "/PRIV=(SHOW)"; // 12 characters
    const std::string followUpHead = "SET ACCOUNT A /REPORT";
    // head + " " + tail: 255 characters.
    const std::string head255 = "CREATE ACCOUNT A /REPORT /GROUP=" + std::string(255 - 32 - 13, 'G');
    std::optional<AccountLines> lines = splitAccountLine(head255, tail, followUpHead);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->line.size(), 255u);
    EXPECT_EQ(lines->line, head255 + " " + tail);
    EXPECT_TRUE(lines->followUp.empty());

    const std::string head256 = head255 + "G";
    lines = splitAccountLine(head256, tail, followUpHead);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->line, head256);
    EXPECT_EQ(lines->followUp, "SET ACCOUNT A /REPORT/PRIV=(SHOW)");
}

TEST(AccountLines, ThePromptAnswersDoNotCountAndALineTooLongEvenSplitIsRefused)
{
    const std::string head = "SET ACCOUNT A /REPORT /GROUP=" + std::string(200, 'G');
    // The tail's password answers after "~" are lines of their own: 255 up to the first "~" goes whole.
    const std::string tail = "/PRIVILEGE=(NOEVERY,NOALLP,SHOW) /NEWPASSWORD";
    const std::string fits = head.substr(0, 255 - tail.size() - 1);
    std::optional<AccountLines> lines = splitAccountLine(fits, tail + "~" + std::string(32, 'P') + "~", "x");
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->followUp.empty());
    // Nothing to split at: refused.
    EXPECT_FALSE(splitAccountLine(head + std::string(60, 'G'), "", "x"));
    // The head alone too long: refused.
    EXPECT_FALSE(splitAccountLine(std::string(256, 'H'), tail, "x"));
}
