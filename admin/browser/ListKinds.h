// TBaseListKind (BaseListKind) and the column layouts of lvGeneral: the kinds of the browser's lists (lvGeneral's list
// kind and the pop-up menu's Tag) and, for each kind shown in lvGeneral, its columns. The layouts depend on the
// releases of the storage manager and the relational manager, on the screen's pixels per inch (the first column of each
// layout scales with it) and, for the privilege lists, on the object; they never read the screen themselves.
#pragma once

#include "ui/ListView.h"

#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

namespace BaseListKind {
inline constexpr int Accounts = 1;
inline constexpr int DatabaseColumns = 7;
inline constexpr int DBAccounts = 11;
inline constexpr int Databases = 12;
inline constexpr int Devices = 13;
inline constexpr int Files = 14;
inline constexpr int FSETs = 15;
inline constexpr int Groups = 16;
inline constexpr int Indexes = 18;
inline constexpr int LockedFiles = 19;
inline constexpr int Category = 21;
inline constexpr int Tree = 22;
inline constexpr int SegmentFiles = 23;
inline constexpr int Segments = 24;
inline constexpr int Synonyms = 25;
inline constexpr int Tables = 27;
inline constexpr int TableColumns = 28;
inline constexpr int TablePrivileges = 30;
inline constexpr int Tablespaces = 33;
inline constexpr int ViewPrivileges = 34;
inline constexpr int Views = 35;
inline constexpr int Volumes = 36;
inline constexpr int VSETs = 37;
inline constexpr int OwnerAccountTest = 201;
inline constexpr int SegmentGroupsTest = 202;
inline constexpr int SegmentIntegrityTest = 203;
inline constexpr int SubspaceTest = 204;
} // namespace BaseListKind

//! What a layout depends on besides its kind.
struct LayoutContext
{
    std::string qnRelease;         //!< the storage manager's release
    std::string qdRelease;         //!< the relational manager's release (empty: none)
    int pixelsPerInch = 96;        //!< the screen's
    bool systemTablespace = false; //!< kind 30: the table is in the tablespace "SYSTEM"
    bool systemView = false;       //!< kind 34: the view is a system view
    bool olderBuild = false;       //!< the older build: no LOB columns, no index compression status
};

struct ListLayout
{
    std::vector<ui::TListColumn> columns; //!< empty for an unknown kind
    bool gridLines = true;
    bool backImage = false; //!< the Back picture at the right of the title
};

//! The columns of lvGeneral for the list kind.
ListLayout listLayout(int kind, const LayoutContext& context);

//! The sub-item positions of the file list's Group and VSET columns (3 and 4; 5 and 6 from storage-manager
//! release 5.6, which adds two date columns before them).
struct FileColumnIndexes
{
    int group;
    int vset;
};
FileColumnIndexes fileColumnIndexes(const std::string& qnRelease);

//! The first caption of a filtered list: "<caption>: <filter>" ("Account ID: A*"); with starIsPlain the filter "*"
//! (everything) leaves the caption plain. A first caption that differs from the layout's marks a filtered list.
QString filteredCaption(const QString& caption, std::string_view filter, bool starIsPlain = true);

//! The unfiltered first caption of a list kind whose list a filter can change: the fixed lists of accounts, groups
//! and VSETs (1, 16, 37) and the FSET, synonym, table, view and volume lists (15, 25, 27, 35, 36); empty for others.
QString plainFirstCaption(int kind);

//! The list of the kind is filtered: its first caption is no longer the plain one. Kinds without a filter, and a list
//! without columns, are never filtered.
bool isFilteredList(const ui::TListView& list, int kind);

} // namespace arkadmin
