// Outgoing data waiting for the writer: what a send without waiting left of a message (or all of it).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <span>

namespace transport {

struct TSendItem
{
    size_t Total = 0;    //!< bytes to send
    size_t Sent = 0;     //!< bytes sent so far
    size_t Capacity = 0; //!< size of Data (at least Total)
    std::unique_ptr<std::byte[]> Data;

    std::span<const std::byte> unsent() const { return {Data.get() + Sent, Total - Sent}; }
};

using SendQueue = std::deque<std::unique_ptr<TSendItem>>;

//! A buffer kept from a finished item for a later one (see BufferReuse.h).
struct SpareSendBuffer
{
    std::unique_ptr<std::byte[]> data;
    size_t capacity = 0;
};

inline size_t capacityOf(const SpareSendBuffer& buffer)
{
    return buffer.data ? buffer.capacity : 0;
}

} // namespace transport
