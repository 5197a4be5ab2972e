// The administration console's start-up requests and the console server's own automatic commands, read with
// the parsing rules those clients apply, and each failure the start-up sequence must meet, made by a switch or a
// value of the fixture.
#include "EngineTestSupport.h"

#include "sim/engine/Privileges.h"
#include "sim/engine/Text.h"

#include "platform/ReleaseOrder.h"

#include <fstream>
#include <sstream>

namespace qnsim::testing {
namespace {

// --- The clients' readings of the replies, as they are specified for them. ---

std::string releaseOfReply(const std::string& text)
{
    // A reply without an equals sign is returned whole. That keeps an error text such as
    // "Insufficient priv" readable for the check that looks for it.
    size_t equals = text.find('=');
    if (equals == std::string::npos)
        return text;
    // In RELEASE = "5.6" the value starts 3 characters after the equals sign, past the blank and
    // the quote. The min() keeps the start within the text, as substr() throws beyond its end; a
    // text that is too short gives an empty release.
    std::string release = text.substr(std::min(text.size(), equals + 3));
    size_t lastQuote = release.rfind('"');
    return lastQuote == std::string::npos ? release : release.substr(0, lastQuote);
}

std::vector<std::string> replicationClasses(std::string text)
{
    std::vector<std::string> classes{"<none>"};
    // The loop below takes a piece only when a backslash closes it, so one is added to keep the
    // last piece.
    text += "\\";
    // A reply of nothing but the end mark means that there are no classes. The backslash was
    // already added, so it is part of the comparison.
    if (text == "APICMDEND\\")
        return classes;
    size_t start = 0;
    for (size_t end; (end = text.find('\\', start)) != std::string::npos; start = end + 1) {
        std::string piece = text.substr(start, end - start);
        if (piece.starts_with("#"))
            continue;
        // The name ends at the first colon. Without one, find() gives npos and substr() takes the
        // whole piece.
        classes.push_back(qnsim::text::upper(piece.substr(0, piece.find(':'))));
    }
    return classes;
}

// Takes everything from the first quote on, drops the quotes and trims the rest: ARKELON_REL =
// "3.3" gives 3.3. Unlike releaseOfReply(), it keeps text that follows the closing quote, and it
// answers "unchanged" when there is no quote.
std::string relationalRelease(const std::string& text)
{
    size_t quote = text.find('"');
    if (quote == std::string::npos)
        return "unchanged";
    std::string release;
    for (char c : text.substr(quote))
        if (c != '"')
            release += c;
    return std::string(qnsim::text::trim(release));
}

std::string betweenFirstQuotes(const std::string& text)
{
    size_t first = text.find('"');
    // The second search runs only if the first found something; otherwise npos is passed on and
    // ends in "Not Specified". In SITE_ID = "QVS01" the quotes are at 10 and 16, which leaves 16 -
    // 10 - 1 = 5 characters.
    size_t second = first == std::string::npos ? first : text.find('"', first + 1);
    return second == std::string::npos ? "Not Specified" : text.substr(first + 1, second - first - 1);
}

int serverRelease(const std::string& text)
{
    size_t quote = text.find('"');
    if (quote == std::string::npos)
        return 5;
    // std::stoi stops at the first character that is no digit, so "5.6" gives 5. It throws if no
    // number follows the quote.
    return std::stoi(text.substr(quote + 1));
}

// Only the first USERINFO row is judged, so the caller asks for the signed-on user alone, without
// an asterisk. A missing row or a list without its parentheses counts as not passed.
bool passesPrivilegeGate(const pugi::xml_document& document)
{
    auto users = records(document, "USERINFO");
    if (users.empty())
        return false;
    std::string privileges = field(users.front(), "PRIVILEGE");
    size_t open = privileges.find('(');
    // If there is no opening parenthesis, this search starts at npos and finds nothing either, so
    // the check below covers both.
    size_t close = privileges.find(')', open);
    if (open == std::string::npos || close == std::string::npos)
        return false;
    // The names are gathered into one mask first, because holdsPrivilege() judges the mask as a
    // whole. All three privileges must be held.
    PrivilegeMask mask = 0;
    for (const std::string& name : qnsim::text::split(privileges.substr(open + 1, close - open - 1), ','))
        mask |= privilegeBit(name);
    return holdsPrivilege(mask, "SHOW") && holdsPrivilege(mask, "CONSOLE") && holdsPrivilege(mask, "ANYGROUP");
}

// Builds a variant of the sample site by text replacement. The pairs are applied in order, each to
// the result of the one before, and each changes the first match only.
std::string sampleWith(std::vector<std::pair<std::string, std::string>> replacements)
{
    std::ifstream in(sampleSitePath());
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    for (const auto& [from, to] : replacements) {
        size_t at = text.find(from);
        // Without this exception a pair that no longer matches the sample file would leave it as
        // it is, and the case would test the plain sample.
        if (at == std::string::npos)
            throw std::runtime_error("sample lacks " + from);
        text.replace(at, from.size(), to);
    }
    return text;
}

// --- The start-up chain on the sample site. ---

TEST_F(SampleSiteTest, StartupRequestsAnswerAsTheConsoleReadsThem)
{
    EXPECT_NE(text("SHOW SYSTEM RELEASE /XML").find("<?xml"), std::string::npos);
    std::string release = releaseOfReply(text("SHOW SYSTEM RELEASE"));
    EXPECT_EQ(release, "5.6");
    // The console asks for RETENTION_MODE and RPLLIST only from release 5.6 on, so this must hold
    // for the two requests below to belong to the sequence.
    EXPECT_TRUE(platform::releaseAtLeast(release, "5.6"));
    EXPECT_EQ(text("SHOW SYSTEM RETENTION_MODE").find("STRICT"), std::string::npos);
    EXPECT_EQ(replicationClasses(text("RUN RPLLIST")), (std::vector<std::string>{"<none>", "GOLD", "SILVER"}));
    EXPECT_EQ(relationalRelease(text("SHOW SYSTEM ARKELON_REL")), "3.3");
    EXPECT_EQ(text("SHOW SYSTEM SITE_ID"), "SITE_ID = \"QVS01\"");
    std::string time = text("SHOW TIME");
    // The pieces skip the separators at 2, 6 and 11: "05", "DEC", "2026" and "14:30:00". As the
    // expected text is constant, the sample site must answer with a set time and not with the
    // machine's clock.
    EXPECT_EQ(time.substr(0, 2) + time.substr(3, 3) + time.substr(7, 4) + time.substr(12, 8), "05DEC202614:30:00");

    auto user = replyDocument(run("SHOW USER /FULL /XML"));
    EXPECT_EQ(field(records(*user, "USERINFO").at(0), "UID"), "0001");
    EXPECT_TRUE(passesPrivilegeGate(*user));
    EXPECT_EQ(text("SET USER /CONSOLE"), "APICMDEND");
}

TEST_F(SampleSiteTest, ServerAutomaticCommandsInTheirShortForms)
{
    CommandReply devices = run("sh dev *");
    ASSERT_FALSE(devices.lines.empty());
    for (const std::string& line : devices.lines)
        EXPECT_EQ(line[0], 'D') << line;
    EXPECT_EQ(devices.lines[2], "DEVICE=L00 STATUS=UP MODE=(AUTO) MEDIA=(TFA:24)");

    CommandReply monitor = run("mon /all /int=0 /xml");
    // The XML declaration, the opening MONITOR element and its end each need a line, and the
    // checks below index into them.
    ASSERT_GE(monitor.lines.size(), 3u);
    EXPECT_TRUE(monitor.lines.front().starts_with("<?xml version="));
    EXPECT_TRUE(monitor.lines[1].starts_with("<MONITOR "));
    EXPECT_TRUE(monitor.lines.back().starts_with("</MONITOR>"));
    auto document = replyDocument(monitor);
    EXPECT_EQ(field(records(*document, "HGSUSE").at(0), "USECPU"), "12");
    EXPECT_EQ(field(records(*document, "HGSSTOR").at(0), "VOLSTOTAL"), "6");
    EXPECT_EQ(field(records(*document, "HGSLIB").at(0), "LIBDRIVES"), "2");
    EXPECT_EQ(field(records(*document, "HGSLIB").at(0), "LIBNA"), "1");
    auto drives = records(*document, "HGSDRV");
    // The count must hold before both drives are read by index.
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(field(drives[0], "DRVVOLID"), "TFA001:A");
    EXPECT_EQ(field(drives[1], "DRVMODE"), "EMPTY");

    EXPECT_EQ(serverRelease(text("sh sys release")), 5);
    EXPECT_EQ(betweenFirstQuotes(text("sh sys site_id")), "QVS01");
    // The desk's contact is expected in the third line, so fewer than three lines stop the test.
    CommandReply contact = run("service tp ! sh cat $HOME//CHCONFIG");
    ASSERT_GE(contact.lines.size(), 3u);
    EXPECT_EQ(contact.lines[2], "Storage operations desk, extension 4711");
    EXPECT_EQ(text("service tp ! sh hostname"), "arkhost01");

    // A line counts as a database name if it is not empty, has at most 32 characters and does not
    // contain "*.DBS:" in any letter case. Other lines of the listing are passed over.
    std::vector<std::string> databases;
    for (const std::string& line : run("run DBNLIST").lines)
        if (!line.empty() && line.size() < 33 && qnsim::text::upper(line).find("*.DBS:") == std::string::npos)
            databases.push_back(line);
    EXPECT_EQ(databases, (std::vector<std::string>{"ARKDB1", "TESTDB"}));
    EXPECT_EQ(text("RUN HLMG_ISJOUR \"ARKDB1\""), "YES");
    EXPECT_EQ(text("RUN HLMG_ISJOUR \"TESTDB\""), "NO");
}

// --- Each failure of the start-up chain. ---

struct FailureCase
{
    // It becomes part of the test's name, where GoogleTest accepts letters, digits and underscores
    // but no blanks.
    const char* name;
    // The pairs for sampleWith(); an empty list runs the sample site unchanged.
    std::vector<std::pair<std::string, std::string>> fixture;
    const char* account;
    bool xml;            //!< "SHOW SYSTEM RELEASE /XML" holds "<?xml"
    bool retentionSteps; //!< release at least 5.6: RETENTION_MODE and RPLLIST are asked for
    bool releaseGate;    //!< release at least 4.2
    bool insufficient;   //!< the release text holds "Insufficient priv"
    bool relationalGate; //!< relational release at least 2.3
    bool privilegeGate;  //!< SHOW, CONSOLE and ANYGROUP held
};

class StartupFailures : public ::testing::TestWithParam<FailureCase>
{
};

// Each case builds a site of its own, so a switch cannot reach another case. The checks follow the
// order in which the start-up sequence asks its questions.
TEST_P(StartupFailures, EachSwitchGivesItsCase)
{
    const FailureCase& c = GetParam();
    TemporarySite site = siteFromText(sampleWith(c.fixture));
    auto session = site.engine().openSession(c.account);
    auto ask = [&](const char* line) { return replyText(session->execute(line)); };

    EXPECT_EQ(ask("SHOW SYSTEM RELEASE /XML").find("<?xml") != std::string::npos, c.xml);
    // With RELEASE_PRIVILEGE_ERROR the reply is an error text, not a number. It passes through
    // releaseOfReply() and must then fail both release limits, which is why that case expects
    // false, false and then true for insufficient.
    std::string release = releaseOfReply(ask("SHOW SYSTEM RELEASE"));
    EXPECT_EQ(platform::releaseAtLeast(release, "5.6"), c.retentionSteps) << release;
    EXPECT_EQ(platform::releaseAtLeast(release, "4.2"), c.releaseGate) << release;
    EXPECT_EQ(release.find("Insufficient priv") != std::string::npos, c.insufficient) << release;
    EXPECT_EQ(platform::releaseAtLeast(relationalRelease(ask("SHOW SYSTEM ARKELON_REL")), "2.3"), c.relationalGate);
    // The privilege gate reads an XML document, so it is checked only where the site answers in
    // XML; in the noXml case the last flag is not looked at.
    if (c.xml) {
        EXPECT_EQ(passesPrivilegeGate(*replyDocument(session->execute("SHOW USER /FULL /XML"))), c.privilegeGate);
    }
}

// After the account come six flags in the order of the fields: XML, retention steps, release gate,
// insufficient privilege, relational gate, privilege gate. In release55, for example, 5.5 is below
// 5.6 but above 4.2, so the second is false and the third true.
INSTANTIATE_TEST_SUITE_P(
    Sample, StartupFailures,
    ::testing::Values(
        FailureCase{"sample", {}, "ADMIN", true, true, true, false, true, true},
        FailureCase{"noXml", {{"NO_XML = NO", "NO_XML = YES"}}, "ADMIN", false, true, true, false, true, true},
        FailureCase{
            "release55", {{"RELEASE = \"5.6\"", "RELEASE = \"5.5\""}}, "ADMIN", true, false, true, false, true, true},
        FailureCase{
            "release41", {{"RELEASE = \"5.6\"", "RELEASE = \"4.1\""}}, "ADMIN", true, false, false, false, true, true},
        // Releases compare as numbers, as the plug-in's gates read them: 10.0 passes both limits.
        FailureCase{
            "release100", {{"RELEASE = \"5.6\"", "RELEASE = \"10.0\""}}, "ADMIN", true, true, true, false, true, true},
        FailureCase{
            "release561", {{"RELEASE = \"5.6\"", "RELEASE = \"5.6.1\""}}, "ADMIN", true, true, true, false, true, true},
        FailureCase{"relational22",
                    {{"ARKELON_REL = \"3.3\"", "ARKELON_REL = \"2.2\""}},
                    "ADMIN",
                    true,
                    true,
                    true,
                    false,
                    false,
                    true},
        FailureCase{"insufficientPrivilege",
                    {{"RELEASE_PRIVILEGE_ERROR = NO", "RELEASE_PRIVILEGE_ERROR = YES"}},
                    "ADMIN",
                    true,
                    false,
                    false,
                    true,
                    true,
                    true},
        FailureCase{"missingPrivileges", {}, "CLERK", true, true, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupSwitches, StrictRetentionAndOlderReleases)
{
    TemporarySite strict = siteFromText(sampleWith({{"RETENTION_MODE = STANDARD", "RETENTION_MODE = STRICT"}}));
    EXPECT_NE(replyText(strict.engine().openSession("ADMIN")->execute("SHOW SYSTEM RETENTION_MODE")).find("STRICT"),
              std::string::npos);

    // Here only the release differs from the sample: at 5.1 SHOW CONFIGURATION is answered as an
    // undefined command.
    TemporarySite old = siteFromText(sampleWith({{"RELEASE = \"5.6\"", "RELEASE = \"5.1\""}}));
    auto session = old.engine().openSession("ADMIN");
    CommandReply configuration = session->execute("SHOW CONFIGURATION /XML");
    EXPECT_NE(replyText(configuration).find("XCCUNDEF"), std::string::npos);

    TemporarySite empty = siteFromText("[parameters]\nRELEASE = \"5.6\"\n[account A]\nPASSWORD = A\n");
    EXPECT_EQ(replicationClasses(replyText(empty.engine().openSession("A")->execute("RUN RPLLIST"))),
              (std::vector<std::string>{"<none>"}));
}

} // namespace
} // namespace qnsim::testing
