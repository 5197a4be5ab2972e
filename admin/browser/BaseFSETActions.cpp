// The browser's actions that open the FSET dialogs: Properties, Set and Partitions on the FSET list's selection,
// Create and Clone, and Filter List, which runs the filtered FSET list the dialog builds. After a dialog's
// "Modified" the FSETs of the VSET the list last asked for are listed again.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/TextRoutines.h"

#include "ui/Beep.h"

namespace arkadmin {

namespace {

// Fills a StorageDialogPreset from the list's or the tree's selection and opens the matching
// storage dialog with it. Properties and Partitions end there. Set, Create and Clone request the
// list again when runStorageDialog returns true, with the VSET taken from lvGeneral's Hint, where
// the last request is kept. Filter differs: its dialog returns a command text, which is sent as
// the new list request.
constexpr const char* kMultiple = "Multiple...";

//! The one selected FSET row as a preset; std::nullopt (and a beep) unless exactly one is selected.
std::optional<StorageDialogPreset> oneFSET(const ui::TListView& list)
{
    // Exactly one row also guarantees that selected() can be dereferenced below and by CloneFSET
    // afterwards.
    if (list.selCount() != 1) {
        ui::beep();
        return std::nullopt;
    }
    StorageDialogPreset preset{list.selected()->Caption()};
    preset.file.name = preset.name.toStdString();
    preset.file.vset = list.selected()->SubItem(0).toStdString();
    return preset;
}

} // namespace

void TfrmBase::ShowFSETProps()
{
    if (const std::optional<StorageDialogPreset> preset = oneFSET(*lvGeneral))
        runStorageDialog(StorageDialogKind::FSETProperties, *preset);
}

void TfrmBase::ShowFSETPartitions()
{
    if (const std::optional<StorageDialogPreset> preset = oneFSET(*lvGeneral))
        runStorageDialog(StorageDialogKind::FSETPartitions, *preset);
}

void TfrmBase::SetFSETs()
{
    // Any number of rows from one upwards will do here, unlike the actions that go through
    // oneFSET.
    if (lvGeneral->selCount() == 0) {
        ui::beep();
        return;
    }
    StorageDialogPreset preset{lvGeneral->selCount() > 1 ? QString::fromUtf8(kMultiple)
                                                         : lvGeneral->selected()->Caption()};
    // With several rows selected the name reads "Multiple...", but the VSET is still that of the
    // first selected row.
    preset.file.vset = lvGeneral->selected()->SubItem(0).toStdString();
    if (!runStorageDialog(StorageDialogKind::FSETSettings, preset))
        return;
    tvQNObjects->Tag = TreeContext::Category;
    // The list is repeated for the VSET it was requested with, not for the one of the selected
    // row.
    ListFSETs("*", GenFuncs::GetKeywordValue("VSET", lvGeneral->Hint.toStdString()));
}

void TfrmBase::CreateFSET()
{
    StorageDialogPreset preset;
    const ui::TTreeNode* node = tvQNObjects->Selected();
    // Without a selected node, or on a top-level node, the dialog opens with an empty preset.
    if (const ui::TTreeNode* parent = node ? node->Parent() : nullptr) {
        preset.file.vset = parent->Text().toStdString();
        // The directory is filled in only if the parent node really carries VSET data; the cast
        // gives null for other data and the directory stays empty.
        if (const auto* info = dynamic_cast<const TVSETInfo*>(parent->Data()))
            preset.directory = info->Directory;
    }
    if (!runStorageDialog(StorageDialogKind::FSETCreate, preset))
        return;
    tvQNObjects->Tag = TreeContext::Lists;
    ListFSETs("*", GenFuncs::GetKeywordValue("VSET", lvGeneral->Hint.toStdString()));
}

void TfrmBase::CloneFSET()
{
    std::optional<StorageDialogPreset> preset = oneFSET(*lvGeneral);
    if (!preset)
        return;
    preset->directory = lvGeneral->selected()->SubItem(1).toStdString();
    if (!runStorageDialog(StorageDialogKind::FSETClone, *preset))
        return;
    tvQNObjects->Tag = TreeContext::Category;
    ListFSETs("*", GenFuncs::GetKeywordValue("VSET", lvGeneral->Hint.toStdString()));
}

void TfrmBase::FilterFSETs()
{
    StorageDialogPreset preset;
    const ui::TTreeNode* node = tvQNObjects->Selected();
    if (const ui::TTreeNode* parent = node ? node->Parent() : nullptr)
        preset.file.vset = parent->Text().toStdString();
    const QPointer<TfrmBase> self(this);
    // The dialog is opened directly because its returned text is needed here, not just whether
    // something was modified.
    const std::optional<QString> query = openStorageDialog(*this, StorageDialogKind::FSETFilter, preset);
    // The form is tested first, as it may have gone with the dialog. A cancelled or empty query
    // leaves the present list untouched.
    if (!self || !query || query->isEmpty())
        return;
    screenCursor(ui::Cursor::HourGlass);
    setTitle(QStringLiteral("  File Sets"));
    clearGeneralList(BaseListKind::FSETs);
    // The blank after the asterisk makes this match a bare wildcard only: "/VSET=* " marks the
    // heading with an asterisk, "/VSET=*A " does not.
    lvGeneral->setColumnCaption(0, query->contains(QLatin1String("/VSET=* ")) ? QStringLiteral("FSET Name*")
                                                                              : QStringLiteral("FSET Name"));
    bringToFront(lvGeneral);
    setStatusText(QStringLiteral(" Requesting FSET information..."));
    ItemCount = 0;
    tvQNObjects->Tag = TreeContext::Category;
    sendListCommand(ReqKind::FSETList, lvGeneral, query->toStdString());
}

} // namespace arkadmin
