/*
 * Cuts, pads and edits short texts with plain byte-wise functions that keep no state between
 * calls. Input that holds nothing to cut gives an empty or unchanged text, not an exception.
 */
#include "admin/frame/TextRoutines.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace arkadmin::GenFuncs {

std::string GetKeywordValue(std::string_view name, std::string_view text)
{
    const std::string key = std::string(name) + "=";
    const size_t position = text.find(key);
    if (position == std::string_view::npos)
        return {};
    // The cut starts at the equals sign, which is removed afterwards. For "A=5 B=7" and the name
    // B, position is 4, the value is first "=7" and then "7".
    std::string_view value = text.substr(position + name.size());
    value = value.substr(0, value.find(' '));
    if (!value.empty() && value.front() == '=')
        value.remove_prefix(1);
    return std::string(value);
}

std::string WordAt(int start, std::string_view text)
{
    // Starts below 1 count as 1. In "QUERY VOL A" start 7 gives index 6 and the word "VOL".
    const size_t first = start < 1 ? 0 : size_t(start) - 1;
    if (first >= text.size())
        return {};
    const std::string_view rest = text.substr(first);
    return std::string(rest.substr(0, rest.find(' ')));
}

std::string ExtractBetween(char open, std::string_view close, std::string_view text)
{
    const size_t opening = text.find(open);
    if (opening == std::string_view::npos)
        return std::string(text);
    // An empty close would match at once and give an empty result, so it is treated as not found
    // and the whole text comes back.
    const size_t closing = close.empty() ? std::string_view::npos : text.find(close, opening + 1);
    if (closing == std::string_view::npos)
        return std::string(text);
    return std::string(text.substr(opening + 1, closing - opening - 1));
}

std::string PadLeft(std::string_view text, std::string_view fill, int width)
{
    std::string padded(text);
    // An empty fill would never lengthen the text, and the loop below would not end.
    if (fill.empty())
        return padded;
    // A negative width is raised to 0, as it would turn into a huge size_t. Fill goes in whole, so
    // a longer one can overshoot: "7" with fill "ab" and width 4 becomes "abab7".
    while (padded.size() < size_t(std::max(width, 0)))
        padded.insert(0, fill);
    return padded;
}

std::string RemoveChar(char ch, std::string_view text)
{
    std::string result;
    for (char c : text)
        if (c != ch)
            result += c;
    return result;
}

std::string ReplaceChar(char ch, std::string_view repl, std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (c == ch)
            result += repl;
        else
            result += c;
    }
    return result;
}

std::string Capitalize(std::string_view text)
{
    std::string result(text);
    for (size_t i = 0; i < result.size(); ++i) {
        // The character functions are undefined for negative values, hence the unsigned char.
        const auto c = static_cast<unsigned char>(result[i]);
        result[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return result;
}

void NextListItem(std::string& list, std::string& item)
{
    const size_t comma = list.find(',');
    if (comma == std::string::npos) {
        item = std::move(list);
        // A moved-from string has no specified content, so it is cleared to signal the end of the
        // list.
        list.clear();
        return;
    }
    item = list.substr(0, comma);
    // "A, B, C" leaves "B, C". The length test matters when the comma is the last character, where
    // substr would throw for a start beyond the end.
    list = comma + 2 < list.size() ? list.substr(comma + 2) : std::string();
}

std::string CutAtLast(std::string_view delimiters, std::string_view text)
{
    const size_t last = text.find_last_of(delimiters);
    return std::string(last == std::string_view::npos ? text : text.substr(0, last));
}

bool PathExists(std::string_view name)
{
    std::error_code error;
    // The error_code overload returns false on a file system error where the other one would
    // throw.
    return !name.empty() && std::filesystem::exists(std::filesystem::path(name), error);
}

// The result is a view into the caller's text and must not outlive it. Comparing as unsigned char
// keeps bytes from 0x80 up, which would be negative, and so trimmed, where char is signed.
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace arkadmin::GenFuncs
