// The frame of an nmMessage connection: '*', the body length in four bytes, the body. The length travels in one of
// two byte orders, chosen per connection by NET_ORDER_LENGTH; both ends must use the same one.
//
// Mixed order (without NET_ORDER_LENGTH): the low 16-bit half first, each half high byte first. A receiver drops
// every frame with 0xFF in the upper half's bytes (it reads the low half as the length and discards the body), so a
// sender must never produce such a length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace transport {

inline constexpr size_t FrameHeaderSize = 5;
inline constexpr std::byte FrameMarker{'*'};

enum class LengthOrder
{
    Mixed,   //!< bytes 1-4 = bits 8-15, 0-7, 24-31, 16-23
    Network, //!< bytes 1-4 = big-endian
};

//! The mode byte of nNetType: nmMessage, nmRaw or nmBlock.
uint32_t modeOf(uint32_t netType);
LengthOrder lengthOrderOf(uint32_t netType);

using FrameHeader = std::array<std::byte, FrameHeaderSize>;

FrameHeader encodeFrameHeader(uint32_t length, LengthOrder order);

//! False for a length that every receiver drops in mixed order (0xFF in bits 16-23 or 24-31).
bool mixedOrderCarries(uint32_t length);

struct DecodedLength
{
    uint32_t length = 0; //!< body bytes that follow the header
    bool drop = false;   //!< the body is read and thrown away (mixed order, 0xFF in an upper byte)
};

//! The length in bytes 1-4 of a header.
DecodedLength decodeFrameLength(std::span<const std::byte, 4> bytes, LengthOrder order);

} // namespace transport
