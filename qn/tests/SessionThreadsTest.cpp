// Sessions held at the same time: by two threads, and by one thread that alternates between two sessions. The
// library keeps each running task's state per thread and per session, so none of them may see another's output.
#include "qn/tests/SessionFixture.h"

#include <latch>
#include <thread>

using namespace sessiontest;

namespace {

// Runs sessions of two accounts side by side and checks that each gets its own command output,
// complete and in order. The outputs differ in text, length (four lines against five) and final
// status, so a line that went to the wrong session would not match. In one test two threads run
// freely between two latches; in the other a single thread takes lines from the two sessions in
// turn.
constexpr const char* Site = R"(
account OPER SECRET SYSGRP FSET1 VSET1 Operator on.
account GUEST GUEST USERGRP FSET2 VSET2 Guest on.
command SHOW VSET * /XML
  line <vsets>
  line <vset name="VS1"/>
  line </vsets>
  status 0 Command complete.
end
command SHOW FSET * /XML
  line <fsets>
  line <fset name="FS1"/>
  line <fset name="FS2"/>
  line </fsets>
  status 0x4005 Partly shown.
end
)";

const std::vector<std::string> VsetLines{"<vsets>", "<vset name=\"VS1\"/>", "</vsets>", "Command complete."};
const std::vector<std::string> FsetLines{"<fsets>", "<fset name=\"FS1\"/>", "<fset name=\"FS2\"/>", "</fsets>",
                                         "Partly shown."};

class SessionThreadsTest : public SessionTest
{
};

} // namespace

TEST_F(SessionThreadsTest, TwoThreadsHoldSessionsAtTheSameTime)
{
    startServer(Site);
    constexpr int Rounds = 10;
    // Both latches need two arrivals. The first holds the commands back until both threads have
    // tried to sign on, the second holds the sign-offs back until both have finished, so the
    // sessions overlap for all ten rounds.
    std::latch signedOn(2);
    std::latch done(2);
    struct Result
    {
        int32_t signOn = -1;
        int32_t welcome = -1;
        std::vector<std::vector<std::string>> outputs;
        int32_t lastStatus = -1;
        int32_t signOff = -1;
    };
    // Each thread writes its own element and the main thread reads them after the joins, so no
    // lock is needed.
    Result results[2];
    const auto run = [&](int index, const char* account, const char* password, const char* text) {
        Result& result = results[index];
        LQNHANDLE handle{};
        // A failed sign-on is recorded and the run goes on; returning here would leave the other
        // thread waiting at the latch for good.
        result.signOn = LQNCON(&handle, 0, account, password, "SIM");
        char buffer[64];
        int32_t length = 0;
        result.welcome = LQNMSG(&handle, buffer, sizeof buffer, &length);
        signedOn.arrive_and_wait();
        for (int round = 0; round < Rounds; ++round) {
            const std::vector<Line> lines = output(handle, text);
            result.outputs.push_back(textsOf(lines));
            result.lastStatus = lines.back().slot(LQNSCI_STATUS);
        }
        done.arrive_and_wait();
        result.signOff = LQNDIS(&handle);
    };
    std::thread first(run, 0, "oper", "secret", "SHOW VSET * /XML");
    std::thread second(run, 1, "guest", "guest", "SHOW FSET * /XML");
    first.join();
    second.join();

    for (const Result& result : results) {
        EXPECT_EQ(result.signOn, 0);
        EXPECT_EQ(result.welcome, 0);
        EXPECT_EQ(result.signOff, 0);
        EXPECT_EQ(result.outputs.size(), size_t(Rounds));
    }
    for (const auto& lines : results[0].outputs)
        EXPECT_EQ(lines, VsetLines);
    for (const auto& lines : results[1].outputs)
        EXPECT_EQ(lines, FsetLines);
    EXPECT_EQ(results[0].lastStatus, 0);
    // The 0x4005 in Site is reported as 5, without its upper bits.
    EXPECT_EQ(results[1].lastStatus, 5);
    EXPECT_TRUE(m_server->log().waitForClosedSessions(2, LogWait));
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(SessionThreadsTest, OneThreadAlternatesBetweenTwoSessions)
{
    startServer(Site);
    LQNHANDLE oper{};
    LQNHANDLE guest{};
    ASSERT_EQ(signOn(oper), 0);
    ASSERT_EQ(signOn(guest, 0, "guest", "guest"), 0);
    EXPECT_EQ(messages(oper), std::vector<std::string>{"Operator on."});
    EXPECT_EQ(messages(guest), std::vector<std::string>{"Guest on."});

    // Line by line in turn, each session's output where it left off.
    std::vector<std::string> vsets{command(oper, "SHOW VSET * /XML").text};
    std::vector<std::string> fsets{command(guest, "SHOW FSET * /XML").text};
    // After the first commands, three turns bring the VSET output to its 4 lines and the FSET
    // output to 4 of its 5, so one more call follows for the guest.
    for (int turn = 0; turn < 3; ++turn) {
        vsets.push_back(command(oper, "").text);
        fsets.push_back(command(guest, "").text);
    }
    fsets.push_back(command(guest, "").text);
    EXPECT_EQ(vsets, VsetLines);
    EXPECT_EQ(fsets, FsetLines);

    EXPECT_EQ(LQNDIS(&guest), 0);
    EXPECT_EQ(textsOf(output(oper, "SHOW VSET * /XML")), VsetLines) << "the other session goes on";
    EXPECT_EQ(LQNDIS(&oper), 0);
    EXPECT_TRUE(m_server->log().waitForClosedSessions(2, LogWait));
}
