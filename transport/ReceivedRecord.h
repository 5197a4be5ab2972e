// One received message as the library owns it: the caller-visible TNetRecvRecord and, in the same allocation, the
// room for its bytes. Created by a connection's reader, listed by its operation until FreeRecv or EndNetworkOps;
// a returned record may be reused for a later message that fits (see reuse()).
#pragma once

#include "transport/Qvrnetmt.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace transport {

class ReceivedRecord
{
public:
    //! A record for a message of length bytes, with room for capacity bytes (at least length), Length 0. Null when
    //! there is no memory.
    static std::unique_ptr<ReceivedRecord> create(uint32_t length, uint32_t capacity);
    static std::unique_ptr<ReceivedRecord> create(uint32_t length) { return create(length, length); }
    //! Makes a returned record ready for a message of length bytes (at most its capacity).
    void reuse(uint32_t length);

    //! The record handed to the caller; its address names this object in FreeRecv.
    TNetRecvRecord* record() { return &m_record; }
    //! Room of the current message not yet filled.
    std::span<std::byte> unfilled();
    //! count more bytes were written at unfilled().
    void filled(size_t count);
    uint32_t expected() const { return m_expected; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t length() const { return uint32_t(m_record.Length); }
    bool complete() const { return length() == m_expected; }

    static void operator delete(void* pointer) { ::operator delete(pointer); }

    //! Link of the stack of returned records (see ReturnedRecords); not used while the record is delivered.
    ReceivedRecord* nextReturned = nullptr;

private:
    explicit ReceivedRecord(uint32_t capacity);
    static void* operator new(size_t size, uint32_t capacity) { return ::operator new(size + capacity); }
    static void operator delete(void* pointer, uint32_t) { ::operator delete(pointer); }

    TNetRecvRecord m_record{};
    uint32_t m_capacity = 0; // bytes of room after this object
    uint32_t m_expected = 0; // bytes of the current message
};

inline size_t capacityOf(const std::unique_ptr<ReceivedRecord>& record)
{
    return record ? record->capacity() : 0;
}

} // namespace transport
