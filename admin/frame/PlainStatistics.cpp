/*
 * Reads one line and item syntax into two shapes: a flat map for a whole monitor text, and a list
 * of user records in which indented lines extend the user before them. Both go through linesOf and
 * forEachItem, which work on views of the caller's text; a value is copied when it is stored.
 */
#include "admin/frame/PlainStatistics.h"

#include <array>

namespace arkadmin {

namespace {

//! The lines of a text, cut at "\" and at line feeds; carriage returns dropped.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t cut = text.find_first_of("\\\n");
        std::string_view line = text.substr(0, cut);
        // A carriage return left in place would end up in the line's last unquoted value. Trailing
        // blanks stay, so readPlainUsers sees a line of blanks as a continuation line without
        // items.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    }
    return lines;
}

//! Calls `take(name, value)` for each "NAME=value" item of the line; a quoted value runs to its closing quote.
template <typename Take> void forEachItem(std::string_view line, Take&& take)
{
    size_t position = 0;
    while (position < line.size()) {
        while (position < line.size() && line[position] == ' ')
            ++position;
        // The line MON USECPU=12 USEOPEN="a b" passes over MON, then gives USECPU with 12 and
        // USEOPEN with a b.
        const size_t nameEnd = line.find_first_of(" =", position);
        if (nameEnd == std::string_view::npos || line[nameEnd] != '=') {
            // A word without "=": passed over.
            position = nameEnd == std::string_view::npos ? line.size() : nameEnd;
            continue;
        }
        const std::string_view name = line.substr(position, nameEnd - position);
        size_t valueStart = nameEnd + 1;
        size_t valueEnd = 0;
        std::string_view value;
        if (valueStart < line.size() && line[valueStart] == '"') {
            // Without a closing quote the value is the rest of the line. With one, valueEnd lies
            // past it, so the next round does not take the quote for part of a name.
            const size_t close = line.find('"', valueStart + 1);
            valueEnd = close == std::string_view::npos ? line.size() : close + 1;
            value =
                line.substr(valueStart + 1, (close == std::string_view::npos ? line.size() : close) - valueStart - 1);
        } else {
            valueEnd = std::min(line.find(' ', valueStart), line.size());
            value = line.substr(valueStart, valueEnd - valueStart);
        }
        // Both arguments are views into the line, so a `take` that keeps them must copy. An item
        // with nothing before the "=" is skipped.
        if (!name.empty())
            take(name, value);
        position = valueEnd;
    }
}

struct ElementFields
{
    std::string_view element;
    std::array<std::string_view, 12> fields;
};

// Each element fills all 12 places. A shorter list would leave empty views at its end, which match
// nothing because items without a name are not stored.
constexpr std::array<ElementFields, 2> kPlainElements = {{
    {"HGSUSE",
     {"USECPU", "USEMOUNT", "USESHELF", "USEOPEN", "USEREAD", "USEWRT", "USECOPY", "USEPRIM", "USEBACKUP", "USEARCHIVE",
      "USEFILES", "USEAVAIL"}},
    {"HGSSTOR",
     {"SLOTSEMPTY", "SLOTSFULL", "SLOTSTOTAL", "VOLSOFFLINE", "VOLSONLINE", "VOLSTOTAL", "VOLSBLANK", "VOLSUSED",
      "LFREE", "LTOTAL", "FFREE", "FTOTAL"}},
}};

} // namespace

PlainMonitorText::PlainMonitorText(std::string_view text)
{
    for (std::string_view line : linesOf(text))
        forEachItem(line, [this](std::string_view name, std::string_view value) {
            m_items.emplace(std::string(name), std::string(value));
        });
}

std::string PlainMonitorText::text(std::string_view name) const
{
    const auto found = m_items.find(name);
    return found == m_items.end() ? std::string() : found->second;
}

bool PlainMonitorText::holdsElement(std::string_view element) const
{
    for (const ElementFields& entry : kPlainElements)
        if (entry.element == element)
            for (std::string_view field : entry.fields)
                if (has(field))
                    return true;
    return false;
}

std::vector<PlainUserRecord> readPlainUsers(std::string_view text)
{
    std::vector<PlainUserRecord> users;
    bool open = false; // the last record has AID or UID and takes its continuation lines
    for (std::string_view line : linesOf(text)) {
        if (line.empty())
            continue;
        const bool continuation = line.front() == ' ';
        // A line that starts at the margin ends the current user even when it names no new one, so
        // indented lines after a heading are not added to the user above it.
        if (!continuation)
            open = false;
        PlainUserRecord read;
        bool named = false;
        // While a user is open, items go straight into the stored record; otherwise into a scratch
        // record that is lost unless pushed below. The reference is taken anew for each line,
        // because push_back may move the vector's elements.
        PlainUserRecord& record = open ? users.back() : read;
        forEachItem(line, [&](std::string_view name, std::string_view value) {
            std::string* field = nullptr;
            if (name == "AID")
                field = &record.aid;
            else if (name == "UID")
                field = &record.uid;
            else if (name == "GROUP")
                field = &record.group;
            else if (name == "VSET")
                field = &record.vset;
            else if (name == "FSET")
                field = &record.fset;
            else if (name == "CONSOLE")
                field = &record.console;
            else if (name == "COMMAND")
                field = &record.command;
            else if (name == "PRIVILEGE")
                field = &record.privilege;
            // A repeated item overwrites, so here the last value counts, unlike in
            // PlainMonitorText.
            if (field)
                field->assign(value);
            named = named || name == "AID" || name == "UID";
        });
        // An indented line cannot begin a user, even when it holds an AID.
        if (!open && !continuation && named) {
            users.push_back(std::move(read));
            open = true;
        }
    }
    return users;
}

} // namespace arkadmin
