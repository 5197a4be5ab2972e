/*
 * Builds the text pieces of account command lines and decides whether a command fits in one line
 * or needs a second. The functions work on their arguments alone.
 */
#include "admin/storage/AccountLines.h"

#include "admin/storage/CommandLine.h"
#include "admin/storage/KeyFilters.h"

namespace arkadmin::storage {

std::string rightsValue(bool read, bool write, bool remove)
{
    if (!read && !write && !remove)
        return {};
    // Both colons stay even when letters drop out, so position tells the rights apart: read and
    // delete give "R::D", write alone gives ":W:".
    return std::string(read ? "R" : "") + ":" + (write ? "W" : "") + ":" + (remove ? "D" : "");
}

std::string privilegeAbbreviations(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty())
            list += ',';
        list += name.substr(0, 4);
    }
    return list;
}

bool passwordCharactersValid(std::string_view password)
{
    return textPasses(KeyFilter::ObjectNames, password);
}

size_t commandLength(std::string_view text)
{
    // Without a "~" find gives npos, the largest size_t, so the minimum is the full size; "ABC~XY"
    // counts as 3.
    return std::min(text.find('~'), text.size());
}

std::optional<AccountLines> splitAccountLine(std::string_view head, std::string_view tail,
                                             std::string_view followUpHead)
{
    AccountLines lines;
    lines.line = std::string(head);
    if (!tail.empty()) {
        lines.line += ' ';
        lines.line += tail;
    }
    if (commandLength(lines.line) <= kMaxCommandLine)
        return lines;
    // With no tail there is nothing to move into a follow-up.
    if (tail.empty())
        return std::nullopt;
    lines.line = std::string(head);
    // No space is added between the two, so the caller's texts must join correctly as they are.
    lines.followUp = std::string(followUpHead) + std::string(tail);
    if (commandLength(lines.line) > kMaxCommandLine || commandLength(lines.followUp) > kMaxCommandLine)
        return std::nullopt;
    return lines;
}

} // namespace arkadmin::storage
