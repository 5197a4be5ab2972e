// The SQL console's reader of result rows: values placed by the column each names, and damaged replies (columns
// outside the count, values before a row's first column, cut values and heads) read as far as they hold.
#include "admin/frame/SQLResultRows.h"

#include "RecordBuilders.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

struct Value
{
    int32_t column;
    std::string text;
};

//! A later piece (values from 16) holding these values.
Bytes valuesPiece(const std::vector<Value>& values)
{
    Bytes record = header(MT_QDREQUEST, 1, SEQ_NEXT);
    appendInt32(record, 0);
    appendInt32(record, 0);
    appendInt32(record, 3);
    for (const Value& value : values) {
        appendInt32(record, value.column);
        appendInt32(record, 1);
        appendInt32(record, int32_t(value.text.size() + 1));
        record.insert(record.end(), value.text.begin(), value.text.end());
        record.push_back(0);
    }
    return record;
}

std::vector<ResultRow> readAll(const std::vector<Bytes>& pieces, std::string* note = nullptr)
{
    SQLResultReader reader;
    reader.start(3);
    std::vector<ResultRow> rows;
    for (const Bytes& piece : pieces) {
        reader.read(piece, kSQLTextOffset);
        for (ResultRow& row : reader.takeRows())
            rows.push_back(std::move(row));
    }
    reader.finish();
    for (ResultRow& row : reader.takeRows())
        rows.push_back(std::move(row));
    if (note)
        *note = reader.note();
    return rows;
}

TEST(SQLResultRows, ValuesFillTheCellsTheyName)
{
    struct Case
    {
        const char* what;
        std::vector<Value> values;
        std::vector<ResultRow> rows;
        const char* noted; // a part of the note, or "" when nothing was dropped
    };
    const std::vector<Case> cases = {
        {"whole rows",
         {{1, "a"}, {2, "b"}, {3, "c"}, {1, "d"}, {2, "e"}, {3, "f"}},
         {{"a", "b", "c"}, {"d", "e", "f"}},
         ""},
        {"columns out of order", {{1, "a"}, {3, "c"}, {2, "b"}}, {{"a", "b", "c"}}, ""},
        {"a cell left out", {{1, "a"}, {3, "c"}, {1, "d"}, {2, "e"}, {3, "f"}}, {{"a", "", "c"}, {"d", "e", "f"}}, ""},
        {"an empty value", {{1, ""}, {2, "b"}, {3, ""}}, {{"", "b", ""}}, ""},
        {"columns outside the count",
         {{1, "a"}, {0, "x"}, {4, "x"}, {-7, "x"}, {2, "b"}, {3, "c"}},
         {{"a", "b", "c"}},
         "outside the result set's columns"},
        {"values before the first column",
         {{2, "x"}, {3, "x"}, {1, "a"}, {2, "b"}, {3, "c"}},
         {{"a", "b", "c"}},
         "before their row's first column"},
        {"a column named twice",
         {{1, "a"}, {2, "b"}, {2, "x"}, {3, "c"}},
         {{"a", "b", "c"}},
         "named one of its columns"},
        {"the last row open at the end", {{1, "a"}, {2, "b"}}, {{"a", "b", ""}}, ""},
    };
    for (const Case& c : cases) {
        std::string note;
        EXPECT_EQ(readAll({valuesPiece(c.values)}, &note), c.rows) << c.what;
        if (*c.noted) {
            EXPECT_NE(note.find(c.noted), std::string::npos) << c.what << ": " << note;
        } else {
            EXPECT_EQ(note, "") << c.what;
        }
    }

    // A row that runs on into the next piece is read whole.
    EXPECT_EQ(readAll({valuesPiece({{1, "a"}, {2, "b"}}), valuesPiece({{3, "c"}, {1, "d"}})}),
              (std::vector<ResultRow>{{"a", "b", "c"}, {"d", "", ""}}));
}

TEST(SQLResultRows, CutValuesEndTheirPieceWithinItsBytes)
{
    const Bytes whole = valuesPiece({{1, "a"}, {2, "b"}, {3, "c"}, {1, "dddd"}, {2, "e"}});
    // Every cut of the piece: the values wholly inside it are read, nothing is read past its end.
    const size_t secondRow = kSQLTextOffset + 3 * 14;
    for (size_t size = kSQLTextOffset; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        std::string note;
        const std::vector<ResultRow> rows = readAll({cut}, &note);
        const bool firstRowWhole = size >= secondRow;
        ASSERT_EQ(rows.size(), size < kSQLTextOffset + 14 ? 0u : size >= secondRow + 17 ? 2u : 1u) << size;
        if (firstRowWhole) {
            EXPECT_EQ(rows[0], (ResultRow{"a", "b", "c"})) << size;
        }
        const bool onABoundary = size == kSQLTextOffset || size == kSQLTextOffset + 14 || size == kSQLTextOffset + 28 ||
                                 size == secondRow || size == secondRow + 17;
        EXPECT_EQ(note.empty(), onABoundary) << size << ": " << note;
    }

    // A length that is negative or runs past the piece drops the piece's rest.
    Bytes lying = valuesPiece({{1, "a"}});
    appendInt32(lying, 2);
    appendInt32(lying, 1);
    appendInt32(lying, 1 << 30);
    lying.push_back('x');
    std::string note;
    EXPECT_EQ(readAll({lying}, &note), (std::vector<ResultRow>{{"a", "", ""}}));
    EXPECT_NE(note.find("ran past the end"), std::string::npos) << note;
    Bytes negative = valuesPiece({{1, "a"}});
    appendInt32(negative, 2);
    appendInt32(negative, 1);
    appendInt32(negative, -1);
    EXPECT_EQ(readAll({negative, valuesPiece({{1, "b"}})}, &note),
              (std::vector<ResultRow>{{"a", "", ""}, {"b", "", ""}}));

    // A value without its terminating zero ends at its length.
    Bytes unterminated = valuesPiece({});
    appendInt32(unterminated, 1);
    appendInt32(unterminated, 1);
    appendInt32(unterminated, 3);
    unterminated.insert(unterminated.end(), {'x', 'y', 'z'});
    EXPECT_EQ(readAll({unterminated}), (std::vector<ResultRow>{{"xyz", "", ""}}));
}

TEST(SQLResultRows, APieceBeforeTheHeaderAndAResetReadNothing)
{
    SQLResultReader reader;
    reader.read(valuesPiece({{1, "a"}}), kSQLTextOffset);
    reader.finish();
    EXPECT_TRUE(reader.takeRows().empty());
    EXPECT_NE(reader.note().find("before its column header"), std::string::npos) << reader.note();

    reader.start(1);
    EXPECT_EQ(reader.note(), "");
    reader.read(valuesPiece({{1, "a"}, {1, "b"}}), kSQLTextOffset);
    reader.reset();
    reader.read(valuesPiece({{1, "c"}}), kSQLTextOffset);
    reader.finish();
    EXPECT_TRUE(reader.takeRows().empty());

    // No columns at all (a header cut before its first): every value is outside.
    reader.start(0);
    reader.read(valuesPiece({{1, "a"}}), kSQLTextOffset);
    reader.finish();
    EXPECT_TRUE(reader.takeRows().empty());
    EXPECT_FALSE(reader.note().empty());
}

} // namespace
