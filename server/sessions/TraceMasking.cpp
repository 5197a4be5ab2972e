#include "server/sessions/TraceMasking.h"

#include "server/core/ConsoleProtocol.h"

#include <array>
#include <cctype>

namespace hgserver {

namespace {

constexpr std::array<std::string_view, 3> PasswordKeywords = {"PASSW", "PWD", "/PW"};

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

} // namespace

bool textMentionsPassword(std::string_view text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        if (keywordAt(text, at) != 0)
            return true;
    }
    return false;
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
        return textMentionsPassword(std::string_view(text, record.size() - offsetof(TCommandRec, Text)));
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
            out.append("****");
            if (close == std::string_view::npos) {
                at = line.size();
            } else {
                out.push_back(line[close]);
                at = close + 1;
            }
        } else if (at < line.size() && !endsValue(line[at])) {
            while (at < line.size() && !endsValue(line[at]))
                ++at;
            out.append("****");
        }
    }
    return out;
}

} // namespace hgserver
