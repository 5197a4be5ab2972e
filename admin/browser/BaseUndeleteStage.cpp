// The browser's Undelete and Stage actions on its file lists: Undelete works on the file list's selection and,
// after "Modified", lists the file list's name again with the selected row's group; Stage opens the stage dialog
// for the selected file (a segment's file list means version 0 and its own group column).
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/Main.h"

#include "ui/Beep.h"

#include <QLabel>

namespace arkadmin {

void TfrmBase::UndeleteFiles()
{
    const ui::TListItem* selected = lvGeneral->selected();
    if (!selected) {
        ui::beep();
        return;
    }
    const int groupColumn = frmMain ? frmMain->FileGroupIndex : FileListColumns{}.group;
    const std::string group = selected->SubItem(groupColumn).toStdString();
    if (!runStorageDialog(StorageDialogKind::FileUndelete, {}))
        return;
    ListFiles("SHOW FILE \"" + FileListName + "\" /VSET=" + FileListVSET + " /BRIEF /XML /GROUP=" + group, "", "*",
              "*");
}

void TfrmBase::StageFile()
{
    const ui::TListItem* selected = lvGeneral->selected();
    if (!selected) {
        ui::beep();
        return;
    }
    StorageDialogPreset preset{selected->Caption()};
    const bool segment = pnlTitle->text().contains(QLatin1String("Segment"));
    const int groupColumn = segment ? 0 : (frmMain ? frmMain->FileGroupIndex : FileListColumns{}.group);
    preset.file.name = selected->Caption().toStdString();
    preset.file.version = segment ? std::string(1, '0') : selected->SubItem(0).toStdString();
    preset.file.group = selected->SubItem(groupColumn).toStdString();
    runStorageDialog(StorageDialogKind::FileStage, preset);
}

} // namespace arkadmin
