// The relational-database records as bytes: the error reply, a piece head with its entries, and the SQL text of a
// request whatever its end looks like.
#include "server/links/odbc/QDRecords.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hgserver;

namespace {

// Compares the builders' output with literal byte lists, so byte order and field offsets are
// pinned, not just values that would survive a round trip. bytesOf narrows the ints of such a list
// to bytes. The request parser goes the other way: it gets hand-built buffers and its result is
// compared as text.
std::vector<std::byte> bytesOf(std::initializer_list<int> values)
{
    std::vector<std::byte> bytes;
    for (int value : values)
        bytes.push_back(static_cast<std::byte>(value));
    return bytes;
}

} // namespace

TEST(QDRecords, ErrorReply)
{
    const TMsgHeader request{MT_QDREQUEST, 0, 0x1234};
    // The form id 0x1234 goes out low byte first, as 0x34 0x12, and -2 as the four bytes FE FF FF
    // FF.
    EXPECT_EQ(buildQDErrorRec(request, -2, "bad"),
              bytesOf({66, 0, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 'b', 'a', 'd', 0}));
    // An empty text still sends its NUL: 4 bytes of header, 4 of code and 1 of text.
    EXPECT_EQ(buildQDErrorRec(TMsgHeader{MT_QDCONNECT, 0, 7}, QD_ERROR_INTERNAL, "").size(), 9u);
}

TEST(QDRecords, PieceHeadAndEntries)
{
    // The head is written into these 16 existing bytes, while each entry grows the vector behind
    // them.
    std::vector<std::byte> piece(16);
    writeQDReplyHead(piece, TMsgHeader{MT_QDREQUEST, 0, 0x0102}, SEQ_NEXT, 0x01020304, 2);
    appendQDEntry(piece, 1, 12, 4, "abc");
    appendQDEntry(piece, 2, -1, 1, "");
    EXPECT_EQ(piece, bytesOf({66, 3, 2, 1, 0,    0,    0,    0,    4, 3, 2, 1, 2,   0,   0,   0, // head
                              1,  0, 0, 0, 12,   0,    0,    0,    4, 0, 0, 0, 'a', 'b', 'c', 0, // "abc"
                              2,  0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0}));             // empty value
}

TEST(QDRecords, RequestText)
{
    auto request = [](std::initializer_list<int> tail) {
        std::vector<std::byte> bytes(16);
        for (int value : tail)
            bytes.push_back(static_cast<std::byte>(value));
        return bytes;
    };
    EXPECT_EQ(requestSQLText(request({'s', 'e', 'l', 0})), "sel");
    EXPECT_EQ(requestSQLText(request({'a', 'b'})), "ab") << "a text without its NUL ends with the record";
    EXPECT_EQ(requestSQLText(request({'a', 0, 'b', 0})), "a");
    EXPECT_EQ(requestSQLText(request({})), "");
    EXPECT_EQ(requestSQLText(std::vector<std::byte>(5)), "") << "a record shorter than its fixed part";
}

TEST(QDRecords, SizesStayWithin32Bits)
{
    EXPECT_EQ(descriptionEntrySize(10), 20);
    EXPECT_EQ(descriptionEntrySize(0), 0);
    // The last count whose double fits; 0x40000000 doubled would be one past the largest int32_t.
    EXPECT_EQ(descriptionEntrySize(0x3FFFFFFF), 0x7FFFFFFE);
    EXPECT_EQ(descriptionEntrySize(0x40000000), 0x7FFFFFFF) << "saturates instead of overflowing";
    EXPECT_EQ(descriptionEntrySize(0x7FFFFFFF), 0x7FFFFFFF);
}
