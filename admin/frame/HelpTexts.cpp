/*
 * Cuts help replies into topic words, display lines, sub-topic commands and format entries by
 * searching for fixed markers such as "available:" and "Format:". A backslash acts as a line
 * break: helpTextLines splits at it, while the routines that extract words drop it, joining the
 * text on both sides. Words are separated by blanks, and an initial capital marks a word as a
 * command. No state is kept, and the public routines return strings of their own.
 */
#include "admin/frame/HelpTexts.h"

#include <algorithm>
#include <array>

namespace arkadmin {

namespace {

constexpr size_t s_topicListSkip = 12; // "available:" and the two characters after it
constexpr size_t s_formatTextSkip = 9; // "Format:" and the two characters after it
constexpr std::string_view s_confirm = "/CONFIRM";

constexpr std::array<std::string_view, 10> s_notScripted = {"HELP",    "SIGNOFF", "COMMENT", "SERVICE", "SHUTDOWN",
                                                            "EXECUTE", "QUIT",    "EXIT",    "BYE",     "SIGNON"};

std::string withoutBackslashes(std::string_view text)
{
    std::string result(text);
    std::erase(result, '\\');
    return result;
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The words are views into the text, which must outlive them. Callers therefore keep the copy
// without backslashes in a named variable while they loop.
std::vector<std::string_view> blankWords(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        // find gives npos, the largest size_t, for a last word with no blank behind it; the
        // minimum turns that into the end of the text.
        const size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

bool beginsUpperCase(std::string_view word)
{
    return !word.empty() && word.front() >= 'A' && word.front() <= 'Z';
}

std::string_view firstWord(std::string_view text)
{
    const std::vector<std::string_view> words = blankWords(text);
    return words.empty() ? std::string_view() : words.front();
}

// The text after the heading, or std::nullopt when there is none.
std::optional<std::string_view> afterHeading(std::string_view text)
{
    const size_t at = text.find(kMoreHelpHeading);
    if (at == std::string_view::npos)
        return std::nullopt;
    return text.substr(at + kMoreHelpHeading.size());
}

bool excludedSubTopic(std::string_view verb, std::string_view word)
{
    return (verb == "CREATE" && word == "FILE") || (verb == "RECOVER" && word == "DEVICE") ||
           (verb == "SET" && word == "GROUP");
}

} // namespace

std::vector<std::string> helpTopicWords(std::string_view text)
{
    std::vector<std::string> topics;
    const size_t at = text.find("available:");
    // The length check keeps substr from throwing when the text stops right after the marker.
    if (at == std::string_view::npos || at + s_topicListSkip > text.size())
        return topics;
    std::string word;
    for (const char c : text.substr(at + s_topicListSkip)) {
        if (c == '\\')
            continue;
        if (c != ' ') {
            word += c;
            continue;
        }
        if (!word.empty())
            topics.push_back(std::move(word));
        // A moved-from string has unspecified content, so it is emptied before the next word is
        // collected.
        word.clear();
    }
    return topics;
}

std::vector<std::string> helpTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Adjacent separators and one at the end give empty lines, and a text without any gives one
    // line, so the result has at least one entry.
    for (size_t at; (at = text.find('\\', start)) != std::string_view::npos; start = at + 1)
        lines.emplace_back(text.substr(start, at - start));
    lines.emplace_back(text.substr(start));
    return lines;
}

bool sendableHelpTopic(std::string_view topic)
{
    return !topic.empty() && std::none_of(topic.begin(), topic.end(), [](char c) {
        // The cast matters where char is signed: a byte such as 0xE9 would be negative there and
        // be refused as a control character.
        return c == '~' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::optional<std::vector<std::string>> scriptTopics(std::string_view text)
{
    const std::optional<std::string_view> list = afterHeading(text);
    // No heading gives nullopt, whereas a heading with no usable word behind it gives an empty
    // list, so callers can tell the two apart.
    if (!list)
        return std::nullopt;
    std::vector<std::string> topics;
    const std::string words = withoutBackslashes(*list);
    for (std::string_view word : blankWords(words))
        if (beginsUpperCase(word) && std::find(s_notScripted.begin(), s_notScripted.end(), word) == s_notScripted.end())
            topics.emplace_back(word);
    return topics;
}

bool isCommandHelp(std::string_view text)
{
    return text.find("Format:") != std::string_view::npos;
}

std::vector<std::string> subTopicEntries(std::string_view text)
{
    const std::string plain = withoutBackslashes(text);
    const std::string_view body = trimmed(plain);
    const std::string verb(firstWord(body));
    std::vector<std::string> entries;
    // The heading is searched for in the text without backslashes, so a line break inside it does
    // not hide it.
    const std::optional<std::string_view> list = afterHeading(plain);
    if (!list || verb == "INITIALIZE" || body.starts_with("!command line"))
        return entries;
    // A text that starts with SET and lists "GROUP OWNER /CONFIRM" yields just "SET OWNER".
    for (std::string_view word : blankWords(*list))
        if (word != s_confirm && beginsUpperCase(word) && !excludedSubTopic(verb, word))
            entries.push_back(verb + " " + std::string(word));
    return entries;
}

std::optional<std::string> formatEntry(std::string_view text)
{
    const size_t at = text.find("Format:");
    if (at == std::string_view::npos)
        return std::nullopt;
    // The offset is counted in the raw text, before removing backslashes shifts positions. The
    // minimum covers a text that ends right after "Format:", where substr would throw.
    const std::string format = withoutBackslashes(text.substr(std::min(at + s_formatTextSkip, text.size())));
    std::string line(trimmed(std::string_view(format).substr(0, format.find(kMoreHelpHeading))));
    for (std::string_view skipped : {"CONSOLE", "GET", "PUT", "RUN"})
        if (line.starts_with(skipped))
            return std::nullopt;
    // A format line that repeats its command word ("LOCK   LOCK file") is read from the repetition on.
    const std::string_view command = firstWord(line);
    if (!command.empty() && command != "SCHEDULE") {
        const std::string_view rest = std::string_view(line).substr(line.find(command) + command.size());
        // The search also matches inside a longer word: "SET FSET name" becomes "FSET name". rest
        // points into line, so a separate string is built before line is overwritten, and neither
        // view may be used afterwards.
        if (rest.find(command) != std::string_view::npos)
            line = std::string(trimmed(rest));
    }
    // Switches are collected from the whole format text, so those behind the heading, which was
    // cut from line, are added too.
    for (std::string_view word : blankWords(format))
        if (word.starts_with('/') && word != s_confirm)
            line += " " + std::string(word);
    if (line.starts_with('!'))
        return std::nullopt;
    // This puts back the SET that the repetition step removes, so "FSET name" becomes "SET FSET
    // name" again.
    if (line.starts_with("FSET"))
        line = "SET " + line;
    return line;
}

std::string releaseFileText(std::string_view release)
{
    std::string text(release);
    // Each unfit byte is replaced one for one, so the length stays the same: "V1.2 (3)" becomes
    // "V1.2__3_".
    for (char& c : text) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (!kept)
            c = '_';
    }
    return text;
}

} // namespace arkadmin
