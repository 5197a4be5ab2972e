// The label's bitmap as the printer takes it: bit-image bands of 24 rows (ESC * 39, then three bytes a column,
// the top row in bit 7 of the first byte), CR LF between the bands. The bytes go out in writes of at most 11
// data bytes, and the sender pauses after every 1001 paced bytes, so that the printer's buffer keeps up (the
// printer has no hardware flow control).
//
// Threading: an object belongs to one thread.
#pragma once

#include "server/links/labels/MonoBitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace hgserver {

//! The bytes that start one band of a bitmap of that width.
std::vector<uint8_t> bandHeader(int bitmapWidth);
//! The three bytes of one column of the band whose top row is bandTop; rows outside the bitmap give 0 bits.
std::array<uint8_t, 3> bandColumn(const MonoBitmap& bitmap, int column, int bandTop);

struct BandSender
{
    //! Sends bytes to the printer; false ends the label.
    std::function<bool(std::span<const uint8_t>)> send;
    //! The pause after every 1001 paced bytes; the argument is the paced count that ran over.
    std::function<void(int pacedBytes)> pause;
    //! Called after each band with the bands still to send and the bytes still buffered.
    std::function<void(int bandsLeft, int buffered)> bandSent;
};

//! Sends the bands of the bitmap, from row firstRow down. False when a send failed.
bool sendBands(const MonoBitmap& bitmap, int firstRow, int bands, const BandSender& sender);

} // namespace hgserver
