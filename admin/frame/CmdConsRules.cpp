/*
 * Turns typed console lines into commands to send and storage-manager replies into lines to show.
 * prepareCommand() matches on an upper-case copy but builds the sent text from the line as typed.
 * CommandHistory keeps its own position, while the reply functions hold no state between calls.
 */
#include "admin/frame/CmdConsRules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace arkadmin {

namespace {

// Compared as prefixes of the upper-case command, so "export" matches through "EXP".
constexpr std::array<std::string_view, 6> s_longVerbs = {"EXP", "IMP", "MIG", "MOV", "REC", "RET"};
//! The most characters of a script's name and qualifiers put after "RUN HELMGATE".
constexpr size_t s_runTextLimit = 256;

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return result;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The value after "<keyword>=" up to the next blank; empty when the reply has no such keyword.
std::string keywordValue(std::string_view reply, std::string_view keyword)
{
    const std::string pattern = std::string(keyword) + "=";
    size_t at = 0;
    while ((at = reply.find(pattern, at)) != std::string_view::npos) {
        // The keyword starts a word: "UID=" is not found inside "AUID=".
        if (at == 0 || !std::isalnum(static_cast<unsigned char>(reply[at - 1])))
            break;
        // Skips a match inside a longer word: in "AUID=5 UID=7" the search for "UID=" passes
        // offset 1 and stops at 7, giving "7".
        at += pattern.size();
    }
    if (at == std::string_view::npos)
        return {};
    const size_t start = at + pattern.size();
    const size_t end = reply.find_first_of(" \\\r\n", start);
    return std::string(reply.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

} // namespace

std::optional<PreparedCommand> prepareCommand(std::string_view typed)
{
    // Only a line without characters is refused; one of blanks alone is sent as typed.
    if (typed.empty())
        return std::nullopt;
    const std::string command = upper(trimmed(typed));
    PreparedCommand prepared;
    prepared.text = std::string(typed);
    prepared.longRunning = std::any_of(s_longVerbs.begin(), s_longVerbs.end(),
                                       [&](std::string_view verb) { return command.starts_with(verb); });
    if (prepared.longRunning && !contains(command, "/NOCONFIRM") && !contains(command, "MIG"))
        prepared.text += " /NOCONFIRM";
    if (command.starts_with("RUN") && !contains(command, "HELMGATE")) {
        // The prefix test guarantees the three characters cut here. The blank after "RUN" is kept
        // as the separator and counts towards the limit: "run abc" becomes "RUN HELMGATE abc".
        const std::string_view script = trimmed(typed).substr(3);
        prepared.text = "RUN HELMGATE" + std::string(script.substr(0, s_runTextLimit));
    }
    // Only a leading "MIG" counts here, so "EXP MIG1" gets no qualifier but does start the timer.
    prepared.startsTimer = prepared.longRunning && !command.starts_with("MIG");
    prepared.refreshesUser = contains(command, "SET US");
    return prepared;
}

void CommandHistory::add(std::string line)
{
    m_lines.push_back(std::move(line));
    // The position is on the newest line, so after a, b, c the first prev() returns b.
    m_position = count();
}

std::optional<std::string> CommandHistory::prev()
{
    if (m_position <= 1)
        return std::nullopt;
    --m_position;
    return m_lines[size_t(m_position - 1)];
}

std::string CommandHistory::next()
{
    if (m_position < count()) {
        ++m_position;
        return m_lines[size_t(m_position - 1)];
    }
    // One past the end, so the following prev() returns the newest line. With an empty history
    // this gives 1, where prev() still finds nothing.
    m_position = count() + 1;
    return {};
}

std::string sessionLine(std::string_view reply)
{
    return " This session - Account: " + keywordValue(reply, "AID") + "  User: " + keywordValue(reply, "UID") +
           "   Defaults:  Group=" + keywordValue(reply, "GROUP") + "  VSET=" + keywordValue(reply, "VSET") +
           "  FSET=" + keywordValue(reply, "FSET");
}

// "A\B" gives two lines, "A\" gives "A" and an empty line, and an empty text gives one empty line.
std::vector<std::string> outputLines(std::string_view text)
{
    if (text == "APICMDEND")
        return {};
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', start)) {
        lines.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    lines.emplace_back(text.substr(start)); // the part before the "\" added at the end
    return lines;
}

} // namespace arkadmin
