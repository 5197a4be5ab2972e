// Text without the blanks around it, for every layer that reads lines and lists written by people or peers.
#pragma once

#include <string_view>

namespace platform {

//! The text without leading and trailing blanks; by default blanks, tabs and line ends count.
constexpr std::string_view trimmed(std::string_view text, std::string_view blanks = " \t\r\n")
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace platform
