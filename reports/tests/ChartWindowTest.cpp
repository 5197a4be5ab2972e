// The chart window on generated data, through the main window on the fake shell: the graph formats and their
// fallbacks, the action states, zoom by dragged rectangles, the value readout, printing, the pop-up menu, the
// report tools and the window events. Pictures of each kind of chart are saved for a person to look at.
#include "FakeShell.h"

#include "reports/Chart.h"
#include "reports/ChartStyles.h"
#include "reports/Collection.h"
#include "reports/Select.h"
#include "reports/Settings.h"

#include "ui/ChartTools.h"
#include "ui/testing/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace arkeo::testing {
namespace {

//! A report over the generated months of ARK1: from (month, day) to (month, day) of 2025.
struct ReportRequest
{
    // Left as they stand, the defaults give one whole day of report 4 as an unsummarised Trend
    // line: 96 quarter hours, one point each. A case states just what differs from that.
    int32_t report = 4;
    int32_t style = StyleTrend;
    int32_t level = LevelNone;
    int32_t format = 3;
    int16_t startMonth = 3, startDay = 1, endMonth = 3, endDay = 1;
    // The last quarter hour is included in the report and counts from 0. An end on day 2 at
    // quarter 4 therefore adds five points to the 96 of day 1, which makes 101.
    int32_t endQuarter = QuartersPerDay - 1;
    int32_t seriesCount = 1;         //!< when the report does not give its own
    std::vector<int32_t> measures{}; //!< report 14's
    int32_t overlay = 0;
    bool continuous = true;
};

// Drives charts in two ways. build goes through the New Report action and the selection dialog,
// and drag calls the chart's handlers directly in data coordinates. Tests that need real mouse
// events turn data positions into pixels with viewAt, and the window must be exposed first.
class ChartWindowTest : public MainWindowTest
{
protected:
    //! Runs New Report with the request's settings through the least selection; the chart, none when it closed.
    TfrmChart* build(FakeShell& shell, TfrmMain*& main, const ReportRequest& request)
    {
        // main is passed by reference and opened once. A second build with the same pointer adds
        // another chart to the same main window, while a null pointer opens a new one.
        if (!main)
            main = open(shell);
        // The settings are written into the main window's own last report, because New Report
        // takes its starting values from there. The reset on the next line keeps values of an
        // earlier build from leaking into this one.
        TChartDef& def = main->LastReport;
        def = TChartDef{};
        main->NoReportYet = false;
        SourceSettings source;
        // Path and prefix come from the registry entry of ARK1, so the chart reads the generated
        // files that the fixture registered under that name.
        LoadSourceSettings(main->registry(), "ARK1", source);
        def.SourceName = "ARK1";
        def.DataPath = source.DataPath;
        def.Prefix = source.DefaultPrefix;
        def.ReportNumber = request.report;
        def.Style = request.style;
        def.SummaryLevel = request.level;
        def.Format = request.format;
        def.Continuous = request.continuous;
        def.SeriesCount = request.seriesCount;
        // A report that is unknown or has no series count of its own keeps the request's
        // seriesCount and the default Ratio. Otherwise the report's own figures win over the
        // request.
        if (const TReportDef* report = reportDef(request.report); report && report->Series > 0) {
            def.SeriesCount = report->Series;
            def.Ratio = report->Ratio;
        }
        def.StartYear = def.EndYear = 2025;
        def.StartMonth = request.startMonth;
        def.StartDay = request.startDay;
        def.EndMonth = request.endMonth;
        def.EndDay = request.endDay;
        def.EndQuarter = request.endQuarter;
        // Measure slots beyond those in the request keep their defaults from the reset above.
        for (size_t i = 0; i < request.measures.size(); ++i)
            def.Measures[i] = request.measures[i];
        def.OverlayMeasure = request.overlay;
        // The titles are given for report 14 alone. The overlay title stays empty when no overlay
        // measure is asked for.
        if (request.report == UserDefinedReport) {
            def.UserTitle = "Opens and Mounts";
            def.OverlayTitle = request.overlay ? "Concurrent Opens" : "";
        }
        TfrmMain* owner = main;
        // The click has to be queued before the action is triggered, because trigger() does not
        // return until the selection has closed. The timer fires inside the dialog's event loop
        // and finds the dialog as a child of the main window.
        QTimer::singleShot(0, owner, [owner] {
            if (auto* select = owner->findChild<TfrmSelect*>())
                select->btnCreate->click();
        });
        // The number of windows tells whether a chart survived: one that closed itself during its
        // creation leaves the list no longer than before, and the caller gets null. Taking back()
        // without this test could return an older chart.
        const size_t before = shell.intf->WindowList.size();
        main->aNewReport->trigger();
        if (shell.intf->WindowList.size() == before)
            return nullptr;
        // The newest window stands last in the list. The cast gives null if that window is not a
        // chart.
        return dynamic_cast<TfrmChart*>(shell.intf->WindowList.back().data());
    }

    //! A drag with the chart's own mouse events, in data coordinates.
    static void drag(TfrmChart& chart, QPointF from, QPointF to)
    {
        // x counts slots from 0 at the centre of the first displayed point, and y is a value on
        // the left axis. The two track calls imitate a moving mouse: a drag from 2.3 to 6.5 passes
        // 4.4 on its way, already at the final height.
        chart.GSGraph1SDKPress(ui::ChartPress::Left, from);
        chart.GSGraph1SDKTrack(QPointF((from.x() + to.x()) / 2, to.y()));
        chart.GSGraph1SDKTrack(to);
        chart.GSGraph1SDKPress(ui::ChartPress::Release, to);
        ui::testing::runPendingEvents(); // the refusals are posted
    }

    //! The view position of a data position on the chart as it is drawn now.
    static QPoint viewAt(const TfrmChart& chart, double x, double y)
    {
        // The geometry is taken at each call, since a zoom or a resize moves every position. Half
        // a slot is added because x = 0 is the middle of the first slot: x = 10.3 lies 10.8 slots
        // right of the plot's left edge.
        const ui::ChartGeometry geometry = chart.GSGraph1->geometryNow();
        return QPointF(geometry.plot.left() + (x + 0.5) * geometry.slotWidth(), geometry.valueY(y, geometry.leftMax))
            .toPoint();
    }
};

// Several cases sit on either side of a limit. 61 daily points are drawn as area type 14 and 62 as
// type 8 without a message, and 100 Trend points are accepted as a scatter chart where 101 are
// refused. A refusal shows a box and turns the chart into a line graph.
TEST_F(ChartWindowTest, FormatsFallBackWhereTheDataCannotBeShown)
{
    // The texts are compared in full, so the two spaces between the sentences matter.
    const QString areaRefusal = QStringLiteral("Too many points to graph as area chart.  Defaulting to line graph.");
    const QString pieRefusal = QStringLiteral("Unable to graph as pie chart.  Defaulting to line graph.");
    const QString scatterRefusal = QStringLiteral("Unable to graph as scatter chart.  Defaulting to line graph.");
    const struct
    {
        const char* name;
        ReportRequest request;
        int graphType;
        QString box; //!< empty: none
        // Points are periods of the requested span. 1 March to 30 April is 31 + 30 = 61 days, 1
        // March to 1 April is 32 x 24 = 768 hours, and 1 March to quarter 19 of 6 March is 5 x 96
        // + 20 = 500 quarter hours.
        int points;
        // A pie of one period swaps the two counts: four series of one day become four points in
        // one set. The refused pie of 30 days keeps its 30 points in 2 sets.
        int sets;
    } cases[] = {
        {"area of 61 days", {.level = LevelDaily, .format = 1, .endMonth = 4, .endDay = 30}, 14, {}, 61, 1},
        {"area of 62 days", {.level = LevelDaily, .format = 1, .endMonth = 5, .endDay = 1}, 8, {}, 62, 1},
        {"area of 61 days with an overlay",
         {.report = UserDefinedReport,
          .level = LevelDaily,
          .format = 1,
          .endMonth = 4,
          .endDay = 30,
          .measures = {3},
          .overlay = 6},
         8,
         {},
         61,
         1},
        {"area of 768 hours", {.level = LevelHourly, .format = 1, .endMonth = 4, .endDay = 1}, 6, areaRefusal, 768, 1},
        {"bar of 768 hours",
         {.level = LevelHourly, .format = 2, .endMonth = 4, .endDay = 1},
         6,
         QStringLiteral("Too many points to graph as bar chart.  Defaulting to line graph."),
         768,
         1},
        {"bar of 61 days", {.level = LevelDaily, .format = 2, .endMonth = 4, .endDay = 30}, 4, {}, 61, 1},
        {"pie of one day with four sets",
         {.report = UserDefinedReport, .level = LevelDaily, .format = 4, .seriesCount = 4, .measures = {1, 2, 3, 4}},
         2,
         {},
         4,
         1},
        {"pie of 30 days with two sets",
         {.report = UserDefinedReport,
          .level = LevelDaily,
          .format = 4,
          .endDay = 30,
          .seriesCount = 2,
          .measures = {1, 2}},
         6,
         pieRefusal,
         30,
         2},
        {"scatter Correlation of 500",
         {.report = 3, .style = StyleCorrelation, .format = 5, .endDay = 6, .endQuarter = 19},
         9,
         {},
         500,
         1},
        {"scatter Trend of 101", {.format = 5, .endDay = 2, .endQuarter = 4}, 6, scatterRefusal, 101, 1},
        {"scatter Trend of 100", {.format = 5, .endDay = 2, .endQuarter = 3}, 9, {}, 100, 1},
    };
    // Each case opens its own shell and main window, so neither windows nor the last report carry
    // over to the next case.
    for (const auto& c : cases) {
        FakeShell shell;
        TfrmMain* main = nullptr;
        // A responder of its own gives each case an empty list of texts, which the comparison
        // below relies on.
        ui::testing::ScriptedResponder boxes;
        // The answer is queued before build, because the refusal appears while the chart is being
        // made and build returns only afterwards.
        if (!c.box.isEmpty())
            boxes.answer(ui::ModalResult::Ok);
        TfrmChart* chart = build(shell, main, c.request);
        ASSERT_NE(chart, nullptr) << c.name;
        const ui::ChartModel& model = chart->GSGraph1->model();
        EXPECT_EQ(chart->GSGraph1->settings().graphType, c.graphType) << c.name;
        EXPECT_EQ(model.numPoints(), c.points) << c.name;
        EXPECT_EQ(model.numSets(), c.sets) << c.name;
        // Comparing the whole list also catches a box where none is expected and a refusal shown
        // twice.
        EXPECT_EQ(boxes.texts(), c.box.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.box}) << c.name;
        // The refusal must change the definition as well as the picture, so that the chart's own
        // settings say line from then on.
        if (!c.box.isEmpty()) {
            EXPECT_EQ(chart->ChartDef.Format, 3) << c.name;
        }
    }
}

// With a single period there is nothing to plot along the bottom axis, so the series become the
// slices, each with its own label.
TEST_F(ChartWindowTest, APieOfOnePeriodTakesTheSetsAsItsSlices)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(
        shell, main,
        {.report = UserDefinedReport, .level = LevelDaily, .format = 4, .seriesCount = 4, .measures = {1, 2, 3, 4}});
    ASSERT_NE(chart, nullptr);
    const ui::ChartModel& model = chart->GSGraph1->model();
    const TReportData& data = *chart->reportData();
    // The model counts sets and points from 1 and the report data counts from 0. Slice 1 is
    // therefore point 1 of set 1 in the model, and period 0, series 0 in the data.
    for (int slice = 1; slice <= 4; ++slice) {
        EXPECT_EQ(model.value(1, slice), data.value(0, slice - 1)) << slice;
        EXPECT_FALSE(model.labelText(slice).isEmpty()) << slice;
    }
    EXPECT_EQ(chart->GSGraph1->settings().fontSize[2], -100);
}

// In these cases zoom is offered for a continuous Trend drawn as a line, a bar or area type 8.
// Other styles, a non-continuous report and area type 14 switch it off. The two area cases differ
// by level alone: 24 hourly points give type 14, and 96 quarter hours give type 8.
TEST_F(ChartWindowTest, TitleAndZoomAvailability)
{
    const struct
    {
        const char* name;
        ReportRequest request;
        bool zoom;
    } cases[] = {
        {"Trend line", {.report = 2}, true},
        {"Trend bar", {.report = 2, .format = 2}, true},
        {"Distribution", {.report = 2, .style = StyleDistribution}, false},
        {"Correlation", {.report = 3, .style = StyleCorrelation}, false},
        {"non-continuous", {.report = 2, .continuous = false}, false},
        {"area type 14", {.report = 2, .level = LevelHourly, .format = 1}, false},
        {"area type 8", {.report = 2, .format = 1}, true},
    };
    for (const auto& c : cases) {
        FakeShell shell;
        TfrmMain* main = nullptr;
        TfrmChart* chart = build(shell, main, c.request);
        ASSERT_NE(chart, nullptr) << c.name;
        // The update handler is called directly, so that the states read below belong to the chart
        // just built.
        main->alNewReportUpdate();
        EXPECT_EQ(main->aZoomIn->isEnabled(), c.zoom) << c.name;
        // A new chart shows its full range, so there is nothing to zoom out of even where zooming
        // in is allowed.
        EXPECT_FALSE(main->aZoomOut->isEnabled()) << c.name;
        // These actions need an open chart but do not depend on its style or graph type.
        EXPECT_TRUE(main->aReportTools->isEnabled() && main->aExport->isEnabled() && main->aPrint->isEnabled() &&
                    main->aPoint->isEnabled() && main->aSaveLayout->isEnabled())
            << c.name;
        EXPECT_FALSE(main->aHelp->isEnabled()) << c.name;
        EXPECT_TRUE(chart->mnuChangeDefinition->isEnabled()) << c.name;
    }
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(shell, main, {.report = 2});
    ASSERT_NE(chart, nullptr);
    // The window title carries a prefix that the graph title lacks. The prefix is not the report
    // number, which is 2 here.
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("1 - Availability Trend"));
    EXPECT_EQ(chart->GSGraph1->model().graphTitle, QStringLiteral("Availability Trend"));
}

// The steps build on one another: refused drags, a press outside the plot, a zoom, a zoom inside
// it, the way back, and a drag past the end. A zoom keeps the points whose centres lie inside the
// rectangle, so a drag from 2.3 to 6.5 covers positions 3 to 6, which are points 4 to 7.
TEST_F(ChartWindowTest, DraggedSelectionsZoomOrAreRefused)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(shell, main, {.report = 4});
    ASSERT_NE(chart, nullptr);
    ui::ChartModel& model = chart->GSGraph1->model();
    ASSERT_EQ(model.numPoints(), 96);
    // A copy, because zooming rewrites the subtitle in the definition and zooming out has to bring
    // this text back.
    const std::string fullSubtitle = chart->ChartDef.SubTitle;
    // The tool bar's button for the action is looked up because its pressed look shows that a
    // selection is awaited. The action itself does not tell that.
    const auto* zoomButton = qobject_cast<QToolButton*>(main->ToolBar1->widgetForAction(main->aZoomIn));
    ASSERT_NE(zoomButton, nullptr);

    // The two messages depend on how many point centres the drag covers. 0.2 to 0.8 covers none,
    // and 2.3 to 3.7 covers position 3 alone. The third case is the second drawn from right to
    // left and must give the same answer.
    const struct
    {
        double x1, x2;
        const char* refusal;
    } refused[] = {
        {0.2, 0.8, "You may not zoom this report any further."},
        {2.3, 3.7, "You must include at least two points in your selection."},
        {3.7, 2.3, "You must include at least two points in your selection."},
    };
    for (const auto& r : refused) {
        // The answer has to be waiting before the drag, which runs the posted refusal before it
        // returns.
        m_boxes.answer(ui::ModalResult::Ok);
        // A refusal also disarms the selection, so Zoom In is triggered again in each pass.
        main->aZoomIn->trigger();
        EXPECT_TRUE(chart->ZoomArmed);
        EXPECT_TRUE(zoomButton->isDown());
        drag(*chart, {r.x1, 10}, {r.x2, 100});
        // The responder keeps the texts of all passes, and the newest one belongs to this drag.
        EXPECT_EQ(m_boxes.texts().back(), QString::fromLatin1(r.refusal)) << r.x1 << "-" << r.x2;
        EXPECT_FALSE(chart->Zoomed);
        EXPECT_FALSE(chart->ZoomArmed);
        EXPECT_FALSE(zoomButton->isDown());
        // First and last point both 0 mean that the full range is shown.
        EXPECT_EQ(model.firstPoint, 0);
        EXPECT_EQ(model.lastPoint, 0);
    }
    // The count is kept so that the accepted drag below can be shown to raise no further box.
    const size_t boxesSoFar = m_boxes.texts().size();

    // A press left of or below the plot does not start a selection; Zoom In stays armed.
    main->aZoomIn->trigger();
    // The plot begins at -0.5, half a slot before the centre of the first point, so -0.7 lies
    // outside it.
    chart->GSGraph1SDKPress(ui::ChartPress::Left, {-0.7, 20});
    EXPECT_EQ(chart->MouseState, ChartMouseState::None);
    EXPECT_TRUE(chart->ZoomArmed);

    // Zoom In is not triggered again here: the drag uses the selection left armed by the press
    // outside the plot.
    drag(*chart, {2.3, 5}, {6.5, 40});
    EXPECT_EQ(m_boxes.texts().size(), boxesSoFar);
    EXPECT_TRUE(chart->Zoomed);
    EXPECT_EQ(model.firstPoint, 4);
    EXPECT_EQ(model.lastPoint, 7);
    // The new axis is scaled from the top of the rectangle, 40, and not from the largest value
    // among the points shown.
    EXPECT_EQ(model.leftAxis.maximum, scaleFor(40).Maximum);
    EXPECT_TRUE(main->aZoomOut->isEnabled());
    EXPECT_NE(chart->ChartDef.SubTitle, fullSubtitle);
    // The subtitle follows the displayed points. Point 4 is quarter 3 of the day, which starts at
    // 00:45, and point 7 is quarter 6, at 01:30.
    EXPECT_EQ(chart->ChartDef.SubTitle.rfind("15 Min Intervals From 00:45", 0), 0u) << chart->ChartDef.SubTitle;
    EXPECT_NE(chart->ChartDef.SubTitle.find(" through 01:30"), std::string::npos) << chart->ChartDef.SubTitle;
    ui::testing::saveScreenshot(*chart, QStringLiteral("chart-zoomed-4-to-7"));

    // Positions count in the displayed range: 0.5 to 2.5 of points 4 to 7 is points 5 and 6.
    main->aZoomIn->trigger();
    drag(*chart, {0.5, 0}, {2.5, 30});
    // Positions 1 and 2 are added to the first displayed point, 4, which gives 5 and 6. Two points
    // are the least a zoom may leave.
    EXPECT_EQ(model.firstPoint, 5);
    EXPECT_EQ(model.lastPoint, 6);

    // One Zoom Out leaves both nested zooms at once and returns to the full range, not to points 4
    // to 7.
    main->aZoomOut->trigger();
    EXPECT_FALSE(chart->Zoomed);
    EXPECT_EQ(model.firstPoint, 0);
    EXPECT_EQ(model.lastPoint, 0);
    // The full axis is rebuilt from the maximum kept in SavedYMax, since the zoom replaced the one
    // on the model.
    EXPECT_EQ(model.leftAxis.maximum, scaleFor(chart->SavedYMax).Maximum);
    EXPECT_EQ(chart->ChartDef.SubTitle, fullSubtitle);
    EXPECT_FALSE(main->aZoomOut->isEnabled());
    EXPECT_TRUE(main->aZoomIn->isEnabled());

    // A dragged corner past the last point counts as that point's edge.
    main->aZoomIn->trigger();
    drag(*chart, {90.2, 0}, {140, 30});
    // 90.2 lies between positions 90 and 91, so the first centre inside is position 91, point 92.
    // The far corner at 140 is held at the last point, 96.
    EXPECT_EQ(model.firstPoint, 92);
    EXPECT_EQ(model.lastPoint, 96);
}

// The same zoom through real mouse events on the control, which also covers the conversion from
// pixels to data and the rectangle drawn meanwhile.
TEST_F(ChartWindowTest, AMouseDragShowsItsRectangleAndZooms)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(shell, main, {.report = 4});
    ASSERT_NE(chart, nullptr);
    // The window must be on screen before the positions are computed and the mouse events are
    // sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart->window()));
    ui::ChartWidget* control = chart->GSGraph1;
    main->aZoomIn->trigger();
    // A repaint before the press keeps the selection mode.
    control->repaint();
    EXPECT_EQ(control->mouseMode, ui::ChartMouseMode::ZoomSelection);
    // 10.3 and 30.6 cover positions 11 to 30, so the zoom must end up on points 12 to 31.
    const QPoint from = viewAt(*chart, 10.3, 1);
    const QPoint to = viewAt(*chart, 30.6, chart->GSGraph1->model().leftAxis.maximum / 2);
    QTest::mousePress(control, Qt::LeftButton, {}, from);
    QTest::mouseMove(control, to);
    // The rectangle exists while the button is held down and has to be gone after the release.
    ASSERT_TRUE(control->selection());
    // The corners are kept in view pixels, as drawn, and so must equal the mouse positions
    // exactly.
    EXPECT_EQ(chart->StartScreen.toPoint(), from);
    EXPECT_EQ(chart->CurrentScreen.toPoint(), to);
    ui::testing::saveScreenshot(*chart, QStringLiteral("chart-zoom-selection"));
    QTest::mouseRelease(control, Qt::LeftButton, {}, to);
    EXPECT_FALSE(control->selection());
    EXPECT_EQ(control->model().firstPoint, 12);
    EXPECT_EQ(control->model().lastPoint, 31);
    // A finished zoom also ends the selection mode, so the next drag needs Zoom In again.
    EXPECT_EQ(control->mouseMode, ui::ChartMouseMode::Normal);
}

// The first panel names the period in the manner of the style, the second gives the value, and the
// third gives the x value for a Correlation alone. The style decides whether the period is a date
// with time, a time of day or the point's label.
TEST_F(ChartWindowTest, ValueReadoutByStyle)
{
    // The expected texts use the system locale, as the readout does, so the test does not depend
    // on the machine's date format.
    const auto date = [](double dayCount, const QString& format) {
        return QLocale::system().toString(dateTimeOfDayCount(dayCount), format);
    };
    const QString shortDate = QLocale::system().dateFormat(QLocale::ShortFormat);
    const struct
    {
        const char* name;
        ReportRequest request;
        int point;
        // A function and not a fixed text, because times and labels are known only once the chart
        // is built.
        std::function<QString(const TfrmChart&)> panel0;
        bool panel2;
    } cases[] = {
        {"Trend",
         {.report = 4},
         3,
         [&](const TfrmChart& chart) {
             // Points count from 1 and Times from 0, so point 3 reads entry 2.
             return "Summary starts " + date(chart.reportData()->Times[2], shortDate + " HH:mm");
         },
         false},
        {"Distribution",
         {.report = 4, .style = StyleDistribution},
         3,
         [](const TfrmChart& chart) {
             const ui::ChartModel& model = chart.GSGraph1->model();
             return model.bottomTitle + " " + model.labelText(3);
         },
         false},
        {"Daily Profile",
         {.report = 4, .style = StyleDailyProfile},
         5,
         [&](const TfrmChart& chart) { return "Summary starts " + date(chart.reportData()->Times[4], "HH:mm"); },
         false},
        {"Weekly Profile",
         {.report = 4, .style = StyleWeeklyProfile, .endDay = 14},
         2,
         [](const TfrmChart& chart) { return "Summary for " + chart.GSGraph1->model().labelText(2); },
         false},
        {"Monthly Profile",
         {.report = 4, .style = StyleMonthlyProfile, .endDay = 14},
         2,
         [](const TfrmChart& chart) { return "Summary for day " + chart.GSGraph1->model().labelText(2); },
         false},
        {"Unit Summary",
         {.report = 9, .style = StyleUnitSummary},
         2,
         [](const TfrmChart& chart) { return "Summary for " + chart.GSGraph1->model().labelText(2); },
         false},
        {"scatter Correlation",
         {.report = 3, .style = StyleCorrelation, .format = 5},
         4,
         [](const TfrmChart&) { return QString(); },
         true},
    };
    for (const auto& c : cases) {
        FakeShell shell;
        TfrmMain* main = nullptr;
        TfrmChart* chart = build(shell, main, c.request);
        ASSERT_NE(chart, nullptr) << c.name;
        main->aPoint->trigger();
        ASSERT_TRUE(chart->pointReadout()) << c.name;
        EXPECT_EQ(chart->GSGraph1->mouseMode, ui::ChartMouseMode::PointReadout) << c.name;
        const ui::ChartModel& model = chart->GSGraph1->model();
        // The last set is asked for, so charts with several series are checked on a set whose
        // legend must appear.
        const int set = model.numSets();
        chart->GSGraph1HotHit(set, c.point);
        EXPECT_EQ(model.thisSet(), set) << c.name;
        EXPECT_EQ(main->panelText(0), c.panel0(*chart)) << c.name;
        // Empty number options make the locale write group separators, so that 1234.5 reads
        // 1,234.50 in an English locale.
        QLocale grouped = QLocale::system();
        grouped.setNumberOptions({});
        // The legend is given from two sets upwards. With a single set it is empty, and the space
        // before the colon remains.
        const QString legend = set >= 2 ? model.legendText(set) : QString();
        EXPECT_EQ(main->panelText(1), model.leftTitle + " " + legend + ": " +
                                          grouped.toString(model.value(set, c.point).value_or(0), 'f', 2))
            << c.name;
        EXPECT_EQ(main->panelText(2),
                  c.panel2 ? model.bottomTitle + ": " + grouped.toString(model.xValue(c.point), 'f', 2) : QString())
            << c.name;
        // Off again empties the panels.
        main->aPoint->trigger();
        EXPECT_FALSE(chart->pointReadout()) << c.name;
        // Switching the readout off has to clear the old texts, or the panels would go on
        // describing a point that is no longer selected.
        for (int panel = 0; panel < 3; ++panel)
            EXPECT_TRUE(main->panelText(panel).isEmpty()) << c.name << " " << panel;
    }
}

// A hit reports the point's place among those displayed, so the first displayed point has to be
// added before times and values are looked up.
TEST_F(ChartWindowTest, AZoomedReadoutCountsFromTheFirstDisplayedPoint)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(shell, main, {.report = 4});
    ASSERT_NE(chart, nullptr);
    main->aZoomIn->trigger();
    drag(*chart, {8.5, 0}, {20.5, 100000}); // above every value, so that each is drawn inside the plot
    // 8.5 to 20.5 covers positions 9 to 20, so the display starts at point 10. The numbers below
    // depend on it.
    ASSERT_EQ(chart->GSGraph1->model().firstPoint, 10);
    main->aPoint->trigger();
    // The third displayed point is 10 + 3 - 1 = 12, whose time is entry 11 of Times.
    chart->GSGraph1HotHit(1, 3);
    const QString expected =
        "Summary starts " + QLocale::system().toString(dateTimeOfDayCount(chart->reportData()->Times[11]),
                                                       QLocale::system().dateFormat(QLocale::ShortFormat) + " HH:mm");
    EXPECT_EQ(main->panelText(0), expected);
    EXPECT_TRUE(main->panelText(1).endsWith(
        QLocale::system().toString(chart->GSGraph1->model().value(1, 12).value_or(-1), 'f', 2)));

    // A click on the chart reaches the same handler through the control.
    main->ClearStatus();
    // The panels were emptied just before, so the text checked at the end can come only from the
    // real click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart->window()));
    const ui::ChartGeometry geometry = chart->GSGraph1->geometryNow();
    const double value = chart->GSGraph1->model().value(1, 12).value_or(0);
    // The geometry takes the point's number in the whole chart, 12, although the zoom shows it in
    // third place.
    const QPoint at = QPointF(geometry.pointX(12), geometry.valueY(value, geometry.leftMax)).toPoint();
    // Checked before the click, so that a position which misses the point is told apart from a
    // handler that gives the wrong text.
    ASSERT_EQ(geometry.hitAt(at, chart->GSGraph1->model()), (ui::ChartHit{1, 12}))
        << value << " " << geometry.first << "-" << geometry.last << " " << chart->GSGraph1->hotHit;
    QTest::mouseClick(chart->GSGraph1, Qt::LeftButton, {}, at);
    EXPECT_EQ(main->panelText(0), expected);
}

// The box only informs: after OK the readout is on, the action is checked, and the shell has been
// told to check its menu item.
TEST_F(ChartWindowTest, TheOverlayWarningKeepsTheReadoutOn)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(shell, main, {.report = UserDefinedReport, .measures = {3}, .overlay = 6});
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GSGraph1->settings().overlayGraph, 2);
    ui::testing::saveScreenshot(*chart, QStringLiteral("chart-trend-line-overlay"));
    // The box appears inside trigger(), so its answer is queued first.
    m_boxes.answer(ui::ModalResult::Ok);
    main->aPoint->trigger();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith(QStringLiteral("You may only select points associated with\n")));
    EXPECT_TRUE(main->aPoint->isChecked());
    EXPECT_TRUE(chart->pointReadout());
    EXPECT_EQ(shell.lastState(main->aPoint, hgshared::MenuItemChecked), 1);
}

TEST_F(ChartWindowTest, PrintsNinetyPercentOfThePageInColourOrGrey)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(shell, main, {.report = 1});
    ASSERT_NE(chart, nullptr);
    const QString folder = ui::testing::outputFolder();
    // One entry for each painting of the chart, taken while it happens, because the print style is
    // set back afterwards.
    struct Drawn
    {
        int printStyle;
        QRectF area;
        QPaintDevice* device;
    };
    std::vector<Drawn> drawn;
    // The chart's own hook is kept and called from the replacement. Without that call, whatever it
    // adds to the chart would be missing from the printed page.
    const auto own = chart->GSGraph1->afterPaint;
    chart->GSGraph1->afterPaint = [&](QPainter& painter, const ui::ChartGeometry& geometry) {
        // The paint device tells a painting on the printer from one on the screen.
        drawn.push_back({chart->GSGraph1->settings().printStyle, geometry.area, painter.device()});
        own(painter, geometry);
    };
    // Colour printing is expected to use print style 3 and grey printing style 2. The printer's
    // colour mode alone makes the difference.
    for (const auto& [mode, name, style] : {std::tuple{QPrinter::Color, "chart-print-colour", 3},
                                            std::tuple{QPrinter::GrayScale, "chart-print-grey", 2}}) {
        QPrinter& printer = main->printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = folder + "/" + name + ".pdf";
        // A file left by an earlier run is removed, so the one opened below was written by this
        // print.
        QFile::remove(file);
        printer.setOutputFileName(file);
        printer.setColorMode(mode);
        // Screen repaints before this point are dropped, so the single entry expected below is the
        // page.
        drawn.clear();
        main->aPrint->trigger();
        ASSERT_EQ(drawn.size(), 1u) << name;
        EXPECT_EQ(drawn[0].device, &printer) << name;
        EXPECT_EQ(drawn[0].printStyle, style) << name;
        EXPECT_EQ(printer.docName(), QStringLiteral("Arkelon/EO Report"));
        // The chart takes 90 percent of the page width with 5 percent on each side: a page 1000
        // units wide gives a left edge of 50 and a width of 900. The edges may be one unit off
        // through rounding.
        const double width = printer.width();
        EXPECT_NEAR(drawn[0].area.width(), 0.9 * width, 1) << name;
        EXPECT_NEAR(drawn[0].area.left(), 0.05 * width, 1) << name;
        // The height follows from the proportions of the control on the screen, so the printed
        // chart is not stretched.
        EXPECT_NEAR(drawn[0].area.height() / drawn[0].area.width(),
                    double(chart->GSGraph1->height()) / chart->GSGraph1->width(), 0.01)
            << name;
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(pdf.read(5) == "%PDF-") << name;
        // The page as drawn, for a person to look at.
        QImage page(QSize(int(printer.width() / 4), int(printer.height() / 4)), QImage::Format_RGB32);
        // A new QImage holds undefined pixels until it is filled.
        page.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is saved.
            QPainter painter(&page);
            // A copy, so the print style set next does not reach the chart on the screen.
            ui::ChartSettings settings = chart->GSGraph1->settings();
            settings.printStyle = style;
            // The area is scaled by the same quarter as the image, which keeps the margins of the
            // printed page.
            const QRectF area(drawn[0].area.left() / 4, drawn[0].area.top() / 4, drawn[0].area.width() / 4,
                              drawn[0].area.height() / 4);
            const ui::ChartGeometry geometry = ui::paintChart(painter, area, chart->GSGraph1->model(), settings);
            // paintChart draws on the image without going through the control, so the chart's own
            // hook is called by hand.
            own(painter, geometry);
        }
        page.save(folder + "/" + name + ".png");
    }
    // The screen keeps its colours.
    EXPECT_EQ(chart->GSGraph1->settings().printStyle, 3);
}

TEST_F(ChartWindowTest, PopupMenuInItsOrderReopensTheSelection)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(shell, main, {.report = 2});
    ASSERT_NE(chart, nullptr);
    QStringList texts;
    // Separators have no text of their own and are listed as dashes, so the comparison covers the
    // grouping as well as the order.
    for (const QAction* item : chart->puChart->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(texts, (QStringList{"&Report Tools ...", "Zoom &In", "Zoom &Out", "Show &Value At Point",
                                  "&Export Data ...", "&Save Report Layout ...", "-", "Print", "-",
                                  "Change Data Source ...", "Change Report Definition ...", "Change Layout ..."}));

    // A right click opens it; while Zoom In is armed it does not.
    chart->GSGraph1SDKPress(ui::ChartPress::Right, {3, 3});
    chart->GSGraph1SDKPress(ui::ChartPress::Release, {3, 3});
    EXPECT_TRUE(chart->puChart->isVisible());
    chart->puChart->hide();
    main->aZoomIn->trigger();
    chart->GSGraph1SDKPress(ui::ChartPress::Right, {3, 3});
    // With Zoom In armed the right button must neither open the menu nor leave a half-begun mouse
    // action behind.
    chart->GSGraph1SDKPress(ui::ChartPress::Release, {3, 3});
    EXPECT_FALSE(chart->puChart->isVisible());
    EXPECT_EQ(chart->MouseState, ChartMouseState::None);

    // Each of the three items opens the selection at its own page, 0 to 2, with this chart's
    // settings loaded.
    for (const auto& [item, page] : {std::pair{chart->mnuChangeSource, 0}, std::pair{chart->mnuChangeDefinition, 1},
                                     std::pair{chart->mnuChangeLayout, 2}}) {
        // The start values match no expected result, so the checks fail if the selection never
        // opens.
        int32_t shownPage = -1;
        int32_t shownReport = 0;
        int32_t handedPage = -1;
        QTimer::singleShot(0, main, [&] {
            if (auto* select = main->findChild<TfrmSelect*>()) {
                // Read while the selection is up: once it closes, the chart's activation takes LastReport back.
                handedPage = main->LastReport.SetupPage;
                shownPage = select->ChartDef.SetupPage;
                shownReport = select->ChartDef.ReportNumber;
                // Cancel closes the selection without making another report, so the next item
                // starts from the same chart.
                select->btnCancel->click();
            }
        });
        item->trigger();
        EXPECT_EQ(handedPage, page);
        EXPECT_EQ(shownPage, page);
        EXPECT_EQ(shownReport, 2);
    }
}

TEST_F(ChartWindowTest, ReportToolsApplyOnOkAndRestoreOnCancel)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* chart = build(shell, main, {.report = UserDefinedReport, .measures = {3}, .overlay = 6});
    ASSERT_NE(chart, nullptr);
    // A copy of the settings, to compare with after both passes.
    const ui::ChartSettings before = chart->GSGraph1->settings();
    const QString title = chart->GSGraph1->model().graphTitle;

    // One set of edits serves both passes, and only the button at the end differs. The edits are
    // queued first because the dialog blocks inside trigger().
    const auto edit = [&](bool ok) {
        QTimer::singleShot(0, main, [&, ok] {
            auto* form = qobject_cast<ui::TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            auto* tools = dynamic_cast<ui::ChartToolsForm*>(form);
            ASSERT_NE(tools, nullptr);
            EXPECT_EQ(tools->windowTitle(), QStringLiteral("Report Tools"));
            // The pages are pictured before any edit, so they show the values the chart handed
            // over.
            if (ok) {
                for (int page = 0; page < tools->pages->count(); ++page) {
                    tools->pages->setCurrentIndex(page);
                    ui::testing::saveScreenshot(*tools, QStringLiteral("report-tools-%1").arg(page + 1));
                }
            }
            // Entries are chosen by the number stored with them and not by their place in the
            // list.
            tools->cbGraphType->setCurrentIndex(tools->cbGraphType->findData(3));
            tools->edGraphTitle->setText(QStringLiteral("Edited"));
            tools->cbOverlay->setChecked(false);
            tools->cbBackground->setCurrentIndex(tools->cbBackground->findData(7));
            tools->seFontSize[0]->setValue(300);
            tools->findChild<QPushButton*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
        });
        main->aReportTools->trigger();
    };
    // Cancel comes first, so that its check still compares with the untouched chart.
    edit(false);
    EXPECT_EQ(chart->GSGraph1->settings().graphType, before.graphType);
    EXPECT_EQ(chart->GSGraph1->settings().overlayGraph, 2);
    EXPECT_EQ(chart->GSGraph1->model().graphTitle, title);

    edit(true);
    const ui::ChartSettings& after = chart->GSGraph1->settings();
    EXPECT_EQ(after.graphType, 3);
    EXPECT_EQ(after.overlayGraph, 0);
    EXPECT_EQ(after.background, 7);
    EXPECT_EQ(after.fontSize[0], 300);
    EXPECT_EQ(after.fontSize[1], before.fontSize[1]) << "an automatic size left alone keeps its value";
    EXPECT_EQ(chart->GSGraph1->model().graphTitle, QStringLiteral("Edited"));
    // The actions follow the new type: a bar chart zooms.
    EXPECT_TRUE(main->aZoomIn->isEnabled());
    ui::testing::saveScreenshot(*chart, QStringLiteral("chart-after-report-tools"));
}

// Two charts share one main window, and the last report follows whichever is active. Once the
// active chart is closed none takes its place, although the other is still open.
TEST_F(ChartWindowTest, ActivationSizeAndClose)
{
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmChart* first = build(shell, main, {.report = 2});
    TfrmChart* second = build(shell, main, {.report = 4});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(shell.intf->ActiveWindow, second);
    // A chart becomes active when it is built, so the second one has replaced report 2 by report
    // 4.
    EXPECT_EQ(main->LastReport.ReportNumber, 4);

    // A click on the other chart makes it the active window, whose settings become the last report's.
    first->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first->window()));
    QTest::mouseClick(first->GSGraph1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shell.intf->ActiveWindow, first);
    EXPECT_EQ(main->LastReport.ReportNumber, 2);

    // It takes the work area's size.
    first->resize(100, 80);
    // The requested 100 by 80 does not last: the chart goes back to the size of the panel it
    // fills.
    EXPECT_EQ(first->size(), main->Panel1->size());

    // Closing frees its data and leaves no active window.
    const QPointer<TfrmChart> closing(first);
    first->close();
    // Closing only schedules the deletion. No event loop runs here to carry it out, so the pending
    // deletions are sent by hand before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closing);
    EXPECT_EQ(shell.intf->ActiveWindow, nullptr);
    EXPECT_FALSE(main->aReportTools->isEnabled());
}

// The code checks only that each chart has points and that its picture was written. Whether it
// looks right is left to the person.
TEST_F(ChartWindowTest, PicturesOfEveryKindOfChart)
{
    const struct
    {
        const char* name;
        ReportRequest request;
    } pictures[] = {
        {"chart-trend-line-report-2", {.report = 2, .level = LevelHourly, .endDay = 7}},
        {"chart-trend-area-overlay-report-14",
         {.report = UserDefinedReport,
          .level = LevelDaily,
          .format = 1,
          .endDay = 31,
          .seriesCount = 2,
          .measures = {2, 3},
          .overlay = 6}},
        {"chart-unit-summary-bar-report-9", {.report = 9, .style = StyleUnitSummary, .format = 2, .endDay = 7}},
        {"chart-pie-report-1", {.report = 1, .level = LevelDaily, .format = 4}},
        {"chart-correlation-scatter-report-3",
         {.report = 3, .style = StyleCorrelation, .level = LevelHourly, .format = 5, .endDay = 7}},
        {"chart-distribution-report-4", {.report = 4, .style = StyleDistribution, .endDay = 7}},
        {"chart-daily-profile-96", {.report = 4, .style = StyleDailyProfile, .endDay = 7}},
        {"chart-weekly-profile", {.report = 4, .style = StyleWeeklyProfile, .endDay = 28}},
        {"chart-monthly-profile", {.report = 4, .style = StyleMonthlyProfile, .endMonth = 4, .endDay = 30}},
    };
    for (const auto& p : pictures) {
        FakeShell shell;
        TfrmMain* main = nullptr;
        TfrmChart* chart = build(shell, main, p.request);
        ASSERT_NE(chart, nullptr) << p.name;
        EXPECT_GT(chart->GSGraph1->model().numPoints(), 0) << p.name;
        EXPECT_FALSE(ui::testing::saveScreenshot(*chart, QString::fromLatin1(p.name)).isEmpty()) << p.name;
    }
}

} // namespace
} // namespace arkeo::testing
