#include "transport/ReceivedRecord.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace transport {

// The bytes after the object start at a pointer-aligned address.
static_assert(sizeof(ReceivedRecord) % alignof(char*) == 0);

ReceivedRecord::ReceivedRecord(uint32_t capacity) : m_capacity(capacity), m_expected(capacity)
{
    m_record.Length = 0;
    // The bytes follow the object in the same allocation; they are not zero-filled, since the reader writes every
    // one of them before the record is delivered.
    m_record.Data = reinterpret_cast<char*>(this + 1);
}

std::unique_ptr<ReceivedRecord> ReceivedRecord::create(uint32_t length, uint32_t capacity)
{
    if (length > uint32_t(INT32_MAX))
        return nullptr; // Length is a signed 32-bit field
    try {
        std::unique_ptr<ReceivedRecord> record(new (std::max(length, capacity))
                                                   ReceivedRecord(std::max(length, capacity)));
        record->reuse(length);
        return record;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ReceivedRecord::reuse(uint32_t length)
{
    assert(length <= m_capacity);
    m_expected = length;
    m_record.Length = 0;
}

std::span<std::byte> ReceivedRecord::unfilled()
{
    return {reinterpret_cast<std::byte*>(m_record.Data) + length(), m_expected - length()};
}

void ReceivedRecord::filled(size_t count)
{
    assert(count <= m_expected - length());
    m_record.Length = int32_t(length() + count);
}

} // namespace transport
