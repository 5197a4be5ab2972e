// The recent output of a serial port, oldest first, kept for the replay to a window that attaches: at most the
// last 16371 bytes, as they were read (bit 7 kept).
//
// Threading: none of its own; the port thread's output lock guards it.
#pragma once

#include "server/core/SerialPortRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace hgserver {

class PortHoldBuffer
{
public:
    //! What an append had to drop to make room, for the port thread's log line.
    struct Adjustment
    {
        int32_t newLength;  //!< bytes kept of the old output
        int32_t readLength; //!< bytes of the read
        int32_t freeSpace;  //!< room there was before the read
    };

    //! Appends a read; the oldest bytes go when there is no room for it. A read longer than the buffer leaves
    //! only its own last bytes.
    std::optional<Adjustment> add(std::span<const std::byte> bytes);
    std::span<const std::byte> held() const { return std::span(m_bytes).first(size_t(m_length)); }
    int32_t HoldLength() const { return m_length; }

private:
    std::array<std::byte, HOLD_BUFFER_SIZE + 1> m_bytes{}; // the held bytes, then a 0 byte
    int32_t m_length = 0;
};

} // namespace hgserver
