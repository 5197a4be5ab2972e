// SQL requests of a session and the pieces of their replies, against the SQLite driver: the piece codes for 0, 1
// and several rows with and without a row limit, a failure in the middle of a result, statements without rows,
// the entries and their sizes, and values longer than the driver reported or than the cut.
#include "SessionTestFixture.h"

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// Each test sends SQL through query(), which returns once the request record has been freed, and
// then decodes what the client was sent. A result starts with a piece of column descriptions,
// followed by one piece per row, so piece n holds row n. A failure closes the sequence with an
// error record instead. All tests use the session and the three rows that SetUp prepares, and some
// add or change rows of their own.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

class QDRequestTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The rows cover a NULL note, an empty name and a note of 40000 characters, which is
        // longer than a value may be in a reply. The base SetUp has to run first because it
        // creates the table.
        database.exec("INSERT INTO t VALUES (1, 'abc', NULL), (2, '', 'x'), (3, 'three', printf('%.40000c', 'v'))");
        session = start();
        // connect() gives 0 when no connect reply came. Stopping here keeps the tests from sending
        // requests with a token that was never confirmed.
        ASSERT_NE(connect(session), 0);
    }

    std::vector<DecodedPiece> pieces(const std::vector<std::vector<std::byte>>& replies)
    {
        std::vector<DecodedPiece> decoded;
        for (const auto& reply : replies)
            decoded.push_back(decodePiece(reply));
        return decoded;
    }

    std::vector<uint8_t> sequences(const std::vector<DecodedPiece>& decoded)
    {
        std::vector<uint8_t> codes;
        for (const DecodedPiece& piece : decoded)
            codes.push_back(piece.head.Header.Sequence);
        return codes;
    }

    //! Every piece is a reply of type 66 for the request with error 0 and the session's token.
    void expectHeads(const std::vector<DecodedPiece>& decoded, uint16_t formId = 0x31)
    {
        for (const DecodedPiece& piece : decoded) {
            EXPECT_EQ(piece.head.Header.MsgType, MT_QDREQUEST);
            EXPECT_EQ(piece.head.Header.FormId, formId);
            EXPECT_EQ(piece.head.Error, 0);
            EXPECT_EQ(piece.head.Token, session->token());
        }
    }

    std::shared_ptr<QDDBThread> session;
};

constexpr const char* ThreeRows = "SELECT id, name FROM t ORDER BY id";

} // namespace

TEST_F(QDRequestTest, NoRowsIsOneOnlyPieceWithTheDescriptions)
{
    const auto decoded = pieces(query(session, "SELECT id, name FROM t WHERE id > 99"));
    ASSERT_EQ(decoded.size(), 1u);
    expectHeads(decoded);
    EXPECT_EQ(decoded[0].head.Header.Sequence, SEQ_ONLY);
    // The column count stays 0 although two descriptions follow. With rows, every piece of the
    // result carries the real count instead.
    EXPECT_EQ(decoded[0].head.ColumnCount, 0);
    ASSERT_EQ(decoded[0].entries.size(), 2u);
    EXPECT_EQ(decoded[0].entries[0].ColumnNumber, 1);
    EXPECT_EQ(decoded[0].entries[0].Text, "id");
    EXPECT_EQ(decoded[0].entries[1].ColumnNumber, 2);
    EXPECT_EQ(decoded[0].entries[1].Text, "name");
    EXPECT_EQ(decoded[0].entries[1].SQLType, 12);
    EXPECT_EQ(decoded[0].entries[1].Size, 20) << "twice the column size of a varchar(10)";
}

TEST_F(QDRequestTest, PieceCodesByRowsAndLimit)
{
    // A limit of 0 or below means no limit. With limit 2 on three rows the pieces are
    // descriptions, row 1, row 2 and an empty SEQ_LAST, since row 2 was not the end of the result.
    // With limit 3 the third row is also the last one, so it carries SEQ_LAST itself and no empty
    // piece follows.
    const struct
    {
        const char* name;
        const char* sql;
        int32_t limit;
        std::vector<uint8_t> codes;
        std::vector<size_t> entries; //!< entries per piece
    } cases[] = {
        {"one row", "SELECT id, name FROM t WHERE id = 1", 0, {SEQ_FIRST, SEQ_LAST}, {2, 2}},
        {"three rows", ThreeRows, 0, {SEQ_FIRST, SEQ_NEXT, SEQ_NEXT, SEQ_LAST}, {2, 2, 2, 2}},
        {"limit below the rows", ThreeRows, 2, {SEQ_FIRST, SEQ_NEXT, SEQ_NEXT, SEQ_LAST}, {2, 2, 2, 0}},
        {"limit of the rows", ThreeRows, 3, {SEQ_FIRST, SEQ_NEXT, SEQ_NEXT, SEQ_LAST}, {2, 2, 2, 2}},
        {"limit above the rows", ThreeRows, 10, {SEQ_FIRST, SEQ_NEXT, SEQ_NEXT, SEQ_LAST}, {2, 2, 2, 2}},
        {"negative limit", ThreeRows, -1, {SEQ_FIRST, SEQ_NEXT, SEQ_NEXT, SEQ_LAST}, {2, 2, 2, 2}},
        {"limit of one", ThreeRows, 1, {SEQ_FIRST, SEQ_NEXT, SEQ_LAST}, {2, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = pieces(query(session, c.sql, 0, c.limit));
        expectHeads(decoded);
        EXPECT_EQ(sequences(decoded), c.codes);
        // Stops the test on a wrong number of pieces, because the loop below indexes the expected
        // entries by piece.
        ASSERT_EQ(decoded.size(), c.entries.size());
        for (size_t at = 0; at < decoded.size(); ++at) {
            EXPECT_EQ(decoded[at].entries.size(), c.entries[at]) << "piece " << at;
            EXPECT_EQ(decoded[at].head.ColumnCount, 2) << "piece " << at;
        }
        // Comparing the two conditions checks both directions: a last piece without entries is
        // just the head, and one with entries is longer.
        EXPECT_EQ(decoded.back().length == 16, c.entries.back() == 0) << "an empty last piece is 16 bytes";
        // Piece 0 holds the descriptions, so piece 1 is the row with id 1 in each case.
        EXPECT_EQ(decoded[1].entries.at(0).Text, "1");
        EXPECT_EQ(decoded[1].entries.at(1).Text, "abc");
    }
}

TEST_F(QDRequestTest, ValueEntries)
{
    const auto decoded = pieces(query(session, "SELECT id, name, note FROM t ORDER BY id"));
    ASSERT_EQ(decoded.size(), 4u);
    // Both indexes count from 0, while the column number in an entry counts from 1. The size
    // includes the closing NUL: "abc" gives 4, and NULL and an empty string both give 1, so the
    // client cannot tell those two apart.
    const struct
    {
        size_t piece;
        size_t column;
        const char* text;
        int32_t size;
    } cases[] = {
        {1, 1, "abc", 4},
        {1, 2, "", 1}, // NULL
        {2, 1, "", 1}, // empty
        {2, 2, "x", 2},
    };
    for (const auto& c : cases) {
        const DecodedEntry& entry = decoded[c.piece].entries.at(c.column);
        EXPECT_EQ(entry.Text, c.text) << c.piece << "/" << c.column;
        EXPECT_EQ(entry.Size, c.size) << c.piece << "/" << c.column;
        EXPECT_EQ(entry.ColumnNumber, static_cast<int32_t>(c.column + 1));
    }
    const DecodedEntry& longValue = decoded[3].entries.at(2);
    EXPECT_EQ(longValue.Text, std::string(32766, 'v')) << "cut at 32766 characters";
    EXPECT_EQ(longValue.Size, 32767);
    EXPECT_EQ(decoded[0].entries.at(2).Size, 131072) << "twice the 65536 that SQLite reports for TEXT";
}

TEST_F(QDRequestTest, ValueLongerThanTheReportedSizeArrivesWhole)
{
    database.exec("INSERT INTO t VALUES (4, printf('%.100c', 'n'), NULL)");
    // The long name is selected on both sides of the id, so a value that ran over its neighbour or
    // left a wrong length behind would show.
    const auto decoded = pieces(query(session, "SELECT name, id, name FROM t WHERE id = 4"));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].entries.at(0).Size, 20);
    ASSERT_EQ(decoded[1].entries.size(), 3u);
    EXPECT_EQ(decoded[1].entries[0].Text, std::string(100, 'n'));
    EXPECT_EQ(decoded[1].entries[1].Text, "4");
    EXPECT_EQ(decoded[1].entries[2].Text, std::string(100, 'n'));
    // The head, three entry heads of 12 bytes, and the texts with their NULs: 16 + 36 + 204 = 256
    // bytes.
    EXPECT_EQ(decoded[1].length, 16u + 3 * 12 + 101 + 2 + 101);
}

TEST_F(QDRequestTest, FailureAtTheFifthRowEndsTheResultAfterTheThirdRow)
{
    // The smallest 64-bit integer has no positive counterpart, so abs() raises an error in SQLite,
    // but only when the row with x = 5 is computed. The replies are the descriptions, rows 1 to 3
    // and the error. Row 4 is not sent, although the driver delivers it.
    const auto replies = query(session, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 6) "
                                        "SELECT CASE WHEN x = 5 THEN abs(-9223372036854775808) ELSE x END, 'k' FROM c");
    ASSERT_EQ(replies.size(), 5u);
    std::vector<DecodedPiece> decoded;
    // The fifth reply is an error record with a different layout, so it is left to decodeError.
    for (size_t at = 0; at < 4; ++at)
        decoded.push_back(decodePiece(replies[at]));
    expectHeads(decoded);
    // No piece has SEQ_LAST; a client must take the error record as the end of the result.
    EXPECT_EQ(sequences(decoded), (std::vector<uint8_t>{SEQ_FIRST, SEQ_NEXT, SEQ_NEXT, SEQ_NEXT}));
    for (size_t row = 1; row <= 3; ++row)
        EXPECT_EQ(decoded[row].entries.at(0).Text, std::to_string(row));

    const DecodedError error = decodeError(replies[4]);
    EXPECT_EQ(error.header.MsgType, MT_QDREQUEST);
    EXPECT_EQ(error.header.FormId, 0x31);
    EXPECT_EQ(error.code, -1);
    EXPECT_NE(error.text.find("integer overflow"), std::string::npos) << error.text;
    // The caller name in the log tells the failing step: QDRequest2 for an executed statement,
    // QDRequest3 for a query that fails at its start, and QDRequest4 for a failure after rows were
    // fetched.
    EXPECT_TRUE(log.has(LogColor::Red, error.text + ", rc = -1, caller was QDRequest4"));

    EXPECT_EQ(query(session, "SELECT 1").size(), 2u) << "the next request starts cleanly";
}

TEST_F(QDRequestTest, StatementsWithoutRows)
{
    // No row matches, which QVRODBC::ExecDirect reports as false with return code 100. The session
    // still has to answer with a normal piece, not an error.
    const auto update = query(session, "UPDATE t SET name = 'z' WHERE id = 99", QD_KIND_EXECUTE);
    ASSERT_EQ(update.size(), 1u);
    const DecodedPiece only = decodePiece(update[0]);
    EXPECT_EQ(only.length, 16u);
    EXPECT_EQ(only.head.Header.Sequence, SEQ_ONLY);
    expectHeads({only});
    EXPECT_EQ(only.head.ColumnCount, 0);

    ASSERT_EQ(query(session, "UPDATE t SET name = 'z' WHERE id = 1", QD_KIND_EXECUTE).size(), 1u);
    // Reads the name back, since the reply to an update does not show whether the row changed.
    EXPECT_EQ(decodePiece(query(session, "SELECT name FROM t WHERE id = 1")[1]).entries.at(0).Text, "z");

    const auto failed = query(session, "UPDAT t", QD_KIND_EXECUTE);
    ASSERT_EQ(failed.size(), 1u);
    const DecodedError error = decodeError(failed[0]);
    EXPECT_EQ(error.code, -1);
    EXPECT_TRUE(log.has(LogColor::Red, error.text + ", rc = -1, caller was QDRequest2"));
}

TEST_F(QDRequestTest, QueryThatCannotRunIsAnswered)
{
    const auto failed = query(session, "SELECT missing FROM nowhere");
    ASSERT_EQ(failed.size(), 1u);
    const DecodedError error = decodeError(failed[0]);
    EXPECT_EQ(error.code, -1);
    EXPECT_NE(error.text.find("no such table"), std::string::npos) << error.text;
    EXPECT_TRUE(log.has(LogColor::Red, error.text + ", rc = -1, caller was QDRequest3"));

    // Sent with kind 0 and not QD_KIND_EXECUTE, so it is handled as a query, where a statement
    // without columns counts as a failure.
    const auto noColumns = query(session, "CREATE TABLE u(a)");
    ASSERT_EQ(noColumns.size(), 1u);
    EXPECT_EQ(decodeError(noColumns[0]).text, "No columns returned from query.");
    EXPECT_EQ(decodeError(noColumns[0]).code, -1);
}
