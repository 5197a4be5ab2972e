// TfrmBase: printing the list in front as a list report, by the pop-up menu's list kind.
#include "admin/browser/Base.h"

#include "admin/browser/PrintKinds.h"
#include "admin/frame/ListReport.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Beep.h"
#include "ui/Report.h"

#include <QDateTime>
#include <QLocale>
#include <QStackedWidget>

namespace arkadmin {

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
    const std::optional<PrintEntry> entry = printEntry(RClickKind, names);
    if (!entry) {
        ui::beep();
        return;
    }
    const int columns = entry->columns > 0 ? entry->columns : list->columnCount() - entry->leftOut;
    if (const std::optional<QString> error = reportSetupError(columns, list->columnCount())) {
        GenFuncs::ShowErrorBox(error->toStdString());
        return;
    }
    const QString source =
        QString::fromStdString(frmMain && frmMain->Intf() ? frmMain->Intf()->SystemName : std::string());
    ListReportSetup setup;
    setup.titleTop = entry->database ? "Database: " + names.database : QString();
    setup.title = entry->subTitle;
    setup.dataSource = source;
    setup.columns = columns;
    setup.spread = entry->keepSpread;
    setup.totalTemplate = entry->totalCaption;
    setup.orientation = entry->orientation;
    setup.pixelsPerInch = PixelsPerInch;
    setup.printedAt = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    ui::report::Report report = listReport(*list, setup);
    report.title = "Arkelon " + source + entry->titleSuffix;
    const ui::report::Document document = ui::report::layout(report);
    if (!frmMain)
        return;
    const QPointer<TfrmBase> alive(this);
    ui::report::preview(document, frmMain->printer()); // modal: the browser may have closed meanwhile
    if (alive)
        tvQNObjects->setFocus();
}

} // namespace arkadmin
