// The text rules of the copy flow as tables: listing lines, names, groups, listing commands, local names, prefixes
// and the hints over the list.
#include "filecopy/FileNames.h"

#include <gtest/gtest.h>

using namespace eoxfer;

// Follows a listing from request to local file: a Selection becomes a pattern and a command, the
// lines of the reply are filtered and their names extracted, and each name becomes a local file
// name and a hint. The functions under test work on strings and return values, so no fixture is
// needed. Results that cannot be formed come back as an empty optional, an empty string or a fixed
// error text, and callers have to tell these apart.
TEST(FileNamesTest, ListFileNameKeepsItsThreeResults)
{
    EXPECT_EQ(ListFileName(R"(FILE="PDF0404" GROUP=SYSLOG SIZE=12)"), "PDF0404");
    // An opening quote without a closing one gives an empty name, while a line with no quote at
    // all gives FileNameError.
    EXPECT_EQ(ListFileName(R"(FILE="PDF0404)"), "");
    EXPECT_EQ(ListFileName("Total of 5 files"), FileNameError);
    // With several quoted parts the first pair counts.
    EXPECT_EQ(ListFileName(R"(x "a" "b")"), "a");
}

TEST(FileNamesTest, OnlyLinesWhoseQuotedNameBeginsWithThePatternAreFiles)
{
    // The pattern must match at the start of the quoted name: "XPDF0404*" contains PDF0404 but
    // begins with X. The last row shows that an empty name is no file even for the empty pattern,
    // with which every string begins.
    struct Case
    {
        const char* line;
        const char* pattern;
        bool listed;
    } const cases[] = {
        {R"(FILE="PDF0404" GROUP=SYSLOG)", "PDF0404", true},
        {R"(FILE="PDF0404" GROUP=SYSLOG)", "PDF", true},
        {R"(%QN-E-XTNOFIND, no file matches "XPDF0404*")", "PDF0404", false},
        {R"(%QN-E-XTNOFIND, no file matches PDF0404*)", "PDF0404", false},
        {"Total of 2 files, 24 blocks.", "PDF", false},
        {R"(FILE="U2004123120000" GROUP=SYSLOG)", "U", true},
        {"   USED BLOCKS=12 UNIT=U1", "U", false}, // a continuation line with a "U"
        {R"(FILE="VDF0404" GROUP=SYSLOG)", "PDF", false},
        {R"(FILE="PDF0404)", "PDF", false},
        {R"(FILE="" GROUP=SYSLOG)", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isListedFile(c.line, c.pattern), c.listed) << c.line << " / " << c.pattern;
}

// The accepted group is placed in the /GROUP= part of listingCommand, so a blank or a slash inside
// it would change the command. Nine characters are already too many.
TEST(FileNamesTest, TheGroupIsTakenOnlyFromASafeQuotedName)
{
    EXPECT_EQ(logGroupOf(R"(LOG_GROUP = "SYSLOG")"), "SYSLOG");
    EXPECT_EQ(logGroupOf(R"(LOG_GROUP = "A$_-9")"), "A$_-9");
    EXPECT_EQ(logGroupOf(R"(LOG_GROUP="SYSLOG")"), std::nullopt) << "no \"GROUP = \"";
    EXPECT_EQ(logGroupOf("LOG_GROUP = SYSLOG"), std::nullopt) << "no quotes";
    EXPECT_EQ(logGroupOf(R"(LOG_GROUP = "")"), std::nullopt);
    EXPECT_EQ(logGroupOf(R"(LOG_GROUP = "NINECHARS")"), std::nullopt);
    EXPECT_EQ(logGroupOf(R"(LOG_GROUP = "A /X")"), std::nullopt);
    EXPECT_EQ(logGroupOf(R"(LOG_GROUP = "A~B")"), std::nullopt) << "would chain a second command";
}

TEST(FileNamesTest, ListingCommandsFollowTheSelection)
{
    // The year is cut to two digits for PDF and VDF, giving 04 and 04 for April 2004. VNF carries
    // no date, and U takes the four-digit year without the month.
    const Selection april = makeSelection("2004", 4, true);
    EXPECT_EQ(listingCommand(*listingPattern(1, april), "SYSLOG"), "sh fi PDF0404* /GROUP=SYSLOG");
    EXPECT_EQ(listingCommand(*listingPattern(2, april), "SYSLOG"), "sh fi VDF0404* /GROUP=SYSLOG");
    EXPECT_EQ(listingCommand(*listingPattern(3, april), "SYSLOG"), "sh fi VNF* /GROUP=SYSLOG");
    EXPECT_EQ(listingCommand(*listingPattern(4, april), "SYSLOG"), "sh fi U2004* /GROUP=SYSLOG");
    EXPECT_EQ(listingPattern(5, april), std::nullopt);

    // With all years the month is ignored, although 4 is passed here, because a month without a
    // year cannot form a name prefix.
    const Selection all = makeSelection("All", 4, true);
    EXPECT_EQ(listingCommand(*listingPattern(1, all), "*"), "sh fi PDF* /GROUP=*");
    EXPECT_EQ(*listingPattern(2, all), "VDF");
    EXPECT_EQ(*listingPattern(4, all), "U");

    // Month 0 stands for all months, so only the year 04 follows PDF. The false flag removes the
    // fourth pattern.
    const Selection noLogs = makeSelection("2004", 0, false);
    EXPECT_EQ(*listingPattern(1, noLogs), "PDF04");
    EXPECT_EQ(listingPattern(4, noLogs), std::nullopt);
}

TEST(FileNamesTest, LocalNamesStayInsideTheFolder)
{
    // The three-letter type moves behind the rest as the extension: PDF0404 becomes 0404.PDF. VNF
    // names lose their digits and share one fixed local name. Other names drop their first
    // character and end in .LOG, so X leaves just the extension. Names with a slash or a control
    // character, and the empty name, give no result.
    struct Case
    {
        const char* qnName;
        std::optional<std::string> local;
    } const cases[] = {
        {"PDF0404", "0404.PDF"},
        {"VDF0404", "0404.VDF"},
        {"VNF", "VNMS.VNF"},
        {"VNF0312", "VNMS.VNF"},
        {"U2004123120000", "2004123120000.LOG"},
        {"PDF", ".PDF"},
        {"X", ".LOG"},
        {"U/../../etc/x", std::nullopt},
        {"PDF/..x", std::nullopt},
        {"U\x01x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localFileName(c.qnName), c.local) << c.qnName;
    EXPECT_EQ(unusableNameText("U/x"), "The QN file name 'U/x' cannot be used as a local file name.");
}

TEST(FileNamesTest, PrefixesOfOneToFourSafeCharactersPass)
{
    const std::string tooLong = "File prefix specified incorrectly.\nIt must be 4 characters or less.";
    const std::string unsafe = "File prefix specified incorrectly.\nIt may not contain \"/\" or control characters.";
    // An empty prefix gets the same text as one that is too long.
    EXPECT_EQ(prefixRefusal(""), tooLong);
    EXPECT_EQ(prefixRefusal("qn"), "");
    EXPECT_EQ(prefixRefusal("abcd"), "");
    EXPECT_EQ(prefixRefusal("abcde"), tooLong);
    // Three characters pass the length rule, so this reaches the check for a slash.
    EXPECT_EQ(prefixRefusal("../"), unsafe);
    EXPECT_EQ(prefixRefusal("a\tb"), unsafe);
}

TEST(FileNamesTest, HintsDescribeEachKindOfFile)
{
    EXPECT_EQ(fileHint("PDF0404"), "Apr, 2004 PDF");
    EXPECT_EQ(fileHint("VDF9912"), "Dec, 1999 VDF");
    EXPECT_EQ(fileHint("VNF"), "Current VNF");
    EXPECT_EQ(fileHint("VNF0312"), "A VNF File");
    // The digits are a four-digit year, a three-digit day of the year and the time. In the leap
    // year 2004, January to April have 121 days, so day 123 is 2 May.
    EXPECT_EQ(fileHint("U2004123120000"), "Activity log ending 2004-05-02 12:00:00");
    EXPECT_EQ(fileHint("U2003001000000"), "Activity log ending 2003-01-01 00:00:00");
    EXPECT_EQ(fileHint("U20031"), "Activity log ending Not a activity log file");
    // Day 367 lies beyond the end of any year and is refused rather than carried into the next.
    EXPECT_EQ(fileHint("U2003367000000"), "Activity log ending Not a activity log file");
    EXPECT_EQ(fileHint("XYZ"), "Unknown file type");
    EXPECT_EQ(PerfFileHint("0413"), "FILE NAME ERROR");
    EXPECT_EQ(PerfFileHint("04x4"), "FILE NAME ERROR");
    EXPECT_EQ(PerfFileHint("040"), "");
    // Two-digit years from 93 belong to the 1900s and lower ones to the 2000s, so 92 reads as
    // 2092.
    EXPECT_EQ(PerfFileHint("9301"), "Jan, 1993");
    EXPECT_EQ(PerfFileHint("9201"), "Jan, 2092");
}

TEST(FileNamesTest, TheSizeIsTheWholeNumberOfItsElement)
{
    EXPECT_EQ(documentSize("<FILEINFO><SIZE>2049</SIZE></FILEINFO>"), 2049);
    EXPECT_EQ(documentSize("<FILEINFO><SIZE></SIZE></FILEINFO>"), std::nullopt);
    // Trailing characters void the number; the leading 12 is not used on its own.
    EXPECT_EQ(documentSize("<FILEINFO><SIZE>12x</SIZE></FILEINFO>"), std::nullopt);
    EXPECT_EQ(documentSize(""), std::nullopt);
}
