// The records the plug-in sends, byte for byte, and the readers of what it receives, at the message's end.
#include "admin/frame/ConsoleRecords.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Compares whole records from the builders with byte lists written out by hand, so a shifted
// offset, a changed width or a swapped byte order shows up as a differing byte. The sign-on record
// is checked field by field through the readers instead. The readers then get cut and miscounted
// messages, where they must give no value, an empty text or just the bytes that are there.
TEST(ConsoleRecords, RequestsAreLaidOutLittleEndianAtTheirExactLength)
{
    struct Case
    {
        const char* name;
        Bytes record;
        Bytes expected;
    };
    const Case cases[] = {
        {"command",
         buildCommandRequest(0x1234, CMD_TEXT, "AB"),
         {2, 0, 0x34, 0x12, 0, 0, 0, 0, 3, 0, 0, 0, 'A', 'B', 0}},
        {"empty command", buildCommandRequest(1, CMD_TEXT, ""), {2, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"status request",
         buildStatusRequest(0xFFFF, CMD_REFRESH_DEVICES),
         {2, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}},
        {"SQL request",
         buildSQLRequest(2, SQL_QUERY, 0x01020304, 1000, "X"),
         {66, 0, 2, 0, 2, 0, 0, 0, 4, 3, 2, 1, 0xE8, 3, 0, 0, 'X', 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.record, c.expected) << c.name;
}

TEST(ConsoleRecords, SignonRecordCutsItsTextsToTheirFields)
{
    const Bytes record =
        buildSignonRecord(0x0102, "ACCOUNTNAMETOOLONG", std::string(40, 'P'), SO_SIGNON, "ARK1LONGNAME");
    ASSERT_EQ(record.size(), 59u);
    EXPECT_EQ(record[0], MT_SIGNON);
    EXPECT_EQ(record[2], 0x02);
    EXPECT_EQ(record[3], 0x01);
    EXPECT_EQ(readText(record, 4), "ACCOUNTNAMET"); // 12 characters and the NUL
    // 32 characters and a NUL fill 17 to 49, which puts the one-byte field at 50. The last text
    // then has 51 to 58, seven characters and its NUL, and the record ends at 59 bytes.
    EXPECT_EQ(readText(record, 17), std::string(32, 'P'));
    EXPECT_EQ(record[50], SO_SIGNON);
    EXPECT_EQ(readText(record, 51), "ARK1LON");
}

TEST(ConsoleRecords, ReadersStopAtTheMessagesEnd)
{
    const Bytes message = {2, 3, 0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    const auto header = readHeader(message);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->MsgType, 2);
    EXPECT_EQ(header->Sequence, 3);
    EXPECT_EQ(header->FormId, 0x10);
    EXPECT_EQ(readInt32(message, 4), -1);
    // Four bytes from 7 would need index 10, one past this ten-byte message, so no value comes
    // back rather than a partial one.
    EXPECT_FALSE(readInt32(message, 7));
    EXPECT_FALSE(readInt32(message, 100));
    EXPECT_EQ(readText(message, 8), "ab"); // no NUL: up to the end
    EXPECT_EQ(readText(message, 10), "");
    EXPECT_EQ(replyText(message), "");
    EXPECT_FALSE(readHeader(Bytes{1, 2, 3}));
    EXPECT_FALSE(readHeader({}));

    Bytes buffer = {1, 2, 3};
    wipe(buffer);
    EXPECT_EQ(buffer, (Bytes{0, 0, 0}));
}

} // namespace

namespace {

TEST(PortRecords, AttachAndKeysRecordsAreLaidOutByteForByte)
{
    EXPECT_EQ(buildPortAttachRecord(0x0102, 0x11223344, PA_ATTACH), (Bytes{3, 0, 2, 1, 0x44, 0x33, 0x22, 0x11, 1}));
    EXPECT_EQ(buildPortAttachRecord(7, 5, PA_DETACH), (Bytes{3, 0, 7, 0, 5, 0, 0, 0, 2}));
    EXPECT_EQ(buildPortKeysRecord(9, 5, "\x1BOA"), (Bytes{5, 0, 9, 0, 5, 0, 0, 0, 3, 0, 0, 0, 0x1B, 'O', 'A'}));
    // A keys record carries at most 255 key bytes. Of 300 the rest is cut, and the count at offset
    // 8 states what was kept, so that count and data agree.
    const Bytes longest = buildPortKeysRecord(9, 5, std::string(300, 'k'));
    EXPECT_EQ(longest.size(), 12u + 255u);
    EXPECT_EQ(readInt32(longest, 8), 255);
}

TEST(PortRecords, ReadersTakeNoMoreThanWasDelivered)
{
    struct Case
    {
        const char* name;
        Bytes message;
        std::string data;
    };
    // The count sits at offset 8 and the data at 12. The smaller of the count and the delivered
    // bytes decides: a count of 9 with two bytes gives "ab", a count of 1 gives "a". A negative
    // count, or one that is itself cut short, gives nothing.
    const Case cases[] = {
        {"whole", {2, 0, 1, 0, 5, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}, "abc"},
        {"count above the delivered bytes", {2, 0, 1, 0, 5, 0, 0, 0, 9, 0, 0, 0, 'a', 'b'}, "ab"},
        {"count below them", {5, 0, 1, 0, 5, 0, 0, 0, 1, 0, 0, 0, 'a', 'b'}, "a"},
        {"negative count", {2, 0, 1, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, ""},
        {"no count", {2, 0, 1, 0, 5, 0, 0, 0, 3}, ""},
        {"header only", {2, 0, 1, 0, 5, 0, 0, 0, 3, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        const auto data = portData(c.message);
        EXPECT_EQ(std::string(data.begin(), data.end()), c.data) << c.name;
    }

    EXPECT_TRUE(portAttached(Bytes{3, 0, 1, 0, 5, 0, 0, 0, PA_ATTACHED}));
    EXPECT_FALSE(portAttached(Bytes{3, 0, 1, 0, 5, 0, 0, 0, PA_REFUSED}));
    EXPECT_FALSE(portAttached(Bytes{3, 0, 1, 0, 5, 0, 0, 0})); // cut: counts as refused
}

} // namespace
