// The browser's actions on its volume and VSET lists that open the properties and settings dialogs, and the seam
// that opens them (StorageDialogs.h).
#include "admin/browser/Base.h"
#include "admin/browser/StorageDialogs.h"

#include "ui/Beep.h"

namespace arkadmin {

namespace {

// The holder is created at its first use, so an opener can be installed at any time, even from
// another file's static initialisation. Until then it is empty.
StorageDialogOpener& installedOpener()
{
    static StorageDialogOpener opener;
    return opener;
}

constexpr const char* kMultiple = "Multiple...";

} // namespace

void setStorageDialogOpener(StorageDialogOpener opener)
{
    installedOpener() = std::move(opener);
}

// An empty holder is not called, since calling an empty std::function would throw; the
// std::nullopt tells the caller that no dialog ran.
std::optional<QString> openStorageDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)
{
    if (const StorageDialogOpener& opener = installedOpener())
        return opener(browser, kind, preset);
    return std::nullopt;
}

// True only for the exact hint "Modified", on which SetVolumes and SetVSETs list again; the
// properties dialogs ignore the result.
bool TfrmBase::runStorageDialog(StorageDialogKind kind, const StorageDialogPreset& preset)
{
    // The QPointer becomes null if the browser is destroyed while the dialog is open. The false
    // returned then also keeps SetVolumes and SetVSETs from touching their members.
    const QPointer<TfrmBase> self(this);
    const std::optional<QString> hint = openStorageDialog(*this, kind, preset);
    if (!self)
        return false; // went with the dialog's modal loop
    if (!hint) {
        standIn("StorageDialog");
        return false;
    }
    return *hint == QLatin1String("Modified");
}

void TfrmBase::ShowVolumeProps()
{
    if (lvGeneral->selCount() != 1) {
        ui::beep();
        return;
    }
    runStorageDialog(StorageDialogKind::VolumeProperties, {lvGeneral->selected()->Caption()});
}

void TfrmBase::SetVolumes()
{
    const int selected = lvGeneral->selCount();
    if (selected == 0) {
        ui::beep();
        return;
    }
    const QString name = selected > 1 ? QString::fromUtf8(kMultiple) : lvGeneral->selected()->Caption();
    // A list that came from a query is repeated from its Hint; with an empty Hint, ListVolumes
    // asks for all volumes of all VSETs.
    if (runStorageDialog(StorageDialogKind::VolumeSettings, {name}))
        ListVolumes(lvGeneral->Hint.toStdString(), "*", true, "*");
}

void TfrmBase::ShowVSETProps()
{
    if (lvVSETs->selCount() != 1) {
        ui::beep();
        return;
    }
    runStorageDialog(StorageDialogKind::VSETProperties, {lvVSETs->selected()->Caption()});
}

void TfrmBase::SetVSETs()
{
    const int selected = lvVSETs->selCount();
    if (selected == 0) {
        ui::beep();
        return;
    }
    // With several rows selected this name stays and narrowed keeps its default; the kind in the
    // first sub-item is read for a single row only.
    StorageDialogPreset preset{QString::fromUtf8(kMultiple)};
    if (selected == 1) {
        const ui::TListItem* row = lvVSETs->selected();
        preset.name = row->Caption();
        // Only a primary VSET has archive and backup VSETs.
        preset.narrowed = row->SubItem(0).compare(QLatin1String("Primary"), Qt::CaseInsensitive) != 0;
    }
    if (runStorageDialog(StorageDialogKind::VSETSettings, preset))
        ListVSETs("*", true);
}

} // namespace arkadmin
