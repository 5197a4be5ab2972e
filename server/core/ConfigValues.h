// The conventions of the server's configuration values: texts are used trimmed (every character of code 32 or
// below removed at either end), a yes/no value is yes when its first character is 'Y' in either case, and numbers
// are signed 32-bit decimal integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hgserver {

//! The text without the characters of code 32 or below at either end.
std::string trimText(std::string_view text);
//! The text with a to z made upper case (other bytes unchanged).
std::string upperText(std::string_view text);
//! True when the trimmed, upper-cased text begins with 'Y'.
bool isYes(std::string_view text);
//! True when the text begins with prefix, compared without regard to case (ASCII).
bool startsWithNoCase(std::string_view text, std::string_view prefix);
bool equalsNoCase(std::string_view a, std::string_view b);

//! The number in the text: an optional sign and decimal digits that fit a signed 32-bit integer, nothing else.
std::optional<int32_t> parseInt32(std::string_view text);
//! The text of the conversion error for a text that is not a number.
std::string notANumberText(std::string_view text);
//! The low 16 bits of a number, as the 16-bit settings keep it.
inline int16_t low16(int32_t number)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(number) & 0xFFFF));
}

} // namespace hgserver
