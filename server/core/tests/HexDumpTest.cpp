/*
 * Checks the hex dump's exact text and its cut-off rule. The formatter hands each finished line to
 * a callback, whose result decides whether the dump goes on; one helper gathers these lines in a
 * vector and another makes runs of ascending bytes as input. Together the tests fix the line
 * layout, the folding of repeated lines and the early stop. The display limit is a separate
 * calculation, tested with a table of lengths and limits.
 */
#include "server/core/HexDump.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace hgserver;

namespace {

std::vector<std::string> dump(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::string> lines;
    formatHexDump(bytes, [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    return lines;
}

// Values wrap from 0xFF to 0 once the run passes the top of a byte.
std::vector<std::uint8_t> sequence(size_t count, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

} // namespace

TEST(HexDump, FullLineShowsFourGroupsAndTheCharacters)
{
    auto bytes = sequence(16, 0x3E);
    bytes[15] = 0x7F;
    EXPECT_EQ(dump(bytes), (std::vector<std::string>{"(0000) 3E3F4041 42434445 46474849 4A4B4C7F |>?@ABCDEFGHIJKL.|"}));
    // The offset takes 7 characters and the four groups, each with a space after it, take 36, so
    // the bar stands at column 43. Bytes 0x80 and 0x1F show as dots, space and 0x7E as themselves.
    EXPECT_EQ(dump({0x80, 0x1F, 0x20, 0x7E})[0].substr(43), "|.. ~|");
}

TEST(HexDump, ShortLastLineKeepsTheBarColumn)
{
    const auto lines = dump(sequence(21, 'A'));
    ASSERT_EQ(lines.size(), 2u);
    // The 18 characters before the padding plus 25 blanks give 43, the bar's column in a full
    // line.
    EXPECT_EQ(lines[1], "(0016) 51525354 55" + std::string(25, ' ') + "|QRSTU|");
    EXPECT_EQ(lines[1].find('|'), lines[0].find('|'));
    EXPECT_EQ(dump(sequence(5, 'a'))[0].find('|'), 43u);
}

TEST(HexDump, RepeatedLinesFoldIntoOneLine)
{
    EXPECT_EQ(dump(std::vector<std::uint8_t>(48, 0x41)),
              (std::vector<std::string>{"(0000) 41414141 41414141 41414141 41414141 |AAAAAAAAAAAAAAAA|",
                                        "  -- offset 0016 to 0047 same as above --  "}));

    // The 65 bytes make three zero lines, one line of 0x42 and a single zero byte, and so four
    // lines of output.
    std::vector<std::uint8_t> bytes(48, 0);
    bytes.resize(64, 0x42);
    bytes.push_back(0);
    const auto lines = dump(bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "  -- offset 0016 to 0047 same as above --  ");
    EXPECT_TRUE(lines[2].starts_with("(0048) 42424242")) << "a different line ends the run after its fold line";
    EXPECT_TRUE(lines[3].starts_with("(0064) 00 ")) << "a short line differs from a full one";
}

TEST(HexDump, EmptyBufferAndEarlyStop)
{
    EXPECT_TRUE(dump({}).empty());
    int calls = 0;
    // The second call returns false. The 64 ascending bytes make four different lines, so the
    // count of 2 comes from the stop and not from folding.
    formatHexDump(sequence(64), [&](std::string_view) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
}

TEST(HexDump, DisplayLimitCutsOnlyWhenPositiveAndNotAboveTheLength)
{
    struct Case
    {
        int32_t length;
        int16_t limit;
        int32_t count;
    };
    // The limit counts from 1 up to the length: 100 with limit 20 gives 20, while 10 with limit 20
    // stays 10. Zero and negative limits, down to the smallest int16_t, leave the length as it is.
    for (const Case& test : {Case{100, 20, 20}, Case{100, 0, 100}, Case{10, 20, 10}, Case{20, 20, 20},
                             Case{100, -5, 100}, Case{100, -32768, 100}}) {
        EXPECT_EQ(hexDumpCount(test.length, test.limit), test.count) << test.length << " cut to " << test.limit;
    }
}
