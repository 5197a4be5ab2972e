/*
 * Stores one-bit pixels in a single byte vector and bounds-checks each access, so that drawing
 * code may run over the edges.
 */
#include "server/links/labels/MonoBitmap.h"

#include <algorithm>

namespace hgserver {

// Negative sizes become 0. A row is rounded up to 16-bit units: 17 pixels take 4 bytes. The
// members are initialised in their declared order, on which the later ones depend.
MonoBitmap::MonoBitmap(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_bytesPerRow((m_width + 15) / 16 * 2),
      m_bits(static_cast<size_t>(m_bytesPerRow) * static_cast<size_t>(m_height), 0)
{
}

void MonoBitmap::setPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_bits[static_cast<size_t>(y) * m_bytesPerRow + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
}

bool MonoBitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return (m_bits[static_cast<size_t>(y) * m_bytesPerRow + x / 8] & (0x80u >> (x % 8))) != 0;
}

void MonoBitmap::fillRect(int x, int y, int width, int height)
{
    // A rectangle wholly outside leaves an empty range, and nothing is drawn.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, m_width);
    const int bottom = std::min(y + height, m_height);
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            setPixel(column, row);
}

} // namespace hgserver
