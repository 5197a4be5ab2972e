// The older build's readers of the status window's plain-text statistics: the keyword lines of the storage
// manager's MONITOR output and the user records of SHOW USER /FULL. A line is ended by "\" (pushes and replies) or a
// line feed; an item is "NAME=value", a value in double quotes may hold blanks. No Qt: the window puts the values
// into its lists, and the fuzz tree can read them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! The "NAME=value" items of a text, by name (upper case as sent); the first of a name counts.
class PlainMonitorText
{
public:
    explicit PlainMonitorText(std::string_view text);

    bool has(std::string_view name) const { return m_items.find(std::string(name)) != m_items.end(); }
    //! The value, empty when the text holds no such item.
    std::string text(std::string_view name) const;
    //! Whether any item of the text belongs to the monitor document's element of that name (HGSUSE, HGSSTOR); the
    //! plain output has no rows, so the elements of rows (HGSDRV, HGSLIB, HGSNET, HGSPERF) never do.
    bool holdsElement(std::string_view element) const;

private:
    std::map<std::string, std::string, std::less<>> m_items;
};

//! One user of a plain SHOW USER listing.
struct PlainUserRecord
{
    std::string aid, uid, group, vset, fset, console, command, privilege;
};

//! The users of a plain SHOW USER /FULL listing: a record begins with a line that does not begin with a blank and
//! goes on with the lines that do. Lines without AID or UID add no user.
std::vector<PlainUserRecord> readPlainUsers(std::string_view text);

} // namespace arkadmin
