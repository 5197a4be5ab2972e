/*
 * Cuts the memo's lines into single SQL statements and builds the texts shown or logged about
 * them. assembleStatement gets its start line from the caller and reports where the next statement
 * begins, so a run feeds nextLine back in until the text comes out empty. The routines keep no
 * state between calls, which leaves the position and the counts with the caller.
 */
#include "admin/frame/SQLConsoleRules.h"

#include "admin/frame/SecretMask.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <regex>

namespace arkadmin {

namespace {

constexpr size_t s_shownLength = 255;

// Matched as prefixes; the blank closing "SELECT FOR " keeps a query such as "SELECT FORMAT" from
// matching.
constexpr std::array<std::string_view, 18> s_embedded = {
    "BEGIN", "CLOSE", "COMMIT",  "CONNECT",  "DECLARE", "DESCRIBE",    "DISCONNECT",   "END", "EXECUTE",
    "FETCH", "OPEN",  "PREPARE", "ROLLBACK", "SECTION", "SELECT FOR ", "SELECT INTO ", "SET", "WHENEVER"};

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

AssembledStatement assembleStatement(const std::vector<std::string>& lines, size_t from)
{
    AssembledStatement statement;
    statement.nextLine = from;
    for (size_t index = from; index < lines.size(); ++index) {
        // Advances over blank lines too, while lastLine stays on the last line joined: "SELECT 1"
        // followed by one empty line gives lastLine 0 and nextLine 2.
        statement.nextLine = index + 1;
        if (trimmed(lines[index]).empty())
            continue;
        if (!statement.text.empty())
            statement.text += ' ';
        statement.text += lines[index];
        statement.lastLine = index;
        if (lines[index].find(';') != std::string::npos) {
            statement.ended = true;
            break;
        }
    }
    return statement;
}

bool isEmbeddedStatement(std::string_view statement)
{
    return std::any_of(s_embedded.begin(), s_embedded.end(),
                       [&](std::string_view word) { return statement.starts_with(word); });
}

std::string statementToSend(std::string_view statement)
{
    std::string_view text = trimmed(statement);
    if (text.ends_with(';'))
        text.remove_suffix(1);
    return std::string(text);
}

bool isQuery(std::string_view statement)
{
    // Leading blanks count among the six characters, so an indented query is recognised only after
    // trimming.
    return upper(statement.substr(0, 6)) == "SELECT";
}

std::string elapsedText(std::chrono::seconds elapsed)
{
    // A negative time is shown as zero; 3725 seconds gives "01:02:05", and hours run on past 24.
    const long long total = std::max<long long>(0, elapsed.count());
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

std::string statementCountsText(int successful, int failed)
{
    return " " + std::to_string(successful) + " ISQL statements executed successfully, " + std::to_string(failed) +
           " failed";
}

std::string groupedCount(long long count)
{
    std::string digits = std::to_string(count < 0 ? -count : count);
    // Works from the right so that earlier insertions don't shift later ones: 1234567 becomes
    // "1234,567", then "1,234,567".
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return (count < 0 ? "-" : "") + digits;
}

std::string rowsReturnedText(int rows, std::chrono::seconds elapsed)
{
    if (rows == 1)
        return " 1 row returned, elapsed time: " + elapsedText(elapsed);
    return " " + groupedCount(rows) + " rows returned, elapsed time: " + elapsedText(elapsed);
}

ShownValue shownValue(std::string_view value)
{
    if (value.size() <= s_shownLength)
        return {std::string(value), false};
    return {std::string(value.substr(0, s_shownLength)) + "...", true};
}

std::string maskSQLSecrets(std::string_view text)
{
    // The word after "IDENTIFIED BY", however spaced and in any letter case, is a password.
    static const std::regex identified(R"((identified\s+by\s+)[^\s;]+)", std::regex::icase);
    const std::string masked = maskPasswords(text);
    // "$1" puts the keywords back with their own spacing; the match stops before a blank or
    // semicolon, so the rest of the statement survives.
    return std::regex_replace(masked, identified, "$1" + std::string(kPasswordMask));
}

} // namespace arkadmin
