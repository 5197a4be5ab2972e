// A session whose storage manager goes away while it is signed on: the next command finds the link broken, later
// requests find the session ended, and the caller then gives the handle back with LQNDIS or signs on with it
// again. Run with leak detection, these paths must give back everything the session took.
#include "qn/tests/SessionFixture.h"

#include <thread>

using namespace sessiontest;

namespace {

constexpr const char* Site = R"(
account OPER SECRET SYSGRP FSET1 VSET1 Welcome to SIM.
command SHOW VSET * /XML
  line <vsets>
  line <vset name="VS1"/>
  line </vsets>
  status 0 Command complete.
end
command BACKUP
  line one
  line two
  line three
  line four
  line five
  line six
  pace
  line seven
  status 0 Backup complete.
end
)";

// The command-link task ended on the broken link.
constexpr int32_t LinkBroken = 2209;

class LostStorageManagerTest : public SessionTest
{
protected:
    void SetUp() override
    {
        startServer(Site);
        ASSERT_EQ(signOn(m_handle), 0);
    }
    void TearDown() override
    {
        if (m_handle.Block != nullptr)
            LQNDIS(&m_handle);
    }

    //! Stops the simulator and waits until it has closed the session's connection.
    void loseStorageManager()
    {
        m_server->stop();
        ASSERT_TRUE(m_server->log().waitForClosedSessions(1, LogWait));
    }

    LQNHANDLE m_handle{};
};

} // namespace

TEST_F(LostStorageManagerTest, TheNextCommandFindsTheLinkBrokenAndTheSignOffFreesTheBlock)
{
    loseStorageManager();
    EXPECT_EQ(command(m_handle, "SHOW VSET * /XML").status, LinkBroken);
    EXPECT_EQ(command(m_handle, "SHOW VSET * /XML").status, LQNRC_SESSION_ENDED);
    EXPECT_EQ(command(m_handle, "").status, LQNRC_SESSION_ENDED);
    EXPECT_EQ(LQNDIS(&m_handle), LQNRC_SESSION_ENDED);
    EXPECT_EQ(m_handle.Block, nullptr);
    EXPECT_EQ(LQNDIS(&m_handle), LQNRC_BAD_HANDLE) << "the handle is given back only once";
}

TEST_F(LostStorageManagerTest, ASignOffWithNoCommandSinceTheLossFreesTheBlock)
{
    loseStorageManager();
    // The sign-off's own message is the first to find the link broken.
    EXPECT_EQ(LQNDIS(&m_handle), LinkBroken);
    EXPECT_EQ(m_handle.Block, nullptr);
}

TEST_F(LostStorageManagerTest, ASignOffWhileACommandsOutputIsUnreadFreesTheBlock)
{
    for (const bool abortFirst : {false, true}) {
        SCOPED_TRACE(abortFirst ? "aborted first" : "not aborted");
        m_server.reset();
        startServer(Site);
        LQNHANDLE handle{};
        ASSERT_EQ(signOn(handle), 0);
        const Line first = command(handle, "BACKUP");
        ASSERT_EQ(first.status, 0);
        ASSERT_EQ(first.text, "one");
        ASSERT_EQ(first.slot(LQNSCI_END), 0);
        m_server->stop();
        ASSERT_TRUE(m_server->log().waitForClosedSessions(1, LogWait));
        if (abortFirst) {
            EXPECT_EQ(LQNAB(&handle), 0);
        }
        // The sign-off waits for the end of the command, which the lost link never brings: the request ends
        // unfinished and its block goes all the same.
        EXPECT_EQ(LQNDIS(&handle), LQNRC_NOT_COMPLETED);
        EXPECT_EQ(handle.Block, nullptr);
    }
}

TEST_F(LostStorageManagerTest, TheRestOfAnUnreadOutputEndsWithTheLoss)
{
    ASSERT_EQ(command(m_handle, "BACKUP").status, 0);
    loseStorageManager();
    // The lines already in hand still come; asking for the paced rest finds the session ended.
    std::vector<Line> lines;
    do
        lines.push_back(command(m_handle, ""));
    while (lines.size() < 20 && lines.back().status == 0 && lines.back().slot(LQNSCI_END) == 0);
    EXPECT_EQ(lines.front().text, "two");
    EXPECT_EQ(lines.back().status, LQNRC_SESSION_ENDED) << testing::PrintToString(textsOf(lines));
    EXPECT_EQ(LQNDIS(&m_handle), LQNRC_SESSION_ENDED);
    EXPECT_EQ(m_handle.Block, nullptr);
}

TEST_F(LostStorageManagerTest, AnotherThreadSignsOffTheLostSession)
{
    // As a monitor does: the session is used by one thread and given back by another once the link has died.
    loseStorageManager();
    EXPECT_EQ(command(m_handle, "SHOW VSET * /XML").status, LinkBroken);
    int32_t signOff = -1;
    std::thread([&] { signOff = LQNDIS(&m_handle); }).join();
    EXPECT_EQ(signOff, LQNRC_SESSION_ENDED);
    EXPECT_EQ(m_handle.Block, nullptr);
}

TEST_F(LostStorageManagerTest, ASignOnOnTheHandleOfAnEarlierSessionGivesThatSessionBack)
{
    struct Case
    {
        const char* name;
        bool lost;             //!< the storage manager went away before the new sign-on
        int commandsAfterLoss; //!< commands run on the dead link before it
        bool signedOffKept;    //!< signed on with keep and signed off, its messages never read
    };
    const Case cases[] = {
        {"lost, no command", true, 0, false},         {"lost, broken link seen", true, 1, false},
        {"lost, session ended seen", true, 2, false}, {"lost, signed off with keep", true, 1, true},
        {"signed off with keep", false, 0, true},
    };
    for (const Case& path : cases) {
        SCOPED_TRACE(path.name);
        m_server.reset();
        startServer(Site);
        LQNHANDLE handle{};
        ASSERT_EQ(signOn(handle, path.signedOffKept ? 1 : 0), 0);
        if (path.lost) {
            m_server->stop();
            ASSERT_TRUE(m_server->log().waitForClosedSessions(1, LogWait));
            for (int count = 0; count < path.commandsAfterLoss; ++count)
                command(handle, "SHOW VSET * /XML");
            m_server.reset();
            startServer(Site);
        }
        if (path.signedOffKept) {
            LQNDIS(&handle);
            ASSERT_NE(handle.Block, nullptr) << "kept for its messages";
        }

        ASSERT_EQ(signOn(handle), 0);
        EXPECT_EQ(textsOf(output(handle, "SHOW VSET * /XML")).back(), "Command complete.");
        EXPECT_EQ(LQNDIS(&handle), 0);
        EXPECT_EQ(handle.Block, nullptr);
    }
}

TEST_F(LostStorageManagerTest, ASignOnOnTheHandleOfASessionStillOpenSignsThatSessionOff)
{
    ASSERT_EQ(signOn(m_handle), 0);
    const std::vector<Seen> messages = seen(1);
    EXPECT_EQ(messages.at(1), (Seen{2034, {"SIGN"}})) << "the first session signed off";
    EXPECT_EQ(messages.at(3), OperSignOn) << "before the second signed on";
    EXPECT_EQ(textsOf(output(m_handle, "SHOW VSET * /XML")).back(), "Command complete.");
    EXPECT_EQ(LQNDIS(&m_handle), 0);
    EXPECT_EQ(m_handle.Block, nullptr);
}
