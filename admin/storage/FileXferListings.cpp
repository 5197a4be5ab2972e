/*
 * Picks KEYWORD=value words out of plain listing text; both readers go through valueOf, which
 * finds one value and tells where to search on.
 */
#include "admin/storage/FileXferListings.h"

namespace arkadmin::storage {

namespace {

constexpr std::string_view s_valueEnds = " \t\r\n\\";

bool startsWord(std::string_view text, size_t at)
{
    // Keeps a longer keyword from matching by its tail: in "XFSET=A FSET=B" the match at 1 follows
    // an X and is passed over, the one at 8 follows a blank and gives B.
    return at == 0 || s_valueEnds.find(text[at - 1]) != std::string_view::npos;
}

//! The value of the keyword at a word start from `from` on; `next` the position after it (npos at the end).
std::string valueOf(std::string_view text, std::string_view keyword, size_t from, size_t& next)
{
    const std::string key = std::string(keyword) + "=";
    for (size_t at = text.find(key, from); at != std::string_view::npos; at = text.find(key, at + 1)) {
        if (!startsWord(text, at))
            continue;
        const size_t begin = at + key.size();
        // A value that runs to the end of the text has no end character, so the text's size stands
        // in.
        const size_t end = std::min(text.find_first_of(s_valueEnds, begin), text.size());
        next = end;
        return std::string(text.substr(begin, end - begin));
    }
    next = std::string_view::npos;
    return {};
}

} // namespace

std::string plainOrganization(std::string_view text)
{
    size_t next = 0;
    return valueOf(text, "ORGANIZATION", 0, next);
}

std::vector<std::string> plainFSETNames(std::string_view text)
{
    std::vector<std::string> names;
    size_t next = 0;
    while (next != std::string_view::npos && next < text.size()) {
        std::string name = valueOf(text, "FSET", next, next);
        if (next == std::string_view::npos)
            break;
        // A keyword without a value is skipped, but the search still moves past it; duplicates are
        // kept.
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace arkadmin::storage
