// The error-detection code (EDC) of data-link frames: a table-driven, bit-reflected CRC over a frame's bytes,
// stored least significant byte first at the end of the frame's trailer.
//
//   type 1: 32 bits, reflected polynomial 0xA0100500, initial value and final XOR 0xFFFFFFFF
//   type 2: 32 bits, the same polynomial, initial value and final XOR 0
//   type 0: the 16-bit code of polynomial 0xA001; on the data link type 0 means that no code is used at all
//
// The 32-bit codes take 64 bytes a step with carry-less multiplication where the processor has it, and eight bytes
// a step through the tables otherwise; both give the same code.
//
// Threading: the tables are built once, on first use, and only read afterwards; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qn {

class ErrorDetectionCode
{
public:
    //! The code of an EDC type (0, 1 or 2); none for any other type.
    static std::optional<ErrorDetectionCode> ofType(uint32_t type);

    uint32_t type() const { return m_type; }
    //! Bytes the code takes at the end of a frame: 4 for types 1 and 2, 2 for type 0.
    size_t width() const { return m_type == 0 ? 2 : 4; }
    //! The code of the bytes.
    uint32_t compute(std::span<const std::byte> bytes) const { return end(update(begin(), bytes)); }

    //! The code of bytes given in pieces: begin(), update() with each piece in order, end().
    uint32_t begin() const;
    uint32_t update(uint32_t value, std::span<const std::byte> bytes) const;
    uint32_t end(uint32_t value) const;

private:
    explicit ErrorDetectionCode(uint32_t type) : m_type(type) {}

    uint32_t m_type;
};

} // namespace qn
