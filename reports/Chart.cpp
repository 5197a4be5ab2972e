#include "reports/Chart.h"

#include "reports/Main.h"

#include <QAction>
#include <QDateTime>

namespace arkeo {

TfrmChart::TfrmChart(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmChart"));
}

bool TfrmChart::Setup(TfrmMain& main)
{
    return TWorkingWindow::Setup(main);
}

bool TfrmChart::BuildReport()
{
    // FIXME: the collection of the report's values and the chart drawing come with the chart's own work; the
    // window shows its title meanwhile.
    const QDateTime now = QDateTime::currentDateTime();
    ChartDef.CreatedDate = now.date().toString(QStringLiteral("M/d/yyyy")).toStdString().substr(0, MaxCreatedText);
    ChartDef.CreatedTime = now.time().toString(QStringLiteral("h:mm:ss AP")).toStdString().substr(0, MaxCreatedText);
    const TReportDef* report = reportDef(ChartDef.ReportNumber);
    setWindowTitle(report ? QString::fromStdString(std::string(report->Name)) : QStringLiteral("Report"));
    return true;
}

void TfrmChart::UpdateChartActions()
{
    TfrmMain* frame = main();
    if (!frame)
        return;
    for (QAction* action :
         {frame->aReportTools, frame->aExport, frame->aPrint, frame->aSaveLayout, frame->aPoint, frame->aHelp})
        action->setEnabled(true);
    frame->aZoomIn->setEnabled(false);
    frame->aZoomOut->setEnabled(false);
    frame->aPoint->setChecked(m_pointReadout);
}

bool TfrmChart::PointReadoutAllowed()
{
    // FIXME: the chart styles that allow the readout are decided with the chart drawing; until then none does.
    return false;
}

void TfrmChart::PrintWindow(QPrinter& printer)
{
    printImage(printer);
}

} // namespace arkeo
