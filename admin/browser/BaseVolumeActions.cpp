// The browser's catalogue operations on volumes and VSETs, VSET creation and the VSET filter. The operations take
// the one selected row of the volume list or of the VSET list; their dialogs run the operation in a task window or
// hand it to the schedule, so nothing is listed again afterwards. After a VSET was created the VSETs are listed
// again; the filter's query is run as the VSET list's own.
#include "admin/browser/Base.h"
#include "admin/browser/ReqKinds.h"

#include "ui/Beep.h"

namespace arkadmin {

namespace {

//! The one selected row; null (and a beep) unless exactly one is selected.
const ui::TListItem* oneRow(const ui::TListView& list)
{
    if (list.selCount() != 1) {
        ui::beep();
        return nullptr;
    }
    return list.selected();
}

//! A volume's id up to its first ":" (the whole caption when it has none).
QString withoutSide(const QString& caption)
{
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    return colon < 0 ? caption : caption.left(colon);
}

} // namespace

void TfrmBase::UncatalogVolume()
{
    if (const ui::TListItem* row = oneRow(*lvGeneral))
        runStorageDialog(StorageDialogKind::VolumeUncatalog, {withoutSide(row->Caption())});
}

void TfrmBase::UncatalogVSET()
{
    if (const ui::TListItem* row = oneRow(*lvVSETs))
        runStorageDialog(StorageDialogKind::VSETUncatalog, {row->Caption()});
}

void TfrmBase::CatalogVSET()
{
    if (const ui::TListItem* row = oneRow(*lvVSETs))
        runStorageDialog(StorageDialogKind::VSETCatalog, {row->Caption()});
}

void TfrmBase::CatalogVolumeVSET()
{
    if (const ui::TListItem* row = oneRow(*lvGeneral))
        runStorageDialog(StorageDialogKind::VSETCatalog, {row->SubItem(0)}); // the volume's VSET
}

void TfrmBase::ValidateVolume()
{
    if (const ui::TListItem* row = oneRow(*lvGeneral))
        runStorageDialog(StorageDialogKind::VolumeValidate, {row->Caption()});
}

void TfrmBase::CreateVSET()
{
    if (!runStorageDialog(StorageDialogKind::VSETCreate, {}))
        return;
    tvQNObjects->Tag = TreeContext::Lists;
    ListVSETs("*", true);
}

void TfrmBase::CloneVSET()
{
    const ui::TListItem* row = oneRow(*lvVSETs);
    if (!row || !runStorageDialog(StorageDialogKind::VSETClone, {row->Caption()}))
        return;
    tvQNObjects->Tag = TreeContext::Lists;
    ListVSETs("*", true);
}

void TfrmBase::FilterVSETs()
{
    const QPointer<TfrmBase> self(this);
    const std::optional<QString> query = openStorageDialog(*this, StorageDialogKind::VSETFilter, {});
    if (!self || !query || query->isEmpty())
        return;
    screenCursor(ui::Cursor::HourGlass);
    clearList(lvVSETs);
    ItemCount = 0;
    lvVSETs->setColumnCaption(0, QStringLiteral("VSET Name*"));
    setStatusText(QStringLiteral(" Requesting VSET information..."));
    setTitle(QStringLiteral("  Volume Sets"));
    bringToFront(lvVSETs);
    tvQNObjects->Tag = TreeContext::Category;
    sendListCommand(ReqKind::VSETList, lvVSETs, query->toStdString());
}

void TfrmBase::EraseVolume()
{
    if (const ui::TListItem* row = oneRow(*lvGeneral))
        runStorageDialog(StorageDialogKind::VolumeErase, {withoutSide(row->Caption())});
}

void TfrmBase::EraseVSET()
{
    if (const ui::TListItem* row = oneRow(*lvVSETs))
        runStorageDialog(StorageDialogKind::VSETErase, {row->Caption()});
}

} // namespace arkadmin
