// TfrmBase: printing the list in front as a list report, by the pop-up menu's list kind.
#include "admin/browser/Base.h"

#include "admin/browser/PrintKinds.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/QRptLV.h"

#include "ui/Beep.h"

#include <QPointer>

namespace arkadmin {

// Prints the front list by looking up a PrintEntry for the last pop-up's RClickKind, copying its
// settings into a report form and showing that as a modal preview.
void TfrmBase::PrintList()
{
    auto* list = qobject_cast<ui::TListView*>(frontControl());
    if (!list || list->count() == 0) {
        GenFuncs::ShowErrorBox("There are no items in the list to print.");
        return;
    }
    auto textOf = [](const ui::TTreeNode* node) { return node ? node->Text() : QString(); };
    const PrintNames names{title().trimmed(), textOf(tnCurrDB), textOf(tnCurrTbl), textOf(tnCurrView),
                           QString::fromStdString(VolumeFile)};
    // A kind without an entry cannot be printed and only beeps.
    const std::optional<PrintEntry> entry = printEntry(RClickKind, names);
    if (!entry) {
        ui::beep();
        return;
    }
    if (!frmMain)
        return;
    // A fixed column count wins; otherwise the last leftOut columns are dropped, so 6 columns with
    // leftOut 1 print 5.
    const int columns = entry->columns > 0 ? entry->columns : list->columnCount() - entry->leftOut;
    const QString source = QString::fromStdString(frmMain->Intf() ? frmMain->Intf()->SystemName : std::string());
    auto* report = new TfrmQRptLV(frmMain->pnlClient);
    report->frmMain = frmMain;
    report->Spread = entry->keepSpread;
    report->TotalCaption = entry->totalCaption;
    report->Orientation = entry->orientation;
    report->PixelsPerInch = PixelsPerInch;
    const QString titleTop = entry->database ? "Database: " + names.database : QString();
    // The settings above must be in place before this call, which takes the list.
    if (!report->SetupReport(titleTop, entry->subTitle, columns, list))
        return; // the coding error closed the report form
    const QPointer<TfrmBase> alive(this);
    // The prefix and the entry's suffix enclose the system name, which stays empty without an
    // interface.
    previewAndRelease(report, "Arkelon " + source + entry->titleSuffix); // modal: the browser may close meanwhile
    if (alive)
        tvQNObjects->setFocus();
}

} // namespace arkadmin
