/*
 * Cuts a bitmap into bands and streams each as a header and its column bytes through the callbacks
 * of a BandSender. Two counts run side by side: buffer gathers data bytes for the next write,
 * while paced decides when to pause and carries over from band to band.
 */
#include "server/links/labels/LabelBands.h"

#include <array>

namespace hgserver {

namespace {

constexpr int BandRows = 24;
constexpr int MaxPacedBytes = 1000; // the pause comes when the paced count runs over this
constexpr int MaxBuffered = 10;     // a write goes out when the buffered count runs over this
constexpr std::array<uint8_t, 2> LineFeed{0x0D, 0x0A};

} // namespace

// The width goes out low byte first: 300 is 0x012C and gives 0x2C, 0x01.
std::vector<uint8_t> bandHeader(int bitmapWidth)
{
    const auto width = static_cast<uint16_t>(static_cast<int16_t>(bitmapWidth));
    return {0x1B, 0x2A, 0x27, static_cast<uint8_t>(width & 0xFF), static_cast<uint8_t>(width >> 8)};
}

// Row 0 of the band lands in bit 7 of byte 0, row 9 in bit 6 of byte 1.
std::array<uint8_t, 3> bandColumn(const MonoBitmap& bitmap, int column, int bandTop)
{
    std::array<uint8_t, 3> bytes{};
    for (int dot = 0; dot < BandRows; ++dot)
        if (bitmap.pixel(column, bandTop + dot))
            bytes[dot / 8] |= static_cast<uint8_t>(0x80u >> (dot % 8));
    return bytes;
}

bool sendBands(const MonoBitmap& bitmap, int firstRow, int bands, const BandSender& sender)
{
    int paced = 0;
    std::vector<uint8_t> buffer;
    buffer.reserve(MaxBuffered + 1);
    int bandTop = firstRow;
    for (int band = 0; band < bands; ++band) {
        const std::vector<uint8_t> header = bandHeader(bitmap.width());
        // The header counts towards the pause but does not trigger it; the next column byte does,
        // so the count handed to pause can exceed 1001.
        paced += static_cast<int>(header.size());
        if (!sender.send(header))
            return false;
        for (int column = 0; column < bitmap.width(); ++column) {
            for (const uint8_t byte : bandColumn(bitmap, column, bandTop)) {
                buffer.push_back(byte);
                if (++paced > MaxPacedBytes) {
                    if (sender.pause)
                        sender.pause(paced);
                    paced = 0;
                }
                if (static_cast<int>(buffer.size()) > MaxBuffered) {
                    if (!sender.send(buffer))
                        return false;
                    buffer.clear();
                }
            }
        }
        // The rest must leave before the line feed or the next header, which bypass the buffer.
        if (!buffer.empty() && !sender.send(buffer))
            return false;
        buffer.clear();
        bandTop += BandRows;
        if (band + 1 < bands && !sender.send(LineFeed))
            return false;
        if (sender.bandSent)
            sender.bandSent(bands - band - 1, 0);
    }
    return true;
}

} // namespace hgserver
