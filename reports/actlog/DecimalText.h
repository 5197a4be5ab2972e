// Decimal numbers as the activity log writes them: optional blanks, an optional sign, digits, optional blanks.
// Anything else, and a number beyond 32 bits, is not a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace actlog {

std::optional<int32_t> parseDecimal(std::string_view text);

//! The same, raising ConversionError with the text when it is not a number.
int32_t decimalOrThrow(std::string_view text);

} // namespace actlog
