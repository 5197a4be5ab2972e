// The start-up chain's readers on hand-built replies: the storage-manager list within its bytes, the releases, the
// replication classes, the port list and the user information.
#include "admin/frame/StartupReplies.h"

#include "admin/frame/Privileges.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace arkadmin;

namespace {

// Writes the lowest byte first: 0x1234 becomes 34 12 00 00. The cast to unsigned makes the shift
// give the same bytes for negative values. The record must already reach offset + 4.
void putInt32(Bytes& record, size_t offset, int32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        record[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// Builds a list with the level at byte 4, the client build at 8, the count at 28 and entries of 15
// bytes from 32: four for up, four for the ports, seven for the name. The second entry thus starts
// at 47. The count is a parameter of its own, so that a test can announce more entries than it
// sends.
Bytes qnList(int32_t level, int32_t count, std::vector<QNListEntry> entries)
{
    Bytes record(32 + entries.size() * 15, 0);
    record[0] = MT_QNLIST;
    putInt32(record, 4, level);
    std::memcpy(&record[8], "1.0.0.5", 7);
    putInt32(record, 28, count);
    for (size_t i = 0; i < entries.size(); ++i) {
        putInt32(record, 32 + i * 15, entries[i].up ? 1 : 0);
        putInt32(record, 36 + i * 15, entries[i].serialPorts);
        // A longer name is cut to seven bytes; a shorter one leaves zero bytes behind it from the
        // record's creation.
        std::memcpy(&record[40 + i * 15], entries[i].name.data(), std::min<size_t>(7, entries[i].name.size()));
    }
    return record;
}

TEST(StartupReplies, RequestsHaveTheirLengthsAndFields)
{
    const Bytes qnList = buildQNListRequest(0x1234);
    ASSERT_EQ(qnList.size(), 272u);
    EXPECT_EQ(qnList[0], MT_QNLIST);
    // The form id 0x1234 stands low byte first in bytes 2 and 3.
    EXPECT_EQ(qnList[2], 0x34);
    EXPECT_EQ(qnList[3], 0x12);
    EXPECT_EQ(readInt32(qnList, 4), 22);
    const Bytes commList = buildCommListRequest(7);
    ASSERT_EQ(commList.size(), 298u);
    EXPECT_EQ(commList[0], MT_COMMLIST);
    EXPECT_EQ(commList[2], 7);
}

TEST(StartupReplies, StorageManagerListMatchesTrimmedUpperCaseNamesAndStopsAtTheMessageEnd)
{
    // Two entries fit the name looked up. "ark1  " matches once trimmed and in upper case, and
    // coming first it wins, so the result is down with 2 ports and not up with 4.
    const Bytes list = qnList(3, 3, {{true, 0, "OTHER"}, {false, 2, "ark1  "}, {true, 4, "ARK1"}});
    const QNList read = readQNList(list);
    EXPECT_EQ(read.interfaceLevel, 3);
    EXPECT_EQ(read.minClientBuild, "1.0.0.5");
    ASSERT_EQ(read.entries.size(), 3u);
    const QNListEntry* entry = findQNEntry(read, "Ark1");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->up); // the first match wins
    EXPECT_EQ(entry->serialPorts, 2);
    EXPECT_EQ(findQNEntry(read, "ARK2"), nullptr);

    // A count larger than the entries sent reads only what is there.
    Bytes cut = qnList(3, 9, {{true, 1, "ARK1"}});
    EXPECT_EQ(readQNList(cut).entries.size(), 1u);
    // 30 bytes end inside the count field, which covers bytes 28 to 31, so there is no count to
    // read.
    cut.resize(30);
    EXPECT_TRUE(readQNList(cut).entries.empty());
}

TEST(StartupReplies, Releases)
{
    struct Case
    {
        std::string_view reply, release, major, minor, patch;
    };
    // A missing third part counts as patch 0. A text without a dot goes whole into minor and
    // leaves major empty, which is how a refusal in place of a release shows itself.
    for (const Case& c :
         {Case{"RELEASE = \"5.6.1\"", "5.6.1", "5", "6", "1"}, Case{"RELEASE = \"5.5\"", "5.5", "5", "5", "0"},
          Case{"10.0", "10.0", "10", "0", "0"},
          Case{"Insufficient privilege", "Insufficient privilege", "", "Insufficient privilege", "0"}}) {
        const ReleaseParts parts = parseQNRelease(c.reply);
        EXPECT_EQ(parts.release, c.release) << c.reply;
        EXPECT_EQ(parts.major, c.major) << c.reply;
        EXPECT_EQ(parts.minor, c.minor) << c.reply;
        EXPECT_EQ(parts.patch, c.patch) << c.reply;
    }
    EXPECT_EQ(qdReleaseText("ARKELON_REL = \" 2.4.17 \""), "2.4.17");
    // An empty release and a reply without the field differ: the first gives an empty text, the
    // second no value.
    EXPECT_EQ(qdReleaseText("ARKELON_REL = \"\""), "");
    EXPECT_EQ(qdReleaseText("no relational manager"), std::nullopt);
    const ReleaseParts qd = splitQDRelease("2.4.17");
    EXPECT_EQ(qd.major, "2");
    EXPECT_EQ(qd.minor, "4");
    EXPECT_EQ(qd.patch, "17");
}

TEST(StartupReplies, ReplicationClasses)
{
    EXPECT_EQ(parseRplList("APICMDEND"), std::vector<std::string>{"<none>"});
    EXPECT_EQ(parseRplList("# classes\\offsite: tapes out\\Nearline:disk\\odd"),
              (std::vector<std::string>{"<none>", "OFFSITE", "NEARLINE", ""}));
}

TEST(StartupReplies, PortListReadsNamesWithinTheirField)
{
    // Eight bytes of head, then 29 for each port: users, handle and 21 bytes of name. The second
    // port starts at 8 + 29 = 37 and its name at 45, which fills the record to its end at 66.
    Bytes record(8 + 2 * 29, 0);
    record[0] = MT_COMMLIST;
    putInt32(record, 4, 3); // one more than sent
    putInt32(record, 8, 1);
    putInt32(record, 12, 40);
    std::memcpy(&record[16], "LabelPrinter", 12);
    putInt32(record, 37, 0);
    putInt32(record, 41, 41);
    std::memset(&record[45], 'X', 21); // no terminator: ends at the field
    const std::vector<CommListEntry> entries = readCommList(record);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "LabelPrinter");
    EXPECT_EQ(entries[0].users, 1);
    EXPECT_EQ(entries[0].handle, 40);
    EXPECT_EQ(entries[1].name, std::string(21, 'X'));
}

TEST(StartupReplies, UserInformation)
{
    std::string error;
    const auto info = parseUserInfo("<?xml version=\"1.0\"?><USERS><USERINFO><UID>U7</UID><AID>OPER</AID>"
                                    "<GROUP>OPS</GROUP><VSET></VSET><FSET>F1</FSET>"
                                    "<PRIVILEGE>(SHOW,CONSOLE,ANYGROUP)</PRIVILEGE></USERINFO></USERS>",
                                    error);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->uid, "U7");
    EXPECT_EQ(info->group, "OPS");
    // An empty element becomes the word "none", the same word the main form keeps for an unset
    // default.
    EXPECT_EQ(info->vset, "none");
    EXPECT_EQ(info->fset, "F1");
    EXPECT_EQ(info->privs, Priv::SHOW | Priv::CONSOLE | Priv::ANYGROUP);

    const auto none = parseUserInfo("<?xml version=\"1.0\"?><USERS><USERINFO><UID>U1</UID>"
                                    "<PRIVILEGE>NONE</PRIVILEGE></USERINFO></USERS>",
                                    error);
    ASSERT_TRUE(none);
    // NONE is a valid answer with no privilege bit set, unlike the text below that cannot be read
    // and gives no result.
    EXPECT_EQ(none->privs, 0u);

    EXPECT_FALSE(parseUserInfo("not a document", error));
    EXPECT_FALSE(error.empty());
}

TEST(StartupReplies, LoginTimeOnTheTwelveHourClock)
{
    // Hour 0 is written as 12 am and hour 12 as 12 pm; 13 becomes 01 pm. Month, day and hour keep
    // two digits.
    EXPECT_EQ(loginTimeText(2026, 3, 4, 0, 5), "03/04/2026  12:05am");
    EXPECT_EQ(loginTimeText(2026, 12, 21, 13, 45), "12/21/2026  01:45pm");
    EXPECT_EQ(loginTimeText(2026, 12, 21, 12, 0), "12/21/2026  12:00pm");
}

} // namespace
