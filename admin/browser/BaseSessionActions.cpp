// The browser's move, import and export of volumes and VSETs, which run in sessions of their own. An operation
// that started and waits for its operator brings the status window to the front (the dialog's opener does so).
#include "admin/browser/Base.h"
#include "admin/browser/StorageDialogs.h"

#include "ui/Beep.h"

namespace arkadmin {

namespace {

//! The one selected VSET row as a preset; std::nullopt (and a beep) unless exactly one is selected.
std::optional<StorageDialogPreset> oneVSET(const ui::TListView& list)
{
    if (list.selCount() != 1) {
        ui::beep();
        return std::nullopt;
    }
    return StorageDialogPreset{list.selected()->Caption()};
}

} // namespace

void TfrmBase::MoveVolume()
{
    standIn("MoveVolume");
}

void TfrmBase::MoveVSET()
{
    if (const std::optional<StorageDialogPreset> preset = oneVSET(*lvVSETs))
        runStorageDialog(StorageDialogKind::VSETMove, *preset);
}

void TfrmBase::ImportIntoVSET()
{
    if (const std::optional<StorageDialogPreset> preset = oneVSET(*lvVSETs))
        runStorageDialog(StorageDialogKind::VSETImportInto, *preset);
}

void TfrmBase::ImportVSET()
{
    runStorageDialog(StorageDialogKind::VSETImport, {});
}

void TfrmBase::ExportVolume()
{
    if (lvGeneral->selCount() != 1) {
        ui::beep();
        return;
    }
    const ui::TListItem* row = lvGeneral->selected();
    // The volume without its side; the VSET from the row's first column.
    StorageDialogPreset preset{row->Caption().section(QLatin1Char(':'), 0, 0)};
    preset.hint = row->SubItem(0);
    runStorageDialog(StorageDialogKind::VolumeExport, preset);
}

void TfrmBase::ExportVSET()
{
    if (const std::optional<StorageDialogPreset> preset = oneVSET(*lvVSETs))
        runStorageDialog(StorageDialogKind::VSETExport, *preset);
}

} // namespace arkadmin
