/*
 * Quotes names and values for SQL statements and checks the text of ids, names and defaults. The
 * two quoting functions share one routine and differ only in the quote character, while the checks
 * share ASCII-only character tests that do not depend on the locale.
 */
#include "admin/database/SQLText.h"

#include <algorithm>
#include <cctype>

namespace arkadmin::database {

namespace {

// Doubling the quote keeps it inside the quoted text: O'Neil between single quotes becomes
// 'O''Neil'. Empty text gives just the two quotes.
std::string quotedWith(std::string_view text, char quote)
{
    std::string out(1, quote);
    for (char ch : text) {
        out += ch;
        if (ch == quote)
            out += quote;
    }
    out += quote;
    return out;
}

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool isLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool allDigits(std::string_view text)
{
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

} // namespace

std::string identifier(std::string_view name)
{
    return quotedWith(name, '"');
}

std::string qualified(std::string_view owner, std::string_view name)
{
    return identifier(owner) + "." + identifier(name);
}

std::string literal(std::string_view text)
{
    return quotedWith(text, '\'');
}

std::optional<std::string> catalogueId(std::string_view id)
{
    if (!allDigits(id))
        return std::nullopt;
    return std::string(id);
}

std::optional<int> wholeNumber(std::string_view text)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, while ten could overflow the
    // sum below. A sign or a blank is rejected as well.
    if (!allDigits(text) || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char ch : text)
        value = value * 10 + (ch - '0');
    return value;
}

std::string fieldValue(std::string_view text)
{
    return text == kPlaceholder ? std::string() : std::string(text);
}

bool nameKey(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    if (code < 0x20 || code == 0x7F)
        return true;
    return isLetter(ch) || isDigit(ch) || ch == '_';
}

bool validName(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), [](char ch) { return isLetter(ch) || isDigit(ch) || ch == '_'; });
}

bool validDefault(std::string_view value)
{
    // An empty default passes, unlike an empty name.
    return value.size() <= kMaxDefaultLength && std::none_of(value.begin(), value.end(), [](char ch) {
               const auto code = static_cast<unsigned char>(ch);
               return ch == '\'' || ch == '"' || code < 0x20 || code == 0x7F;
           });
}

} // namespace arkadmin::database
