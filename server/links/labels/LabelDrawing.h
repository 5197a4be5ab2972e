// The picture of one label: the tape layouts by tape width, and the drawing of the label text (and, when a bar
// code is wanted, its Code 39 bar code left of it) into the monochrome bitmap that the printer gets in bands of
// 24 rows.
//
// Threading: pure functions (the fonts they load are their own).
#pragma once

#include "platform/Result.h"
#include "server/links/labels/MonoBitmap.h"

#include <optional>
#include <string>
#include <string_view>

namespace hgserver {

//! The layout of one tape width. Heights and widths are font-description values in pixels.
struct TapeLayout
{
    int tapeMillimetres;
    int bands;      //!< bands of 24 rows that the printer gets
    int adjust;     //!< pulls the bar code up; the text's left edge without a bar code
    int pauseMs;    //!< the pause after every 1001 paced bytes
    int textHeight; //!< negative: character height
    int textWidth;  //!< average character width
    int barWidth;   //!< the bar code's default character width
    int barHeight;  //!< the bar code's default height (its magnitude is the bars' height)
    int barWeight;  //!< kept with the layout; drawn bars have no weight
};

//! The layout of a tape width, or nothing for a width without one.
std::optional<TapeLayout> tapeLayout(int tapeMillimetres);

//! What the label settings give the drawing; 0 for a number takes the layout's default.
struct LabelStyle
{
    std::string labelFont;
    std::string barCodeFont; //!< empty: no bar code
    int barWidth = 0;
    int barHeight = 0;
};

struct LabelPicture
{
    MonoBitmap bitmap{0, 0};
    int firstRow = 0;     //!< the first row the printer gets (the text font's leading)
    int barCodeWidth = 0; //!< 0 without a bar code
    int textLeft = 0;     //!< where the text starts
    std::string barCode;  //!< the bar-code text drawn ("*TEXT*"), empty without a bar code
    std::string leftOut;  //!< characters of the text that the bar code could not carry
};

//! Draws the label. Fails when a font cannot be loaded; throws std::bad_alloc when the bitmap cannot be allocated.
platform::Result<LabelPicture> drawLabel(std::string_view text, const TapeLayout& layout, const LabelStyle& style);

} // namespace hgserver
