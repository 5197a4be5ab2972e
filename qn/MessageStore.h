// The message store of a control block: the texts the tasks produce for the block's last request (error texts,
// the storage manager's messages), NUL-terminated one after the other, until the caller reads them or the next
// request starts (clear()).
//
// Threading: a store belongs to one control block, used by one thread at a time.
#pragma once

#include "qn/Status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qn {

class MessageStore
{
public:
    //! Room for the texts: the store is 576 bytes with its three counters.
    static constexpr size_t Capacity = 576 - 3 * sizeof(int32_t);

    //! Appends a text; StatusMessageStoreFull when it would reach the end of the store.
    Status add(std::string_view text);
    //! Forgets the texts (each new request on the block does this).
    void clear() { m_count = 0; }
    //! The next text not yet read, or none.
    std::optional<std::string_view> takeNext();
    int32_t count() const { return m_count; }

private:
    int32_t m_count = 0;
    int32_t m_writePosition = 0;
    int32_t m_readPosition = 0;
    std::array<char, Capacity> m_texts{};
};

} // namespace qn
