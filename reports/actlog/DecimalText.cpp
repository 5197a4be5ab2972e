/*
 * Scans the text once from left to right, gathering the magnitude in 64 bits and applying the sign
 * after the last digit; the throwing form wraps the optional one.
 */
#include "reports/actlog/DecimalText.h"

#include "reports/actlog/ConversionError.h"

#include <string>

namespace actlog {

std::optional<int32_t> parseDecimal(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const size_t firstDigit = at;
    int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        // One past INT32_MAX is let through for the sake of -2147483648; stopping here keeps a
        // long run of digits from overflowing the 64-bit value.
        if (value > int64_t{INT32_MAX} + 1)
            return std::nullopt;
        ++at;
    }
    // A text of blanks or a lone sign has no digit.
    if (at == firstDigit)
        return std::nullopt;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at != text.size())
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t decimalOrThrow(std::string_view text)
{
    if (const std::optional<int32_t> value = parseDecimal(text))
        return *value;
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace actlog
