// Delete on the file list and the segment integrity test: the delete dialog deletes the selected files and says
// how the list should follow. "Single" removes the deleted row, and on the file list the older versions of the
// same name move up one (-2 becomes -1); "Multi" lists the files again with the list's last request.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"

#include "ui/Beep.h"

namespace arkadmin {

void TfrmBase::DeleteFiles()
{
    ui::TListItem* row = lvGeneral->selected();
    if (!row) {
        ui::beep();
        return;
    }
    const bool integrityTest = RClickKind == BaseListKind::SegmentIntegrityTest;
    const QString name = row->Caption();
    bool isNumber = false;
    const int version = row->SubItem(0).toInt(&isNumber);
    StorageDialogPreset preset{name};
    preset.narrowed = integrityTest;
    const QPointer<TfrmBase> self(this);
    const std::optional<QString> result = openStorageDialog(*this, StorageDialogKind::FileDelete, preset);
    if (!self)
        return; // went with the dialog
    if (!result) {
        standIn("DeleteFiles");
        return;
    }
    // The dialog may have removed rows meanwhile: the deleted row is found again by its name and version.
    const auto deletedRow = [&]() -> ui::TListItem* {
        for (int index = 0; index < lvGeneral->count(); ++index) {
            ui::TListItem* candidate = lvGeneral->item(index);
            if (candidate->Caption() == name && (integrityTest || candidate->SubItem(0).toInt() == version))
                return candidate;
        }
        return nullptr;
    };
    if (integrityTest) {
        if (*result == QLatin1String("Single"))
            if (ui::TListItem* deleted = deletedRow())
                lvGeneral->deleteItem(deleted);
        lvGeneral->setFocus();
        return;
    }
    if (*result == QLatin1String("Multi")) {
        const std::string request = lvGeneral->Hint.toStdString();
        lvGeneral->clear();
        ListCount = 0;
        TotalKB = 0;
        sendListCommand(ReqKind::FileList, lvGeneral, request);
    } else if (*result == QLatin1String("Single")) {
        if (ui::TListItem* deleted = deletedRow())
            lvGeneral->deleteItem(deleted);
        if (!isNumber)
            return;
        for (int index = 0; index < lvGeneral->count(); ++index) {
            ui::TListItem* other = lvGeneral->item(index);
            bool otherNumber = false;
            const int otherVersion = other->SubItem(0).toInt(&otherNumber);
            if (other->Caption() == name && otherNumber && otherVersion < version)
                other->setSubItem(0, QString::number(otherVersion + 1));
        }
    }
}

} // namespace arkadmin
