/*
 * Picks a file's name, group, VSET and version out of one list row. The list kind decides which
 * sub-items are read; sub-item 0 is the column just after the caption, and only the default branch
 * replaces the preset version "0".
 */
#include "admin/browser/FileEntries.h"

#include "admin/browser/ListKinds.h"

#include "ui/ListView.h"

namespace arkadmin {

FileEntry fileEntryOf(const ui::TListItem& row, int listKind, FileListColumns columns)
{
    const auto sub = [&row](int index) { return row.SubItem(index).toStdString(); };
    FileEntry entry{row.Caption().toStdString(), {}, {}, "0"};
    switch (listKind) {
    case BaseListKind::SegmentFiles:
        entry.group = sub(0);
        entry.vset = sub(1);
        break;
    case BaseListKind::SegmentIntegrityTest:
        entry.group = sub(2);
        entry.vset = sub(6);
        break;
    default:
        entry.group = sub(columns.group);
        entry.vset = sub(columns.vset);
        entry.version = sub(0);
        break;
    }
    return entry;
}

} // namespace arkadmin
