/*
 * Maps the title of the shown list to its list kind and to a six-letter state for the toolbar.
 * Both public functions look the title up through entryFor in one table, and an unknown title
 * gives std::nullopt from either. For the state, an empty list is decided first, then a missing
 * selection, and then the special case of segments; index lists of system tables are settled
 * before all of these.
 */
#include "admin/browser/EditStates.h"

#include <array>

namespace arkadmin {

namespace {

// Contains serves titles with changing text around a fixed part, such as Files in Segment:
// followed by a name.
enum class Match
{
    Exact,
    Contains,
};

struct Entry
{
    const char* title;
    Match match;
    EditList list;
    // The three states are chosen by editStateFor for an empty list, for rows with a selection,
    // and for rows without one.
    const char* noRows;
    const char* selection;
    const char* noSelection;
};

// Indexes and segments have their own rules (editStateFor); their entries give the user table's and the valid
// segment's letters.
constexpr std::array kEntries = {
    Entry{"Accounts", Match::Exact, EditList::Accounts, "DEDDDD", "EEEEEE", "DEDDEE"},
    Entry{"Database Accounts", Match::Exact, EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"Database Columns", Match::Contains, EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"Databases", Match::Exact, EditList::Databases, "DEDDDD", "DEDDEE", "DEDDEE"},
    Entry{" Devices", Match::Contains, EditList::Devices, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"File Sets", Match::Exact, EditList::General, "DEDDDD", "EEEEEE", "DEDDEE"},
    Entry{"Files", Match::Exact, EditList::General, "DDDDDD", "EDEEEE", "DDDDEE"},
    Entry{"Files in Segment:", Match::Contains, EditList::General, "DDDDDD", "EDDDEE", "EDDDEE"},
    Entry{"Groups", Match::Exact, EditList::Groups, "DEDDDD", "DEDEEE", "DEDDEE"},
    Entry{"Indexes", Match::Exact, EditList::General, "DEDDDD", "DEDEEE", "DEDDEE"},
    Entry{"Locked Files", Match::Exact, EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"Segments", Match::Exact, EditList::Segments, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"Synonyms", Match::Exact, EditList::General, "DEDDDD", "DEDEEE", "DEDDEE"},
    Entry{"Tablespaces", Match::Exact, EditList::General, "DEDDDD", "DEDEEE", "DEDDEE"},
    Entry{"System Tables", Match::Exact, EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"Table Columns", Match::Exact, EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"Table Privileges", Match::Exact, EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"View Privileges", Match::Exact, EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"Test", Match::Contains, EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    Entry{"User Tables", Match::Exact, EditList::General, "DEDDDD", "DEEEEE", "DEDDEE"},
    Entry{"Views", Match::Exact, EditList::General, "DEDDDD", "DEDEEE", "DEDDEE"},
    Entry{"Volume Sets", Match::Exact, EditList::VSETs, "DEDDDD", "EEEEEE", "DEDDEE"},
    Entry{"Volumes", Match::Exact, EditList::General, "DDDDDD", "EDDDEE", "DDDDEE"},
};

// The first matching entry wins, so an entry with a broad Contains text must not stand before a
// more specific one. The comparison is case-sensitive and blanks count: the title Devices alone
// does not match, because its entry starts with a blank. The returned pointer refers to the
// constant table and stays valid.
const Entry* entryFor(const QString& title)
{
    for (const Entry& entry : kEntries) {
        const QLatin1String text(entry.title);
        if (entry.match == Match::Exact ? title == text : title.contains(text))
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<EditList> editListFor(const QString& title)
{
    const Entry* entry = entryFor(title);
    return entry ? std::optional<EditList>(entry->list) : std::nullopt;
}

std::optional<std::string> editStateFor(const QString& title, const EditListState& state)
{
    const Entry* entry = entryFor(title);
    if (!entry)
        return std::nullopt;
    const bool indexes = title == QLatin1String("Indexes");
    // With rows present the answer is std::nullopt, the same as for an unknown title, so the
    // caller gets no new state to apply.
    if (indexes && !state.userTable) // indexes of a system table: only the empty list changes the toolbar
        return state.rows ? std::nullopt : std::optional<std::string>("DDDDDD");
    // Tested before the selection, so a selection flag left set on an empty list has no effect.
    if (!state.rows)
        return entry->noRows;
    if (!state.selection)
        return entry->noSelection;
    // Reached with a selection alone. An invalidated segment in it turns the fourth letter from D
    // to E, giving DDDEEE where valid segments give DDDDEE.
    if (title == QLatin1String("Segments") && state.invalidatedSelected)
        return "DDDEEE";
    return entry->selection;
}

} // namespace arkadmin
