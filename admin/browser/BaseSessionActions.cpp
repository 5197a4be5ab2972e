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

constexpr int kNoCutImage = 19;

void markCut(ui::TListItem* row)
{
    if (row && row->ImageIndex() != kNoCutImage)
        row->setCut(true);
}

} // namespace

void TfrmBase::MoveVolume()
{
    if (lvGeneral->selCount() != 1) {
        ui::beep();
        return;
    }
    // The dialog's Hint: the volume as its caption begins (the id and its side).
    const QString caption = lvGeneral->selected()->Caption();
    StorageDialogPreset preset{caption.left(11)};
    preset.hint = preset.name;
    const QPointer<TfrmBase> self(this);
    const std::optional<QString> hint = openStorageDialog(*this, StorageDialogKind::VolumeMove, preset);
    if (!self)
        return; // went with the dialog's modal loop
    if (!hint) {
        standIn("MoveVolume");
        return;
    }
    if (*hint != QLatin1String("Switch"))
        return;
    // The volume moves with both its sides: the other side is the next row after an "A", else the previous one.
    ui::TListItem* row = lvGeneral->findCaption(caption);
    if (!row)
        return;
    markCut(row);
    const int other = caption.endsWith(QLatin1Char('A')) ? row->Index() + 1 : row->Index() - 1;
    if (other >= 0 && other < lvGeneral->count())
        markCut(lvGeneral->item(other));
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
