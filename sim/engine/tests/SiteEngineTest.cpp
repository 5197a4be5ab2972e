// The engine as the wire server uses it: sign-on checks, sessions, slow mode, help texts, saving the state, and
// several sessions at once.
#include "EngineTestSupport.h"

#include "sim/engine/Fixture.h"
#include "sim/engine/Text.h"

#include <thread>

namespace qnsim::testing {
namespace {

// Letter case does not matter in either part of a sign-on: admin/admin1 passes just as
// ADMIN/ADMIN1 does. A wrong password, an unknown name and an empty pair come back as false.
TEST_F(SampleSiteTest, SignOnChecks)
{
    struct Case
    {
        const char* account;
        const char* password;
        bool accepted;
    };
    const Case cases[] = {
        {"ADMIN", "ADMIN1", true}, {"admin", "admin1", true},   {"ADMIN", "ADMIN2", false},
        {"NOBODY", "X", false},    {"RETIRED", "GONE1", false}, {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine().checkSignon(c.account, c.password), c.accepted) << c.account << "/" << c.password;
}

TEST_F(SampleSiteTest, SessionsSeeEachOtherAsUsers)
{
    // An open session counts as a signed-on user for as long as the object lives, so it is kept in
    // a variable here and ended by the reset() below.
    auto oper = engine().openSession("oper");
    auto users = replyDocument(run("SHOW USER * /NOCURRENT /XML"));
    std::vector<std::string> accounts;
    for (const pugi::xml_node& user : records(*users, "USERINFO"))
        accounts.push_back(field(user, "AID") + "/" + field(user, "UID"));
    // /NOCURRENT leaves out the session that asks. The vector comparison fixes the order of the
    // rows as well as their content. SQLBK is listed although this test opens no session for it.
    EXPECT_EQ(accounts, (std::vector<std::string>{"OPER/0002", "SQLBK/0901"}));
    oper.reset();
    // With OPER gone one row is left. Without /NOCURRENT the asking session is counted again,
    // which makes two.
    EXPECT_EQ(records(*replyDocument(run("SHOW USER * /NOCURRENT /XML")), "USERINFO").size(), 1u);
    EXPECT_EQ(records(*replyDocument(run("SHOW USER * /XML")), "USERINFO").size(), 2u);
}

TEST_F(SampleSiteTest, SlowModeDelaysTheChosenCommands)
{
    // An entry may name a verb with its object or a verb alone, in any letter case: "show time"
    // slows SHOW TIME but not SHOW VSET, while "SET" covers SET GROUP. The delay is read from the
    // reply.
    engine().setSlowMode(std::chrono::milliseconds{3500}, {"show time", "SET"});
    EXPECT_EQ(run("SHOW TIME").delay, std::chrono::milliseconds{3500});
    EXPECT_EQ(run("SET GROUP USERS /REPORT").delay, std::chrono::milliseconds{3500});
    EXPECT_EQ(run("SHOW VSET * /XML").delay, std::chrono::milliseconds{0});
    // Without a list the delay holds for every command the engine knows, and the new call replaces
    // the earlier setting: SHOW VSET goes from 0 to 1200 ms.
    engine().setSlowMode(std::chrono::milliseconds{1200});
    EXPECT_EQ(run("SHOW VSET * /XML").delay, std::chrono::milliseconds{1200});
    EXPECT_EQ(run("FROBNICATE").delay, std::chrono::milliseconds{0}); // the server's script table decides those

    // The fixture's SLOW_MS gives the same effect as setSlowMode() without a call, from the first
    // command on.
    TemporarySite slow = siteFromText("[switches]\nSLOW_MS = 3100\n[account A]\nPASSWORD = A\n");
    EXPECT_EQ(slow.engine().openSession("A")->execute("SHOW TIME").delay, std::chrono::milliseconds{3100});
}

TEST_F(SampleSiteTest, UndefinedCommandsAnswerAsAnOlderReleaseWould)
{
    // A release that has the command: the switch alone makes it unknown.
    TemporarySite site = siteFromText("[switches]\nUNDEFINED_COMMANDS = show configuration, DIR\n"
                                      "[parameters]\nRELEASE = \"5.6\"\n[account A]\nPASSWORD = A\n");
    auto session = site.engine().openSession("A");
    const CommandReply unknown = session->execute("SHOW CONFIGURATION /XML");
    // This must stop the test, because the next check reads lines[0].
    ASSERT_FALSE(unknown.lines.empty());
    EXPECT_NE(unknown.lines[0].find("XCCUNDEF"), std::string::npos) << unknown.lines[0];
    EXPECT_TRUE(unknown.handled); // the session sends these lines, not its own unknown-command text
    EXPECT_EQ(session->execute("SHOW TIME").lines.size(), 1u); // other commands of the verb answer as ever
    // The switch survives the site's state being written and read again.
    const std::string written = formatFixture(site.model());
    // The list is given partly in lower case and is written in upper case, in its original order.
    EXPECT_NE(written.find("UNDEFINED_COMMANDS = SHOW CONFIGURATION, DIR"), std::string::npos) << written;
}

// The help texts, read as the help viewer and the system-parameter dialog read them.
TEST_F(SampleSiteTest, HelpTextsReadAsTheDialogsReadThem)
{
    std::string topics = text("HELP");
    // "available:" has 10 characters, so 12 also skips the two that follow it before the list is
    // cut into words.
    std::string list = topics.substr(topics.find("available:") + 12);
    std::vector<std::string> words;
    std::string word;
    // A backslash marks a line end and is dropped without ending a word; only a blank stores one.
    // The names on both sides of a line end therefore need a blank between them, and the last name
    // needs one after it.
    for (char c : list) {
        if (c == '\\')
            continue;
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    for (const char* expected : {"SHOW", "SCHEDULE", "SYSTEM_PARAM", "RETURN_CODE", "UP"})
        EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected << " in " << topics;

    std::string general = text("HELP SYSTEM_PARAM");
    // The general text lies between the first backslash, which ends the heading, and "Additional
    // info". The heading has to go first, then the tail is cut from what remains.
    general = std::string(qnsim::text::trim(general.substr(general.find('\\') + 1)));
    general = std::string(qnsim::text::trim(general.substr(0, general.find("Additional info"))));
    EXPECT_TRUE(general.starts_with("System parameters set how Arkelon runs.")) << general;

    std::string topic = text("HELP SYSTEM_PARAM ATF");
    topic = topic.substr(topic.find('\\') + 3);
    std::string heading = topic.substr(0, topic.find('\\'));
    heading.pop_back();
    EXPECT_EQ(heading, "ATF");
    EXPECT_TRUE(qnsim::text::trim(topic.substr(topic.find('\\') + 1)).starts_with("The ATF system parameter")) << topic;
    EXPECT_NE(text("HELP SYSTEM_PARAM WIDGET").find("Sorry, no doc"), std::string::npos);
    // Once, in the older name the console replaces from release 5.0 on.
    EXPECT_EQ(text("HELP SYSTEM_PARAM").find("Quarry Node"), text("HELP SYSTEM_PARAM").rfind("Quarry Node"));
    // The comparison of find and rfind would also hold with no occurrence at all, as both would
    // give npos. This line rules that out, so together they prove exactly one.
    EXPECT_NE(text("HELP SYSTEM_PARAM").find("Quarry Node"), std::string::npos);

    // A family's topic lists the site's parameters of the family, in any case of the topic.
    const std::string family = text("HELP SYSTEM_PARAM netntype");
    // The heading shows the family in its own spelling, NETnTYPE, although the request was in
    // lower case.
    EXPECT_TRUE(family.starts_with("SYSTEM_PARAM \\  NETnTYPE \\")) << family;
    EXPECT_NE(family.find("This site has NET0TYPE = T."), std::string::npos) << family;
    // NET0LIMIT also starts with NET0 but belongs to the family NETnLIMIT, so it must not be
    // listed here.
    EXPECT_EQ(family.find("NET0LIMIT"), std::string::npos) << family;
    EXPECT_NE(text("HELP SYSTEM_PARAM NETnLIMIT").find("This site has NET0LIMIT = 32."), std::string::npos);
    // Families without a parameter on the sample site still have a topic; it says so instead of
    // answering that there is no documentation.
    for (const char* topic : {"AUTO_REBUILD_Lnn", "BARCODE_MIN_n", "DEFAULT_MED_did", "FREE_POOL_didmmrr",
                              "LABEL_MASK_media", "LABEL_ALG", "LABEL_media"}) {
        const std::string help = text("HELP SYSTEM_PARAM " + std::string(topic));
        // The leading blanks and the closing backslash make this match the whole heading and not a
        // part of a longer name.
        EXPECT_NE(help.find("  " + std::string(topic) + " \\"), std::string::npos) << help;
        EXPECT_NE(help.find("This site has none."), std::string::npos) << help;
    }

    std::string code = text("HELP return_code 775");
    // "RETURN_CODE \" is 13 characters long. Once it is cut off and the other backslashes are
    // erased, the code and its text stand on one line.
    code = code.substr(13);
    std::erase(code, '\\');
    EXPECT_EQ(qnsim::text::trim(code), "775  File not found.");
    EXPECT_NE(text("HELP DISMOUNT").find("Sorry, no doc"), std::string::npos);
    EXPECT_NE(text("HELP SHOW FSET").find("/VSET="), std::string::npos);
}

// The forms of the help texts that the script editor builds its command list from: topics, a verb's objects and
// a command's format after their headings.
TEST_F(SampleSiteTest, HelpTextsHaveTheirHeadings)
{
    const std::string heading = "Additional information available:";
    const std::string topics = text("HELP");
    EXPECT_TRUE(topics.starts_with(heading)) << topics;
    EXPECT_NE(topics.find(" SHOW "), std::string::npos) << topics;

    const std::string verb = text("HELP SHOW");
    EXPECT_TRUE(verb.starts_with("SHOW \\")) << verb;
    // A verb that takes objects lists them and has no format of its own; the format comes with the
    // verb and its object.
    EXPECT_EQ(verb.find("Format:"), std::string::npos) << verb;
    const std::string objects = verb.substr(verb.find(heading) + heading.size());
    // The blanks around each name keep a longer word from matching.
    for (const char* object : {" VOLUME ", " VSET ", " TIME "})
        EXPECT_NE(objects.find(object), std::string::npos) << object << " in " << verb;

    struct Case
    {
        const char* line;
        const char* format; //!< the line after "Format:", trimmed
        const char* qualifier;
    };
    // The second case shows that short forms in lower case are resolved: "sh vol" is answered with
    // the format of SHOW VOLUME. DELETE takes no object, so its format comes with the verb alone.
    const Case cases[] = {
        {"HELP SHOW VSET", "SHOW VSET [name]", " /XML "},
        {"help sh vol", "SHOW VOLUME [name]", " /LOCATION= "},
        {"HELP DELETE", "DELETE name", " /VERSION= "},
        {"HELP SET SYSTEM", "SET SYSTEM name [value]", " /REPORT "},
    };
    for (const Case& c : cases) {
        const std::string help = text(c.line);
        const size_t format = help.find("Format: \\");
        ASSERT_NE(format, std::string::npos) << help;
        // "Format: \" has 9 characters; the format itself runs from there to the next backslash.
        // The qualifiers are then looked for after the heading that follows it.
        const std::string rest = help.substr(format + 9);
        EXPECT_EQ(std::string(qnsim::text::trim(rest.substr(0, rest.find('\\')))), c.format) << help;
        ASSERT_NE(rest.find(heading), std::string::npos) << help;
        EXPECT_NE(rest.substr(rest.find(heading)).find(c.qualifier), std::string::npos) << help;
    }
    // In turn: an unknown verb, an unknown object, an object for a verb that has none, and a word
    // too many.
    for (const char* unknown : {"HELP FROBNICATE", "HELP SHOW WIDGET", "HELP DELETE FILE", "HELP SHOW VSET X"})
        EXPECT_TRUE(text(unknown).starts_with("Sorry, no documentation on ")) << unknown;
}

TEST_F(SampleSiteTest, SavedStateReadsBackAsTheModel)
{
    // One new record and one changed field make sure that the saved file holds the running state
    // and not just the fixture that was loaded.
    run("CREATE GROUP SAVED /REPORT");
    run("SET ACCOUNT OPER /NEWPASSWORD~CHANGED~CHANGED");
    std::filesystem::path saved = m_site.folder() / "end.model";
    ASSERT_TRUE(engine().save(saved).ok());
    auto reloaded = loadFixture(saved);
    ASSERT_TRUE(reloaded.ok()) << reloaded.error().text;
    // Whole models are compared, so whatever save() drops and the comparison covers shows up here.
    EXPECT_TRUE(*reloaded == model());
    EXPECT_EQ(reloaded->find("account", "OPER")->get("PASSWORD"), "CHANGED");

    // A second engine starts from the saved file, which shows that the new password also counts at
    // sign-on. A file that does not exist gives a failed result instead of an engine.
    auto engine = openCommandEngine(saved.string());
    ASSERT_TRUE(engine.ok());
    EXPECT_TRUE((*engine)->checkSignon("OPER", "CHANGED"));
    EXPECT_FALSE(openCommandEngine((m_site.folder() / "missing.model").string()).ok());
}

// Three threads share one engine, while each session stays with the thread that opened it. Besides
// running through, the test checks that no created group is lost.
TEST(SiteEngineThreads, SessionsRunConcurrently)
{
    TemporarySite site = sampleSite();
    constexpr int s_commands = 150;
    std::thread writer([&] {
        auto session = site.engine().openSession("ADMIN");
        for (int i = 0; i < s_commands; ++i)
            session->execute("CREATE GROUP T" + std::to_string(i) + " /REPORT");
    });
    std::thread reader([&] {
        auto session = site.engine().openSession("OPER");
        for (int i = 0; i < s_commands; ++i) {
            session->execute("SHOW GROUP * /XML");
            session->execute("SHOW USER * /NOCURRENT /XML");
        }
    });
    std::thread snapshots([&] {
        for (int i = 0; i < s_commands; ++i)
            (void)site.model();
    });
    // The threads hold references to the site, so they must end before it is destroyed and before
    // the groups are counted. A std::thread destroyed without join() would end the program.
    writer.join();
    reader.join();
    snapshots.join();
    // The sample site starts with 3 groups, and 150 are added: 153.
    EXPECT_EQ(site.model().records("group").size(), 3u + s_commands);
}

} // namespace
} // namespace qnsim::testing
