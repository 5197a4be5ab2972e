// The file an entry of the browser's general list names, read from the columns of its list kind: in the file
// list the group and VSET are at the columns the main form keeps (FileGroupIndex, FileVSETIndex) and the version
// is the first sub-item; a table segment's file list and the integrity test's file list have their own columns
// and always mean version 0.
//
// Threading: GUI thread only.
#pragma once

#include <string>

namespace ui {
class TListItem;
}

namespace arkadmin {

struct FileEntry
{
    std::string name;
    std::string group;
    std::string vset;
    std::string version;
};

//! The sub-item positions of the file list's Group and VSET columns.
struct FileListColumns
{
    int group = 3;
    int vset = 4;
};

//! The entry of the row in a list of that kind (14, 23 or 203; another kind reads as the file list).
FileEntry fileEntryOf(const ui::TListItem& row, int listKind, FileListColumns columns);

//! The image of the heading and message rows of the integrity test's lists, which name no file.
inline constexpr int kHeadingRowImage = 17;

} // namespace arkadmin
