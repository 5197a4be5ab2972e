// How the fuzz targets cut their input into the messages they deliver one after another: pieces separated by the
// two bytes 0xFF 0xFE (each piece whole, its own header included), or pieces each led by its length in two bytes,
// little-endian (cut at the end of the input).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace arkadmin::fuzzing {

//! Calls `take` with each piece between 0xFF 0xFE separators, the last one running to the end of the input.
template <typename Take> void forEachSeparatedPiece(std::span<const uint8_t> input, Take take)
{
    size_t begin = 0;
    while (begin <= input.size()) {
        size_t end = begin;
        while (end + 1 < input.size() && !(input[end] == 0xFF && input[end + 1] == 0xFE))
            ++end;
        if (end + 1 >= input.size())
            end = input.size();
        take(input.subspan(begin, end - begin));
        begin = end + 2;
    }
}

//! Calls `take` with each piece led by its two-byte length, a length past the end of the input taking what is left.
//! Each piece is a copy of its own, so that a read past its end is caught.
template <typename Take> void forEachLengthPiece(std::span<const uint8_t> input, Take take)
{
    size_t offset = 0;
    while (offset + 2 <= input.size()) {
        const size_t length =
            std::min<size_t>(size_t(input[offset] | input[offset + 1] << 8), input.size() - offset - 2);
        const std::vector<uint8_t> piece(input.begin() + long(offset + 2), input.begin() + long(offset + 2 + length));
        offset += 2 + length;
        take(std::span<const uint8_t>(piece));
    }
}

} // namespace arkadmin::fuzzing
