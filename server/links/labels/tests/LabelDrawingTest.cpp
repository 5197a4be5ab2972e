// The label's drawing without a printer: the monochrome bitmap, the fonts, the Code 39 bars, the layouts and the
// bands the printer gets.
#include "server/links/labels/LabelDrawing.h"
#include "server/links/labels/Code39.h"
#include "server/links/labels/LabelBands.h"
#include "server/links/labels/MonoBitmap.h"
#include "server/links/labels/MonoFont.h"
#include "server/links/labels/tests/LabelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace hgserver::testing {
namespace {

// Counts through pixel(), so padding bits at the end of a row do not add to the ink.
int inkCount(const MonoBitmap& bitmap)
{
    int count = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            count += bitmap.pixel(x, y) ? 1 : 0;
    return count;
}

TEST(MonoBitmapTest, RowsArePaddedToEvenBytesWithTheLeftmostPixelInBit7)
{
    // Widths are rounded up to 16 pixels: 17 pixels need 3 bytes and get 4, while 300 need 38,
    // which is even already.
    const struct
    {
        int width;
        int bytesPerRow;
    } cases[] = {{0, 0}, {1, 2}, {16, 2}, {17, 4}, {300, 38}};
    for (const auto& c : cases)
        EXPECT_EQ(MonoBitmap(c.width, 3).bytesPerRow(), c.bytesPerRow) << c.width;

    MonoBitmap bitmap(17, 2);
    bitmap.setPixel(0, 0);
    bitmap.setPixel(9, 1);
    bitmap.setPixel(16, 1);
    bitmap.setPixel(17, 1); // outside: clipped
    bitmap.setPixel(-1, 0);
    // Four bytes for each row. Column 9 is bit 6 of byte 1 (0x40) and column 16 is bit 7 of byte 2
    // (0x80). Column 17 would fit in the padding and make that byte 0xC0, so 0x80 shows that
    // clipping goes by the width and not by the row's bytes.
    const std::vector<uint8_t> expected{0x80, 0, 0, 0, 0, 0x40, 0x80, 0};
    EXPECT_EQ(std::vector<uint8_t>(bitmap.bits().begin(), bitmap.bits().end()), expected);
}

TEST(MonoFontTest, TheDescriptionGivesCharacterHeightLeadingAndAverageWidth)
{
    auto font = MonoFont::create(FontDescription{-64, 38, 700, "Arial"});
    ASSERT_TRUE(font.ok()) << font.error().text;
    EXPECT_FALSE(font.value()->file().empty());
    EXPECT_GT(font.value()->cellHeight(), 64);
    // A negative height is the character height without the leading, so the cell is taller than 64
    // by just that leading.
    EXPECT_EQ(font.value()->internalLeading(), font.value()->cellHeight() - 64);
    EXPECT_GE(font.value()->externalLeading(), 0);

    const std::string text = "VOL001";
    const TextExtent extent = font.value()->textExtent(text);
    EXPECT_EQ(extent.height, font.value()->cellHeight());
    // The average width sets the run of the text: six characters of about 38 pixels.
    EXPECT_GT(extent.width, 6 * 38 / 2);
    EXPECT_LT(extent.width, 6 * 38 * 2);
    auto narrower = MonoFont::create(FontDescription{-64, 19, 700, "Arial"});
    ASSERT_TRUE(narrower.ok());
    // Half the average width must narrow the text clearly, but not exactly to half.
    EXPECT_LT(narrower.value()->textExtent(text).width, extent.width * 3 / 4);

    // A cell height (positive) is the character height plus the leading.
    auto byCell = MonoFont::create(FontDescription{80, 0, 400, "Arial"});
    ASSERT_TRUE(byCell.ok());
    EXPECT_NEAR(byCell.value()->cellHeight(), 80, 1);
}

TEST(MonoFontTest, TextIsDrawnAsInkInsideItsExtentAndHeavierWhenBold)
{
    auto regular = MonoFont::create(FontDescription{-38, 20, 400, "Arial"});
    auto bold = MonoFont::create(FontDescription{-38, 20, 700, "Arial"});
    ASSERT_TRUE(regular.ok() && bold.ok());
    const TextExtent extent = regular.value()->textExtent("HG");
    // The margin beyond the extent gives stray ink a place to show; a bitmap of the exact size
    // would clip it unseen.
    MonoBitmap wide(extent.width + 20, extent.height + 10);
    regular.value()->draw(wide, 0, 0, "HG");
    EXPECT_GT(inkCount(wide), 50);
    for (int y = 0; y < wide.height(); ++y)
        for (int x = extent.width + 2; x < wide.width(); ++x)
            ASSERT_FALSE(wide.pixel(x, y)) << "ink right of the extent at " << x << "," << y;

    MonoBitmap heavy(extent.width + 20, extent.height + 10);
    bold.value()->draw(heavy, 0, 0, "HG");
    EXPECT_GT(inkCount(heavy), inkCount(wide));
}

TEST(Code39Test, PatternsAreNineElementsWithThreeWide)
{
    for (const char c : std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%")) {
        const std::string_view elements = code39Pattern(c);
        ASSERT_EQ(elements.size(), 9u) << c;
        EXPECT_EQ(std::count(elements.begin(), elements.end(), 'w'), 3) << c;
    }
    // Known patterns: the start character and two others.
    EXPECT_EQ(code39Pattern('*'), "nwnnwnwnn");
    EXPECT_EQ(code39Pattern('1'), "wnnwnnnnw");
    EXPECT_EQ(code39Pattern('A'), "wnnnnwnnw");
    // Lower case has no pattern of its own; code39Text turns it into upper case first.
    EXPECT_TRUE(code39Pattern('a').empty());
}

TEST(Code39Test, TextIsUpperCasedAndCharactersOutsideTheSetAreLeftOut)
{
    std::string dropped;
    // A star inside the text is dropped because it marks start and stop. The second question mark
    // is not listed again: each dropped character is named once, in order of first appearance.
    EXPECT_EQ(code39Text("ab-1?x*?", &dropped), "*AB-1X*");
    EXPECT_EQ(dropped, "?*");
    EXPECT_EQ(code39Text(""), "**");
}

TEST(Code39Test, BarsAreSizedByTheCharacterWidthAndReadBack)
{
    // Character widths of 10 and 0 still give bars one pixel wide, so a small setting cannot make
    // the code vanish.
    const struct
    {
        int characterWidth;
        int narrow;
    } cases[] = {{34, 2}, {50, 3}, {16, 1}, {10, 1}, {0, 1}};
    for (const auto& c : cases) {
        const std::string encoded = code39Text("ABC123");
        EXPECT_EQ(code39Narrow(c.characterWidth), c.narrow);
        const int chars = static_cast<int>(encoded.size());
        const int width = code39Width(encoded, c.characterWidth);
        // Six narrow elements and three wide ones of triple width make 15 units a character, with
        // one unit between characters. The 8 characters of "*ABC123*" take 8 × 15 + 7 = 127 units,
        // or 254 pixels at a narrow width of 2.
        EXPECT_EQ(width, (chars * 15 + chars - 1) * c.narrow) << c.characterWidth;
        MonoBitmap bitmap(width + 4, 50);
        drawCode39(bitmap, 2, 1, encoded, c.characterWidth, 48);
        EXPECT_EQ(readCode39Row(bitmap, 24, 0, bitmap.width()), "*ABC123*") << c.characterWidth;
        // The first bar starts at column 2. Drawn from row 1 and 48 high, it covers rows 1 to 48,
        // leaving rows 0 and 49 white.
        EXPECT_FALSE(bitmap.pixel(2, 0));
        EXPECT_TRUE(bitmap.pixel(2, 1));
        EXPECT_TRUE(bitmap.pixel(2, 48));
        EXPECT_FALSE(bitmap.pixel(2, 49)) << "bars are exactly the height high";
    }
}

TEST(LabelDrawingTest, LayoutsByTapeWidth)
{
    const struct
    {
        int tape;
        int bands;
        int adjust;
    } cases[] = {{6, 2, 0}, {9, 3, 1}, {12, 3, 2}, {18, 4, 2}, {24, 6, 2}};
    for (const auto& c : cases) {
        const auto layout = tapeLayout(c.tape);
        ASSERT_TRUE(layout.has_value()) << c.tape;
        EXPECT_EQ(layout->bands, c.bands);
        EXPECT_EQ(layout->adjust, c.adjust);
    }
    // 12 + 256 would turn into the known width 12 if it were cut down to a byte.
    for (const int unknown : {0, 5, 7, 12 + 256, 36})
        EXPECT_FALSE(tapeLayout(unknown).has_value()) << unknown;
}

TEST(LabelDrawingTest, TheBarCodeReadsBackAndTheTextLiesRightOfIt)
{
    const auto layout = tapeLayout(12);
    auto picture = drawLabel("vol-01", *layout, LabelStyle{"Arial", "Code39", 0, 0});
    ASSERT_TRUE(picture.ok()) << picture.error().text;
    const LabelPicture& label = picture.value();
    EXPECT_EQ(label.barCode, "*VOL-01*");
    // Zero sizes in the style take the layout's defaults, here a character width of 34. That makes
    // the bar code 254 pixels wide and puts the text at column 269.
    EXPECT_EQ(label.barCodeWidth, code39Width("*VOL-01*", 34));
    EXPECT_EQ(label.textLeft, label.barCodeWidth + 15);
    // The rows from firstRow on must fill whole bands of 24, the height of one band.
    EXPECT_EQ((label.bitmap.height() - label.firstRow) % 24, 0);
    // Bars of the layout's default height 48 from the top row.
    EXPECT_EQ(readCode39Row(label.bitmap, 24, 0, label.barCodeWidth), "*VOL-01*");
    EXPECT_TRUE(label.bitmap.pixel(0, 47));
    EXPECT_FALSE(label.bitmap.pixel(0, 48));
    const int textInk = leftmostInk(label.bitmap, 0, label.bitmap.height(), label.barCodeWidth);
    EXPECT_GE(textInk, label.barCodeWidth + 15);
    // A glyph may have blank columns on its left, so the ink may begin up to 9 columns after the
    // text's position.
    EXPECT_LT(textInk, label.barCodeWidth + 15 + 10);

    // A setting of its own sizes the bars; characters outside Code 39 are named.
    auto sized = drawLabel("A?b", *layout, LabelStyle{"Arial", "Code39", 64, -30});
    ASSERT_TRUE(sized.ok());
    EXPECT_EQ(sized.value().leftOut, "?");
    EXPECT_EQ(readCode39Row(sized.value().bitmap, 10, 0, sized.value().barCodeWidth), "*AB*");
    // The height of -30 counts by its size: bars fill rows 0 to 29.
    EXPECT_TRUE(sized.value().bitmap.pixel(0, 29));
    EXPECT_FALSE(sized.value().bitmap.pixel(0, 30));
}

TEST(LabelDrawingTest, WithoutABarCodeTheTextStartsAtTheLayoutsColumn)
{
    // These three tapes have the adjust values 0, 1 and 2, so each start column is tried.
    for (const int tape : {6, 9, 12}) {
        const auto layout = tapeLayout(tape);
        auto picture = drawLabel("IMAGE", *layout, LabelStyle{"Arial", "", 0, 0});
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(picture.value().barCodeWidth, 0);
        EXPECT_EQ(picture.value().textLeft, layout->adjust) << tape;
        const int ink = leftmostInk(picture.value().bitmap, 0, picture.value().bitmap.height());
        EXPECT_GE(ink, layout->adjust) << tape;
        EXPECT_LE(ink, layout->adjust + 6) << tape;
    }
}

TEST(LabelBandsTest, BandsAreSentInSmallWritesWithPausesAndDecodeToTheBitmap)
{
    MonoBitmap bitmap(300, 30);
    // The slanted pattern differs from column to column (column 7 has ink in rows 7, 12, 17, 22
    // and 27), so swapped or shifted bits would show up in the decoded picture.
    for (int x = 0; x < 300; x += 7)
        for (int y = x % 30; y < 30; y += 5)
            bitmap.setPixel(x, y);
    std::string stream;
    std::vector<size_t> writes;
    std::vector<int> pauses;
    std::vector<int> bandsLeft;
    BandSender sender;
    sender.send = [&](std::span<const uint8_t> bytes) {
        stream.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        writes.push_back(bytes.size());
        return true;
    };
    sender.pause = [&](int paced) { pauses.push_back(paced); };
    sender.bandSent = [&](int left, int) { bandsLeft.push_back(left); };
    ASSERT_TRUE(sendBands(bitmap, 2, 3, sender));

    // The last two bytes are the column count, low byte first: 0x2C + 0x01 × 256 = 300.
    EXPECT_EQ(stream.substr(0, 5), std::string("\x1b\x2a\x27\x2c\x01", 5));
    const auto decoded = decodeBands(stream);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->bands, 3);
    // Each column of a band is 24 rows, or 3 bytes, and 300 columns make 900.
    EXPECT_EQ(decoded->dataBytesPerBand, (std::vector<size_t>{900, 900, 900}));
    // Three bands from row 2 reach row 73, far below the bitmap's 30 rows. The rows past its end
    // must decode to what pixel() gives there.
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(decoded->bitmap.pixel(x, y), bitmap.pixel(x, y + 2)) << x << "," << y;
    EXPECT_EQ(bandsLeft, (std::vector<int>{2, 1, 0}));
    for (const size_t write : writes)
        EXPECT_LE(write, 11u);
    // 3 × (5 + 900) paced bytes: a pause whenever the count runs over 1000.
    EXPECT_EQ(pauses, (std::vector<int>{1001, 1001}));

    // A failed send ends the bands at once.
    int sends = 0;
    // The first three sends succeed and the fourth fails. A count that stays at 4 shows neither a
    // retry nor a further write.
    sender.send = [&](std::span<const uint8_t>) { return ++sends < 4; };
    EXPECT_FALSE(sendBands(bitmap, 0, 3, sender));
    EXPECT_EQ(sends, 4);
}

} // namespace
} // namespace hgserver::testing
