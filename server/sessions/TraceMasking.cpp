#include "server/sessions/TraceMasking.h"

#include "server/core/ConsoleProtocol.h"

#include <array>
#include <cctype>

namespace hgserver {

namespace {

constexpr std::array<std::string_view, 3> PasswordKeywords = {"PASSW", "PWD", "/PW"};
constexpr std::string_view PasswordMask = "****";

char upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool matchesAt(std::string_view text, size_t at, std::string_view keyword)
{
    if (at + keyword.size() > text.size())
        return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        if (upper(text[at + i]) != keyword[i])
            return false;
    }
    return true;
}

//! The length of the keyword that begins at this position, or 0.
size_t keywordAt(std::string_view text, size_t at)
{
    for (std::string_view keyword : PasswordKeywords) {
        if (matchesAt(text, at, keyword))
            return keyword.size();
    }
    return 0;
}

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool endsValue(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == ')' || c == '/' || c == '~';
}

// The operand rules below are the plug-in's own (admin/frame/SecretMask.cpp, CREATE ACCOUNT), copied on purpose:
// the server's units are built without the plug-in's, and a unit shared by both would have to sit below both of
// them where nothing of the command language belongs. A change to which commands carry a password goes into both.

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool endsLine(char c)
{
    return c == '~' || c == '\n';
}

// A word of a command line: up to a blank or the line's end outside double quotes and outside parentheses (a
// qualifier's list of values may hold blanks).
size_t wordEnd(std::string_view line, size_t start)
{
    bool quoted = false;
    int depth = 0;
    size_t i = start;
    for (; i < line.size() && !endsLine(line[i]); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')' && depth > 0)
            --depth;
        else if (!quoted && depth == 0 && isBlank(c))
            break;
    }
    return i;
}

size_t skipBlanks(std::string_view text, size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// Where the operands of a CREATE ACCOUNT that begins at this position start (after "CREATE", blanks, "ACCOUNT"
// and a blank or the end), or npos when no such command begins here.
size_t createAccountOperands(std::string_view text, size_t at)
{
    constexpr std::string_view Verb = "CREATE";
    constexpr std::string_view Object = "ACCOUNT";
    if (!matchesAt(text, at, Verb) || (at > 0 && isWordChar(text[at - 1])))
        return std::string_view::npos;
    size_t position = at + Verb.size();
    if (position >= text.size() || !isBlank(text[position]))
        return std::string_view::npos;
    position = skipBlanks(text, position);
    if (!matchesAt(text, position, Object))
        return std::string_view::npos;
    position += Object.size();
    if (position < text.size() && !isBlank(text[position]) && !endsLine(text[position]))
        return std::string_view::npos;
    return position;
}

} // namespace

bool textMentionsPassword(std::string_view text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        if (keywordAt(text, at) != 0)
            return true;
    }
    return false;
}

std::string maskPasswordOperands(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t operands = createAccountOperands(text, at);
        if (operands == std::string_view::npos) {
            out.push_back(text[at++]);
            continue;
        }
        // The first word that is no qualifier names the account; every later one is its password.
        out.append(text.substr(at, operands - at));
        at = operands;
        bool nameSeen = false;
        while (at < text.size() && !endsLine(text[at])) {
            const size_t word = skipBlanks(text, at);
            out.append(text.substr(at, word - at));
            at = word;
            if (at >= text.size() || endsLine(text[at]))
                break;
            const size_t end = wordEnd(text, at);
            if (text[at] == '/' || !nameSeen) {
                nameSeen = nameSeen || text[at] != '/';
                out.append(text.substr(at, end - at));
            } else {
                out.append(PasswordMask);
            }
            at = end;
        }
    }
    return out;
}

bool commandCarriesSecret(std::string_view text)
{
    return textMentionsPassword(text) || maskPasswordOperands(text) != text;
}

bool recordCarriesSecret(std::span<const std::byte> record)
{
    const TMsgHeader header = readHeader(record);
    switch (header.MsgType) {
    case MT_SIGNON:
    case MT_FXOPEN:
    case MT_ADMCONFIG:
    case MT_ADMUPDATE:
        return true;
    case MT_COMMAND: {
        if (record.size() <= offsetof(TCommandRec, Text))
            return false;
        const auto* text = reinterpret_cast<const char*>(record.data()) + offsetof(TCommandRec, Text);
        return commandCarriesSecret(std::string_view(text, record.size() - offsetof(TCommandRec, Text)));
    }
    default:
        return false;
    }
}

size_t dumpableLength(std::span<const std::byte> record)
{
    return recordCarriesSecret(record) ? std::min<size_t>(record.size(), sizeof(TMsgHeader)) : record.size();
}

std::string maskPasswordValues(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    size_t at = 0;
    while (at < line.size()) {
        const size_t keyword = keywordAt(line, at);
        if (keyword == 0) {
            out.push_back(line[at++]);
            continue;
        }
        // The keyword and the rest of its word ("PASSWORD", "PWD"), then what separates it from its value.
        size_t end = at + keyword;
        while (end < line.size() && isWordChar(line[end]))
            ++end;
        while (end < line.size() && (line[end] == ' ' || line[end] == '=' || line[end] == ':' || line[end] == '\t'))
            ++end;
        out.append(line.substr(at, end - at));
        at = end;
        if (at < line.size() && (line[at] == '"' || line[at] == '\'')) {
            // A quoted value: the quotes stay, what is between them goes.
            const size_t close = line.find(line[at], at + 1);
            out.push_back(line[at]);
            out.append(PasswordMask);
            if (close == std::string_view::npos) {
                at = line.size();
            } else {
                out.push_back(line[close]);
                at = close + 1;
            }
        } else if (at < line.size() && !endsValue(line[at])) {
            while (at < line.size() && !endsValue(line[at]))
                ++at;
            out.append(PasswordMask);
        }
    }
    return out;
}

} // namespace hgserver
