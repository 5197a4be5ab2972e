/*
 * Checks that fixture text is read into the expected model, that bad text is refused with the line
 * at fault, and that a formatted model reads back equal. The sample site comes through
 * loadFixture, the short texts through parseFixture, and the tests check ok() before they read a
 * model from either. The last test covers the two date notations, one for fixture values and one
 * for commands. Each test builds its own model, so their order does not matter.
 */
#include "sim/engine/Fixture.h"

#include "sim/engine/TemporarySite.h"

#include <gtest/gtest.h>

namespace qnsim {
namespace {

TEST(Fixture, SampleSiteLoadsEveryKind)
{
    auto model = loadFixture(sampleSitePath());
    ASSERT_TRUE(model.ok()) << model.error().text;
    for (const char* kind : {"account", "group", "vset", "fset", "partition", "volume", "file", "lock", "schedule",
                             "user", "device", "hardware", "software", "database"})
        EXPECT_FALSE(model->records(kind).empty()) << kind;
    const Record* file = model->find("file", "payroll/2026/jan.dat");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->children().size(), 2u);
    EXPECT_EQ(file->children()[1].children().size(), 2u); // the newest version has two extents
    // The stored value keeps its quotes; parameterText takes them off, and release splits 5.6 into
    // the numbers 5 and 6.
    EXPECT_EQ(model->parameter("RELEASE"), "\"5.6\"");
    EXPECT_EQ(model->parameterText("RELEASE"), "5.6");
    EXPECT_EQ(model->release(), (std::pair{5, 6}));
}

TEST(Fixture, AccountsReadInCanonicalForm)
{
    // Key and privileges are given in lower case, one of them shortened: cons reads back as
    // CONSOLE, and the list gains parentheses and an order other than the one typed.
    auto model = parseFixture("[account oper]\nPASSWORD = X\nPRIVILEGE = show, cons, ANYGROUP\n");
    ASSERT_TRUE(model.ok()) << model.error().text;
    const Record* account = model->find("account", "OPER");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->get("ACCOUNT"), "OPER");
    EXPECT_EQ(account->get("PRIVILEGE"), "(ANYGROUP,SHOW,CONSOLE)");
    // STATUS, GROUP and LASTACCESS are not in the text, so these are the values the parser fills
    // in.
    EXPECT_EQ(account->get("STATUS"), "ENABLED");
    EXPECT_EQ(account->get("GROUP"), "none");
    EXPECT_EQ(account->get("LASTACCESS"), "none");
}

TEST(Fixture, QuotedKeysAndSwitches)
{
    // A doubled quote inside a quoted key stands for one quote. SLOW_COMMANDS is split at commas
    // only, so "retire volume" stays one entry.
    auto model = parseFixture("[switches]\nNO_XML = yes\nSLOW_MS = 3500\nSLOW_COMMANDS = export, retire volume\n"
                              "CLOCK = 05-dec-2026 14:30:00\n[file \"a \"\"b\"\" c\"]\nGROUP = G\n");
    ASSERT_TRUE(model.ok()) << model.error().text;
    EXPECT_TRUE(model->switches().noXml);
    EXPECT_EQ(model->switches().slowDelay, std::chrono::milliseconds{3500});
    EXPECT_EQ(model->switches().slowCommands, (std::vector<std::string>{"EXPORT", "RETIRE VOLUME"}));
    EXPECT_EQ(formatQnDate(*model->switches().fixedClock), "05-DEC-2026 14:30:00");
    EXPECT_NE(model->find("file", "a \"b\" c"), nullptr);
}

TEST(Fixture, BadLinesNameTheirLine)
{
    struct Case
    {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"[widget X]\n", 1},
        {"# c\n[account A]\nCOLOUR = red\n", 3},
        {"[account]\n", 1},
        {"[group G]\n[version]\n", 2},
        {"[account A\n", 1},
        {"PASSWORD = X\n", 1},
        {"[account A]\njust words\n", 2},
        {"[switches]\nNO_XML = maybe\n", 2},
        {"[switches]\nCLOCK = tomorrow\n", 2},
        {"[system X]\n", 1},
    };
    for (const Case& c : cases) {
        auto model = parseFixture(c.text);
        ASSERT_FALSE(model.ok()) << c.text;
        EXPECT_EQ(model.error().code, c.line) << c.text << ": " << model.error().text;
    }
    EXPECT_FALSE(parseFixture("[account A]\n[account a]\n").ok());                // keys compare without case
    EXPECT_TRUE(parseFixture("[fset F]\nVSET = V1\n[fset F]\nVSET = V2\n").ok()); // FSET names are per VSET
    EXPECT_FALSE(parseFixture("[account A]\nPRIVILEGE = WIZARD\n").ok());
}

TEST(Fixture, FormattedModelReadsBackEqual)
{
    auto model = loadFixture(sampleSitePath());
    ASSERT_TRUE(model.ok());
    model->records("vset").front().set("MEMO", "line one\nline two"); // as a command could leave it
    auto again = parseFixture(formatFixture(*model));
    ASSERT_TRUE(again.ok()) << again.error().text;
    // The line break comes back as a blank, so the original gets the same change before the two
    // are compared.
    model->records("vset").front().set("MEMO", "line one line two");
    EXPECT_TRUE(*again == *model);
}

TEST(QnDate, BothFormsAndBadDates)
{
    auto reply = parseQnDate("05-dec-2026 14:30:09");
    ASSERT_TRUE(reply);
    EXPECT_EQ(formatQnDate(*reply), "05-DEC-2026 14:30:09");
    EXPECT_EQ(parseCommandDate("05-Dec-2026:14:30:09"), reply);
    // A command date without a time means midnight; 2028 is a leap year, while 29 February 2027 is
    // refused below.
    EXPECT_EQ(formatQnDate(*parseCommandDate("29-FEB-2028")), "29-FEB-2028 00:00:00");
    for (const char* bad : {"29-FEB-2027 00:00:00", "05-XYZ-2026 14:30:09", "5-DEC-2026 14:30:09",
                            "05-DEC-2026 24:00:00", "05-DEC-2026:14:30:09", ""})
        EXPECT_FALSE(parseQnDate(bad)) << bad;
    // Each parser takes only its own separator between date and time: a blank in fixtures, a colon
    // in commands.
    EXPECT_FALSE(parseCommandDate("05-DEC-2026 14:30:09"));
}

} // namespace
} // namespace qnsim
