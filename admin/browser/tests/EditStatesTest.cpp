// The edit toolbar's letters by the title of the list in front.
#include "admin/browser/EditStates.h"

#include <gtest/gtest.h>

namespace arkadmin {
namespace {

// Checks how the title of the list in front decides which list the edit toolbar acts on and which
// of its buttons are enabled. A table drives editListFor and editStateFor through three states per
// title: no rows, a selected row, and rows without a selection. Rows that depend on more than
// that, and titles that leave the toolbar alone, have tests of their own. The functions take all
// they need as arguments, so no browser is started.
struct Case
{
    const char* title;
    EditList list;
    // Six letters by position, E for enabled and D for disabled.
    const char* noRows;
    const char* selection;
    const char* noSelection;
};

// Some titles carry an object name after a colon, such as "Files in Segment: SEG1", whose letters
// differ from those of plain "Files".
const Case kCases[] = {
    {"Accounts", EditList::Accounts, "DEDDDD", "EEEEEE", "DEDDEE"},
    {"Database Accounts", EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"Database Columns: ARKDB1", EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"Databases", EditList::Databases, "DEDDDD", "DEDDEE", "DEDDEE"},
    {"Fixed Devices", EditList::Devices, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"File Sets", EditList::General, "DEDDDD", "EEEEEE", "DEDDEE"},
    {"Files", EditList::General, "DDDDDD", "EDEEEE", "DDDDEE"},
    {"Files in Segment: SEG1", EditList::General, "DDDDDD", "EDDDEE", "EDDDEE"},
    {"Groups", EditList::Groups, "DEDDDD", "DEDEEE", "DEDDEE"},
    {"Indexes", EditList::General, "DEDDDD", "DEDEEE", "DEDDEE"},
    {"Locked Files", EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"Segments", EditList::Segments, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"Synonyms", EditList::General, "DEDDDD", "DEDEEE", "DEDDEE"},
    {"Tablespaces", EditList::General, "DEDDDD", "DEDEEE", "DEDDEE"},
    {"System Tables", EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"Table Columns", EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"Table Privileges", EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"View Privileges", EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"Segment Integrity Test", EditList::General, "DDDDDD", "DDDDEE", "DDDDEE"},
    {"User Tables", EditList::General, "DEDDDD", "DEEEEE", "DEDDEE"},
    {"Views", EditList::General, "DEDDDD", "DEDEEE", "DEDDEE"},
    {"Volume Sets", EditList::VSETs, "DEDDDD", "EEEEEE", "DEDDEE"},
    {"Volumes", EditList::General, "DDDDDD", "EDDDEE", "DDDDEE"},
};

TEST(EditStates, EveryTitleInItsThreeStates)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(editListFor(c.title), c.list);
        // Members left out of the braces keep their defaults, so the Indexes row here counts as
        // one of a user table.
        EXPECT_EQ(editStateFor(c.title, {.rows = false}), c.noRows);
        EXPECT_EQ(editStateFor(c.title, {.rows = true, .selection = true}), c.selection);
        EXPECT_EQ(editStateFor(c.title, {.rows = true, .selection = false}), c.noSelection);
    }
}

TEST(EditStates, SpecialRows)
{
    // An invalidated segment enables the fourth letter only together with a selection; the next
    // line has the same flag without one and gives the ordinary state.
    EXPECT_EQ(editStateFor("Segments", {.rows = true, .selection = true, .invalidatedSelected = true}), "DDDEEE");
    EXPECT_EQ(editStateFor("Segments", {.rows = true, .selection = false, .invalidatedSelected = true}), "DDDDEE");
    // Indexes of a system table: empty disables all, with rows the toolbar stays as it is.
    EXPECT_EQ(editStateFor("Indexes", {.rows = false, .userTable = false}), "DDDDDD");
    // No value means that the caller is to leave the letters as they are, which differs from
    // "DDDDDD".
    EXPECT_EQ(editStateFor("Indexes", {.rows = true, .selection = true, .userTable = false}), std::nullopt);
    EXPECT_EQ(editStateFor("Indexes", {.rows = true, .selection = false, .userTable = false}), std::nullopt);
}

TEST(EditStates, OtherTitlesLeaveTheToolbar)
{
    // Titles must match in case, so "accounts" fails, and a known beginning is not enough: "Files
    // on Volume V1" is not taken for "Files".
    for (const char* title : {"ARK1 Resources", "Database Resources", "Files on Volume V1", "accounts", ""}) {
        EXPECT_EQ(editListFor(title), std::nullopt) << title;
        EXPECT_EQ(editStateFor(title, {.rows = true}), std::nullopt) << title;
    }
}

} // namespace
} // namespace arkadmin
