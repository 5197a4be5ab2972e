// The SQL text helpers and the reply reader: quotes doubled so that no name or value leaves its quotes, ids and
// names that pass only when they are what they claim, and the pieces of an SQL reply read by the conventions.
#include "admin/database/SQLText.h"
#include "admin/database/SQLReply.h"

#include "../../frame/tests/RecordBuilders.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::database;
using arkadmin::testing::sqlResult;

TEST(SQLText, QuotesAreDoubledInsideTheirOwnQuotesOnly)
{
    EXPECT_EQ(identifier("EMP"), "\"EMP\"");
    EXPECT_EQ(identifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(identifier("it's"), "\"it's\"");
    EXPECT_EQ(qualified("O\"", "T"), "\"O\"\"\".\"T\"");
    EXPECT_EQ(literal("O'Brien"), "'O''Brien'");
    EXPECT_EQ(literal("x\"y"), "'x\"y'");
    EXPECT_EQ(literal("' OR '1'='1"), "''' OR ''1''=''1'");
    EXPECT_EQ(literal(""), "''");
}

TEST(SQLText, IdsAndNamesPassOnlyWhenTheyAreWhatTheyClaim)
{
    EXPECT_EQ(catalogueId("0042"), "0042");
    for (const char* bad : {"", "4 ", "-1", "4;", "1e3", "12a"})
        EXPECT_FALSE(catalogueId(bad)) << bad;
    EXPECT_EQ(wholeNumber("123456789"), 123456789);
    EXPECT_FALSE(wholeNumber("1234567890"));
    EXPECT_FALSE(wholeNumber("12 "));

    EXPECT_TRUE(validName("EMP_2"));
    EXPECT_TRUE(validName(std::string(32, 'A')));
    for (const std::string& bad : {std::string(), std::string(33, 'A'), std::string("A B"), std::string("A\"B"),
                                   std::string("A'B"), std::string("A-B"), std::string("A$"), std::string("\xC3\xA9")})
        EXPECT_FALSE(validName(bad)) << bad;

    EXPECT_TRUE(validDefault(""));
    EXPECT_TRUE(validDefault(std::string(32, '9')));
    EXPECT_FALSE(validDefault(std::string(33, '9')));
    EXPECT_FALSE(validDefault("it's"));
    EXPECT_FALSE(validDefault("say \"x\""));
    EXPECT_FALSE(validDefault("a\nb"));

    EXPECT_EQ(fieldValue(kPlaceholder), "");
    EXPECT_EQ(fieldValue("EMP"), "EMP");
    EXPECT_TRUE(nameKey('a') && nameKey('Z') && nameKey('5') && nameKey('_') && nameKey('\b'));
    EXPECT_FALSE(nameKey('\'') || nameKey('"') || nameKey(' ') || nameKey('$') || nameKey('.'));
}

TEST(SQLReply, PiecesAreReadByTheConventions)
{
    SQLReplyReader reader;
    // Error first: the reply ends with the error, and later pieces read nothing.
    SQLPiece piece = reader.read(sqlResult(1, SEQ_ONLY, 2, {"A", "B"}, {"x", "y"}, -204));
    EXPECT_EQ(piece.outcome, SQLPiece::Outcome::Error);
    EXPECT_EQ(piece.error, -204);
    EXPECT_TRUE(piece.last);

    piece = reader.read(sqlResult(1, SEQ_ONLY, 0, {}, {}));
    EXPECT_EQ(piece.outcome, SQLPiece::Outcome::NoRows);

    // Several rows in a first piece, a row cut short at its end is dropped; the column number starts again at 1
    // in the next piece.
    piece = reader.read(sqlResult(1, SEQ_FIRST, 2, {"A", "B"}, {"a1", "b1", "a2", "b2", "cut"}));
    EXPECT_EQ(piece.outcome, SQLPiece::Outcome::Rows);
    EXPECT_TRUE(piece.first);
    EXPECT_FALSE(piece.last);
    EXPECT_EQ(piece.rows, (std::vector<Row>{{"a1", "b1"}, {"a2", "b2"}}));
    piece = reader.read(sqlResult(1, SEQ_NEXT, 2, {}, {"a3", "b3"}));
    EXPECT_EQ(piece.rows, (std::vector<Row>{{"a3", "b3"}}));
    piece = reader.read(sqlResult(1, SEQ_LAST, 2, {}, {"a4", "b4"}));
    EXPECT_TRUE(piece.last);
    EXPECT_EQ(piece.rows, (std::vector<Row>{{"a4", "b4"}}));

    // A value whose length runs past the end of its piece ends the piece; nothing is read beyond it.
    Bytes cut = sqlResult(1, SEQ_ONLY, 1, {"A"}, {"one", "two"});
    cut.resize(cut.size() - 2);
    piece = reader.read(cut);
    EXPECT_EQ(piece.rows, (std::vector<Row>{{"one"}}));
    EXPECT_FALSE(piece.note.empty());

    // A later piece without a first piece before it has no column count to read by.
    SQLReplyReader fresh;
    EXPECT_EQ(fresh.read(sqlResult(1, SEQ_LAST, 2, {}, {"a", "b"})).outcome, SQLPiece::Outcome::NoRows);
    // A message too short for a header reads nothing.
    EXPECT_TRUE(fresh.read(Bytes{MT_QDREQUEST}).rows.empty());
}
