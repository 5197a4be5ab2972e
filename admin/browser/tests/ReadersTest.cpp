// The browser's plain readers: the kind table, the XML piece collector, the database-names and SQL reply readers
// with their bounds, and the SQL value walker across pieces.
#include "admin/browser/Base.h"
#include "admin/browser/ReqKinds.h"
#include "admin/browser/XMLCollector.h"
#include "admin/frame/DatabaseRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace arkadmin;

namespace {

// Builds reply records byte by byte and checks that the readers take what is whole, report what is
// cut short and stay within the bytes delivered. The helpers make the input: put32 appends a
// number low byte first (1000 becomes E8 03 00 00), piece makes a text reply and sqlPiece an SQL
// one. The tests feed these to the collector, the header reader and the value walker, the last of
// which keeps state from one piece to the next. No browser form is started.
void put32(Bytes& record, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        record.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

Bytes piece(uint8_t sequence, std::string_view text)
{
    // Text starts at byte 12 and ends with a zero byte. The collector must leave that zero out, or
    // it would stand in the middle of the joined text.
    Bytes record{MT_COMMAND, sequence, 7, 0};
    record.resize(12, 0);
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    return record;
}

//! An SQL reply piece: error 0, column count, then the header (first piece) and the values.
Bytes sqlPiece(uint8_t sequence, int32_t columns, const std::vector<std::pair<int32_t, std::string>>& header,
               const std::vector<std::string>& values)
{
    // The head is 16 bytes: four for kind, sequence and tag, then three numbers. A column takes 12
    // bytes of numbers, its name and a zero, so "TBL" takes 16. Later pieces pass an empty header,
    // and their values start right after the head.
    Bytes record{MT_QDREQUEST, sequence, 7, 0};
    put32(record, 0);
    put32(record, 0);
    put32(record, columns);
    int32_t number = 0;
    for (const auto& [type, name] : header) {
        put32(record, ++number);
        put32(record, type);
        put32(record, 10);
        record.insert(record.end(), name.begin(), name.end());
        record.push_back(0);
    }
    for (const std::string& value : values) {
        put32(record, 1);
        put32(record, 1);
        // The length counts the ending zero, so "T1" is written as 3.
        put32(record, int32_t(value.size() + 1));
        record.insert(record.end(), value.begin(), value.end());
        record.push_back(0);
    }
    return record;
}

TEST(KindTable, IgnoredReadAndStandInKinds)
{
    // Includes kinds outside the 1 to 75 that are counted below, such as 0 and 255, which must be
    // ignored and not read past the table.
    for (int kind : {0, 10, 13, 24, 42, 48, 76, 98, 99, 255})
        EXPECT_EQ(kindEntry(uint8_t(kind)).handling, KindHandling::Ignored) << kind;
    for (int kind : {2, 3, 4, 5, 6, 7, 8, 9, 11, 14, 15, 23, 25, 26, 27, 28, 29, 34, 35, 45, 46, 49, 51, 55, 57, 58, 59,
                     61, 63, 65, 66, 67, 71, 73, 74, 75,
                     // the storage actions' command replies
                     1, 16, 17, 18, 19, 20, 36, 38, 39, 40, 41, 43, 44, 68, 69,
                     // the database actions' replies
                     12, 21, 22, 30, 31, 32, 33, 37, 47, 50, 52, 53, 54, 56, 60, 62, 64, 70, 72})
        EXPECT_EQ(kindEntry(uint8_t(kind)).handling, KindHandling::Read) << kind;
    int standIns = 0;
    for (int kind = 1; kind <= 75; ++kind) {
        const KindEntry entry = kindEntry(uint8_t(kind));
        if (entry.handling == KindHandling::StandIn) {
            ++standIns;
            EXPECT_FALSE(entry.name.empty()) << kind;
        }
    }
    EXPECT_EQ(standIns, 75 - 5 - 36 - 15 - 19); // every kind the browser sends has its reader or a named stand-in
}

TEST(XMLCollector, PiecesAreJoinedAndCompleteAtTheLast)
{
    XMLCollector buffer;
    EXPECT_EQ(buffer.add(piece(SEQ_FIRST, "<A>")), XMLCollector::Step::Started);
    // firstPiece() speaks of the piece added last: true after a start, false once another is
    // joined. A SEQ_ONLY piece is first and last at once, so it completes and is still a first
    // piece.
    EXPECT_TRUE(buffer.firstPiece());
    EXPECT_EQ(buffer.add(piece(SEQ_NEXT, "<B/>")), XMLCollector::Step::Collected);
    EXPECT_FALSE(buffer.firstPiece());
    EXPECT_EQ(buffer.add(piece(SEQ_LAST, "</A>")), XMLCollector::Step::Complete);
    EXPECT_EQ(buffer.text(), "<A><B/></A>");
    // A piece after the end, before a new start, is dropped.
    EXPECT_EQ(buffer.add(piece(SEQ_NEXT, "x")), XMLCollector::Step::Dropped);
    // A new start clears the earlier text, so the result is "<C/>" alone.
    EXPECT_EQ(buffer.add(piece(SEQ_ONLY, "<C/>")), XMLCollector::Step::Complete);
    EXPECT_TRUE(buffer.firstPiece());
    EXPECT_EQ(buffer.text(), "<C/>");
}

TEST(XMLCollector, AReplyPastTheLimitIsAbandonedToItsEnd)
{
    // With a limit of 10, 6 + 5 = 11 characters is too much: the text is let go at once and the
    // rest of that reply is dropped. Exactly 10 still fits, which also shows that the ending zero
    // is not counted.
    XMLCollector buffer(10);
    EXPECT_EQ(buffer.add(piece(SEQ_FIRST, "123456")), XMLCollector::Step::Started);
    EXPECT_EQ(buffer.add(piece(SEQ_NEXT, "78901")), XMLCollector::Step::TooMuch);
    EXPECT_TRUE(buffer.text().empty());
    EXPECT_EQ(buffer.add(piece(SEQ_LAST, "2")), XMLCollector::Step::Dropped);
    EXPECT_EQ(buffer.add(piece(SEQ_ONLY, "1234567890")), XMLCollector::Step::Complete);
}

TEST(DatabaseRecords, RequestsHaveTheirLayouts)
{
    // The number passed lands in bytes 2 and 3, low byte first: 0x1234 becomes 0x34, 0x12.
    EXPECT_EQ(buildCancelRecord(0x1234), (Bytes{0, 0, 0x34, 0x12}));
    EXPECT_EQ(buildNamesRequest(5), (Bytes{64, 0, 5, 0}));
    const Bytes connect = buildConnectRequest(9, std::string(40, 'D'));
    ASSERT_EQ(connect.size(), kConnectRequestSize);
    EXPECT_EQ(connect[0], MT_QDCONNECT);
    // A 40-character name is cut to 32 and the record keeps its fixed size. Reading it as a C
    // string stops at the first zero, so this also proves that a zero follows the cut name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&connect[12])), std::string(32, 'D'));
}

TEST(DatabaseRecords, NamesAreReadWithinTheDeliveredBytes)
{
    Bytes reply{MT_QDNAMES, 0, 1, 0};
    put32(reply, 0);
    put32(reply, 3); // claims three
    for (const std::string& name : std::vector<std::string>{"ARKDB1", std::string(33, 'N')}) {
        // An entry is a number and a name field of fixed size, padded with zeros. The copy is
        // bounded by the field, and the 33-character name must come back whole.
        put32(reply, 0);
        Bytes field(kDatabaseNameSize, 0);
        std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
        reply.insert(reply.end(), field.begin(), field.end());
    }
    reply.insert(reply.end(), 10, 'x'); // part of a third entry
    const DatabaseNames names = readDatabaseNames(reply);
    EXPECT_EQ(names.names, (std::vector<std::string>{"ARKDB1", std::string(33, 'N')}));
    // The count claims three entries but two are complete, so the reader returns those two and
    // leaves a note about the rest.
    EXPECT_FALSE(names.note.empty());
    // Shorter than its header: no names, no status.
    EXPECT_TRUE(readDatabaseNames(Bytes{MT_QDNAMES, 0, 1}).names.empty());
}

TEST(SQLReplies, HeaderOffsetAndColumnTypes)
{
    const Bytes first = sqlPiece(SEQ_FIRST, 2, {{1, "TBL"}, {-1, "OWNER"}}, {"T1"});
    const SQLHeader header = readSQLHeader(first);
    ASSERT_EQ(header.columns.size(), 2u);
    // 16 for the head, 13 + 3 for TBL and 13 + 5 for OWNER: the first value starts at byte 50.
    EXPECT_EQ(header.firstValue, 16u + 13 + 3 + 13 + 5);
    EXPECT_EQ(TfrmBase::SQLColumnType(1, first), 1);
    EXPECT_EQ(TfrmBase::SQLColumnType(2, first), -1);
    // Columns count from 1, so 0 and 3 lie outside the two columns and give type 0. The -1 above
    // shows that types are read as signed numbers.
    EXPECT_EQ(TfrmBase::SQLColumnType(0, first), 0);
    EXPECT_EQ(TfrmBase::SQLColumnType(3, first), 0);
    // A header cut short is read to its last whole column.
    const Bytes cut(first.begin(), first.begin() + 16 + 13 + 3 + 6);
    const SQLHeader partial = readSQLHeader(cut);
    EXPECT_EQ(partial.columns.size(), 1u);
    EXPECT_FALSE(partial.note.empty());
}

TEST(SQLReplies, ARowSpanningTwoPiecesIsReadWhole)
{
    const Bytes first = sqlPiece(SEQ_FIRST, 2, {{1, "TBL"}, {1, "OWNER"}}, {"T1", "SYSADM", "T2"});
    const Bytes last = sqlPiece(SEQ_LAST, 2, {}, {"ADMIN", "T3", "OPER"});
    // The walker holds the unfinished row between reads: T2 ends the first piece and ADMIN opens
    // the second. The column count is given once by start(), and the rows are taken after both
    // pieces. The first piece is read from behind its header, the second from the fixed offset.
    SQLValueWalker walker;
    walker.start(2);
    walker.read(first, readSQLHeader(first).firstValue);
    walker.read(last, kSQLTextOffset);
    const auto rows = walker.takeRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"T2", "ADMIN"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"T3", "OPER"}));
}

TEST(SQLReplies, AValueLengthPastTheEndEndsThePiece)
{
    Bytes piece = sqlPiece(SEQ_LAST, 1, {}, {"A"});
    // A second value follows the good one, claiming 1000 bytes where one is left. The walker must
    // keep the row already read, add nothing from the bad value and leave a note.
    put32(piece, 1);
    put32(piece, 1);
    put32(piece, 1000); // runs past the end
    piece.push_back('B');
    SQLValueWalker walker;
    walker.start(1);
    walker.read(piece, kSQLTextOffset);
    EXPECT_EQ(walker.takeRows(), (std::vector<std::vector<std::string>>{{"A"}}));
    EXPECT_FALSE(walker.note().empty());
}

} // namespace
