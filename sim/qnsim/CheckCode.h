// The error-detection code of data-link frames: a table-driven, bit-reflected CRC. Type 1 and type 2 are 32-bit
// codes over the reflected polynomial 0xA0100500 (type 1 starts from and ends XORed with 0xFFFFFFFF, type 2 uses
// 0 for both); type 0 means that a link carries no check code at all.
//
// Threading: the tables are built once, on first use, and only read afterwards; every function may be called from
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qnsim {

//! The check-code types a storage manager offers; any other number is refused where a fixture or a client names it.
enum class CheckCodeType : uint8_t
{
    None = 0,
    Inverted = 1, //!< initial value and final XOR 0xFFFFFFFF
    Plain = 2,    //!< initial value and final XOR 0
};

std::optional<CheckCodeType> checkCodeType(long long number);

//! Bytes the code takes at the end of a frame (0 for CheckCodeType::None).
size_t checkCodeWidth(CheckCodeType type);

//! The code of the bytes; 0 for CheckCodeType::None.
uint32_t checkCode(CheckCodeType type, std::string_view bytes);

} // namespace qnsim
