/*
 * Composes a label picture: the bar code, when wanted, is encoded and measured first, because its
 * width decides where the text starts and how wide the bitmap is. The font then gives the text's
 * extent and leading, and only after that is the bitmap allocated and drawn into.
 */
#include "server/links/labels/LabelDrawing.h"

#include "server/links/labels/Code39.h"
#include "server/links/labels/MonoFont.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace hgserver {

namespace {

constexpr int BandRows = 24;
// The room between the bar code and the text.
constexpr int BarCodeGap = 15;
// The weight of the fonts' template (the system font is a bold one).
constexpr int TemplateWeight = 700;

// The columns follow the member order of TapeLayout, so a member moved there silently changes the
// meaning of these rows.
constexpr std::array<TapeLayout, 5> Layouts{{
    {6, 2, 0, 200, -38, 20, 34, -48, 400},
    {9, 3, 1, 300, -64, 38, 50, -80, 600},
    {12, 3, 2, 750, -64, 38, 34, -48, 400},
    {18, 4, 2, 1000, -64, 38, 34, -48, 400},
    {24, 6, 2, 1500, -64, 38, 34, -48, 400},
}};

} // namespace

std::optional<TapeLayout> tapeLayout(int tapeMillimetres)
{
    for (const TapeLayout& layout : Layouts)
        if (layout.tapeMillimetres == tapeMillimetres)
            return layout;
    return std::nullopt;
}

platform::Result<LabelPicture> drawLabel(std::string_view text, const TapeLayout& layout, const LabelStyle& style)
{
    LabelPicture picture;
    const bool withBarCode = !style.barCodeFont.empty();
    int barHeight = 0;
    int barCharacterWidth = 0;
    int barCodeTop = 0;
    if (withBarCode) {
        barCharacterWidth = style.barWidth != 0 ? style.barWidth : layout.barWidth;
        // Heights may carry the sign of a font description; the bars need only the magnitude.
        barHeight = std::abs(style.barHeight != 0 ? style.barHeight : layout.barHeight);
        picture.barCode = code39Text(text, &picture.leftOut);
        picture.barCodeWidth = code39Width(picture.barCode, barCharacterWidth);
        // Drawn bars have no leading of their own to pull up.
        barCodeTop = std::max(0 - layout.adjust, 0);
        picture.textLeft = picture.barCodeWidth + BarCodeGap;
    } else {
        picture.textLeft = layout.adjust;
    }

    auto font = MonoFont::create(FontDescription{layout.textHeight, layout.textWidth, TemplateWeight, style.labelFont});
    if (!font)
        return font.error();
    // The printer starts at this row, which skips the blank leading above the letters.
    picture.firstRow = std::max(font.value()->internalLeading() + font.value()->externalLeading(), 0);
    const TextExtent extent = font.value()->textExtent(text);

    const int width = extent.width + picture.barCodeWidth + (picture.barCodeWidth != 0 ? BarCodeGap : 0);
    // The text height is rounded up to whole bands and the skipped rows are added below, so that
    // bands counted from firstRow stay inside the bitmap. A cell of 38 rows with a leading of 5
    // gives 48 + 5 = 53.
    const int height = ((extent.height - 1) / BandRows + 1) * BandRows + picture.firstRow;
    picture.bitmap = MonoBitmap(width, height);
    if (withBarCode)
        drawCode39(picture.bitmap, 0, barCodeTop, picture.barCode, barCharacterWidth, barHeight);
    font.value()->draw(picture.bitmap, picture.textLeft, 0, text);
    return picture;
}

} // namespace hgserver
