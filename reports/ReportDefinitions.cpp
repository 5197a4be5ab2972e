/*
 * Fills a read-only table from the report definitions, one row per report, once in the
 * constructor. Helpers turn the summary code and the mask of refused styles into words. The rows
 * follow the order of ReportDefs(), so row r shows report number r + 1.
 */
#include "reports/ReportDefinitions.h"

#include "reports/ReportDefs.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arkeo {

namespace {

QString text(std::string_view value)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

QString summaryName(int32_t summary)
{
    switch (summary) {
    case SummaryAverage:
        return QStringLiteral("Average");
    case SummaryMaximum:
        return QStringLiteral("Maximum");
    // Any code other than average and maximum reads as "Total".
    default:
        return QStringLiteral("Total");
    }
}

} // namespace

// The mask names what is refused, not what is offered, so 0 lists each style. Only three styles
// have a refusal flag; those between them are listed whatever the mask holds.
QString offeredStyles(int32_t noStyles)
{
    QStringList styles;
    for (int32_t style = StyleCorrelation; style <= StyleUnitSummary; ++style) {
        const bool refused = (style == StyleCorrelation && (noStyles & NoCorrelation)) ||
                             (style == StyleDistribution && (noStyles & NoDistribution)) ||
                             (style == StyleUnitSummary && (noStyles & NoUnitSummary));
        if (!refused)
            styles << text(StyleNames[size_t(style)]);
    }
    return styles.join(QStringLiteral(", "));
}

TfrmReportDefinitions::TfrmReportDefinitions(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmReportDefinitions"));
    setWindowTitle(QStringLiteral("Report Definitions"));
    // The table has ReportCount rows, the size of the array behind ReportDefs(), so the loop below
    // fills it exactly.
    tblReports = new QTableWidget(ReportCount, 4, this);
    tblReports->setObjectName(QStringLiteral("tblReports"));
    tblReports->setHorizontalHeaderLabels(
        {QStringLiteral("Report"), QStringLiteral("Description"), QStringLiteral("Summary"), QStringLiteral("Styles")});
    tblReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblReports->setWordWrap(true);
    int row = 0;
    for (const TReportDef& report : ReportDefs()) {
        tblReports->setItem(row, 0, new QTableWidgetItem(text(report.Name)));
        tblReports->setItem(row, 1, new QTableWidgetItem(text(report.Description)));
        tblReports->setItem(row, 2, new QTableWidgetItem(summaryName(report.Summary)));
        tblReports->setItem(row, 3, new QTableWidgetItem(offeredStyles(report.NoStyles)));
        ++row;
    }
    // The description takes the spare width, and its text wraps, so the row heights are then
    // fitted to the contents.
    tblReports->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tblReports->resizeRowsToContents();
    auto* btnOK = new QPushButton(QStringLiteral("OK"), this);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    // The single button also serves as the cancel button, as there is nothing to discard.
    setCancelButton(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tblReports);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    resize(900, 600);
}

} // namespace arkeo
