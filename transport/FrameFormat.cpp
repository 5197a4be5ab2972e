/*
 * Converts a body length to and from the four bytes after the marker, by shifts alone, so the
 * host's own byte order plays no part. encodeFrameHeader() does not test the length: a sender in
 * mixed order must ask mixedOrderCarries() first, since decodeFrameLength() marks such a frame to
 * be dropped.
 */
#include "transport/FrameFormat.h"

#include "transport/Qvrnetmt.h"

namespace transport {

namespace {

constexpr std::byte byteOf(uint32_t value, int shift)
{
    return std::byte((value >> shift) & 0xFF);
}

constexpr uint32_t valueOf(std::byte byte, int shift)
{
    return uint32_t(std::to_integer<uint8_t>(byte)) << shift;
}

} // namespace

uint32_t modeOf(uint32_t netType)
{
    return netType & 0xFF;
}

LengthOrder lengthOrderOf(uint32_t netType)
{
    return (netType & NET_ORDER_LENGTH) != 0 ? LengthOrder::Network : LengthOrder::Mixed;
}

FrameHeader encodeFrameHeader(uint32_t length, LengthOrder order)
{
    if (order == LengthOrder::Network)
        return {FrameMarker, byteOf(length, 24), byteOf(length, 16), byteOf(length, 8), byteOf(length, 0)};
    // Length 0x00012345 goes out as 23 45 00 01.
    return {FrameMarker, byteOf(length, 8), byteOf(length, 0), byteOf(length, 24), byteOf(length, 16)};
}

bool mixedOrderCarries(uint32_t length)
{
    return ((length >> 16) & 0xFF) != 0xFF && ((length >> 24) & 0xFF) != 0xFF;
}

DecodedLength decodeFrameLength(std::span<const std::byte, 4> bytes, LengthOrder order)
{
    if (order == LengthOrder::Network)
        return {valueOf(bytes[0], 24) | valueOf(bytes[1], 16) | valueOf(bytes[2], 8) | valueOf(bytes[3], 0), false};
    const uint32_t lowHalf = valueOf(bytes[0], 8) | valueOf(bytes[1], 0);
    // 0x00FF0010 arrives as 00 10 00 FF: the last byte marks the drop, and the low half leaves 16
    // body bytes to skip.
    if (bytes[2] == std::byte{0xFF} || bytes[3] == std::byte{0xFF})
        return {lowHalf, true};
    return {lowHalf | valueOf(bytes[2], 24) | valueOf(bytes[3], 16), false};
}

} // namespace transport
