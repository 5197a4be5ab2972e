// LQNDF against the simulated storage manager: a file deleted, a file the storage manager refuses to delete, the
// arguments it checks itself, and a storage manager whose interface level is below DELETE-FILE's.
#include "qn/tests/SessionFixture.h"

#include <cstdlib>

using namespace sessiontest;

namespace {

// The simulator's script. The named delete succeeds, and the * entry answers for other file names
// with a failing status. TWO LINES gives two lines of output, so that a test can stop between
// them. In a raw string \0 and \n stay as two characters each, left for the script's reader to
// interpret.
constexpr const char* Site = R"(
account OPER SECRET SYSGRP FSET1 VSET1
delete FILE.ONE 0 File FILE.ONE deleted.
delete * 0x4010 No such file.
command TWO LINES
  raw 2020\0alpha\nbeta\0
  status 0
end
)";

class DeleteFileTest : public SessionTest
{
protected:
    // Signs off when a test ends with its session open, including after a failed ASSERT.
    void TearDown() override
    {
        if (m_handle.Block != nullptr)
            LQNDIS(&m_handle);
    }

    //! The DELETE-FILE messages the simulator received.
    std::vector<Seen> deletesSeen()
    {
        // Picks the deletes out of all messages seen so far, in order of arrival, so sign-on and
        // command traffic does not disturb the comparisons.
        std::vector<Seen> deletes;
        for (const Seen& message : seenNow())
            if (message.number == 2037)
                deletes.push_back(message);
        return deletes;
    }

    // Zeroed, so Block is null until sign-on and TearDown can tell whether there is a session.
    LQNHANDLE m_handle{};
};

} // namespace

TEST_F(DeleteFileTest, AFileIsDeletedWithTheDefaultGroup)
{
    startServer(Site);
    ASSERT_EQ(signOn(m_handle), 0);
    EXPECT_EQ(LQNDF(&m_handle, "FILE.ONE", 3, "fdpw", "", "gdpw", 1), 0);
    EXPECT_EQ(messages(m_handle), std::vector<std::string>{"File FILE.ONE deleted."});
    // The empty group was replaced by SYSGRP from the account line. Passwords that were given are
    // recorded as "suppressed", not as their text.
    EXPECT_EQ(deletesSeen(), (std::vector<Seen>{{2037, {"FILE.ONE", "suppressed", "SYSGRP", "suppressed", "3", "1"}}}));
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(DeleteFileTest, ARefusedDeleteGivesTheStorageManagersStatus)
{
    startServer(Site);
    ASSERT_EQ(signOn(m_handle), 0);
    // Null passwords are allowed and arrive as empty fields.
    EXPECT_EQ(LQNDF(&m_handle, "other.file", 0, nullptr, "grp", nullptr, 0), 16) << "0x4010 without its severity";
    EXPECT_EQ(messages(m_handle), std::vector<std::string>{"No such file."});
    EXPECT_EQ(deletesSeen(), (std::vector<Seen>{{2037, {"other.file", "", "GRP", "", "0", "0"}}}))
        << "the file name keeps its case, the group is upper-cased";
}

TEST_F(DeleteFileTest, ArgumentsAreCheckedBeforeAnythingIsSent)
{
    ::setenv("QN_DELETE_TEST_NAME", "FILE.ONE", 1);
    ::unsetenv("QN_DELETE_TEST_MISSING");
    startServer(Site);
    ASSERT_EQ(signOn(m_handle), 0);
    // 56 characters is the longest file name accepted. The password and group below have nine
    // characters, one more than fits.
    const std::string name56(56, 'F');
    const std::string name57(57, 'F');
    EXPECT_EQ(LQNDF(&m_handle, name57.c_str(), 0, "", "", "", 1), LQNRC_ARGUMENT_TOO_LONG);
    EXPECT_EQ(LQNDF(&m_handle, "FILE.ONE", 0, "PASSWORD9", "", "", 1), LQNRC_ARGUMENT_TOO_LONG);
    EXPECT_EQ(LQNDF(&m_handle, "FILE.ONE", 0, "", "GROUPNAME", "", 1), LQNRC_ARGUMENT_TOO_LONG);
    EXPECT_EQ(LQNDF(&m_handle, "DD=QN_DELETE_TEST_MISSING", 0, "", "", "", 1), LQNRC_DD_NAME);
    // None of the four refused calls reached the storage manager.
    EXPECT_EQ(deletesSeen(), std::vector<Seen>{});

    // A name after DD= is looked up in the environment, and the file name found there is what gets
    // sent.
    EXPECT_EQ(LQNDF(&m_handle, "DD=QN_DELETE_TEST_NAME", 0, "", "", "", 1), 0);
    // The longest name passes the length check and is sent; status 16 comes from the script's *
    // entry.
    EXPECT_EQ(LQNDF(&m_handle, name56.c_str(), 0, "", "", "", 1), 16);
    const std::vector<Seen> deletes = deletesSeen();
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes[0].fields[0], "FILE.ONE");
    EXPECT_EQ(deletes[1].fields[0], name56);
    ::unsetenv("QN_DELETE_TEST_NAME");
}

TEST_F(DeleteFileTest, NoDeleteWhileACommandsOutputIsBeingRead)
{
    startServer(Site);
    ASSERT_EQ(signOn(m_handle), 0);
    // Takes the first line only, which leaves the command's reply open.
    EXPECT_EQ(command(m_handle, "TWO LINES").text, "alpha");
    EXPECT_EQ(LQNDF(&m_handle, "FILE.ONE", 0, "", "", "", 1), LQNRC_REPLY_ACTIVE);
    // Reading the output to its end frees the session for the delete that follows.
    EXPECT_EQ(textsOf(output(m_handle, "")), (std::vector<std::string>{"beta", ""}));
    EXPECT_EQ(LQNDF(&m_handle, "FILE.ONE", 0, "", "", "", 1), 0);
}

TEST_F(DeleteFileTest, BelowItsInterfaceLevelNothingIsSent)
{
    // The level line goes ahead of the shared script, so this simulator reports a level too low
    // for DELETE-FILE.
    startServer("level 219\n" + std::string(Site));
    ASSERT_EQ(signOn(m_handle), 0);
    EXPECT_EQ(LQNDF(&m_handle, "FILE.ONE", 0, "", "", "", 1), 2108);
    EXPECT_EQ(deletesSeen(), std::vector<Seen>{});
    // The refused delete leaves the session usable, so signing off still succeeds.
    EXPECT_EQ(LQNDIS(&m_handle), 0);
    EXPECT_TRUE(m_server->log().violations().empty());
}
