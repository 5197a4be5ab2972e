// What the status window of the console reads from the storage manager: the monitor's network and performance
// rows, the counter reset, the EMPTY_STATUS switch, the signed-on users' console, command and privileges, and the
// operator messages with CONSOLE /ALL and CONSOLE /REPLY.
#include "EngineTestSupport.h"

#include "sim/engine/Fixture.h"
#include "sim/engine/MonitorActivity.h"

#include <mutex>

namespace qnsim::testing {
namespace {

// The counters start above zero so that a reset can be seen. OPER lacks the privilege for a reset
// and CLERK the one for CONSOLE. Message 0041 has no RAISE_ON and is raised at the start; 0042 and
// 0043 wait for their commands. In this raw string \x07 stays four characters, and the engine
// turns it into the bell.
constexpr std::string_view kSite = R"([parameters]
RELEASE = "5.6"
[account ADMIN]
PASSWORD = A
PRIVILEGE = ALLPRIVILEGE
[account OPER]
PASSWORD = O
PRIVILEGE = SHOW, CONSOLE
[account CLERK]
PASSWORD = C
PRIVILEGE = SHOW, FILE
[monitor]
USECPU = 12
USEMOUNT = 3
USEREAD = 1,024KB
USEPRIM = 2
[device L00]
TYPE = LIBRARY
STATUS = UP
LOADS = 7
EXCHANGES = 2
[device L00D01]
TYPE = DRIVE
STATUS = UP
LOADS = 4
READ_MB = 10
WRITTEN_MB = 5
[device L00D02]
TYPE = DRIVE
STATUS = DOWN
[opermsg 0041]
TEXT = 0041 (I) Library L00 is ready
REPLY = NO
[opermsg 0042]
TEXT = 0042 (E) Load TFA003 into L00D02\x07, 'C'-CONTINUE REPLY
REPLY = YES
RAISE_ON = UP DEVICE L00D02
[opermsg 0043]
TEXT = 0043 (W) Cleaning cartridge expired, 'C'-CONTINUE REPLY
REPLY = YES
RAISE_ON = SHOW TIME
)";

// Reads a field from the first row of the given element. It runs a MONITOR command to do so, and
// that command then counts in the session's traffic and in the tally of verbs.
std::string monitorField(CommandSession& session, const char* element, const char* name)
{
    // The document has to be kept in a variable: the nodes are handles into it and do not keep it
    // alive.
    const auto document = replyDocument(session.execute("MON /ALL /INT=0 /XML"));
    const auto found = records(*document, element);
    return found.empty() ? "(none)" : field(found.front(), name);
}

// "(none)" tells a device that is missing from one whose field is empty.
std::string deviceField(const SiteModel& model, std::string_view device, std::string_view name)
{
    const Record* record = model.find("device", device);
    return record ? std::string(record->get(name)) : "(none)";
}

TEST(StatusCommands, NetworkRowsNameEverySessionWithItsClientAndTraffic)
{
    TemporarySite site = siteFromText(kSite);
    auto admin = site.engine().openSession("ADMIN");
    auto oper = site.engine().openSession("OPER");
    // The sessions are opened here without a connection, so the address and port that the monitor
    // reports are set by hand.
    admin->setPeer("127.0.0.1", 40123);
    oper->setPeer("10.0.0.7", 51000);
    // These two commands are what the monitor counts for OPER: 2 read, and 1 + 3 = 4 lines
    // written.
    oper->execute("SHOW TIME");
    oper->execute("SHOW DEVICE *");

    const auto document = replyDocument(admin->execute("MON /ALL /INT=0 /XML"));
    // The rows come in the order in which the sessions were opened, so ADMIN is row 0 and OPER row
    // 1.
    const auto rows = records(*document, "HGSNET");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(field(rows[0], "NETTYPE"), "T");
    EXPECT_EQ(field(rows[0], "NETREMOTE"), "127.0.0.1");
    EXPECT_EQ(field(rows[0], "NETPORT"), "40123");
    EXPECT_EQ(field(rows[0], "NETMODE"), "ACTIVE") << "the asking session runs its command";
    // The running MONITOR command is already counted as read while its own reply is built.
    EXPECT_EQ(field(rows[0], "NETREAD"), "1");
    EXPECT_EQ(field(rows[1], "NETREMOTE"), "10.0.0.7");
    EXPECT_EQ(field(rows[1], "NETMODE"), "IDLE");
    EXPECT_EQ(field(rows[1], "NETREAD"), "2");
    EXPECT_EQ(field(rows[1], "NETWRITE"), "4") << "one time line and three device lines";
    EXPECT_FALSE(field(rows[1], "NETCONNECT").empty());
    // The process values are not fixed; they just have to differ between the sessions.
    EXPECT_NE(field(rows[0], "NETPROC"), field(rows[1], "NETPROC"));
}

TEST(StatusCommands, PerformanceRowsTallyEachVerbWithFailuresTimesAndSizes)
{
    TemporarySite site = siteFromText(kSite);
    auto session = site.engine().openSession("ADMIN");
    // A command enters the tally after its reply is built, so the first monitor does not find
    // itself there.
    EXPECT_EQ(monitorField(*session, "HGSPERF", "COMMAND"), "(none)") << "nothing ran before the first monitor";
    site.engine().setSlowMode(std::chrono::milliseconds{2600}, {"SHOW TIME"});
    session->execute("SHOW TIME");
    session->execute("SHOW DEVICE *");
    // No such volume exists, which makes this the one failure among the three SHOW commands.
    session->execute("SHOW VOLUME NOSUCH");
    session->execute("NOSUCHVERB");

    const auto document = replyDocument(session->execute("MON /ALL /INT=0 /XML"));
    // Keyed by verb, because the test does not rely on the order of the rows.
    std::map<std::string, pugi::xml_node> byCommand;
    for (const pugi::xml_node& row : records(*document, "HGSPERF"))
        byCommand[field(row, "COMMAND")] = row;
    ASSERT_EQ(byCommand.size(), 2u) << "MONITOR and SHOW; an unknown verb is no command run";
    const pugi::xml_node show = byCommand["SHOW"];
    // SHOW TIME, SHOW DEVICE and SHOW VOLUME fall under one verb, whatever their object.
    EXPECT_EQ(field(show, "COUNT"), "3");
    EXPECT_EQ(field(show, "FAILED"), "1");
    // The answer of the slow SHOW TIME waits 2.6 s before it goes: 3 whole seconds at least.
    EXPECT_GE(std::stoi(field(show, "SLOWEST")), 3);
    // The other two SHOW commands have no delay, so the fastest time must not lie above the
    // average.
    EXPECT_LE(std::stoi(field(show, "FASTEST")), std::stoi(field(show, "AVGSEC")));
    for (const char* size : {"LARGEST", "SMALLEST", "AVGSIZE"})
        EXPECT_TRUE(field(show, size).ends_with("KB")) << size << " " << field(show, size);
    EXPECT_EQ(field(show, "SMALLEST"), "1KB") << "every reply here has a line";
    // This is the monitor of the first check above; the one that gives this document is not in the
    // tally yet.
    EXPECT_EQ(field(byCommand["MONITOR"], "COUNT"), "1");
}

TEST(StatusCommands, NumbersAreWrittenInGroupsOfThree)
{
    // The values sit at the edges of the grouping: 999 needs no comma, 1000 is the first that
    // does, and 100000 must not get one in front.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {100000, "100,000"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(groupedDigits(value), text) << value;
}

TEST(StatusCommands, ResetClearsTheCountersOfTheNamedCategoriesOnly)
{
    struct Case
    {
        const char* line;
        // True where the line must clear the category; a category marked false must keep the
        // fixture's values.
        bool usage, drive, library, performance;
    };
    // The two blanks in the first line show that extra space between qualifiers does no harm.
    // Without a category, /RESET clears all four.
    const Case cases[] = {
        {"MONITOR /RESET  /USAGE", true, false, false, false},
        {"MONITOR /RESET /DRIVE", false, true, false, false},
        {"MONITOR /RESET /LIBRARY", false, false, true, false},
        {"MONITOR /RESET /PERFORMANCE", false, false, false, true},
        {"MONITOR /RESET", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A reset changes the site, so each case starts from a fresh one.
        TemporarySite site = siteFromText(kSite);
        auto session = site.engine().openSession("ADMIN");
        // Puts SHOW into the tally before the reset, so that its later absence proves that the
        // performance counters were cleared.
        session->execute("SHOW TIME");
        const CommandReply reply = session->execute(c.line);
        EXPECT_EQ(reply.status, 0) << replyText(reply);
        const SiteModel model = site.engine().snapshot();
        // The model is checked first and the monitor's rows further down, so a reset has to show
        // in both. USECPU and USEPRIM must survive even the reset of everything.
        EXPECT_EQ(model.value("monitor", "USEMOUNT"), c.usage ? "0" : "3");
        EXPECT_EQ(model.value("monitor", "USEREAD"), c.usage ? "0KB" : "1,024KB") << "the unit stays";
        EXPECT_EQ(model.value("monitor", "USECPU"), "12") << "a level, not a counter";
        EXPECT_EQ(model.value("monitor", "USEPRIM"), "2") << "a catalogue size, not a counter";
        // Both devices have a LOADS counter. The one of the drive L00D01 goes with /DRIVE and the
        // one of the library L00 with /LIBRARY.
        EXPECT_EQ(deviceField(model, "L00D01", "LOADS"), c.drive ? "0" : "4");
        EXPECT_EQ(deviceField(model, "L00D01", "READ_MB"), c.drive ? "0" : "10");
        EXPECT_EQ(deviceField(model, "L00", "LOADS"), c.library ? "0" : "7");
        EXPECT_EQ(deviceField(model, "L00", "EXCHANGES"), c.library ? "0" : "2");
        // SHOW stays in the tally unless it was cleared.
        const auto document = replyDocument(session->execute("MON /ALL /INT=0 /XML"));
        bool showListed = false;
        // The tally may also hold MONITOR, for the reset command itself, so SHOW is looked for by
        // name and not by the number of rows.
        for (const pugi::xml_node& row : records(*document, "HGSPERF"))
            showListed = showListed || field(row, "COMMAND") == "SHOW";
        EXPECT_EQ(showListed, !c.performance);
        // The first drive row is L00D01, whose LOADS of 4 appears as DRVLOAD; the library's
        // EXCHANGES of 2 appears as LIBEXCH.
        const pugi::xml_node drive = records(*document, "HGSDRV").at(0);
        EXPECT_EQ(field(drive, "DRVLOAD"), c.drive ? "0" : "4");
        EXPECT_EQ(field(records(*document, "HGSLIB").at(0), "LIBEXCH"), c.library ? "0" : "2");
    }
}

TEST(StatusCommands, ResetNeedsTheSystemPrivilege)
{
    TemporarySite site = siteFromText(kSite);
    const CommandReply reply = site.engine().openSession("OPER")->execute("MONITOR /RESET /USAGE");
    EXPECT_NE(reply.status, 0);
    EXPECT_NE(replyText(reply).find("XNOPRIV"), std::string::npos) << replyText(reply);
    // The counter still has its value from the fixture, so a refused reset changes nothing.
    EXPECT_EQ(site.engine().snapshot().value("monitor", "USEMOUNT"), "3");
}

TEST(StatusCommands, EmptyStatusMakesTheMonitorAndTheDeviceListAnswerWithoutALine)
{
    std::string fixture(kSite);
    // A section of its own can be added at the end, because kSite closes its last record with a
    // line break.
    fixture += "[switches]\nEMPTY_STATUS = YES\n";
    TemporarySite site = siteFromText(fixture);
    auto session = site.engine().openSession("ADMIN");
    for (const char* line : {"mon /all /int=0 /xml", "sh dev *", "SHOW DEVICE L00 /XML"}) {
        const CommandReply reply = session->execute(line);
        // The reply has no line at all but a status of 0, so a client sees an empty answer and not
        // an error.
        EXPECT_TRUE(reply.lines.empty()) << line << ": " << replyText(reply);
        EXPECT_EQ(reply.status, 0) << line;
    }
    EXPECT_NE(replyText(session->execute("SHOW TIME")), "APICMDEND") << "other commands answer as before";

    // The switch is kept when the site is written back.
    auto reread = parseFixture(formatFixture(site.engine().snapshot()));
    ASSERT_TRUE(reread) << reread.error().text;
    EXPECT_TRUE(reread->switches().emptyStatus);
}

TEST(StatusCommands, EveryUserShowsConsoleLatestCommandAndPrivileges)
{
    TemporarySite site = siteFromText(kSite);
    auto admin = site.engine().openSession("ADMIN");
    auto oper = site.engine().openSession("OPER");
    // Besides enabling the console, this becomes OPER's latest command, which the row below must
    // show.
    ASSERT_EQ(oper->execute("SET USER /CONSOLE").status, 0);

    const auto document = replyDocument(admin->execute("SHOW USER * /FULL /XML"));
    std::map<std::string, pugi::xml_node> byAccount;
    for (const pugi::xml_node& row : records(*document, "USERINFO"))
        byAccount[field(row, "AID")] = row;
    ASSERT_EQ(byAccount.size(), 2u);
    EXPECT_EQ(field(byAccount["OPER"], "CONSOLE"), "ENABLED");
    // The command is shown as verb and object, without its qualifiers: SET USER /CONSOLE appears
    // as SET USER.
    EXPECT_EQ(field(byAccount["OPER"], "COMMAND"), "SET USER");
    EXPECT_EQ(field(byAccount["OPER"], "PRIVILEGE"), "(SHOW,CONSOLE)");
    EXPECT_EQ(field(byAccount["ADMIN"], "CONSOLE"), "DISABLED");
    EXPECT_EQ(field(byAccount["ADMIN"], "COMMAND"), "SHOW USER") << "the command it runs";
    EXPECT_EQ(field(byAccount["ADMIN"], "PRIVILEGE"), "(ALLPRIVILEGE)");

    // The signed-on user alone, as a console without the SHOW privilege asks.
    const auto own = replyDocument(oper->execute("SHOW USER /FULL /XML"));
    const pugi::xml_node row = records(*own, "USERINFO").at(0);
    EXPECT_EQ(field(row, "CONSOLE"), "ENABLED");
    EXPECT_EQ(field(row, "COMMAND"), "SHOW USER");

    // Parameters stay out of what other sessions see: they may hold a password.
    ASSERT_EQ(admin->execute("CREATE ACCOUNT NEWBIE SECRET1").status, 0);
    // OPER asks, so the check covers what one session learns of another's command.
    const CommandReply seen = oper->execute("SHOW USER * /FULL /XML");
    EXPECT_EQ(replyText(seen).find("SECRET1"), std::string::npos) << replyText(seen);
    const auto afterCreate = replyDocument(seen);
    for (const pugi::xml_node& user : records(*afterCreate, "USERINFO")) {
        // Only ADMIN's row is of interest here; OPER's shows its own SHOW USER.
        if (field(user, "AID") == "ADMIN") {
            EXPECT_EQ(field(user, "COMMAND"), "CREATE ACCOUNT");
        }
    }
}

//! Collects what the engine hands to its operator-message sink.
struct SentMessages
{
    // Guards texts; the sink and taken() both hold it, so the engine may call the sink from any
    // thread.
    std::mutex lock;
    std::vector<std::string> texts;
    // Hands over the collected texts and leaves the list empty, so that each check sees only what
    // has arrived since the last one.
    std::vector<std::string> taken()
    {
        std::lock_guard guard(lock);
        return std::exchange(texts, {});
    }
};

TEST(StatusCommands, OperatorMessagesAreRaisedAtStartAndByTheirCommandOnce)
{
    TemporarySite site = siteFromText(kSite);
    SentMessages sent;
    auto session = site.engine().openSession("OPER");
    session->execute("SHOW TIME"); // raises 0043 before any sink is set
    // The sink keeps a reference to sent, which therefore has to outlive it; see the end of the
    // test.
    site.engine().setOperatorMessageSink([&](const std::string& text) {
        std::lock_guard guard(sent.lock);
        sent.texts.push_back(text);
    });
    EXPECT_EQ(sent.taken(), (std::vector<std::string>{"0041 (I) Library L00 is ready",
                                                      "0043 (W) Cleaning cartridge expired, 'C'-CONTINUE REPLY"}))
        << "the messages raised so far go to the sink once it is set";

    session->execute("up  device l00d02");
    EXPECT_EQ(sent.taken(), std::vector<std::string>{"0042 (E) Load TFA003 into L00D02\a, 'C'-CONTINUE REPLY"})
        << "blanks and letter case do not matter; the bell escape is resolved";
    // Both commands match a RAISE_ON whose message has been raised already, so neither may send
    // anything.
    session->execute("UP DEVICE L00D02");
    session->execute("SHOW TIME");
    EXPECT_TRUE(sent.taken().empty()) << "a message is raised once";

    const CommandReply all = session->execute("CONS /ALL");
    // The list goes by message number and not by the time of raising: 0043 was raised before 0042
    // but comes after it.
    EXPECT_EQ(all.lines, (std::vector<std::string>{"0041 (I) Library L00 is ready",
                                                   "0042 (E) Load TFA003 into L00D02\a, 'C'-CONTINUE REPLY",
                                                   "0043 (W) Cleaning cartridge expired, 'C'-CONTINUE REPLY"}));
    // sent is declared after site and so is destroyed before it. Taking the sink away first keeps
    // the engine from calling into an object that is gone.
    site.engine().setOperatorMessageSink({});
}

TEST(StatusCommands, AReplyClosesAPendingRequestAndAnyOtherGetsXsonoreq)
{
    TemporarySite site = siteFromText(kSite);
    auto session = site.engine().openSession("OPER");
    // A refusal is a status other than 0 together with a single line that starts with the XSONOREQ
    // code, so an error of another kind does not count as one.
    const auto refused = [&](const std::string& line) {
        const CommandReply reply = session->execute(line);
        return reply.status != 0 && reply.lines.size() == 1 && reply.lines[0].starts_with("%QN-E-XSONOREQ, ");
    };
    EXPECT_TRUE(refused("CONS /REPLY=0042 C")) << "not raised yet";
    // Raises 0042; from here on it waits for an answer and the same reply that was refused above
    // is accepted.
    session->execute("UP DEVICE L00D02");
    EXPECT_TRUE(refused("CONS /REPLY=0041 C")) << "a notice asks for no reply";
    EXPECT_TRUE(refused("CONS /REPLY=9999 C")) << "no such message";

    const CommandReply replied = session->execute("CONS /REPLY=0042 C");
    EXPECT_EQ(replied.status, 0) << replyText(replied);
    // The snapshot is kept in a variable because the record pointer below points into it.
    const SiteModel model = site.engine().snapshot();
    const Record* closed = model.find("opermsg", "0042");
    ASSERT_NE(closed, nullptr);
    // The reply is stored in the message's own record, as a state and the answer's text, which is
    // how it gets into the written site.
    EXPECT_EQ(closed->get("STATE"), "CLOSED");
    EXPECT_EQ(closed->get("ANSWER"), "C");
    EXPECT_TRUE(refused("CONS /REPLY=0042 C")) << "a second reply";
    // 0043 is missing as well, since this test never runs SHOW TIME, the command that raises it.
    EXPECT_EQ(session->execute("CONSOLE /ALL").lines, std::vector<std::string>{"0041 (I) Library L00 is ready"})
        << "a closed request leaves the list";

    // Read back from the written site, the closed request stays closed and is not raised again.
    auto reread = parseFixture(formatFixture(site.engine().snapshot()));
    ASSERT_TRUE(reread) << reread.error().text;
    EXPECT_EQ(reread->find("opermsg", "0042")->get("STATE"), "CLOSED");
}

// CLERK holds SHOW and FILE only. The privilege is checked before the message: a reply to the
// notice 0041 gets XNOPRIV here, where OPER gets XSONOREQ.
TEST(StatusCommands, TheConsoleCommandNeedsOperatorOrConsole)
{
    TemporarySite site = siteFromText(kSite);
    auto clerk = site.engine().openSession("CLERK");
    for (const char* line : {"CONSOLE /ALL", "CONS /REPLY=0041 C"}) {
        const CommandReply reply = clerk->execute(line);
        EXPECT_NE(replyText(reply).find("XNOPRIV"), std::string::npos) << line << ": " << replyText(reply);
    }
    // OPER may use the command, so what is left to refuse is the missing qualifier.
    EXPECT_NE(replyText(site.engine().openSession("OPER")->execute("CONSOLE")).find("XCCSYNTAX"), std::string::npos)
        << "neither /ALL nor /REPLY=";
}

} // namespace
} // namespace qnsim::testing
