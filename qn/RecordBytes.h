// The bytes of a fixed-layout record, as the order and frame code hands them on.
#pragma once

#include <cstddef>
#include <span>

namespace qn {

template <typename Record> std::span<const std::byte> bytesOf(const Record& record)
{
    return std::as_bytes(std::span(&record, 1));
}

} // namespace qn
