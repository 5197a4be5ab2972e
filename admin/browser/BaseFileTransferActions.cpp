// The browser's Copy/Move on the file list: a file copied or moved between the workstation and the storage manager.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/Main.h"

#include "ui/Beep.h"

namespace arkadmin {

namespace {

bool sameFile(const ui::TListItem& row, int listKind, FileListColumns columns, const FileEntry& file)
{
    const FileEntry entry = fileEntryOf(row, listKind, columns);
    return entry.name == file.name && entry.version == file.version && entry.group == file.group &&
           entry.vset == file.vset;
}

} // namespace

void TfrmBase::CopyMoveFile()
{
    if (lvGeneral->selCount() != 1 || !frmMain) {
        ui::beep();
        return;
    }
    const ui::TListItem& row = *lvGeneral->selected();
    const FileListColumns columns{frmMain->FileGroupIndex, frmMain->FileVSETIndex};
    StorageDialogPreset preset{row.Caption()};
    preset.file = fileEntryOf(row, ListKind, columns);
    preset.hint = QStringLiteral("/VERS=%1 /GROUP=%2 /VSET=%3 /SIZE=%4")
                      .arg(row.SubItem(0), row.SubItem(columns.group), row.SubItem(columns.vset), row.SubItem(1));
    const int kind = ListKind;
    if (!runStorageDialog(StorageDialogKind::FileCopyMove, preset))
        return;
    // The file was moved to the workstation and deleted: its row goes, if the list still holds it.
    for (int index = lvGeneral->count() - 1; index >= 0; --index)
        if (ui::TListItem* item = lvGeneral->item(index); item && sameFile(*item, kind, columns, preset.file)) {
            lvGeneral->deleteItem(item);
            break;
        }
}

} // namespace arkadmin
