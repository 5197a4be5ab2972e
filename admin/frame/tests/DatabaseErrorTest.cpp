// The error report of relational-database replies.
#include "admin/frame/DatabaseError.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Feeds hand-built replies to readDatabaseError and checks the code, the text and the wording of
// the box and the log line. sqlReply lays out four header bytes, four bytes of code, then the text
// with an optional closing zero. A code of 0 means no error.
std::vector<uint8_t> sqlReply(int32_t code, const std::string& text, bool terminated = true)
{
    std::vector<uint8_t> reply = {66, 0, 9, 0};
    // Lowest byte first: -204 goes in as 34 FF FF FF (hex). The unsigned cast keeps the shifts
    // free of the sign.
    for (int shift = 0; shift < 32; shift += 8)
        reply.push_back(uint8_t(uint32_t(code) >> shift));
    reply.insert(reply.end(), text.begin(), text.end());
    if (terminated)
        reply.push_back(0);
    return reply;
}

TEST(DatabaseError, TextAndCode)
{
    const auto error = readDatabaseError(sqlReply(-204, "[QD][ODBC]Table not found"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, -204);
    EXPECT_EQ(error->text, "[QD][ODBC]  Table not found") << "two blanks after the last bracket";
    EXPECT_EQ(databaseErrorBoxText(*error), "Database Error: -204\r\n[QD][ODBC]  Table not found");
    EXPECT_EQ(databaseErrorLogLine(*error), "DB Error: -204  [QD][ODBC]  Table not found");

    EXPECT_EQ(readDatabaseError(sqlReply(7, "no brackets"))->text, "  no brackets");
    EXPECT_EQ(readDatabaseError(sqlReply(7, "unterminated", false))->text, "  unterminated")
        << "the text ends with the message";
    EXPECT_EQ(readDatabaseError(sqlReply(7, "a\0hidden"))->text, "  a");
}

TEST(DatabaseError, NoErrorOrNoCode)
{
    EXPECT_FALSE(readDatabaseError(sqlReply(0, "[QD]ignored")));
    // Two bytes follow the header where the code needs four.
    EXPECT_FALSE(readDatabaseError(std::vector<uint8_t>{66, 0, 9, 0, 1, 0}));
}

} // namespace
