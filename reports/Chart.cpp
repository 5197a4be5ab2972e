/*
 * Runs one chart window, from collecting the data to zooming, reading off values, exporting and
 * printing. BuildReport() collects the data, lets TChartStyles fill the chart widget's model, then
 * applies format, titles and any saved layout, in that order, so that later steps can override
 * earlier ones. ChartDef holds the chart's settings throughout, and the axis limits saved by the
 * build are what ZoomOut() returns to. Setup() has to come first, since the menu and the actions
 * belong to the main window. Steps that may open a modal box are followed by a check that the
 * window still exists.
 */
#include "reports/Chart.h"

#include "reports/AlogReportList.h"
#include "reports/ChartExport.h"
#include "reports/ChartStyles.h"
#include "reports/Collection.h"
#include "reports/Main.h"
#include "reports/PluginState.h"

#include "ui/ChartTools.h"
#include "ui/ChartWidget.h"
#include "ui/DialogService.h"
#include "ui/FileChooser.h"
#include "ui/Handlers.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace arkeo {

namespace {

void informationBox(const char* text)
{
    ui::messageBox(ui::MessageKind::Information, QString::fromLatin1(text));
}

bool isOneOf(int number, std::initializer_list<int> numbers)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

//! "#,###,###,##0.00": two decimals with digit groups, in the locale's separators.
QString readoutNumber(double value)
{
    QLocale locale = QLocale::system();
    // Clearing the options keeps the digit groups in, so 1234567.891 reads 1,234,567.89 in an
    // English locale.
    locale.setNumberOptions({});
    return locale.toString(value, 'f', 2);
}

//! The focus is on the window or inside it.
bool hasFocusWithin(const QWidget& window)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == &window || window.isAncestorOf(focus));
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

// Creates the chart widget hidden and wires its callbacks to this window; BuildReport() shows it
// once there is something to draw. The two save dialogs are only described here and opened on
// demand.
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
    GSGraph1->setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(GSGraph1);
    // Clicking the chart gives it the focus, and the filter turns that into activate(), so the
    // main window follows the chart the user is working in.
    GSGraph1->installEventFilter(this);
    GSGraph1->afterPaint = [this](QPainter& painter, const ui::ChartGeometry& drawn) { paintTexts(painter, drawn); };
    // The hit counts points over the whole model, while GSGraph1HotHit() expects a number within
    // the displayed range, starting at 1. With point 5 displayed first, a hit on point 7 is passed
    // on as 3.
    GSGraph1->onHotHit = [this](const ui::ChartHit& hit) {
        GSGraph1HotHit(hit.set, hit.point - GSGraph1->geometryNow().first + 1);
    };
    GSGraph1->onPress = [this](ui::ChartPress code, QPointF data) { GSGraph1SDKPress(code, data); };
    GSGraph1->onTrack = [this](QPointF data) { GSGraph1SDKTrack(data); };
    layout->addWidget(GSGraph1);

    SaveDialog1.kind = ui::FileRequest::Kind::Save;
    SaveDialog1.title = QStringLiteral("Save Exported Data");
    SaveDialog1.filter = QStringLiteral("Text File (*.txt)|*.txt");
    SaveDialog1.defaultExtension = QStringLiteral("txt");
    SaveDialog2.kind = ui::FileRequest::Kind::Save;
    SaveDialog2.title = QStringLiteral("Save Layout");
    SaveDialog2.filter = QStringLiteral("Quorvane EO Layout(*.qpl)|*.QPL");
    SaveDialog2.defaultExtension = QStringLiteral("qpl");
}

TfrmChart::~TfrmChart() = default;

// Null before a collection has succeeded, after the window was closed, and for activity-log
// graphs, which collect nothing.
const TReportData* TfrmChart::reportData() const
{
    return m_collector ? &m_collector->Data : nullptr;
}

bool TfrmChart::Setup(TfrmMain& main)
{
    // The base class comes first: buildPopupMenu() uses main() without a null check.
    TWorkingWindow::Setup(main);
    ZoomArmed = false;
    Zoomed = false;
    MouseState = ChartMouseState::None;
    FirstMove = false;
    buildPopupMenu();
    return true;
}

void TfrmChart::buildPopupMenu()
{
    TfrmMain* frame = main();
    // Deleting the old menu also deletes the three "Change" actions it owns, so their pointers are
    // set again below. The main window's actions are only listed in the menu and survive.
    delete puChart;
    puChart = new QMenu(this);
    puChart->setObjectName(QStringLiteral("puChart"));
    puChart->addActions(
        {frame->aReportTools, frame->aZoomIn, frame->aZoomOut, frame->aPoint, frame->aExport, frame->aSaveLayout});
    puChart->addSeparator();
    puChart->addAction(frame->aPrint);
    puChart->addSeparator();
    mnuChangeSource = puChart->addAction(QStringLiteral("Change Data Source ..."));
    mnuChangeDefinition = puChart->addAction(QStringLiteral("Change Report Definition ..."));
    mnuChangeLayout = puChart->addAction(QStringLiteral("Change Layout ..."));
    mnuChangeSource->setObjectName(QStringLiteral("mnuChangeSource"));
    mnuChangeDefinition->setObjectName(QStringLiteral("mnuChangeDefinition"));
    mnuChangeLayout->setObjectName(QStringLiteral("mnuChangeLayout"));
    ui::connect(mnuChangeSource, &QAction::triggered, this, [this] { reopenSelection(0); });
    ui::connect(mnuChangeDefinition, &QAction::triggered, this, [this] { reopenSelection(1); });
    ui::connect(mnuChangeLayout, &QAction::triggered, this, [this] { reopenSelection(2); });
}

// Pages 0, 1 and 2 stand for data source, report definition and layout, as the three menu entries
// pass them.
void TfrmChart::reopenSelection(int32_t page)
{
    TfrmMain* frame = main();
    if (!frame)
        return;
    frame->LastReport = ChartDef; // the settings of this chart, whichever was active before
    // Has to follow the copy of ChartDef, which would overwrite the page.
    frame->LastReport.SetupPage = page;
    // Slots connected directly run inside trigger(), so LastReport must be complete by now.
    frame->aNewReport->trigger();
}

// Returns false when collecting or building fails or the window is destroyed meanwhile; the chart
// is shown only at the end. Nothing of this object may be touched once `self` is null.
bool TfrmChart::BuildReport()
{
    // An activity-log graph takes its values from the report's rows, so it has nothing to collect.
    if (ChartDef.ReportNumber != ActivityLogGraphReport && !collectData())
        return false;
    // Static because TChartStyles is handed a reference that must stay valid when there is no
    // collector.
    static const TReportData noData;
    const TReportData& data = m_collector ? m_collector->Data : noData;
    QPointer<TfrmChart> self(this);
    TChartStyles styles(
        GSGraph1->model(), ChartDef, data, m_collector ? m_collector->PeriodCount : 0, pluginState().Current.Libraries,
        [](const std::string& text) { ui::messageBox(ui::MessageKind::Error, QString::fromStdString(text)); });
    // An activity-log graph reads the report's rows while they last.
    const std::shared_ptr<const TReportList> rows = ChartDef.ReportList.lock();
    // The builder gets a plain pointer; the local shared pointer keeps the rows alive while it is
    // used. It is null when the list is already gone.
    styles.Rows = rows.get();
    const bool built = styles.BuildChartStyle();
    if (!self || !built)
        return false;
    // The second copy of each limit survives zooming and lets ZoomOut() restore the full scale.
    m_xMax = SavedXMax = styles.XMax;
    m_yMax = SavedYMax = styles.YMax;
    // applyFormat() derives the tick count from this, so it is set before that call.
    m_labelCount = styles.LabelCount;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    ChartDef.CreatedDate = locale.toString(now.date(), QLocale::ShortFormat).toStdString().substr(0, MaxCreatedText);
    ChartDef.CreatedTime = locale.toString(now.time(), QLocale::LongFormat).toStdString().substr(0, MaxCreatedText);
    // May open a message box when it falls back to a line graph, hence the check that follows.
    applyFormat();
    if (!self)
        return false;
    setTitles();
    if (ChartDef.ReportNumber != ActivityLogGraphReport)
        styles.BuildSubtitle();
    // Comes after format and titles so that the settings of a saved layout win over the defaults
    // just made.
    if (ChartDef.LayoutApplied)
        ApplyLayout();
    GSGraph1->show();
    GSGraph1->redraw();
    updateMainActions();
    GSGraph1->mouseEvents = true;
    ZoomArmed = false;
    return true;
}

// Besides being format 3 itself, this is the fallback for area, bar, pie and scatter charts that
// do not suit the data. It changes ChartDef.Format too, so the later test for format 5 and anyone
// who copies the definition see a line graph.
void TfrmChart::useLineGraph()
{
    ui::ChartSettings& settings = GSGraph1->settings();
    settings.graphType = 6;
    settings.graphStyle = 0;
    settings.thickLines = 0;
    settings.gridStyle = 1;
    ChartDef.Format = 3;
}

// Turns ChartDef.Format (1 area, 2 bar, 3 line, 4 pie, 5 scatter) into widget settings. The model
// must already be filled, because the number of points and sets decides between variants and
// fallbacks.
void TfrmChart::applyFormat()
{
    ui::ChartModel& model = GSGraph1->model();
    ui::ChartSettings& settings = GSGraph1->settings();
    // With 61 points and no overlay, area and bar charts use types 14 and 4; with 62 points or an
    // overlay they use 8 and 3. The choice reaches further than looks: UpdateChartActions() offers
    // zooming for 8 and 3 but not for 14 and 4.
    const bool fewPoints = model.numPoints() < 62 && ChartDef.OverlayMeasure == 0;
    switch (ChartDef.Format) {
    case 1:
    case 2:
        // Exactly 750 points are still drawn as area or bars; the fallback starts at 751.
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
        // A pie can show one set over several points or several sets at one point. Only when both
        // counts are 2 or more is it refused.
        if (model.numPoints() >= 2 && model.numSets() >= 2) {
            informationBox("Unable to graph as pie chart.  Defaulting to line graph.");
            useLineGraph();
            break;
        }
        if (model.numPoints() == 1 && model.numSets() > 1) {
            // One period of several sets: the sets become the slices of one pie.
            const int sets = model.numSets();
            // Values and legends are copied out first because the model is reshaped and refilled
            // in place. Three sets of one point become one set of three points, with the old
            // legends as the slice labels.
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
                // A missing value is not written, but its label is, so slices and labels keep the
                // same numbering.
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
        // The limit applies to trends only; other styles keep the scatter chart above 100 points.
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
    // A scatter chart gets these settings at any size, other charts only up to 62 points. After a
    // fallback the format is 3, so a former scatter chart is judged by its size.
    if (model.numPoints() <= 62 || ChartDef.Format == 5) {
        settings.labelEveryPoint = true;
        // A correlation has 10 ticks. Otherwise 24 points give 23, and from 100 points on, which
        // only a scatter chart reaches here, the label count less one is used.
        model.xAxis.ticks = ChartDef.Style == StyleCorrelation ? 10
                            : model.numPoints() < 100          ? model.numPoints() - 1
                                                               : m_labelCount - 1;
    }
    // The pie has set its own label size above and keeps it; the title size and style here are
    // also for the other types only.
    if (settings.graphType != 2) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        // A screen more than 801 pixels wide gets the larger labels. With no screen found, the
        // smaller size is used.
        settings.fontSize[2] = screen && screen->geometry().width() > 801 ? 80 : 62;
        settings.fontSize[0] = 250;
        settings.fontStyle[0] = 2;
    }
}

void TfrmChart::setTitles()
{
    ui::ChartModel& model = GSGraph1->model();
    ui::ChartSettings& settings = GSGraph1->settings();
    // These two kinds carry a title entered by the user; the rest get the report's name followed
    // by the style's name.
    if (ChartDef.ReportNumber == UserDefinedReport || ChartDef.ReportNumber == ActivityLogGraphReport) {
        model.graphTitle = QString::fromStdString(ChartDef.UserTitle);
        if (ChartDef.OverlayMeasure != 0) {
            model.rightTitle = QString::fromStdString(ChartDef.OverlayTitle);
            settings.rightTitleStyle = 1;
            settings.overlayGraph = 2;
        }
    } else {
        const TReportDef* report = reportDef(ChartDef.ReportNumber);
        // The style is checked against the name list before it is used as an index; an unknown
        // style gives an empty name, as an unknown report does below.
        const std::string style = ChartDef.Style >= 0 && size_t(ChartDef.Style) < StyleNames.size()
                                      ? std::string(StyleNames[size_t(ChartDef.Style)])
                                      : "";
        model.graphTitle = QString::fromStdString((report ? std::string(report->Name) : std::string()) + " " + style);
    }
    // activate() passes the window title to the shell to select this window, so the title is more
    // than decoration.
    setWindowTitle(model.graphTitle);
    settings.leftTitleStyle = 1;
    model.leftTitle = QString::fromStdString(ChartDef.YTitle);
    // An empty X title leaves the one already in the model.
    if (!ChartDef.XTitle.empty())
        model.bottomTitle = QString::fromStdString(ChartDef.XTitle);
    settings.fontSize[1] = -100;
}

// Called by the chart widget after it has drawn itself; adds the creation time and source at the
// top left and the subtitle at the bottom.
void TfrmChart::paintTexts(QPainter& painter, const ui::ChartGeometry& drawn)
{
    // Sized from the chart's area, so that screen, page and picture look alike.
    const QRectF view = drawn.area;
    // An area 800 high gives a height of 20: the two upper lines have their baselines at 22 and
    // 44, and the subtitle uses 24 pixels. The lower limit of 4 keeps tiny pictures from ending up
    // with a zero font size.
    const double height = std::max(view.height() / 40.0, 4.0);
    QFont font;
    font.setPixelSize(std::max(1, int(height)));
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double x = view.left() + view.width() * 5.0 / 1000;
    painter.drawText(QPointF(x, view.top() + height * 1.1),
                     QString::fromStdString("Created: " + ChartDef.CreatedDate + " " + ChartDef.CreatedTime));
    painter.drawText(QPointF(x, view.top() + height * 2.2), QString::fromStdString("For: " + ChartDef.SourceName));
    font.setPixelSize(std::max(1, int(height * 1.2)));
    painter.setFont(font);
    const QRectF line(view.left(), view.bottom() - height * 1.6, view.width(), height * 1.5);
    const QString subtitle = QString::fromStdString(ChartDef.SubTitle);
    // At the plot area's left for pies, else centred on it; moved inwards where it would run past the edge, and
    // smaller where it is wider than the chart.
    double width = QFontMetricsF(font).horizontalAdvance(subtitle);
    // Text 1200 wide on a chart 800 wide is cut from 24 to 16 pixels. It is measured again because
    // the width does not scale exactly with the font size.
    if (width > view.width() && width > 0) {
        font.setPixelSize(std::max(1, int(font.pixelSize() * view.width() / width)));
        painter.setFont(font);
        width = QFontMetricsF(font).horizontalAdvance(subtitle);
    }
    const double anchor =
        isOneOf(GSGraph1->settings().graphType, {1, 2, 10}) ? drawn.plot.left() : drawn.plot.center().x() - width / 2;
    // The right edge is applied first and the left edge last, so text that is still too wide
    // starts at the left edge.
    const double left = std::max(view.left(), std::min(anchor, view.right() - width));
    painter.drawText(QRectF(left, line.top(), view.right() - left, line.height()), Qt::AlignLeft | Qt::AlignBottom,
                     subtitle);
    painter.restore();
    // A repaint between Zoom In and the press keeps the zoom selection waiting.
    GSGraph1->mouseMode = ZoomArmed          ? ui::ChartMouseMode::ZoomSelection
                          : GSGraph1->hotHit ? ui::ChartMouseMode::PointReadout
                                             : ui::ChartMouseMode::Normal;
}

void TfrmChart::ExportData()
{
    // A copy, so the folder of this chart's data does not stay behind in the stored dialog
    // settings.
    ui::FileRequest request = SaveDialog1;
    request.folder = QString::fromStdString(ChartDef.DataPath);
    QPointer<TfrmChart> self(this);
    const std::optional<QString> file = ui::chooseFile(this, request);
    if (!self || !file)
        return;
    const TReportData* data = reportData();
    // Without collected data, as for an activity-log graph, the export gets an empty list of
    // times.
    const std::string text =
        exportText(GSGraph1->model(), ChartDef, data ? data->Times : std::vector<double>{}, QLocale::system());
    if (!writeExport(file->toStdString(), text).ok())
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to write to export file."));
}

// Runs a fresh collector and keeps it only on success, so a failed or cancelled attempt leaves the
// previous data in place.
bool TfrmChart::collectData()
{
    // Makes a callback for one kind of message box. The kind is captured by value because the
    // callback outlives the call that makes it.
    const auto box = [](ui::MessageKind kind) {
        return [kind](const std::string& text) { ui::messageBox(kind, QString::fromStdString(text)); };
    };
    // The third box asks a question: OK goes on, and any other answer is reported as false.
    TCollectionBoxes boxes{box(ui::MessageKind::Error), box(ui::MessageKind::Information), [](const std::string& text) {
                               return ui::messageBox(ui::MessageKind::Warning, QString::fromStdString(text),
                                                     {ui::ModalResult::Ok, ui::ModalResult::Cancel}) ==
                                      ui::ModalResult::Ok;
                           }};
    QPointer<TfrmChart> self(this);
    auto collector = std::make_unique<TReportCollector>(ChartDef, pluginState().Current.Libraries, std::move(boxes));
    // Reports 12 and 23 are gathered by the VSET routine, the others by the performance routine.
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

void TfrmChart::updateMainActions()
{
    if (TfrmMain* frame = main())
        frame->UpdateActions();
}

// Sets the main window's shared actions to suit this chart, so it has to run again whenever the
// graph type, the zoom or the active window changes.
void TfrmChart::UpdateChartActions()
{
    TfrmMain* frame = main();
    if (!frame)
        return;
    frame->aPoint->setEnabled(true);
    frame->aPoint->setChecked(GSGraph1->hotHit);
    // Zooming needs a suitable graph type, continuous data, and a style other than correlation or
    // distribution.
    const bool zoomable = isOneOf(GSGraph1->settings().graphType, {3, 6, 7, 8, 15, 16}) && ChartDef.Continuous &&
                          ChartDef.Style != StyleCorrelation && ChartDef.Style != StyleDistribution;
    frame->aZoomIn->setEnabled(zoomable);
    frame->aZoomOut->setEnabled(zoomable && Zoomed);
    for (QAction* action : {frame->aReportTools, frame->aExport, frame->aPrint})
        action->setEnabled(true);
    frame->aHelp->setEnabled(false);
    const bool layouts = ChartDef.ReportNumber != ActivityLogGraphReport;
    // The three menu entries are null until Setup() has built the menu, hence the check.
    for (QAction* action : {frame->aSaveLayout, mnuChangeSource, mnuChangeDefinition, mnuChangeLayout})
        if (action)
            action->setEnabled(layouts);
}

// --- window events ----------------------------------------------------------------------------------------------

bool TfrmChart::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed; the base class still gets it, so the chart takes the focus as
    // usual.
    if (watched == GSGraph1 && event->type() == QEvent::FocusIn)
        activate();
    return TWorkingWindow::eventFilter(watched, event);
}

// Makes this the active chart: tells the shell, refreshes the actions, fills the work area and
// publishes ChartDef as the last report. Without a main window or before registration it does
// nothing.
void TfrmChart::activate()
{
    TfrmMain* frame = main();
    if (!frame)
        return;
    hgshared::THGInterface* intf = frame->Intf();
    if (!intf || std::find(intf->WindowList.begin(), intf->WindowList.end(), this) == intf->WindowList.end())
        return; // not registered yet: the report is still being built
    if (intf->ActiveWindow != this) {
        // Through the shell, so that its window list follows.
        if (intf->SelectWorkingWindow)
            intf->SelectWorkingWindow(windowTitle());
        // Set here as well, so that this window becomes the active one even if the shell has
        // supplied no selection function.
        intf->ActiveWindow = this;
    }
    frame->UpdateActions();
    // The size may have become outdated while another window was in front.
    if (QWidget* area = parentWidget(); area && size() != area->size())
        setGeometry(area->rect());
    frame->LastReport = ChartDef;
}

void TfrmChart::FormActivate()
{
    // Every chart in the host hears the host's activation; the one with the focus is the user's.
    if (hasFocusWithin(*this))
        activate();
}

void TfrmChart::FormResize()
{
    if (QWidget* area = parentWidget(); area && size() != area->size())
        setGeometry(area->rect());
}

void TfrmChart::FormClose(ui::CloseAction& action)
{
    // From here on reportData() is null, and styles() falls back to empty data.
    m_collector.reset();
    TWorkingWindow::FormClose(action);
}

// --- zoom -------------------------------------------------------------------------------------------------------

TChartStyles TfrmChart::styles()
{
    static const TReportData noData;
    return TChartStyles(
        GSGraph1->model(), ChartDef, m_collector ? m_collector->Data : noData,
        m_collector ? m_collector->PeriodCount : 0, pluginState().Current.Libraries,
        [](const std::string& text) { ui::messageBox(ui::MessageKind::Error, QString::fromStdString(text)); });
}

void TfrmChart::setZoomButtonDown(bool down)
{
    TfrmMain* frame = main();
    if (!frame)
        return;
    // The cast gives null when the tool bar has no tool button for the action, and then there is
    // nothing to press.
    if (auto* button = qobject_cast<QToolButton*>(frame->ToolBar1->widgetForAction(frame->aZoomIn)))
        button->setDown(down);
}

// Only arms the zoom and holds the button down. The next left press inside the plot starts the
// selection, and the release carries it out.
void TfrmChart::ZoomIn()
{
    GSGraph1->mouseMode = ui::ChartMouseMode::ZoomSelection;
    ZoomArmed = true;
    setZoomButtonDown(true);
}

void TfrmChart::ZoomOut()
{
    Zoomed = false;
    GSGraph1->mouseMode = ui::ChartMouseMode::Normal;
    ui::ChartModel& model = GSGraph1->model();
    // Zero for both ends stands for the whole range. It is reset before the subtitle is rebuilt,
    // so that the text describes all the points again.
    model.firstPoint = 0;
    model.lastPoint = 0;
    m_xMax = SavedXMax;
    m_yMax = SavedYMax;
    StartScreen = CurrentScreen = StartData = CurrentData = QPointF();
    TChartStyles chartStyles = styles();
    chartStyles.ScaleAxis(1, m_yMax);
    chartStyles.BuildSubtitle();
    GSGraph1->redraw();
    setZoomButtonDown(false);
    if (TfrmMain* frame = main())
        frame->aZoomOut->setEnabled(false);
}

void TfrmChart::GSGraph1SDKPress(ui::ChartPress code, QPointF data)
{
    // A press in a chart that is not the active one activates it first, so a menu or zoom acts on
    // the right window.
    if (code != ui::ChartPress::Release) {
        if (TfrmMain* frame = main(); frame && frame->Intf() && frame->Intf()->ActiveWindow != this)
            activate();
    }
    switch (code) {
    case ui::ChartPress::Left:
        // Without an armed zoom the mouse state stays None, so the matching release has no
        // selection to finish.
        if (!ZoomArmed)
            return;
        // A press left of or below the axes starts nothing, but the zoom stays armed and the user
        // can try again.
        if (data.x() < 0 || data.y() < 0) {
            GSGraph1->cancelSelection();
            return;
        }
        MouseState = ChartMouseState::LeftDrag;
        StartScreen = CurrentScreen = GSGraph1->lastPosition();
        StartData = CurrentData = data;
        FirstMove = true;
        return;
    case ui::ChartPress::Right:
        MouseState = ChartMouseState::RightPress;
        return;
    case ui::ChartPress::Release:
        break;
    }
    const ChartMouseState state = MouseState;
    MouseState = ChartMouseState::None;
    if (state == ChartMouseState::LeftDrag) {
        GSGraph1SDKTrack(data);
        endZoomSelection();
    } else if (state == ChartMouseState::RightPress && !ZoomArmed && puChart) {
        // The menu opens on release, not on press, and not while a zoom is waiting. The position
        // is relative to the chart, while popup() wants screen coordinates.
        puChart->popup(GSGraph1->mapToGlobal(GSGraph1->lastPosition().toPoint()));
    }
}

void TfrmChart::GSGraph1SDKTrack(QPointF data)
{
    if (MouseState != ChartMouseState::LeftDrag)
        return;
    // The chart control draws the rectangle between the corners; here only the corners are kept.
    FirstMove = false;
    CurrentScreen = GSGraph1->lastPosition();
    // A corner below the axis counts as 0 in height; the horizontal limits are applied at the end
    // of the selection.
    CurrentData = QPointF(data.x(), std::max(data.y(), 0.0));
}

void TfrmChart::endZoomSelection()
{
    GSGraph1->cancelSelection();
    // Ordering the corners lets the user drag in any direction. The upper one alone sets the new
    // height of the axis.
    double x1 = std::min(StartData.x(), CurrentData.x());
    double x2 = std::max(StartData.x(), CurrentData.x());
    const double y2 = std::max(StartData.y(), CurrentData.y());
    if (x1 < 0)
        x1 = 0;
    // A corner dragged past the last point counts as the edge of its slot.
    const int shown = GSGraph1->geometryNow().shownCount();
    // Displayed points sit at positions from 0 up, each with half a slot on either side. With 10
    // shown, the last is at 9 and the limit is 9.5.
    x2 = std::min(x2, shown - 0.5);
    // Queued so that the modal box opens only after the mouse event is done and the chart has been
    // tidied up below. The text pointer must stay valid until then, which the string literals do.
    const auto postWarning = [this](const char* text) {
        QMetaObject::invokeMethod(
            this, [text] { ui::messageBox(ui::MessageKind::Warning, QString::fromLatin1(text)); },
            Qt::QueuedConnection);
    };
    // A selection from 2.3 to 4.8 holds positions 3 and 4 and passes, since 4 - 3 is 1. From 2.3
    // to 3.8 it holds only position 3 and is turned down.
    if (x1 < 1 && x2 < 1)
        postWarning("You may not zoom this report any further.");
    else if (int(x2) - (int(x1) + 1) < 1)
        postWarning("You must include at least two points in your selection.");
    else
        zoomTo(x1, x2, y2);
    GSGraph1->mouseMode = ui::ChartMouseMode::Normal;
    // Cleared whether or not the zoom took place, and before the redraw, because painting would
    // otherwise switch the selection mode back on.
    ZoomArmed = false;
    GSGraph1->redraw();
    setZoomButtonDown(false);
    updateMainActions();
}

void TfrmChart::zoomTo(double x1, double x2, double y2)
{
    ui::ChartModel& model = GSGraph1->model();
    const int first = model.firstPoint;
    const int last = model.lastPoint;
    TChartStyles chartStyles = styles();
    if (!(first > x1 && last < x2)) {
        // Positions count within the displayed range: while zoomed its first point is `first`, at position 0.
        const int base = Zoomed ? first - 1 : first;
        // Turns positions from 0 into point numbers from 1. Unzoomed, 2.3 to 4.8 gives points 4
        // and 5. Zooming again with point 4 in front makes the base 3, so a left corner at 0.3
        // gives point 5.
        model.firstPoint = base + int(x1) + 2;
        model.lastPoint = base + int(x2) + 1;
        chartStyles.ScaleAxis(1, y2);
    }
    if (TfrmMain* frame = main())
        frame->aZoomOut->setEnabled(true);
    // The subtitle is rebuilt after the range has changed, since it is to describe the points now
    // displayed.
    if (ChartDef.Style == StyleDistribution || ChartDef.Style == StyleTrend)
        chartStyles.BuildSubtitle();
    // Set last because the base above depends on whether the chart was zoomed before.
    Zoomed = true;
}

// --- value at point ---------------------------------------------------------------------------------------------

bool TfrmChart::pointReadout() const
{
    return GSGraph1->hotHit;
}

// Area types are turned down with a message. SetPointReadout() does not make this check itself, so
// callers have to ask first.
bool TfrmChart::PointReadoutAllowed()
{
    if (isOneOf(GSGraph1->settings().graphType, {8, 13, 14})) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("Graph styles such as area do not\nsupport examination of point values.  "
                                      "You\nmay change the graph style using the Report\nTools."));
        return false;
    }
    return true;
}

void TfrmChart::SetPointReadout(bool on)
{
    if (!on) {
        GSGraph1->hotHit = false;
        GSGraph1->redraw();
        GSGraph1->mouseMode = ui::ChartMouseMode::Normal;
        if (TfrmMain* frame = main())
            frame->ClearStatus();
        return;
    }
    // The flag is set before the redraw, because painting derives the mouse mode from it.
    GSGraph1->hotHit = true;
    GSGraph1->mouseMode = ui::ChartMouseMode::PointReadout;
    GSGraph1->redraw();
    // Only a notice: the readout is already on and stays on.
    if (GSGraph1->settings().overlayGraph != 0)
        ui::messageBox(ui::MessageKind::Warning,
                       QStringLiteral("You may only select points associated with\nthe left-hand Y axis main graph.  "
                                      "Turn\noff the overlay graph using the Report Tool\nproperty page to see the "
                                      "values of points\non the main graph."));
}

// Shows a hit in the status bar: the period in panel 0, the value in panel 1, and the X value of a
// correlation in panel 2.
void TfrmChart::GSGraph1HotHit(int set, int point)
{
    TfrmMain* frame = main();
    ui::ChartModel& model = GSGraph1->model();
    model.setThisSet(set);
    // Undoes the shift made in the hit callback: with point 5 in front, 3 becomes 7 again. The
    // model counts points from 1, the list of times from 0, hence the second index below.
    const int p = Zoomed ? point + model.firstPoint - 1 : point;
    const int t = p - 1;
    if (!frame)
        return;
    // A point without a value reads as 0.
    const QString value = readoutNumber(model.value(set, p).value_or(0));
    // With a single set the legend would tell nothing new, so it is left out.
    const QString legend = model.numSets() >= 2 ? model.legendText(set) : QString();
    frame->setPanelText(1, model.leftTitle + " " + legend + ": " + value);
    frame->setPanelText(2, GSGraph1->settings().graphType == 9 && ChartDef.Style == StyleCorrelation
                               ? model.bottomTitle + ": " + readoutNumber(model.xValue(p))
                               : QString());
    const TReportData* data = reportData();
    // Gives the start time of the point's period, or an empty text when there is no data or the
    // index is out of range. The test for negative numbers has to come before the conversion to an
    // unsigned type.
    const auto start = [&](const QString& format) {
        if (!data || t < 0 || size_t(t) >= data->Times.size())
            return QString();
        const QDateTime when = dateTimeOfDayCount(data->Times[size_t(t)]);
        return QLocale::system().toString(when, format);
    };
    const QString label = model.labelText(p);
    QString first;
    switch (ChartDef.Style) {
    case StyleDistribution:
        first = model.bottomTitle + " " + label;
        break;
    case StyleTrend:
        first =
            "Summary starts " + start(QLocale::system().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm"));
        break;
    case StyleDailyProfile:
        first = "Summary starts " + start(QStringLiteral("HH:mm"));
        break;
    case StyleWeeklyProfile:
    case StyleUnitSummary:
        first = "Summary for " + label;
        break;
    case StyleMonthlyProfile:
        first = "Summary for day " + label;
        break;
    case StyleActivityLogGraph:
        first = label;
        break;
    default:
        break;
    }
    // Also written when the style has no text, so that nothing remains of an earlier hit.
    frame->setPanelText(0, first);
}

// --- printing and report tools ----------------------------------------------------------------------------------

void TfrmChart::PrintChart(QPrinter& printer)
{
    ui::ChartSettings& settings = GSGraph1->settings();
    const int screenStyle = settings.printStyle;
    // Printers in grey scale or with fewer than three colours get print style 2, the others 3. The
    // screen's own style is put back at the end.
    settings.printStyle = printer.colorMode() == QPrinter::GrayScale || printer.colorCount() < 3 ? 2 : 3;
    printer.setDocName(QStringLiteral("Arkelon/EO Report"));
    const double pageWidth = printer.width();
    const double pageHeight = printer.height();
    const double left = std::floor((pageWidth - 0.9 * pageWidth) / 2);
    const double top = std::floor((pageHeight - 0.9 * pageHeight) / 2);
    const double width = std::round(0.9 * pageWidth);
    // No height of its own: the chart keeps the window's proportions, within the page.
    double height = GSGraph1->width() > 0 ? width * GSGraph1->height() / GSGraph1->width() : 0.9 * pageHeight;
    // A window of 800 by 600 on a page of 1000 by 700 gives a width of 900 and a height of 675,
    // which is cut to 630 to keep the margins.
    height = std::min(height, pageHeight - 2 * top);
    GSGraph1->printTo(printer, QRectF(left, top, width, height));
    settings.printStyle = screenStyle;
}

void TfrmChart::PrintWindow(QPrinter& printer)
{
    PrintChart(printer);
}

void TfrmChart::ShowReportTools()
{
    const QPointer<TfrmChart> self(this);
    ui::showChartTools(this, *GSGraph1);
    // The tools may have changed the graph type, and with it whether zooming is offered; the
    // window itself may also be gone by now.
    if (self)
        updateMainActions();
}

} // namespace arkeo
