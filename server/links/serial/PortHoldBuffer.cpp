/*
 * Keeps the newest bytes in one run from index 0. An append shifts out just enough of the oldest
 * bytes, then puts the read's tail and a 0 byte behind the rest.
 */
#include "server/links/serial/PortHoldBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace hgserver {

std::optional<PortHoldBuffer::Adjustment> PortHoldBuffer::add(std::span<const std::byte> bytes)
{
    constexpr auto capacity = int32_t(HOLD_BUFFER_SIZE);
    const auto readLength = int32_t(std::min<size_t>(bytes.size(), INT32_MAX));
    const int32_t freeSpace = capacity - m_length;
    std::optional<Adjustment> adjustment;
    if (readLength > freeSpace) {
        // With 16000 bytes held, 371 are free: a read of 1000 drops 629 and fills the buffer
        // exactly.
        const int32_t drop = std::min(readLength - freeSpace, m_length);
        std::memmove(m_bytes.data(), m_bytes.data() + drop, size_t(m_length - drop));
        m_length -= drop;
        adjustment = Adjustment{m_length, readLength, freeSpace};
    }
    const auto kept = bytes.last(std::min(bytes.size(), HOLD_BUFFER_SIZE));
    if (!kept.empty())
        std::memcpy(m_bytes.data() + m_length, kept.data(), kept.size());
    m_length += int32_t(kept.size());
    m_bytes[size_t(m_length)] = std::byte{0};
    return adjustment;
}

} // namespace hgserver
