// The older build's plain statistics readers on real replies: MONITOR and SHOW USER without /XML, run in-process
// against the simulated storage manager's sample site.
#include "admin/frame/PlainStatistics.h"

#include "SampleSiteReplies.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

using PlainReplies = arkadmin::testing::SampleSiteReplies;

TEST_F(PlainReplies, MonitorOutputByName)
{
    const PlainMonitorText monitor(run("MONITOR"));
    EXPECT_TRUE(monitor.holdsElement("HGSUSE"));
    EXPECT_EQ(monitor.text("USECPU"), "12");
    EXPECT_EQ(monitor.text("USEREAD"), "1,024KB");
    EXPECT_EQ(monitor.text("USEAVAIL"), "88");
}

TEST_F(PlainReplies, UsersWithTheirContinuationLines)
{
    const std::vector<PlainUserRecord> users = readPlainUsers(run("SHOW USER * /FULL"));
    ASSERT_FALSE(users.empty());
    EXPECT_FALSE(users[0].aid.empty());
    EXPECT_FALSE(users[0].uid.empty());
    EXPECT_FALSE(users[0].privilege.empty()) << "read from the record's later line";
    const std::vector<PlainUserRecord> own = readPlainUsers(run("SHOW USER /FULL"));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].aid, users[0].aid);
    EXPECT_EQ(own[0].group, users[0].group);
}

} // namespace
