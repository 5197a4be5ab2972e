// A monochrome bitmap as the label printer takes it: one bit a pixel, ink (white on the black background) as a
// 1 bit, rows from top to bottom, each row padded to an even number of bytes, the leftmost pixel of a byte in
// bit 7.
//
// Threading: an object belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hgserver {

class MonoBitmap
{
public:
    //! All pixels 0. Throws std::bad_alloc when the rows cannot be allocated.
    MonoBitmap(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerRow() const { return m_bytesPerRow; }

    //! Sets one pixel to ink; pixels outside the bitmap are left out (drawing clips).
    void setPixel(int x, int y);
    //! True for ink; false outside the bitmap.
    bool pixel(int x, int y) const;
    //! Fills a rectangle with ink, clipped to the bitmap.
    void fillRect(int x, int y, int width, int height);

    //! The rows, top to bottom.
    std::span<const uint8_t> bits() const { return m_bits; }

private:
    int m_width;
    int m_height;
    int m_bytesPerRow;
    std::vector<uint8_t> m_bits;
};

} // namespace hgserver
