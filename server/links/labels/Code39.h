// Code 39 bar codes drawn by the label renderer itself, so that no bar-code font is needed. A character is nine
// elements (five bars, four spaces between them), three of them wide; characters are parted by one narrow gap.
// The narrow element is the character width / 16 pixels (at least one), the wide one three narrow, so that a
// character with its gap is 16 narrow elements wide.
//
// Threading: pure functions.
#pragma once

#include "server/links/labels/MonoBitmap.h"

#include <string>
#include <string_view>

namespace hgserver {

//! The bar-code text of a label text: upper-cased, the characters that Code 39 cannot encode left out (they are
//! returned in droppedOut, once each, in order), and the start and stop character '*' around it.
std::string code39Text(std::string_view text, std::string* droppedOut = nullptr);

//! The nine elements of a character, bar first: 'n' narrow, 'w' wide; empty for a character Code 39 lacks.
std::string_view code39Pattern(char character);

//! The narrow element's width for a character width.
int code39Narrow(int characterWidth);

//! The width in pixels of the bars of an encoded text (no gap after the last character).
int code39Width(std::string_view encoded, int characterWidth);

//! Draws the bars of an encoded text (as code39Text gives it) with their top left corner at (x, y), height pixels
//! high, clipped to the bitmap. Characters without a pattern are skipped.
void drawCode39(MonoBitmap& bitmap, int x, int y, std::string_view encoded, int characterWidth, int height);

} // namespace hgserver
