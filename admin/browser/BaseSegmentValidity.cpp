// The validity of a table's load segments: Invalidate... and Revalidate... on the segment list update the selected
// segments' catalogue rows one after another, each reply starting the next, and list the segments again at the end.
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseObjectStatements.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/SQLPieces.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/TreeView.h"

namespace arkadmin {

namespace {

constexpr uint8_t kValidityChanged = 47;

} // namespace

void TfrmBase::miInvalidateClick(bool invalidate)
{
    const QPointer<TfrmBase> self(this);
    const bool go = GenFuncs::ConfirmBox("Change validation state for all selected segments?", ui::ModalResult::Cancel);
    if (!self || !go)
        return;
    screenCursor(ui::Cursor::HourGlass);
    ChangeNextSegmentValidity(invalidate);
}

void TfrmBase::ChangeNextSegmentValidity(bool invalidate)
{
    ui::TListItem* row = lvSegments->selected();
    if (!row) {
        ListSegments(lvSegments->Hint.toStdString());
        return;
    }
    row->setSelected(false);
    InvalidateSegments = invalidate;
    const auto* table = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr;
    const std::optional<std::string> statement =
        segmentValidityUpdate(table ? table->ID : std::string(), row->SubItem(3).toStdString(), invalidate,
                              formatDateTime(Clock(), "mm/dd/yyyy hh:nn:ss"));
    if (!statement) {
        screenCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox("The segment " + row->SubItem(3).toStdString() + " has no valid id.");
        return;
    }
    sendDatabaseStatement(kValidityChanged, *statement);
}

void TfrmBase::SegmentValidityChanged(std::span<const uint8_t> message)
{
    if (!firstPiece(message))
        return;
    if (readSQLHeader(message).error != 0) {
        // The loop stops: the rows not reached stay selected.
        screenCursor(ui::Cursor::Default);
        frmMain->CheckDBError(message);
        return;
    }
    ChangeNextSegmentValidity(InvalidateSegments);
}

} // namespace arkadmin
