// The message dump of the diagnostics window.
#include "admin/frame/MessageDump.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Passes hand-made byte vectors to dumpMessageLines and compares whole lines. A message long
// enough for it gets a header line with its decoded fields, followed by rows of up to sixteen
// bytes, in hex and then as text. Spacing is part of the expectation, since the text column has to
// line up between full and short rows.
TEST(MessageDump, HeaderAndRowsOfSixteenBytes)
{
    // An SQL reply piece: type 66, SEQ_FIRST, FormId 0x0102, 32-bit count 3 at 12, then text.
    std::vector<uint8_t> message = {0x42, 0x01, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
    for (char c : std::string("ROW1-X"))
        message.push_back(uint8_t(c));
    const auto lines = dumpMessageLines(message);
    ASSERT_EQ(lines.size(), 3u);
    // The length is 16 + 6 = 22, and the form ID bytes 02 01 are read low byte first: 0x0102 is
    // 258.
    EXPECT_EQ(lines[0], "  Msg Type: 42  Sequence: FIRST  Length: 22  Cols/Row: 3  Form ID: 258");
    EXPECT_EQ(lines[1], "  42 01 02 01 00 00 00 00 00 00 00 00 03 00 00 00    B...............");
    // Six bytes fill 18 columns, and padding to 51 puts the text under that of a full row (47
    // columns of hex and 4 blanks). The hyphen, byte 2D, is shown as a dot.
    EXPECT_EQ(lines[2], "  52 4F 57 31 2D 58 " + std::string(51 - 18, ' ') + "ROW1.X");
}

TEST(MessageDump, PieceCodesAndShortMessages)
{
    struct Case
    {
        uint8_t sequence;
        // 0x13 gives the same name as 3, so the upper four bits don't count; 7 has no name and
        // gives a question mark.
        const char* name;
    } cases[] = {{0, "ONLY"}, {1, "FIRST"}, {2, "LAST"}, {3, "NEXT"}, {0x13, "NEXT"}, {7, "?"}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> message = {2, c.sequence, 5, 0};
        const auto lines = dumpMessageLines(message);
        ASSERT_EQ(lines.size(), 2u);
        // Four bytes end before the count at offset 12, hence the question mark for Cols/Row.
        EXPECT_EQ(lines[0],
                  "  Msg Type: 02  Sequence: " + std::string(c.name) + "  Length: 4  Cols/Row: ?  Form ID: 5");
    }
    EXPECT_EQ(dumpMessageLines(std::vector<uint8_t>{7}), std::vector<std::string>{"  07 " + std::string(48, ' ') + "."})
        << "too short for a header line";
    // An empty message still gives one line, blank across the hex columns.
    EXPECT_EQ(dumpMessageLines({}), std::vector<std::string>{"  " + std::string(51, ' ')});
}

} // namespace
