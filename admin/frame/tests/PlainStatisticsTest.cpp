// The older build's plain statistics readers on texts as the simulated storage manager writes them.
#include "admin/frame/PlainStatistics.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

TEST(PlainStatistics, MonitorItemsByName)
{
    const PlainMonitorText text("COMMAND> MON\\USECPU=12 \\USEREAD=1,024KB\r\n"
                                "USEMOUNT=3 USESHELF=\"0\" NOTE=\"two words\" loose word\\USECPU=99\\LFREE=");
    EXPECT_EQ(text.text("USECPU"), "12"); // the first of a name counts
    EXPECT_EQ(text.text("USEREAD"), "1,024KB");
    EXPECT_EQ(text.text("USEMOUNT"), "3");
    EXPECT_EQ(text.text("USESHELF"), "0");
    EXPECT_EQ(text.text("NOTE"), "two words");
    EXPECT_TRUE(text.has("LFREE"));
    EXPECT_EQ(text.text("LFREE"), "");
    EXPECT_EQ(text.text("USECOPY"), "");
    EXPECT_FALSE(text.has("COMMAND>"));
    EXPECT_TRUE(text.holdsElement("HGSUSE"));
    EXPECT_TRUE(text.holdsElement("HGSSTOR")); // by LFREE
    EXPECT_FALSE(text.holdsElement("HGSDRV"));
    EXPECT_FALSE(PlainMonitorText("USECPU=1").holdsElement("HGSSTOR"));
    EXPECT_FALSE(PlainMonitorText("").holdsElement("HGSUSE"));
    EXPECT_EQ(PlainMonitorText("X=\"unclosed value").text("X"), "unclosed value");
}

TEST(PlainStatistics, UsersOfAListing)
{
    // Long records go on on lines that begin with blanks; a value with blanks is quoted.
    const std::vector<PlainUserRecord> users =
        readPlainUsers("AID=ADMIN UID=1 GROUP=USERS VSET=PRIMARY1 FSET=DATA CONSOLE=ENABLED\\"
                       "  COMMAND=\"SHOW USER\" PRIVILEGE=(SHOW,OPERATOR)\\"
                       "%QN-I-LISTED, 2 users\\"
                       "\\"
                       "AID=OPER UID=20 CONSOLE=DISABLED PRIVILEGE=CONSOLE\n"
                       "  GROUP=SQLDATA\n");
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].aid, "ADMIN");
    EXPECT_EQ(users[0].uid, "1");
    EXPECT_EQ(users[0].group, "USERS");
    EXPECT_EQ(users[0].vset, "PRIMARY1");
    EXPECT_EQ(users[0].fset, "DATA");
    EXPECT_EQ(users[0].console, "ENABLED");
    EXPECT_EQ(users[0].command, "SHOW USER");
    EXPECT_EQ(users[0].privilege, "(SHOW,OPERATOR)");
    EXPECT_EQ(users[1].aid, "OPER");
    EXPECT_EQ(users[1].group, "SQLDATA");
    EXPECT_EQ(users[1].command, "");
    // A continuation line after a line that named no user belongs to none.
    EXPECT_TRUE(readPlainUsers("%QN-I-NONE\\  AID=GHOST UID=9\\").empty());
    EXPECT_TRUE(readPlainUsers("").empty());
}

} // namespace
