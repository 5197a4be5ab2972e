// The fault knobs of qnsim, seen from a raw socket: the delayed listener, faults in place of the sign-on reply,
// fault steps inside a script, and a stop while sessions are busy.
#include "sim/qnsim/Server.h"
#include "sim/qnsim/tests/RawClient.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using qnsim::test::RawClient;
using qnsim::test::wire;

namespace {

// Drives a server in the same process through a raw socket while it misbehaves on purpose. Faults
// come from two places: the site's settings, which delay the listener or replace the sign-on
// reply, and steps in the command scripts of the fixture text. The tests send a block, compare the
// answer byte for byte and, after a fatal fault, expect the link to close. The server's log
// supplies what the socket cannot show, such as the number of closed sessions and protocol
// violations by the client.
const std::string SignOn = wire("2033|222|250|OPER|SECRET|0|1|0|4|DEFAULT|");
// The group and message fields are empty because the account line in siteOf() has a dash in those
// places.
const std::string Accepted = wire("2033|222|1|1||||0||");
const std::string Continue = wire("2040|");
const std::string CommandDone = wire("2034|0000013825|0|1|0||");

qnsim::Site siteOf(const char* fixture)
{
    auto site = qnsim::parseSite(std::string("account OPER SECRET - - -\n") + fixture);
    EXPECT_TRUE(site) << site.error().text;
    return site ? std::move(*site) : qnsim::Site();
}

TEST(ServerFaultTest, DelayedListenerRefusesConnectionsUntilTheDelayHasPassed)
{
    constexpr auto delay = 1000ms;
    qnsim::Site site = siteOf("");
    site.settings.listenDelay = delay;
    qnsim::Server server(std::move(site));
    // Taken before start(), so the time measured below is never shorter than the time the delay
    // has really been running.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(server.start());
    // The port is already known during the delay, which is what allows a connection attempt before
    // the listener is open.
    ASSERT_NE(server.port(), 0);

    int error = 0;
    const auto early = RawClient::connect(server.port(), &error);
    // Only a connect made well inside the delay proves the refusal; a slow machine may not get there in time.
    if (std::chrono::steady_clock::now() - started < delay - 100ms) {
        EXPECT_FALSE(early);
        EXPECT_EQ(error, ECONNREFUSED);
    }
    ASSERT_TRUE(server.waitListening(10s));
    auto late = RawClient::connect(server.port());
    ASSERT_TRUE(late);
    EXPECT_EQ(late->exchange(SignOn), Accepted);
}

TEST(ServerFaultTest, StopEndsTheListenDelayAtOnce)
{
    qnsim::Site site = siteOf("");
    // Ten minutes, far beyond any acceptable test run: the test ends quickly only if stop()
    // interrupts the delay.
    site.settings.listenDelay = 600s;
    qnsim::Server server(std::move(site));
    ASSERT_TRUE(server.start());
    server.stop();
    EXPECT_FALSE(server.waitListening(0ms));
}

TEST(ServerFaultTest, SignOnFaultsReplaceTheSignOnReply)
{
    struct Case
    {
        const char* name;
        qnsim::SignOnFault fault;
        std::optional<std::string> reply; // nullopt: the link is closed instead
    };
    const Case cases[] = {
        {"drop", qnsim::SignOnFault::Drop, std::nullopt},
        {"kill", qnsim::SignOnFault::Kill, wire("2012|0|1|Session killed.|")},
        {"malformed", qnsim::SignOnFault::Malformed, wire("2050|")},
        {"overlong", qnsim::SignOnFault::Overlong, wire("2020|") + std::string(794, 'X') + std::string(1, '\0')},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        qnsim::Site site = siteOf("");
        site.settings.signOnFault = test.fault;
        qnsim::Server server(std::move(site));
        ASSERT_TRUE(server.start());
        auto client = RawClient::connect(server.port());
        ASSERT_TRUE(client);
        // exchange() also returns nullopt when nothing comes in time, so for the drop it is the
        // closed session awaited below that proves the link really ended.
        EXPECT_EQ(client->exchange(SignOn), test.reply);
        if (test.reply) {
            // The client ends its session as after any fatal message: its sign-off with the abort flag.
            ASSERT_TRUE(client->writeBlock(wire("2032|1|")));
            EXPECT_TRUE(client->closedByServer());
        }
        // The client can see the link close before the server has logged it, so the log is waited
        // for and not read at once.
        ASSERT_TRUE(server.log().waitForClosedSessions(1, 5s));
        EXPECT_TRUE(server.log().violations().empty());
    }
}

TEST(ServerFaultTest, FaultStepsOfAScript)
{
    // In this raw string literal the \0 and \n of the RAW command stay as backslash sequences, and
    // turning them into bytes is left to the fixture parser.
    qnsim::Server server(siteOf(R"(
command DROP
  line Going
  drop
end
command MALFORMED
  malformed
end
command LONG
  overlong 900
end
command RAW
  raw 2020\0one\ntwo\0
  line after
end
command WARN
  kill 0 Just a warning.
  line still here
end
command SLOW
  delay 30
  line slow line
end
)"));
    ASSERT_TRUE(server.start());
    const auto signedOn = [&] {
        auto client = RawClient::connect(server.port());
        EXPECT_TRUE(client);
        EXPECT_EQ(client->exchange(SignOn), Accepted);
        return std::move(*client);
    };

    // Steps that end the session get a client of their own. The line before the drop is still
    // delivered, and the link closes only after the client asks for more.
    RawClient dropped = signedOn();
    EXPECT_EQ(dropped.exchange(wire("2034|DROP|")), wire("2020|Going|"));
    ASSERT_TRUE(dropped.writeBlock(Continue));
    EXPECT_TRUE(dropped.closedByServer());

    RawClient malformed = signedOn();
    EXPECT_EQ(malformed.exchange(wire("2034|MALFORMED|")), wire("2050|"));
    ASSERT_TRUE(malformed.writeBlock(wire("2032|1|")));
    EXPECT_TRUE(malformed.closedByServer());

    // The remaining commands share one session, which proves that after each of these faults the
    // server still goes on to the next step and command.
    RawClient session = signedOn();
    const auto overlong = session.exchange(wire("2034|LONG|"));
    ASSERT_TRUE(overlong);
    // The 900 of the step is the size of the whole message, code included, not the count of X's.
    EXPECT_EQ(overlong->size(), 900u);
    EXPECT_EQ(overlong->substr(0, 8), wire("2020|XXX"));
    EXPECT_EQ(session.exchange(Continue), CommandDone);

    EXPECT_EQ(session.exchange(wire("2034|RAW|")), wire("2020|one\ntwo|"));
    EXPECT_EQ(session.exchange(Continue), wire("2020|after|"));
    EXPECT_EQ(session.exchange(Continue), CommandDone);

    // With 0 as its first argument the kill step is only a warning: the flag in the message is 0,
    // and the script goes on, unlike the sign-on fault, whose flag is 1.
    EXPECT_EQ(session.exchange(wire("2034|WARN|")), wire("2012|0|0|Just a warning.|"));
    EXPECT_EQ(session.exchange(Continue), wire("2020|still here|"));
    EXPECT_EQ(session.exchange(Continue), CommandDone);

    EXPECT_EQ(session.exchange(wire("2034|SLOW|")), wire("2020|slow line|"));
    EXPECT_EQ(session.exchange(Continue), CommandDone);

    // Two sessions have ended, the dropped and the malformed one; the third is still open.
    ASSERT_TRUE(server.log().waitForClosedSessions(2, 5s));
    EXPECT_TRUE(server.log().violations().empty());
}

TEST(ServerFaultTest, StopClosesIdleAndBusySessions)
{
    qnsim::Server server(siteOf("command WAIT\n  delay 600000\n  line never\nend\n"));
    ASSERT_TRUE(server.start());
    auto idle = RawClient::connect(server.port());
    auto busy = RawClient::connect(server.port());
    ASSERT_TRUE(idle && busy);
    EXPECT_EQ(idle->exchange(SignOn), Accepted);
    EXPECT_EQ(busy->exchange(SignOn), Accepted);
    ASSERT_TRUE(busy->writeBlock(wire("2034|WAIT|")));
    // Two sign-ons and the WAIT command make three messages. Without this wait, stop() could come
    // before the server has received the command, and no session would be busy.
    ASSERT_TRUE(server.log().waitForMessages(3, 5s));

    server.stop();
    EXPECT_TRUE(idle->closedByServer());
    EXPECT_TRUE(busy->closedByServer());
    // Read without waiting, so stop() must have closed and counted both sessions by the time it
    // returns, the ten-minute delay notwithstanding.
    EXPECT_EQ(server.log().contents().sessionsClosed, 2);
}

} // namespace
