#include "reports/Chart.h"

#include "reports/Collection.h"
#include "reports/Main.h"
#include "reports/PluginState.h"

#include "ui/DialogService.h"

#include <QAction>
#include <QDateTime>
#include <QPointer>

namespace arkeo {

TfrmChart::TfrmChart(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmChart"));
}

TfrmChart::~TfrmChart() = default;

const TReportData* TfrmChart::reportData() const
{
    return m_collector ? &m_collector->Data : nullptr;
}

bool TfrmChart::Setup(TfrmMain& main)
{
    return TWorkingWindow::Setup(main);
}

bool TfrmChart::BuildReport()
{
    // FIXME: the chart drawing comes with the chart's own work; the window collects the report's data and shows
    // its title meanwhile.
    if (!collectData())
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    ChartDef.CreatedDate = now.date().toString(QStringLiteral("M/d/yyyy")).toStdString().substr(0, MaxCreatedText);
    ChartDef.CreatedTime = now.time().toString(QStringLiteral("h:mm:ss AP")).toStdString().substr(0, MaxCreatedText);
    const TReportDef* report = reportDef(ChartDef.ReportNumber);
    setWindowTitle(report ? QString::fromStdString(std::string(report->Name)) : QStringLiteral("Report"));
    return true;
}

bool TfrmChart::collectData()
{
    const auto box = [](ui::MessageKind kind) {
        return [kind](const std::string& text) { ui::messageBox(kind, QString::fromStdString(text)); };
    };
    TCollectionBoxes boxes{box(ui::MessageKind::Error), box(ui::MessageKind::Information), [](const std::string& text) {
                               return ui::messageBox(ui::MessageKind::Warning, QString::fromStdString(text),
                                                     {ui::ModalResult::Ok, ui::ModalResult::Cancel}) ==
                                      ui::ModalResult::Ok;
                           }};
    QPointer<TfrmChart> self(this);
    auto collector = std::make_unique<TReportCollector>(ChartDef, pluginState().Current.Libraries, std::move(boxes));
    const bool vsets = ChartDef.ReportNumber == 12 || ChartDef.ReportNumber == 23;
    const bool collected = vsets ? collector->CollectVSETData() : collector->CollectPerformanceData();
    // The boxes are modal: the window may have gone meanwhile.
    if (!self)
        return false;
    if (!collected)
        return false;
    m_collector = std::move(collector);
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
