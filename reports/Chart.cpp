#include "reports/Chart.h"

#include "reports/ChartExport.h"
#include "reports/ChartStyles.h"
#include "reports/Collection.h"
#include "reports/Main.h"
#include "reports/PluginState.h"

#include "ui/ChartWidget.h"
#include "ui/DialogService.h"
#include "ui/FileChooser.h"

#include <QAction>
#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace arkeo {

namespace {

void informationBox(const char* text)
{
    ui::messageBox(ui::MessageKind::Information, QString::fromLatin1(text));
}

//! The form's initial settings of the chart control.
void initialSettings(ui::ChartWidget& chart)
{
    ui::ChartSettings& settings = chart.settings();
    settings.graphType = 6;
    settings.background = 15;
    settings.cageColour = 8;
    settings.overlayStyle = 4;
    chart.model().leftAxis = {1000, 10, 2};
}

} // namespace

TfrmChart::TfrmChart(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(QStringLiteral("Arkelon/EO Chart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GSGraph1 = new ui::ChartWidget(this);
    GSGraph1->setObjectName(QStringLiteral("GSGraph1"));
    GSGraph1->hide();
    initialSettings(*GSGraph1);
    GSGraph1->afterPaint = [this](QPainter& painter, const ui::ChartGeometry&) { paintTexts(painter); };
    layout->addWidget(GSGraph1);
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
    if (ChartDef.ReportNumber != ActivityLogGraphReport && !collectData())
        return false;
    static const TReportData noData;
    const TReportData& data = m_collector ? m_collector->Data : noData;
    QPointer<TfrmChart> self(this);
    TChartStyles styles(
        GSGraph1->model(), ChartDef, data, m_collector ? m_collector->PeriodCount : 0, pluginState().Current.Libraries,
        [](const std::string& text) { ui::messageBox(ui::MessageKind::Error, QString::fromStdString(text)); });
    const bool built = styles.BuildChartStyle();
    if (!self || !built)
        return false;
    m_xMax = styles.XMax;
    m_yMax = styles.YMax;
    m_labelCount = styles.LabelCount;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    ChartDef.CreatedDate = locale.toString(now.date(), QLocale::ShortFormat).toStdString().substr(0, MaxCreatedText);
    ChartDef.CreatedTime = locale.toString(now.time(), QLocale::LongFormat).toStdString().substr(0, MaxCreatedText);
    applyFormat();
    if (!self)
        return false;
    setTitles();
    if (ChartDef.ReportNumber != ActivityLogGraphReport)
        styles.BuildSubtitle();
    GSGraph1->mouseEvents = true;
    GSGraph1->show();
    GSGraph1->redraw();
    return true;
}

void TfrmChart::useLineGraph()
{
    ui::ChartSettings& settings = GSGraph1->settings();
    settings.graphType = 6;
    settings.graphStyle = 0;
    settings.thickLines = 0;
    settings.gridStyle = 1;
    ChartDef.Format = 3;
}

void TfrmChart::applyFormat()
{
    ui::ChartModel& model = GSGraph1->model();
    ui::ChartSettings& settings = GSGraph1->settings();
    const bool fewPoints = model.numPoints() < 62 && ChartDef.OverlayMeasure == 0;
    switch (ChartDef.Format) {
    case 1:
    case 2:
        if (model.numPoints() > 750) {
            informationBox(ChartDef.Format == 1 ? "Too many points to graph as area chart.  Defaulting to line graph."
                                                : "Too many points to graph as bar chart.  Defaulting to line graph.");
            useLineGraph();
            break;
        }
        settings.graphType = ChartDef.Format == 1 ? (fewPoints ? 14 : 8) : (fewPoints ? 4 : 3);
        settings.graphStyle = ChartDef.Format == 1 ? 0 : 2;
        settings.true3D = 0;
        settings.gridStyle = 1;
        break;
    case 3:
        useLineGraph();
        break;
    case 4:
        if (model.numPoints() >= 2 && model.numSets() >= 2) {
            informationBox("Unable to graph as pie chart.  Defaulting to line graph.");
            useLineGraph();
            break;
        }
        if (model.numPoints() == 1 && model.numSets() > 1) {
            // One period of several sets: the sets become the slices of one pie.
            const int sets = model.numSets();
            std::vector<std::optional<double>> values;
            std::vector<QString> legends;
            for (int set = 1; set <= sets; ++set) {
                values.push_back(model.value(set, 1));
                legends.push_back(model.legendText(set));
            }
            model.setNumPoints(sets);
            model.setNumSets(1);
            model.setThisSet(1);
            for (int set = 1; set <= sets; ++set) {
                if (values[size_t(set - 1)])
                    model.setGraphData(set, *values[size_t(set - 1)]);
                model.setLabelText(set, legends[size_t(set - 1)]);
            }
        }
        settings.graphType = 2;
        settings.fontSize[2] = -100;
        settings.pieLabels = 1;
        break;
    case 5:
        if (model.numPoints() > 100 && ChartDef.Style == StyleTrend) {
            informationBox("Unable to graph as scatter chart.  Defaulting to line graph.");
            useLineGraph();
            break;
        }
        settings.graphType = 9;
        settings.symbolPerSet = 1;
        settings.gridStyle = 3;
        break;
    default:
        break;
    }
    model.xAxis.style = 2;
    if (model.numPoints() <= 62 || ChartDef.Format == 5) {
        settings.labelEveryPoint = true;
        model.xAxis.ticks = ChartDef.Style == StyleCorrelation ? 10
                            : model.numPoints() < 100          ? model.numPoints() - 1
                                                               : m_labelCount - 1;
    }
    if (settings.graphType != 2) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        settings.fontSize[2] = screen && screen->geometry().width() > 801 ? 80 : 62;
        settings.fontSize[0] = 250;
        settings.fontStyle[0] = 2;
    }
}

void TfrmChart::setTitles()
{
    ui::ChartModel& model = GSGraph1->model();
    ui::ChartSettings& settings = GSGraph1->settings();
    if (ChartDef.ReportNumber == UserDefinedReport || ChartDef.ReportNumber == ActivityLogGraphReport) {
        model.graphTitle = QString::fromStdString(ChartDef.UserTitle);
        if (ChartDef.OverlayMeasure != 0) {
            model.rightTitle = QString::fromStdString(ChartDef.OverlayTitle);
            settings.rightTitleStyle = 1;
            settings.overlayGraph = 2;
        }
    } else {
        const TReportDef* report = reportDef(ChartDef.ReportNumber);
        const std::string style = ChartDef.Style >= 0 && size_t(ChartDef.Style) < StyleNames.size()
                                      ? std::string(StyleNames[size_t(ChartDef.Style)])
                                      : "";
        model.graphTitle = QString::fromStdString((report ? std::string(report->Name) : std::string()) + " " + style);
    }
    setWindowTitle(model.graphTitle);
    settings.leftTitleStyle = 1;
    model.leftTitle = QString::fromStdString(ChartDef.YTitle);
    if (!ChartDef.XTitle.empty())
        model.bottomTitle = QString::fromStdString(ChartDef.XTitle);
    settings.fontSize[1] = -100;
}

void TfrmChart::paintTexts(QPainter& painter)
{
    // Sized from the view, so that screen, page and picture look alike.
    const QRect view = painter.viewport();
    const double height = std::max(view.height() / 40.0, 4.0);
    QFont font;
    font.setPixelSize(std::max(1, int(height)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double x = view.width() * 5.0 / 1000;
    painter.drawText(QPointF(x, height * 1.1),
                     QString::fromStdString("Created: " + ChartDef.CreatedDate + " " + ChartDef.CreatedTime));
    painter.drawText(QPointF(x, height * 2.2), QString::fromStdString("For: " + ChartDef.SourceName));
    font.setPixelSize(std::max(1, int(height * 1.2)));
    painter.setFont(font);
    const ui::ChartGeometry geometry = GSGraph1->geometryNow();
    // Centred on the plot area, and wider than it where the text needs.
    painter.drawText(QRectF(geometry.plot.center().x() - view.width(), view.height() - height * 1.6, 2.0 * view.width(),
                            height * 1.5),
                     Qt::AlignHCenter | Qt::AlignBottom, QString::fromStdString(ChartDef.SubTitle));
    GSGraph1->mouseMode = m_pointReadout ? ui::ChartMouseMode::PointReadout : ui::ChartMouseMode::Normal;
}

void TfrmChart::ExportData()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.title = QStringLiteral("Save Exported Data");
    request.filter = QStringLiteral("Text File (*.txt)|*.txt");
    request.defaultExtension = QStringLiteral("txt");
    request.folder = QString::fromStdString(ChartDef.DataPath);
    QPointer<TfrmChart> self(this);
    const std::optional<QString> file = ui::chooseFile(this, request);
    if (!self || !file)
        return;
    const TReportData* data = reportData();
    const std::string text =
        exportText(GSGraph1->model(), ChartDef, data ? data->Times : std::vector<double>{}, QLocale::system());
    if (!writeExport(file->toStdString(), text).ok())
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to write to export file."));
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
