// qnsim against a raw socket: every block the test sends and expects is spelled out byte for byte, so the
// simulator's own codec is checked against the message tables rather than against itself.
#include "sim/qnsim/Server.h"
#include "sim/qnsim/tests/RawClient.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using qnsim::test::bytes;
using qnsim::test::RawClient;
using qnsim::test::wire;

namespace {

// Runs a server on a small scripted site and plays the client's side of the conversation over a
// raw socket, comparing replies with literal blocks. The fixture text is parsed into a site, the
// server answers from it, and its log of received messages and violations shows what the replies
// cannot. A script stops after each line it sends, so a test must send a continue, pace reply or
// prompt answer to move it on. The log is filled on the server's side, so tests wait for a count
// or condition before reading it. Expected replies quote fixture values, so the two must change
// together.
constexpr const char* Fixture = R"(# the site of the wire tests
level 222
version 7
ttno 3
account OPER SECRET SYSGRP FSET1 VSET1 Welcome to SIM.
account GUEST GUEST - - -
command SHOW VSET * /XML
  line <vsets>
  line <vset name="VS1"/>
  line </vsets>
  status 0 Command complete.
end
command BACKUP
  line Starting backup
  pace
  line Volume 1 done
  status 0x4005 Backup incomplete.
end
command SHOW NINE
  line 1
  line 2
  line 3
  line 4
  line 5
  line 6
  line 7
  line 8
  line 9
  status 0 Nine lines.
end
command SET PASSWORD
  prompt-secret New password:
  expect NEWPW
  line Password changed.
end
command SHUTDOWN
  line Shutting down
  kill 1 System shutting down.
end
delete FILE.ONE 0 File FILE.ONE deleted.
delete * 0x4010 No such file.
)";

// The bars stand where the first test writes its NUL terminators, so an empty field still needs
// its own bar. The 4 is the pace count that the long-output test relies on.
const std::string SignOnOper = wire("2033|222|250|OPER|SECRET|0|1|0|4|DEFAULT|");
// Level 222, version 7, ttno 3 and the account's columns are taken from the fixture. The 1 after
// the version is the accept flag, which is 0 in a refusal.
const std::string AcceptedOper = wire("2033|222|7|1|SYSGRP|FSET1|VSET1|3|Welcome to SIM.|");
const std::string Continue = wire("2040|");

// GoogleTest builds a new fixture object for each test, so each one has its own server and log,
// and session numbers start again at 1. Clients are locals of the test body and are gone before
// the server is destroyed.
class ServerWireTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, which is why the tests can use
    // m_server without checking it.
    void SetUp() override
    {
        auto site = qnsim::parseSite(Fixture);
        ASSERT_TRUE(site) << site.error().text;
        m_server = std::make_unique<qnsim::Server>(std::move(*site));
        ASSERT_TRUE(m_server->start());
    }

    // ASSERT macros return without a value, so they do not compile in a function that returns a
    // client. EXPECT records the failed connection instead, and the caller gets a
    // default-constructed client rather than a dereferenced empty result.
    RawClient connect()
    {
        auto client = RawClient::connect(m_server->port());
        EXPECT_TRUE(client);
        return client ? std::move(*client) : RawClient();
    }

    // Leaves the session idle between commands. The reply is awaited before returning, so two
    // calls in a row give session 1 and then session 2, an order that SessionsRunIndependently
    // counts on.
    RawClient signedOn()
    {
        RawClient client = connect();
        EXPECT_EQ(client.exchange(SignOnOper), AcceptedOper);
        return client;
    }

    //! The numbers of the messages one session sent, in order.
    std::vector<uint16_t> numbersOf(int session)
    {
        std::vector<uint16_t> numbers;
        for (const qnsim::ReceivedMessage& message : m_server->log().messagesOf(session))
            numbers.push_back(message.number);
        return numbers;
    }

    std::unique_ptr<qnsim::Server> m_server;
};

TEST_F(ServerWireTest, SignOnAndSignOffAreLoggedWithThePasswordSuppressed)
{
    RawClient client = connect();
    // The first block with its length bytes written out: 41 bytes of sign-on.
    ASSERT_TRUE(client.write(bytes("\x00\x29"
                                   "2033\0"
                                   "222\0"
                                   "250\0"
                                   "OPER\0"
                                   "SECRET\0"
                                   "0\0"
                                   "1\0"
                                   "0\0"
                                   "4\0"
                                   "DEFAULT\0")));
    EXPECT_EQ(client.readBlock(), AcceptedOper);
    // Signing off is sent as a command, but its end carries the flags 0|0|1 where an ordinary
    // command ends with 0|1|0 and an aborted one with 1|1|0.
    EXPECT_EQ(client.exchange(wire("2034|SIGN|")), wire("2034|0000013825|0|0|1|Signed off.|"));
    // The 2032 gets no reply block. The server just closes the link, so this is a write followed
    // by a check for the close, not an exchange.
    ASSERT_TRUE(client.writeBlock(wire("2032|0|")));
    EXPECT_TRUE(client.closedByServer());

    // Seeing the link closed does not prove that the server has finished its log entry, so the
    // test waits for the session to be logged as closed.
    ASSERT_TRUE(m_server->log().waitForClosedSessions(1, 5s));
    const auto messages = m_server->log().messages();
    // This has to be fatal, because the lines below index the first three messages.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].number, 2033);
    // The logged fields leave out the message number, so the password is at index 3 here although
    // it is the fifth field on the wire.
    EXPECT_EQ(messages[0].fields,
              (std::vector<std::string>{"222", "250", "OPER", "suppressed", "0", "1", "0", "4", "DEFAULT"}));
    EXPECT_EQ(messages[1].fields, std::vector<std::string>{"SIGN"});
    EXPECT_EQ(messages[2].number, 2032);
    EXPECT_EQ(messages[2].fields, std::vector<std::string>{"0"});
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(ServerWireTest, RefusedSignOnsGetAcceptZeroAndEndTheSession)
{
    // The refusal still gives level, version and ttno, but its accept flag is 0 and the account's
    // three columns are empty. A wrong password, an unknown account and an empty password share
    // this one text.
    const std::string refused = wire("2033|222|7|0||||3|Sign-on refused: unknown account or wrong password.|");
    const std::string signOns[] = {
        wire("2033|222|250|OPER|WRONG|0|1|0|4|DEFAULT|"),
        wire("2033|222|250|NOBODY|SECRET|0|1|0|4|DEFAULT|"),
        wire("2033|222|250|OPER||0|1|0|4|DEFAULT|"),
    };
    for (const std::string& signOn : signOns) {
        RawClient client = connect();
        EXPECT_EQ(client.exchange(signOn), refused);
        ASSERT_TRUE(client.writeBlock(wire("2032|0|")));
        EXPECT_TRUE(client.closedByServer());
    }
    // A refused session takes nothing but the sign-off: a command is a violation and closes the link.
    RawClient client = connect();
    EXPECT_EQ(client.exchange(signOns[0]), refused);
    ASSERT_TRUE(client.writeBlock(wire("2034|SHOW VSET * /XML|")));
    EXPECT_TRUE(client.closedByServer());
    // Three sessions come from the loop and one from the client after it. Only that last one
    // breaks the protocol, hence a single violation, with session number 4.
    ASSERT_TRUE(m_server->log().waitForClosedSessions(4, 5s));
    const auto violations = m_server->log().violations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].session, 4);
    EXPECT_NE(violations[0].text.find("2034 out of turn after the session ended"), std::string::npos);
}

TEST_F(ServerWireTest, GuestWithEmptyDefaultsAndAnyCaseOfPassword)
{
    RawClient client = connect();
    // A dash in the account directive becomes an empty field, giving three empty columns after the
    // accept flag, then ttno 3 and an empty welcome text. The fixture has the password as GUEST,
    // so the lower-case one matches without regard to case.
    EXPECT_EQ(client.exchange(wire("2033|222|250|GUEST|guest|0|1|0|4|H1|")), wire("2033|222|7|1||||3||"));
}

TEST_F(ServerWireTest, ScriptedCommandSendsItsLinesThenTheEndFlagAndStatus)
{
    struct Case
    {
        const char* name;
        std::string command;
        std::vector<std::string> replies; // the answer to the command, then to each continue
    };
    const Case cases[] = {
        {"three lines",
         wire("2034|SHOW VSET * /XML|"),
         {wire("2020|<vsets>|"), wire("2020|<vset name=\"VS1\"/>|"), wire("2020|</vsets>|"),
          wire("2034|0000013825|0|1|0|Command complete.|")}},
        {"matched without case and outer blanks",
         wire("2034|  show vset * /xml |"),
         {wire("2020|<vsets>|"), wire("2020|<vset name=\"VS1\"/>|"), wire("2020|</vsets>|"),
          wire("2034|0000013825|0|1|0|Command complete.|")}},
        {"unknown command", wire("2034|SHOW NOTHING|"), {wire("2034|0000017385|0|1|0|Command not recognised.|")}},
        {"empty command", wire("2034||"), {wire("2034|0000017385|0|1|0|Command not recognised.|")}},
    };
    // One session runs through the whole table, so each case also shows that the one before it
    // left the session ready for another command.
    RawClient client = signedOn();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(client.exchange(test.command), test.replies.front());
        // The first reply answered the command itself, so replies 1 and up each take one continue.
        // Three lines and an end need three continues, while an unrecognised command ends at once
        // and needs none.
        for (size_t i = 1; i < test.replies.size(); ++i)
            EXPECT_EQ(client.exchange(Continue), test.replies[i]);
    }
    // The count is 1 sign-on, then 4 messages for each of the two listings (a command and three
    // continues), then 2 rejected commands: 1 + 4 + 4 + 2 = 11.
    ASSERT_TRUE(m_server->log().waitForMessages(11, 5s));
    EXPECT_EQ(numbersOf(1), (std::vector<uint16_t>{2033, 2034, 2040, 2040, 2040, 2034, 2040, 2040, 2040, 2034, 2034}));
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(ServerWireTest, PacedCommandWaitsForThePaceReply)
{
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2034|BACKUP|")), wire("2020|Starting backup|"));
    // The continue after the first line brings the script to its pace step. That request is
    // answered with a 2013 of the client's own, and a continue in its place would be a violation.
    EXPECT_EQ(client.exchange(Continue), wire("2013|"));
    EXPECT_EQ(client.exchange(wire("2013|")), wire("2020|Volume 1 done|"));
    // The fixture's 0x4005 is 16389 in decimal, sent zero-padded to ten digits. A fixture status
    // of 0 goes out as 0000013825 instead, as the other commands show.
    EXPECT_EQ(client.exchange(Continue), wire("2034|0000016389|0|1|0|Backup incomplete.|"));
    ASSERT_TRUE(m_server->log().waitForMessages(5, 5s));
    EXPECT_EQ(numbersOf(1), (std::vector<uint16_t>{2033, 2034, 2040, 2013, 2040}));
}

TEST_F(ServerWireTest, LongOutputIsPacedEveryFourLinesAsTheSignOnAsked)
{
    // The sign-on's pace count is 4: after four lines, a pacing request comes before the next one (never before the
    // end), so that a client never holds more output than its user has taken.
    RawClient client = signedOn();
    std::vector<std::string> received{client.exchange(wire("2034|SHOW NINE|")).value_or("")};
    // The whole run is 9 lines, 2 pacing requests and the end, 12 blocks in total. The limit of 20
    // stops the loop if the end does not come, for instance when failed exchanges keep adding
    // empty strings.
    while (received.size() < 20 && !received.back().starts_with("2034")) {
        const bool pacing = received.back() == wire("2013|");
        received.push_back(client.exchange(pacing ? wire("2013|") : Continue).value_or(""));
    }
    std::vector<std::string> expected;
    for (int line = 1; line <= 9; ++line) {
        expected.push_back(wire("2020|" + std::to_string(line) + "|"));
        if (line % 4 == 0)
            expected.push_back(wire("2013|"));
    }
    expected.push_back(wire("2034|0000013825|0|1|0|Nine lines.|"));
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(ServerWireTest, PromptIsAnsweredAndTheSecretAnswerNeverLogged)
{
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2034|SET PASSWORD|")), wire("2016|1|New password:|"));
    EXPECT_EQ(client.exchange(wire("2016|0000013825|NEWPW|")), wire("2020|Password changed.|"));
    // The script has no status line, so it ends with the success status and an empty text.
    EXPECT_EQ(client.exchange(Continue), wire("2034|0000013825|0|1|0||"));

    // Another answer than the script expects, and an answer the client could not give (its status 0x480A).
    EXPECT_EQ(client.exchange(wire("2034|SET PASSWORD|")), wire("2016|1|New password:|"));
    // An answer that differs from the script's expect line ends the command at once, and the line
    // after it is not sent.
    EXPECT_EQ(client.exchange(wire("2016|0000013825|OTHER|")), wire("2034|0000017387|0|1|0|Answer not accepted.|"));
    EXPECT_EQ(client.exchange(wire("2034|SET PASSWORD|")), wire("2016|1|New password:|"));
    // The client's own failure status is handed back as the status of the command's end: 0x480A is
    // 18442.
    EXPECT_EQ(client.exchange(wire("2016|0000018442||")), wire("2034|0000018442|0|1|0|Prompt not answered.|"));

    // One sign-on, three commands, three answers and the single continue make 8. The answers are
    // therefore at indexes 2, 5 and 7.
    ASSERT_TRUE(m_server->log().waitForMessages(8, 5s));
    const auto messages = m_server->log().messages();
    EXPECT_EQ(messages[2].fields, (std::vector<std::string>{"0000013825", "suppressed"}));
    // The rejected answer is suppressed just like the accepted one. An empty answer, checked next,
    // is logged as empty.
    EXPECT_EQ(messages[5].fields, (std::vector<std::string>{"0000013825", "suppressed"}));
    EXPECT_EQ(messages[7].fields, (std::vector<std::string>{"0000018442", ""}));
}

TEST_F(ServerWireTest, AbortEndsTheRunningCommandInPlaceOfAContinue)
{
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2034|SHOW VSET * /XML|")), wire("2020|<vsets>|"));
    EXPECT_EQ(client.exchange(wire("2030|")), wire("2034|0000017386|1|1|0|Command aborted.|"));
    // The session is idle again and runs the next command from its start.
    EXPECT_EQ(client.exchange(wire("2034|SHOW VSET * /XML|")), wire("2020|<vsets>|"));
}

TEST_F(ServerWireTest, KillEndsTheSession)
{
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2034|SHUTDOWN|")), wire("2020|Shutting down|"));
    EXPECT_EQ(client.exchange(Continue), wire("2012|0|1|System shutting down.|"));
    // The client answers the kill with a sign-off whose abort flag is 1. This is in turn, so the
    // session closes without a violation.
    ASSERT_TRUE(client.writeBlock(wire("2032|1|")));
    EXPECT_TRUE(client.closedByServer());
    ASSERT_TRUE(m_server->log().waitForClosedSessions(1, 5s));
    EXPECT_EQ(numbersOf(1), (std::vector<uint16_t>{2033, 2034, 2040, 2032}));
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(ServerWireTest, DeleteFileIsAnsweredFromTheTableWithPasswordsSuppressed)
{
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2037|FILE.ONE|FPW|GRP|GPW|0|1|")), wire("2037|0000013825|File FILE.ONE deleted.|"));
    // OTHER has no entry of its own and falls to the fixture's * line, whose 0x4010 is 16400. Its
    // two empty passwords are logged as empty, not as suppressed.
    EXPECT_EQ(client.exchange(wire("2037|OTHER||GRP||3|0|")), wire("2037|0000016400|No such file.|"));
    ASSERT_TRUE(m_server->log().waitForMessages(3, 5s));
    const auto messages = m_server->log().messages();
    EXPECT_EQ(messages[1].fields, (std::vector<std::string>{"FILE.ONE", "suppressed", "GRP", "suppressed", "0", "1"}));
    EXPECT_EQ(messages[2].fields, (std::vector<std::string>{"OTHER", "", "GRP", "", "3", "0"}));
}

TEST_F(ServerWireTest, ProtocolViolationsAreLoggedAndCloseTheLink)
{
    struct Case
    {
        const char* name;
        bool signOnFirst;
        std::vector<std::pair<std::string, std::string>> before; // exchanges that lead up to the bad block
        std::string bad;
        const char* violation;
    };
    // Field numbers in the violation texts count the message number as field 1, so the account is
    // field 4, whereas "5 fields after the number" leaves it out. The oversized block is 4 + 1 +
    // 800 + 1 = 806 bytes without its length prefix. Its NUL is added as a separate string because
    // a plain literal would be cut off there.
    const Case cases[] = {
        {"command before sign-on", false, {}, wire("2034|SHOW VSET * /XML|"), "2034 out of turn before sign-on"},
        {"unknown message number", true, {}, wire("2050|"), "message 2050 is not served"},
        {"bytes after the last field", true, {}, wire("2040|X"), "bytes after the last field"},
        {"continue between commands", true, {}, Continue, "2040 out of turn between commands"},
        {"pace reply expected",
         true,
         {{wire("2034|BACKUP|"), wire("2020|Starting backup|")}, {Continue, wire("2013|")}},
         Continue,
         "2040 out of turn during a command"},
        {"interface level", false, {}, wire("2033|221|250|OPER|SECRET|0|1|0|4|D|"), "sign-on ICSN is 221, not 222"},
        {"blank-padded account",
         false,
         {},
         wire("2033|222|250|OPER |SECRET|0|1|0|4|D|"),
         "field 4: account: trailing blank"},
        {"second sign-on", true, {}, SignOnOper, "2033 out of turn between commands"},
        {"sign-off flag", true, {}, wire("2032|Y|"), "field 2: abort: flag is neither"},
        {"missing field", true, {}, wire("2037|F||G||0|"), "5 fields after the number"},
        {"status not fixed-width",
         true,
         {{wire("2034|SET PASSWORD|"), wire("2016|1|New password:|")}},
         wire("2016|13825|NEWPW|"),
         "field 2: status: not 10 decimal digits"},
        {"block longer than a client writes",
         true,
         {},
         "2034" + std::string(1, '\0') + std::string(800, 'A') + '\0',
         "block of 806 bytes"},
    };
    int session = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RawClient client = test.signOnFirst ? signedOn() : connect();
        // Each case opens exactly one connection, so this counter follows the server's session
        // numbers.
        ++session;
        for (const auto& [sent, answer] : test.before)
            EXPECT_EQ(client.exchange(sent), answer);
        ASSERT_TRUE(client.writeBlock(test.bad));
        EXPECT_TRUE(client.closedByServer());
        // Earlier cases have left violations in the same log, so waiting for a non-empty list
        // would return too soon. The last violation must belong to this case's session.
        ASSERT_TRUE(m_server->log().waitUntil(
            [&](const qnsim::MessageLog::Contents& contents) {
                return !contents.violations.empty() && contents.violations.back().session == session;
            },
            5s));
        const std::string violation = m_server->log().violations().back().text;
        EXPECT_NE(violation.find(test.violation), std::string::npos) << violation;
        // Several of the bad blocks are sign-ons that carry the password, and the violation text
        // must not repeat it.
        EXPECT_EQ(violation.find("SECRET"), std::string::npos) << violation;
    }
    EXPECT_EQ(m_server->log().violations().size(), std::size(cases));
}

TEST_F(ServerWireTest, HalfABlockThenTheEndOfTheStreamEndsTheSessionQuietly)
{
    {
        RawClient client = signedOn();
        // The prefix announces 16 bytes but only 5 follow, and leaving the scope closes the
        // socket. The literal is split because a hex escape takes in as many hex digits as follow
        // it, so \x10 would swallow the 2040.
        ASSERT_TRUE(client.write(bytes("\x00\x10"
                                       "2040\0")));
    }
    ASSERT_TRUE(m_server->log().waitForClosedSessions(1, 5s));
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST(ServerLevelTest, DeleteFileBelowLevel220IsAViolation)
{
    auto site = qnsim::parseSite("level 219\naccount OPER SECRET - - -\n");
    ASSERT_TRUE(site);
    qnsim::Server server(std::move(*site));
    ASSERT_TRUE(server.start());
    auto client = RawClient::connect(server.port());
    ASSERT_TRUE(client);
    // A sign-on that names 222 is accepted by a site of level 219, and the reply gives the site's
    // own level. The fixture sets no version or ttno, so the defaults 1 and 0 appear.
    EXPECT_EQ(client->exchange(SignOnOper), wire("2033|219|1|1||||0||"));
    // The block has all six fields, so the session's level is the only thing left to object to.
    ASSERT_TRUE(client->writeBlock(wire("2037|FILE.ONE||G||0|0|")));
    EXPECT_TRUE(client->closedByServer());
    ASSERT_TRUE(server.log().waitForClosedSessions(1, 5s));
    ASSERT_EQ(server.log().violations().size(), 1u);
    EXPECT_EQ(server.log().violations()[0].text, "DELETE-FILE on a session of level 219");
}

TEST_F(ServerWireTest, SessionsRunIndependently)
{
    RawClient first = signedOn();
    RawClient second = signedOn();
    EXPECT_EQ(first.exchange(wire("2034|BACKUP|")), wire("2020|Starting backup|"));
    EXPECT_EQ(second.exchange(wire("2034|SHOW VSET * /XML|")), wire("2020|<vsets>|"));
    EXPECT_EQ(first.exchange(Continue), wire("2013|"));
    EXPECT_EQ(second.exchange(Continue), wire("2020|<vset name=\"VS1\"/>|"));
    EXPECT_EQ(second.exchange(wire("2030|")), wire("2034|0000017386|1|1|0|Command aborted.|"));
    EXPECT_EQ(first.exchange(wire("2013|")), wire("2020|Volume 1 done|"));
    // The count covers both sessions, four messages each. The abort in the second session must not
    // disturb the first, which is still waiting for its pace reply at that moment.
    ASSERT_TRUE(m_server->log().waitForMessages(8, 5s));
    EXPECT_EQ(numbersOf(1), (std::vector<uint16_t>{2033, 2034, 2040, 2013}));
    EXPECT_EQ(numbersOf(2), (std::vector<uint16_t>{2033, 2034, 2040, 2030}));
}

} // namespace
