// MIGRATE /BLANKS: the operator messages of a blank-volume load, the replies that move it on, the volumes it adds
// and the fixture switches that give faults, pre-labeled prompts or silence.
#include "EngineTestSupport.h"

#include "sim/engine/Fixture.h"

#include <mutex>
#include <regex>

namespace qnsim::testing {
namespace {

// TFA001:A is the only volume here, so the first blank id offered for TFA is TFA002. OPER may load
// volumes; CLERK has CONSOLE but not OPERATOR, which the refusal test relies on.
constexpr std::string_view kSite = R"([switches]
%SWITCHES%
[account OPER]
PASSWORD = O
PRIVILEGE = SHOW, OPERATOR
[account CLERK]
PASSWORD = C
PRIVILEGE = SHOW, CONSOLE
[device L00]
TYPE = LIBRARY
STATUS = UP
MEDIA = TFA:24
[device L00D01]
TYPE = DRIVE
STATUS = UP
MEDIA = TFA:LTO
[volume TFA001:A]
LOCATION = L00
)";

TemporarySite siteWith(std::string_view switches)
{
    std::string text(kSite);
    // 10 is the length of "%SWITCHES%". The inserted text may hold several lines separated by \n,
    // or none.
    text.replace(text.find("%SWITCHES%"), 10, switches);
    return siteFromText(text);
}

//! Watches the operator messages one session's load raises and answers them.
class Operator
{
public:
    Operator(TemporarySite& site, std::string_view account)
        : m_site(site), m_session(site.engine().openSession(account))
    {
        // The sink belongs to the engine, not the session, so messages raised through other
        // sessions of the same site arrive here too. It captures this, which is why the destructor
        // has to take it out again.
        site.engine().setOperatorMessageSink([this](const std::string& text) {
            std::lock_guard guard(m_lock);
            m_texts.push_back(text);
        });
    }
    ~Operator() { m_site.engine().setOperatorMessageSink({}); }

    CommandReply run(const std::string& line) { return m_session->execute(line); }
    std::vector<std::string> taken()
    {
        std::lock_guard guard(m_lock);
        // Hands over the messages and empties the list under one lock, so each message is seen
        // once and an empty result means nothing was raised since the last call.
        return std::exchange(m_texts, {});
    }
    //! Answers the single message raised last and gives what follows it.
    std::vector<std::string> answer(const std::vector<std::string>& raised, std::string_view answer)
    {
        EXPECT_EQ(raised.size(), 1u);
        // The function returns a value, so an ASSERT macro cannot be used here; the early return
        // keeps raised[0] from being read when the list is empty.
        if (raised.size() != 1)
            return {};
        // A message starts with its four-digit request number, and the reply is addressed to that
        // number.
        const CommandReply reply = run("CONSOLE /REPLY=" + raised[0].substr(0, 4) + " " + std::string(answer));
        EXPECT_EQ(reply.status, 0) << raised[0];
        return taken();
    }
    const Record* volume(std::string_view id) const
    {
        // The snapshot is kept in a member so that the returned pointer outlives the call. The
        // next call replaces it, so a pointer is to be used before another volume is looked up.
        m_model = m_site.engine().snapshot();
        return m_model.find("volume", id);
    }

private:
    TemporarySite& m_site;
    std::unique_ptr<CommandSession> m_session;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
    mutable SiteModel m_model;
};

bool isPrompt(const std::vector<std::string>& raised, std::string_view id, std::string_view volume)
{
    // [^X]* leaves the wording between the choice and the library open; message id, library and
    // volume label are fixed. regex_match covers the whole text, so nothing may follow REPLY.
    const std::regex form("[0-9]{4} " + std::string(id) + " 'C'-CONTINUE, [^X]* INTO L00 AS \"" + std::string(volume) +
                          "\" REPLY");
    return raised.size() == 1 && std::regex_match(raised[0], form);
}

// The end notice has a number like a prompt but is marked (I) and asks for no reply.
bool isEnd(const std::vector<std::string>& raised)
{
    return raised.size() == 1 &&
           std::regex_match(raised[0], std::regex("[0-9]{4} \\(I\\) BLANK VOLUME LOADS ENDED FOR L00"));
}

TEST(BlankLoads, EachReplyCAddsTheVolumeAndAsksForTheNextUntilEOrTheLast)
{
    TemporarySite site = sampleSite();
    Operator oper(site, "OPER");
    EXPECT_EQ(oper.run("MIGRATE /BLANKS=3 L00").status, 0);
    auto raised = oper.taken();
    ASSERT_TRUE(isPrompt(raised, "XROLDB", "TFA003")) << ::testing::PrintToString(raised);

    raised = oper.answer(raised, "C");
    ASSERT_TRUE(isPrompt(raised, "XROLDB", "TFA004")) << ::testing::PrintToString(raised);
    const Record* added = oper.volume("TFA003:A");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->get("LOCATION"), "L00");
    EXPECT_EQ(added->get("FREE_POOL"), "L00");
    EXPECT_EQ(added->get("VSET"), "") << "a blank volume belongs to no VSET";
    EXPECT_EQ(oper.run("CONSOLE /ALL").lines, raised) << "only the open prompt is listed";

    // The inner answer, in lower case, loads TFA004 and raises the prompt for TFA005; the outer
    // one answers that prompt with E. Two of the three volumes asked for are therefore added.
    raised = oper.answer(oper.answer(raised, "c"), "E");
    EXPECT_TRUE(isEnd(raised)) << ::testing::PrintToString(raised);
    EXPECT_NE(oper.volume("TFA004:A"), nullptr);
    EXPECT_EQ(oper.volume("TFA005:A"), nullptr) << "the prompt answered E loads nothing";
    EXPECT_EQ(oper.run("CONSOLE /ALL").lines, raised) << "answered prompts leave the list; the notice stays";

    // The earlier load has ended, so a second one can run in the same session, this time with an
    // id series of its own.
    oper.run("MIGRATE /BLANKS=1 L00 /MEDIA=OEB");
    raised = oper.taken();
    ASSERT_TRUE(isPrompt(raised, "XROLDB", "OEB002")) << "the media's next free id";
    EXPECT_TRUE(isEnd(oper.answer(raised, "C"))) << "the loads end after the last volume asked for";
    EXPECT_NE(oper.volume("OEB002:A"), nullptr);
}

TEST(BlankLoads, FaultsComeInTurnAfterACAndACRetriesTheSameCartridge)
{
    // One name is in lower case on purpose: the messages are expected in upper case.
    TemporarySite site = siteWith("LOAD_FAULTS = xrlempty, XROERR, XBBUSY");
    Operator oper(site, "OPER");
    oper.run("MIGRATE /BLANKS=2 L00");
    auto raised = oper.taken();
    ASSERT_TRUE(isPrompt(raised, "XROLDB", "TFA002"));

    // XROERR leads every fault message. The other two names follow it as a detail, while XROERR
    // listed as a fault stands alone and is not doubled.
    const std::vector<std::string> faults = {"XROERR, XRLEMPTY", "XROERR", "XROERR, XBBUSY"};
    for (const std::string& fault : faults) {
        // The first C answers the load prompt, the next two answer faults. TFA002 thus takes four
        // replies in all, the fourth coming after this loop.
        raised = oper.answer(raised, "C");
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_TRUE(std::regex_match(
            raised[0], std::regex("[0-9]{4} " + fault + " 'C'-CONTINUE, LOADING TFA002 INTO L00 FAILED REPLY")))
            << raised[0];
        EXPECT_EQ(oper.volume("TFA002:A"), nullptr) << fault;
    }
    raised = oper.answer(raised, "C");
    EXPECT_TRUE(isPrompt(raised, "XROLDB", "TFA003")) << "the retry loaded the cartridge";
    EXPECT_NE(oper.volume("TFA002:A"), nullptr);
    EXPECT_TRUE(isEnd(oper.answer(raised, "C"))) << "each fault is raised once";

    // E at a fault ends the loads without the cartridge.
    TemporarySite again = siteWith("LOAD_FAULTS = XRLOPEN");
    // A fresh site is needed, since the faults of the first are used up.
    Operator other(again, "OPER");
    other.run("MIGRATE /BLANKS=2 L00");
    raised = other.answer(other.taken(), "C");
    EXPECT_TRUE(isEnd(other.answer(raised, "E")));
    EXPECT_EQ(other.volume("TFA002:A"), nullptr);
}

TEST(BlankLoads, SwitchesGivePrelabeledPromptsOrSilenceAndSurviveTheWriteBack)
{
    TemporarySite prelabeled = siteWith("LOAD_PRELABELED = YES");
    {
        // The inner block ends this operator, and with it the sink, before the site goes.
        Operator oper(prelabeled, "OPER");
        oper.run("MIGRATE /BLANKS=2 L00");
        EXPECT_TRUE(isPrompt(oper.taken(), "XROLDP", "TFA002"));
    }
    TemporarySite silent = siteWith("LOAD_SILENT = YES\nLOAD_FAULTS = XBBUSY");
    Operator oper(silent, "OPER");
    // Silence concerns the messages, not the command: status is 0, yet there is neither a message
    // nor an open request, and the configured fault does not show either.
    EXPECT_EQ(oper.run("MIGRATE /BLANKS=2 L00").status, 0) << "the command is taken";
    EXPECT_TRUE(oper.taken().empty());
    EXPECT_TRUE(oper.run("CONSOLE /ALL").lines.empty());

    // Formats the running site's snapshot as fixture text and parses it again, which shows that
    // the switches are written out and not merely held in memory.
    auto reread = parseFixture(formatFixture(silent.engine().snapshot()));
    ASSERT_TRUE(reread) << reread.error().text;
    EXPECT_TRUE(reread->switches().loadSilent);
    EXPECT_FALSE(reread->switches().loadPrelabeled);
    EXPECT_EQ(reread->switches().loadFaults, std::vector<std::string>{"XBBUSY"});
}

TEST(BlankLoads, RefusedCommandsAndOtherAnswersRaiseNothing)
{
    TemporarySite site = siteWith("");
    Operator oper(site, "OPER");
    struct Case
    {
        std::string account;
        std::string line;
        std::string error;
    };
    // Each line fails for one reason: a missing privilege, a device that is unknown or no library,
    // a count that is zero, not a number or absent, or a character not accepted in a media type.
    const std::vector<Case> cases = {
        {"CLERK", "MIGRATE /BLANKS=2 L00", "%QN-E-XNOPRIV"},
        {"OPER", "MIGRATE /BLANKS=2 L07", "%QN-E-XTDIDBAD"},
        {"OPER", "MIGRATE /BLANKS=2 L00D01", "%QN-E-XTDIDBAD"}, // a drive is no library
        {"OPER", "MIGRATE /BLANKS=0 L00", "%QN-E-XCCSYNTAX"},
        {"OPER", "MIGRATE /BLANKS=two L00", "%QN-E-XCCSYNTAX"},
        {"OPER", "MIGRATE L00", "%QN-E-XCCSYNTAX"},
        {"OPER", "MIGRATE /BLANKS=2 L00 /MEDIA=\"T~A\"", "%QN-E-XCCSYNTAX"},
    };
    for (const Case& c : cases) {
        auto session = site.engine().openSession(c.account);
        const CommandReply reply = session->execute(c.line);
        EXPECT_NE(reply.status, 0) << c.line;
        EXPECT_TRUE(!reply.lines.empty() && reply.lines[0].starts_with(c.error))
            << c.line << ": " << ::testing::PrintToString(reply.lines);
    }
    // Checked after all the cases at once; the shared sink would have caught a message from any of
    // their sessions, CLERK's included.
    EXPECT_TRUE(oper.taken().empty());

    oper.run("MIGRATE /BLANKS=2 L00");
    // answer() itself expects status 0, so the reply is accepted; the load just goes no further,
    // with no volume, no end notice and no open request left.
    EXPECT_TRUE(oper.answer(oper.taken(), "S").empty()) << "an answer the loads do not know closes the request only";
    EXPECT_EQ(oper.volume("TFA002:A"), nullptr);
    EXPECT_TRUE(oper.run("CONSOLE /ALL").lines.empty());
}

TEST(BlankLoads, ScheduledMigrationsAreCheckedAgainstTheOneMigrateCommand)
{
    TemporarySite site = sampleSite();
    auto admin = site.engine().openSession("ADMIN");
    // These forms must pass the check made when the schedule is entered; the start time lies
    // ahead, so only acceptance is tested.
    for (const char* command : {"MIGRATE /ALL", "MIGRATE /BY_VSET PRIMARY1 BACKUP1"})
        EXPECT_EQ(admin->execute(std::string("SCHEDULE /START=06-DEC-2026:00:00:00 !") + command).status, 0) << command;
    // /LABELS is the fault here: the same command without it is accepted when run directly in the
    // tests above.
    EXPECT_NE(admin->execute("SCHEDULE /START=06-DEC-2026:00:00:00 !MIGRATE /BLANKS=2 /LABELS L00").status, 0)
        << "a qualifier MIGRATE does not know";
    EXPECT_NE(admin->execute("MIGRATE /BLANKS=2 L00 L01").status, 0) << "two libraries";
    EXPECT_NE(admin->execute("MIGRATE /MEDIA=TFA").status, 0) << "a media type without blanks";
}

} // namespace
} // namespace qnsim::testing
