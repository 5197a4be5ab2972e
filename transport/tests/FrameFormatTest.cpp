/*
 * Pins the five-byte frame header, a 0x2A marker followed by a 32-bit length in one of two byte
 * orders. Table cases are encoded, compared with literal bytes and then decoded again, so encoder
 * and decoder are checked against fixed values as well as against each other. The other tests pass
 * hand-written bytes and flag combinations straight to the decoder and the helpers.
 */
#include "transport/FrameFormat.h"

#include "transport/Qvrnetmt.h"

#include <gtest/gtest.h>

#include <vector>

using namespace transport;

namespace {

std::vector<uint8_t> bytesOf(const FrameHeader& header)
{
    std::vector<uint8_t> bytes;
    for (std::byte b : header)
        bytes.push_back(std::to_integer<uint8_t>(b));
    return bytes;
}

} // namespace

TEST(FrameFormat, HeaderInBothByteOrders)
{
    struct Case
    {
        uint32_t length;
        LengthOrder order;
        std::vector<uint8_t> header;
    };
    // Mixed order sends the low 16 bits first, each half high byte first: 0x12345 splits into
    // 0x2345 and 0x0001, giving 23 45 00 01.
    const Case cases[] = {
        {0x12345, LengthOrder::Mixed, {0x2A, 0x23, 0x45, 0x00, 0x01}},
        {0x12345, LengthOrder::Network, {0x2A, 0x00, 0x01, 0x23, 0x45}},
        {1, LengthOrder::Mixed, {0x2A, 0x00, 0x01, 0x00, 0x00}},
        {0x01020304, LengthOrder::Mixed, {0x2A, 0x03, 0x04, 0x01, 0x02}},
        {0x01020304, LengthOrder::Network, {0x2A, 0x01, 0x02, 0x03, 0x04}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const FrameHeader header = encodeFrameHeader(c.length, c.order);
        EXPECT_EQ(bytesOf(header), c.header);
        // The decoder takes just the four length bytes, so the marker at index 0 is cut off.
        const DecodedLength decoded = decodeFrameLength(std::span(header).subspan<1, 4>(), c.order);
        EXPECT_EQ(decoded.length, c.length);
        EXPECT_FALSE(decoded.drop);
    }
}

TEST(FrameFormat, MixedOrderWithFfInUpperHalfDropsFrameWithLowHalfAsLength)
{
    // Low half 0x0010 is 16; the 0xFF after it marks a drop, so the upper half adds nothing to the
    // length.
    const std::byte bytes[4] = {std::byte{0x00}, std::byte{0x10}, std::byte{0xFF}, std::byte{0x00}};
    DecodedLength decoded = decodeFrameLength(bytes, LengthOrder::Mixed);
    EXPECT_TRUE(decoded.drop);
    EXPECT_EQ(decoded.length, 16u);

    const std::byte upper[4] = {std::byte{0x01}, std::byte{0x00}, std::byte{0x00}, std::byte{0xFF}};
    decoded = decodeFrameLength(upper, LengthOrder::Mixed);
    EXPECT_TRUE(decoded.drop);
    EXPECT_EQ(decoded.length, 256u);

    // In network order 0xFF is an ordinary length byte.
    decoded = decodeFrameLength(bytes, LengthOrder::Network);
    EXPECT_FALSE(decoded.drop);
    EXPECT_EQ(decoded.length, 0x0010FF00u);
}

TEST(FrameFormat, MixedOrderCarriesEveryLengthWithoutFfInItsUpperBytes)
{
    // 0xFEFFFF passes because its 0xFF bytes lie in the low half; 0xFF0000 would be decoded as a
    // dropped frame.
    EXPECT_TRUE(mixedOrderCarries(1));
    EXPECT_TRUE(mixedOrderCarries(0xFEFFFF));
    EXPECT_FALSE(mixedOrderCarries(0xFF0000));
    EXPECT_FALSE(mixedOrderCarries(0xFFFFFF));
    EXPECT_TRUE(mixedOrderCarries(0x1000000));
    EXPECT_FALSE(mixedOrderCarries(0x1FF0000));
    EXPECT_FALSE(mixedOrderCarries(0xFF000000));
}

TEST(FrameFormat, NetTypeBits)
{
    // The order flag and the unrelated bit 0x8000 must both be masked out of the mode.
    EXPECT_EQ(modeOf(nmBlock | NET_ORDER_LENGTH | 0x8000), nmBlock);
    EXPECT_EQ(lengthOrderOf(nmMessage), LengthOrder::Mixed);
    EXPECT_EQ(lengthOrderOf(nmMessage | NET_ORDER_LENGTH), LengthOrder::Network);
}
