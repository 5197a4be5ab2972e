// The site fixture: every directive read into the tables, the look-ups, and the line a bad directive is on.
#include "sim/qnsim/Site.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace std::chrono_literals;

namespace {

constexpr const char* FullFixture = R"(# settings
level 219
version 12
ttno -1
listen-delay 250
signon-fault kill
refused-text Go away.
signoff-text Bye.
unknown-command 0x4101 What?
abort-status 17000
wrong-answer 0x4102 Wrong.

account oper secret SYS FS1 VS1 Hello operator.
account GUEST - - - -
delete A.FILE 0 Deleted.
delete * 0x4010 No such file.

command SHOW VSET * /XML
    line <vsets>
    line
    line   indented text  
    pace
    prompt Continue?
    expect Y
    prompt-secret Password:
    delay 20
    kill 0 Warning only.
    kill 1
    malformed
    overlong 800
    raw 2020\0a\tb\\\x41\0
    drop
    status 0x4005 Partly done.
end
command EMPTY
end
)";

TEST(SiteTest, ReadsEveryDirective)
{
    auto parsed = qnsim::parseSite(FullFixture);
    ASSERT_TRUE(parsed) << parsed.error().text;
    const qnsim::Site& site = *parsed;

    const qnsim::ServerSettings& settings = site.settings;
    EXPECT_EQ(settings.level, 219);
    EXPECT_EQ(settings.version, 12);
    EXPECT_EQ(settings.ttno, -1);
    EXPECT_EQ(settings.listenDelay, 250ms);
    EXPECT_EQ(settings.signOnFault, qnsim::SignOnFault::Kill);
    EXPECT_EQ(settings.refusedText, "Go away.");
    EXPECT_EQ(settings.signOffText, "Bye.");
    EXPECT_EQ(settings.unknownCommand.status, 0x4101);
    EXPECT_EQ(settings.unknownCommand.text, "What?");
    EXPECT_EQ(settings.aborted.status, 17000);
    EXPECT_EQ(settings.aborted.text, "");
    EXPECT_EQ(settings.wrongAnswer.text, "Wrong.");

    ASSERT_EQ(site.accounts.size(), 2u);
    EXPECT_EQ(site.findAccount("OPER"), &site.accounts[0]);
    EXPECT_EQ(site.accounts[0].password, "secret");
    EXPECT_EQ(site.accounts[0].volumeSet, "VS1");
    EXPECT_EQ(site.accounts[0].text, "Hello operator.");
    EXPECT_EQ(site.accounts[1].password, "");
    EXPECT_EQ(site.accounts[1].group, "");
    EXPECT_EQ(site.findAccount("NOBODY"), nullptr);

    EXPECT_EQ(site.deleteAnswer("A.FILE").text, "Deleted.");
    EXPECT_EQ(site.deleteAnswer("a.file").status, 0x4010); // file names keep their case
    EXPECT_EQ(site.deleteAnswer("B").text, "No such file.");

    ASSERT_EQ(site.commands.size(), 2u);
    const qnsim::ScriptedCommand* command = site.findCommand("  Show Vset * /xml ");
    ASSERT_EQ(command, &site.commands[0]);
    EXPECT_EQ(command->end.status, 0x4005);
    EXPECT_EQ(command->end.text, "Partly done.");
    using K = qnsim::StepKind;
    struct Expected
    {
        K kind;
        std::string text;
        bool flag = false;
    };
    const std::string rawData("2020\0a\tb\\A\0", 11);
    const std::vector<Expected> expected = {
        {K::Line, "<vsets>"},
        {K::Line, ""},
        {K::Line, "  indented text  "},
        {K::Pace, ""},
        {K::Prompt, "Continue?"},
        {K::Expect, "Y"},
        {K::Prompt, "Password:", true},
        {K::Delay, ""},
        {K::Kill, "Warning only."},
        {K::Kill, "", true},
        {K::Raw, std::string("2050\0", 5)},
        {K::Raw, qnsim::overlongMessage(800)},
        {K::Raw, rawData},
        {K::Drop, ""},
    };
    ASSERT_EQ(command->steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(command->steps[i].kind, expected[i].kind);
        EXPECT_EQ(command->steps[i].text, expected[i].text);
        EXPECT_EQ(command->steps[i].flag, expected[i].flag);
    }
    EXPECT_EQ(command->steps[7].delay, 20ms);
    EXPECT_EQ(qnsim::overlongMessage(800).size(), 800u);
    EXPECT_TRUE(site.commands[1].steps.empty());
    EXPECT_EQ(site.commands[1].end.status, 0);
}

TEST(SiteTest, NamesTheLineOfABadDirective)
{
    struct Case
    {
        const char* fixture;
        int line;
    };
    const std::string longText(401, 'x');
    const std::string longLine = "command X\nline " + longText + "\nend\n";
    const Case cases[] = {
        {"level\n", 1},
        {"# fine\nlevel 2x\n", 2},
        {"listen-delay -1\n", 1},
        {"signon-fault sometimes\n", 1},
        {"unknown-command 65536 Too big.\n", 1},
        {"account TOOLONGACCOUNT PW - - -\n", 1},
        {"account OPER PW GROUPNAME9 - -\n", 1},
        {"account OPER PW - -\n", 1},
        {"delete\n", 1},
        {"frobnicate\n", 1},
        {"end\n", 1},
        {"command\n", 1},
        {"level 1\ncommand X\nline a\n", 2},
        {"command X\nfrobnicate\nend\n", 2},
        {"command X\nexpect Y\nend\n", 2},
        {"command X\nline a\nexpect Y\nend\n", 3},
        {"command X\nkill 2 no\nend\n", 2},
        {"command X\ndelay soon\nend\n", 2},
        {"command X\noverlong 5\nend\n", 2},
        {"command X\noverlong 65536\nend\n", 2},
        {"command X\nraw 2020\\q\nend\n", 2},
        {"command X\nraw 2020\\x4\nend\n", 2},
        {"command X\npace now\nend\n", 2},
        {"command X\nstatus 0\nline late\nend\n", 3},
        {longLine.c_str(), 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fixture);
        auto site = qnsim::parseSite(test.fixture);
        ASSERT_FALSE(site);
        EXPECT_EQ(site.error().code, test.line) << site.error().text;
        EXPECT_EQ(site.error().text.rfind("line " + std::to_string(test.line) + ":", 0), 0u) << site.error().text;
    }
}

TEST(SiteTest, LoadsAFileAndReportsAMissingOne)
{
    const std::string path = ::testing::TempDir() + "qnsim_site_test.fixture";
    {
        std::ofstream file(path);
        file << "account OPER PW - - -\r\ncommand HELLO\r\n  line Hi\r\nend\r\n";
    }
    auto site = qnsim::loadSite(path);
    ASSERT_TRUE(site) << site.error().text;
    ASSERT_NE(site->findCommand("hello"), nullptr);
    EXPECT_EQ(site->findCommand("hello")->steps.at(0).text, "Hi");
    EXPECT_EQ(site->findAccount("oper")->password, "PW");
    std::remove(path.c_str());

    auto missing = qnsim::loadSite(path);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

} // namespace
