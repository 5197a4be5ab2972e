/*
 * Turns raw configuration texts into usable values: trimming, ASCII-only case folding, yes/no
 * tests and strict number parsing. The case helpers share upperChar, which ignores the locale, so
 * bytes outside a to z compare exactly.
 */
#include "server/core/ConfigValues.h"

#include <charconv>

namespace hgserver {

namespace {

bool isTrimmed(char c)
{
    // Without the cast, bytes of 128 and above would be negative where char is signed, and would
    // be trimmed like blanks.
    return static_cast<unsigned char>(c) <= 32;
}

char upperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string trimText(std::string_view text)
{
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string upperText(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = upperChar(c);
    return result;
}

bool isYes(std::string_view text)
{
    const std::string trimmed = trimText(text);
    return !trimmed.empty() && upperChar(trimmed.front()) == 'Y';
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upperChar(a[i]) != upperChar(b[i]))
            return false;
    }
    return true;
}

std::optional<int32_t> parseInt32(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is already consumed, and from_chars would accept a minus of its own: "--5" would
    // otherwise parse as 5.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Held in 64 bits because "-2147483648" has the magnitude 2147483648, which does not fit
    // int32_t until it is negated. Longer digit strings that overflow even this make from_chars
    // report an error.
    int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string notANumberText(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

} // namespace hgserver
