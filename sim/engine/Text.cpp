#include "sim/engine/Text.h"

#include <algorithm>
#include <cctype>

namespace qnsim::text {

namespace {

char upperChar(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool sameChar(char left, char right, Case letterCase)
{
    return letterCase == Case::Sensitive ? left == right : upperChar(left) == upperChar(right);
}

} // namespace

std::string upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upperChar);
    return result;
}

std::string quoted(std::string_view text)
{
    std::string result = "\"";
    for (char c : text) {
        result += c;
        if (c == '"')
            result += '"';
    }
    return result + "\"";
}

bool equalsNoCase(std::string_view left, std::string_view right)
{
    return equals(left, right, Case::Insensitive);
}

bool equals(std::string_view left, std::string_view right, Case letterCase)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (!sameChar(left[i], right[i], letterCase))
            return false;
    }
    return true;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

namespace {

// A word list may stand in parentheses, as DESCRIPTOR does ("(ARCHIVED,NOBACKUP)").
bool stripParentheses(std::string_view& list)
{
    list = trim(list);
    if (list.size() >= 2 && list.front() == '(' && list.back() == ')') {
        list = list.substr(1, list.size() - 2);
        return true;
    }
    return false;
}

} // namespace

bool containsWord(std::string_view commaList, std::string_view word)
{
    stripParentheses(commaList);
    for (const std::string& item : split(commaList, ','))
        if (equalsNoCase(item, word))
            return true;
    return false;
}

std::string withWord(std::string_view commaList, std::string_view word, bool present)
{
    bool parenthesised = stripParentheses(commaList);
    std::string result;
    bool found = false;
    for (const std::string& item : split(commaList, ',')) {
        if (item.empty())
            continue;
        if (equalsNoCase(item, word)) {
            found = true;
            if (!present)
                continue;
        }
        if (!result.empty())
            result += ',';
        result += item;
    }
    if (present && !found) {
        if (!result.empty())
            result += ',';
        result += upper(word);
    }
    return parenthesised ? "(" + result + ")" : result;
}

bool matchesMask(std::string_view mask, std::string_view text, Case letterCase)
{
    // Iterative wildcard match with one back-tracking point: the most recent '*'.
    size_t m = 0;
    size_t t = 0;
    size_t starAt = std::string_view::npos;
    size_t textAtStar = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starAt = m++;
            textAtStar = t;
        } else if (m < mask.size() && sameChar(mask[m], text[t], letterCase)) {
            ++m;
            ++t;
        } else if (starAt != std::string_view::npos) {
            m = starAt + 1;
            t = ++textAtStar;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool hasWildcard(std::string_view mask)
{
    return mask.find('*') != std::string_view::npos;
}

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        items.emplace_back(
            trim(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return items;
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> result;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            result.push_back(text.substr(start, i - start));
    }
    return result;
}

std::optional<uint64_t> parseNumber(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    bool sawDigit = false;
    for (char c : text) {
        if (c == ',')
            continue;
        if (c < '0' || c > '9')
            return std::nullopt;
        if (value > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        sawDigit = true;
    }
    if (!sawDigit)
        return std::nullopt;
    return value;
}

std::optional<uint64_t> parseSizeKB(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    uint64_t unitKB = 0; // 0: bytes
    switch (upperChar(text.back())) {
    case 'K':
        unitKB = 1;
        break;
    case 'M':
        unitKB = 1024;
        break;
    case 'G':
        unitKB = 1024 * 1024;
        break;
    default:
        break;
    }
    if (unitKB != 0)
        text.remove_suffix(1);
    std::optional<uint64_t> number = parseNumber(text);
    if (!number)
        return std::nullopt;
    if (unitKB == 0)
        return (*number + 1023) / 1024;
    if (*number > UINT64_MAX / unitKB)
        return std::nullopt;
    return *number * unitKB;
}

std::string xmlEscape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
            result += "&quot;";
            break;
        case '\'':
            result += "&apos;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '&':
            result += "&amp;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

} // namespace qnsim::text
