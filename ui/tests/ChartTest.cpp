/*
 * Exercises the chart from its data model up to the widget: storage by set and point, choice of
 * kind and labels, painting, hit testing, mouse input, printing and recording. Many tests start
 * from sampleModel() and lay out in kArea; render() gives an image to sample and, on request, the
 * geometry that tells where a point was drawn. Values are written to the set chosen last with
 * setThisSet(), so the order of those calls decides which set changes. Some images are also saved
 * for viewing, and the mouse test needs a window that can be exposed.
 */
#include "ui/ChartModel.h"
#include "ui/ChartPainter.h"
#include "ui/ChartWidget.h"
#include "ui/testing/Screenshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTest>

#include <cmath>
#include <limits>

using namespace ui;

namespace {

const QRectF kArea(0, 0, 720, 480);

QString savedImage(const QImage& image, const QString& name)
{
    const QString configured = qEnvironmentVariable("HELMGATE_TEST_OUTPUT");
    const QDir folder(configured.isEmpty() ? QDir::current().filePath(QStringLiteral("test-output")) : configured);
    folder.mkpath(QStringLiteral("."));
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    return image.save(path, "PNG") ? path : QString();
}

// The optional geometry receives the layout that was really painted, so a test can find a point's
// pixels without laying the chart out again.
QImage render(const ChartModel& model, const ChartSettings& settings, ChartGeometry* geometry = nullptr)
{
    QImage image(kArea.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    const ChartGeometry drawn = paintChart(painter, kArea, model, settings);
    if (geometry)
        *geometry = drawn;
    return image;
}

// Three sets of 12 points with a gap at point 4 of set 1, labels on every point and legends.
ChartModel sampleModel()
{
    ChartModel model;
    model.setNumSets(3);
    model.setNumPoints(12);
    for (int set = 1; set <= 3; ++set) {
        model.setThisSet(set);
        // Counted from 0 and padded to two digits: set 1 becomes L00 and set 3 becomes L02.
        model.setLegendText(set, QStringLiteral("L%1").arg(set - 1, 2, 10, QLatin1Char('0')));
        // The sine swings by 5 around bases of 15, 25 and 35, which keeps the sets within 10 to
        // 20, 20 to 30 and 30 to 40. Their lines stay 10 apart and fit below the left axis's
        // maximum of 50.
        for (int point = 1; point <= 12; ++point)
            model.setGraphData(point, 10 * set + 5 * std::sin(point / 2.0) + 5);
    }
    // The loop left set 3 as the current one; without choosing set 1 again the gap would land in
    // the wrong set.
    model.setThisSet(1);
    model.setMissing(4);
    for (int point = 1; point <= 12; ++point) {
        model.setLabelText(point, QStringLiteral("P%1").arg(point));
        model.setOverlayValue(point, point * 8.0);
    }
    model.graphTitle = QStringLiteral("Availability Trend");
    model.leftTitle = QStringLiteral("Percent");
    model.bottomTitle = QStringLiteral("Period");
    model.rightTitle = QStringLiteral("Overlay");
    model.leftAxis = {50, 5, 0};
    model.rightAxis = {100, 10, 0};
    return model;
}

// Thresholds instead of one exact colour let slightly blended edge pixels count, while greys,
// whose channels are equal, can never pass.
bool isSetOneBlue(QRgb pixel)
{
    return qBlue(pixel) > 180 && qRed(pixel) < 100 && qGreen(pixel) < 100;
}

int bluePixelsInColumn(const QImage& image, const QRectF& plot, int x)
{
    int count = 0;
    // Keeps two pixels away from the plot's top and bottom, so that whatever is drawn on those
    // edges is not counted.
    for (int y = int(plot.top()) + 2; y < int(plot.bottom()) - 2; ++y)
        count += isSetOneBlue(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

TEST(ChartModel, HoldsSetsAndPointsByIndexWithGapsAndDropsWritesOutside)
{
    ChartModel model;
    model.setNumSets(2);
    model.setNumPoints(3);
    model.setThisSet(2);
    model.setGraphData(3, 7.5);
    model.setGraphData(4, 1); // past NumPoints
    model.setThisSet(3);      // past NumSets
    model.setGraphData(1, 1);
    model.setThisSet(1);
    model.setGraphData(1, std::numeric_limits<double>::quiet_NaN());
    // A huge negative number is an ordinary value and must come back unchanged, unlike the NaN
    // before it.
    model.setGraphData(2, -1e300);
    model.setLegendText(5, QStringLiteral("beyond"));
    EXPECT_EQ(model.value(2, 3), 7.5);
    EXPECT_FALSE(model.value(1, 1)) << "NaN is a missing point";
    EXPECT_EQ(model.value(1, 2), -1e300);
    EXPECT_FALSE(model.value(1, 3)) << "a point never written is missing";
    EXPECT_FALSE(model.value(3, 1));
    EXPECT_FALSE(model.value(2, 4));
    EXPECT_TRUE(model.legendText(5).isEmpty());

    // Growing keeps what was written, point by point and set by set.
    model.setNumPoints(5);
    model.setNumSets(3);
    EXPECT_EQ(model.value(2, 3), 7.5);
    // The refused write of 1 to this point must not show up once the point exists.
    EXPECT_FALSE(model.value(2, 4));

    // With no range chosen, the shown points run from 1 to the number of points.
    EXPECT_EQ(model.firstShown(), 1);
    EXPECT_EQ(model.lastShown(), 5);
    model.firstPoint = 2;
    model.lastPoint = 4;
    EXPECT_EQ(model.firstShown(), 2);
    EXPECT_EQ(model.lastShown(), 4);
}

TEST(ChartKinds, GraphTypesDrawAsTheirKindAndOthersAsLine)
{
    // The last three types, 0, -7 and 99, check the fallback: a number without a kind of its own
    // draws as a line.
    const std::pair<int, ChartKind> table[] = {
        {2, ChartKind::Pie},  {3, ChartKind::Bar},   {4, ChartKind::Bar},   {6, ChartKind::Line},
        {8, ChartKind::Area}, {13, ChartKind::Area}, {14, ChartKind::Area}, {9, ChartKind::Scatter},
        {0, ChartKind::Line}, {-7, ChartKind::Line}, {99, ChartKind::Line},
    };
    for (const auto& [type, kind] : table)
        EXPECT_EQ(chartKindOf(type), kind) << "graph type " << type;
    // -1 and 16 have no palette entry, so the fallback passed in comes back; 12 has one and
    // ignores the white.
    EXPECT_EQ(paletteColour(-1, Qt::white), QColor(Qt::white));
    EXPECT_EQ(paletteColour(16, Qt::white), QColor(Qt::white));
    EXPECT_EQ(paletteColour(12, Qt::white), QColor(Qt::red));
}

TEST(ChartLabels, EveryNthPointOrEveryPointWhenAsked)
{
    ChartModel model = sampleModel();
    ChartSettings settings;
    model.labelEvery = 4;
    std::vector<int> shown;
    // Runs one step past both ends, since 0 and 13 must be refused. With a label on every fourth
    // point the series is 1, 5, 9, and the next would be 13, beyond the 12 points.
    for (int point = 0; point <= 13; ++point)
        if (labelShown(model, settings, point))
            shown.push_back(point);
    EXPECT_EQ(shown, (std::vector<int>{1, 5, 9}));
    settings.labelEveryPoint = true;
    EXPECT_TRUE(labelShown(model, settings, 2));
    model.setLabelText(2, QString());
    EXPECT_FALSE(labelShown(model, settings, 2)) << "an empty label is not drawn";
}

TEST(ChartPainting, ALineLeavesAGapAtAMissingPoint)
{
    const ChartModel model = sampleModel();
    ChartSettings settings;
    ChartGeometry geometry;
    const QImage image = render(model, settings, &geometry);
    EXPECT_FALSE(savedImage(image, QStringLiteral("line-trend")).isEmpty());
    // Columns halfway between two points show the joining line and not what is drawn at the points
    // themselves. Point 4 of set 1 is missing, so the stretch from 3 to 4 must be empty, while 1
    // to 2 and 5 to 6 are joined.
    const int joined = int((geometry.pointX(1) + geometry.pointX(2)) / 2);
    const int broken = int((geometry.pointX(3) + geometry.pointX(4)) / 2);
    const int afterGap = int((geometry.pointX(5) + geometry.pointX(6)) / 2);
    EXPECT_GT(bluePixelsInColumn(image, geometry.plot, joined), 0);
    EXPECT_EQ(bluePixelsInColumn(image, geometry.plot, broken), 0);
    EXPECT_GT(bluePixelsInColumn(image, geometry.plot, afterGap), 0);
}

TEST(ChartPainting, EveryKindAndTheEmptyChartDraw)
{
    struct Case
    {
        const char* name;
        int type;
        int printStyle;
        bool overlay;
    };
    const Case cases[] = {
        {"area-overlay", 14, 3, true}, {"bar-grid", 3, 3, false},       {"pie", 2, 3, false},
        {"scatter", 9, 3, false},      {"area-monochrome", 8, 2, true}, {"bar-monochrome", 4, 2, false},
    };
    for (const Case& c : cases) {
        ChartModel model = sampleModel();
        // X values from 3 to 36 stay within the X axis's maximum of 40.
        for (int point = 1; point <= 12; ++point)
            model.setXValue(point, point * 3.0);
        model.xAxis = {40, 8, 0};
        ChartSettings settings;
        settings.graphType = c.type;
        settings.printStyle = c.printStyle;
        settings.overlayGraph = c.overlay ? 1 : 0;
        settings.gridStyle = 1;
        settings.symbolPerSet = 1;
        const QImage image = render(model, settings);
        EXPECT_FALSE(savedImage(image, QString::fromLatin1(c.name)).isEmpty()) << c.name;
        if (c.printStyle == 2) {
            // Samples every third pixel both ways, 240 by 160 of the 720 by 480. The ASSERT leaves
            // the test at the first coloured one, so a wrong area does not report thousands of
            // failures.
            for (int y = 0; y < image.height(); y += 3)
                for (int x = 0; x < image.width(); x += 3) {
                    const QRgb pixel = image.pixel(x, y);
                    ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
                        << c.name << " has colour at " << x << "," << y;
                }
        }
    }
    ChartModel empty;
    empty.graphTitle = QStringLiteral("Nothing yet");
    EXPECT_FALSE(savedImage(render(empty, ChartSettings{}), QStringLiteral("empty")).isEmpty());
    // Points without any values, drawn as a pie, leave nothing to slice; the call only has to
    // return, and its image is not checked.
    ChartModel noSets;
    noSets.setNumPoints(5);
    ChartSettings pie;
    pie.graphType = 2;
    render(noSets, pie);
}

TEST(ChartHits, BySetAndPointForBarsLinesAndPie)
{
    ChartModel model = sampleModel();
    ChartSettings settings;
    settings.graphType = 3;
    ChartGeometry geometry = layoutChart(kArea, model, settings);
    const double width = geometry.slotWidth() * 0.8 / 3;
    // The group of bars starts 0.4 of a slot left of the point, and one and a half bar widths
    // further is the middle of the second bar. In a slot of 60 a bar is 16 wide, so the middle
    // lies at -24 + 24, right on the point.
    const double set2Middle = geometry.pointX(7) - geometry.slotWidth() * 0.4 + 1.5 * width;
    EXPECT_EQ(geometry.hitAt(QPointF(set2Middle, geometry.plot.bottom() - 2), model), (ChartHit{2, 7}));
    EXPECT_FALSE(geometry.hitAt(QPointF(set2Middle, geometry.plot.top() + 1), model)) << "above the bar";
    EXPECT_FALSE(geometry.hitAt(QPointF(2, 2), model)) << "outside the plot";

    settings.graphType = 6;
    model.firstPoint = 5;
    model.lastPoint = 8;
    geometry = layoutChart(kArea, model, settings);
    const double y = geometry.valueY(*model.value(3, 6), geometry.leftMax);
    // Two pixels off in both directions still counts as a hit. The hit names the model's point 6,
    // although the shown range starts at 5.
    EXPECT_EQ(geometry.hitAt(QPointF(geometry.pointX(6) + 2, y + 2), model), (ChartHit{3, 6}));
    // Point 6 is the second of the range 5 to 8, and positions count from 0, so X is 1; the plot's
    // bottom is the axis minimum, 0.
    EXPECT_EQ(geometry.toData(QPointF(geometry.pointX(6), geometry.plot.bottom())), QPointF(1, 0))
        << "X is the position in the displayed range";
    EXPECT_DOUBLE_EQ(geometry.toData(geometry.plot.topLeft()).y(), 50);
    model.setThisSet(1);
    model.setMissing(6);
    const double missingAt = geometry.valueY(10, geometry.leftMax);
    const auto gapHit = geometry.hitAt(QPointF(geometry.pointX(6), missingAt), model);
    // Another set may be close enough to be hit here, so only an answer naming set 1 is wrong.
    EXPECT_TRUE(!gapHit || gapHit->set != 1) << "a missing point is never hit";
    model.setThisSet(2);
    // Three times the maximum is 150 on an axis that ends at 50. The probe lies one pixel outside
    // the plot and must still reach the point held at its edge.
    model.setGraphData(7, geometry.leftMax * 3);
    EXPECT_EQ(geometry.hitAt(QPointF(geometry.pointX(7), geometry.plot.top() - 1), model), (ChartHit{2, 7}))
        << "a point above the maximum is drawn, and hit, on the plot's edge";

    // A pie of point 1 with equal slices: a quarter turn counter-clockwise from three o'clock is set 1's,
    // just below three o'clock the last set's.
    ChartModel pie;
    pie.setNumSets(4);
    pie.setNumPoints(1);
    for (int set = 1; set <= 4; ++set) {
        pie.setThisSet(set);
        pie.setGraphData(1, 5);
    }
    settings.graphType = 2;
    geometry = layoutChart(kArea, pie, settings);
    const QPointF centre = geometry.plot.center();
    const double radius = std::min(geometry.plot.width(), geometry.plot.height()) / 2;
    // Screen Y grows downwards, so a negative offset goes up. Half a radius across and a quarter
    // up or down is about 0.56 of the radius from the centre, well inside the circle, and each of
    // the four slices spans 90 degrees.
    EXPECT_EQ(geometry.hitAt(centre + QPointF(radius / 2, -radius / 4), pie), (ChartHit{1, 1}));
    EXPECT_EQ(geometry.hitAt(centre + QPointF(-radius / 2, -radius / 4), pie), (ChartHit{2, 1}));
    EXPECT_EQ(geometry.hitAt(centre + QPointF(radius / 2, radius / 4), pie), (ChartHit{4, 1}));
    EXPECT_FALSE(geometry.hitAt(centre + QPointF(radius * 1.1, 0), pie));

    // A pie of one set, as a chart of one period turns its sets into: a slice for each point.
    ChartModel turned;
    turned.setNumSets(1);
    turned.setNumPoints(4);
    for (int point = 1; point <= 4; ++point) {
        turned.setGraphData(point, 5);
        turned.setLabelText(point, QStringLiteral("Slice %1").arg(point));
    }
    // The settings still ask for a pie from the case above; only the model differs.
    geometry = layoutChart(kArea, turned, settings);
    const QPointF middle = geometry.plot.center();
    const double reach = std::min(geometry.plot.width(), geometry.plot.height()) / 2;
    // The slices now stand for points, so the set stays 1 in each hit and the point number goes
    // round instead.
    EXPECT_EQ(geometry.hitAt(middle + QPointF(reach / 2, -reach / 4), turned), (ChartHit{1, 1}));
    EXPECT_EQ(geometry.hitAt(middle + QPointF(-reach / 2, -reach / 4), turned), (ChartHit{1, 2}));
    EXPECT_EQ(geometry.hitAt(middle + QPointF(reach / 2, reach / 4), turned), (ChartHit{1, 4}));
    QImage image(kArea.size().toSize(), QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is read below.
        QPainter painter(&image);
        paintChart(painter, kArea, turned, settings);
    }
    // Four slices in four colours, and the labels in the legend at the right.
    EXPECT_EQ(image.pixelColor((middle + QPointF(reach / 2, -reach / 4)).toPoint()), setColour(1, settings));
    EXPECT_EQ(image.pixelColor((middle + QPointF(reach / 2, reach / 4)).toPoint()), setColour(4, settings));
    // The plot has to end left of 612 of the 720 pixels.
    EXPECT_LT(geometry.plot.right(), kArea.right() * 0.85) << "room for the legend";
    savedImage(image, QStringLiteral("chart-pie-of-points"));
}

TEST(ChartWidget, ZoomSelectionShowsWhileDraggingAndReportsInDataCoordinates)
{
    ChartWidget chart;
    chart.resize(720, 480);
    chart.model() = sampleModel();
    chart.mouseMode = ChartMouseMode::ZoomSelection;
    chart.mouseEvents = true;
    chart.hotHit = true;
    std::vector<std::pair<ChartPress, QPointF>> presses;
    std::vector<ChartHit> hits;
    chart.onPress = [&](ChartPress code, QPointF at) { presses.emplace_back(code, at); };
    chart.onHotHit = [&](const ChartHit& hit) { hits.push_back(hit); };
    int painted = 0;
    chart.afterPaint = [&](QPainter&, const ChartGeometry&) { ++painted; };
    chart.show();
    // Showing is asynchronous, so the test goes on only once the window is exposed; the geometry
    // read next then fits the size the widget really has.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

    const ChartGeometry geometry = chart.geometryNow();
    const QPoint from(int(geometry.pointX(3)), int(geometry.plot.center().y()));
    const QPoint to(int(geometry.pointX(6)), int(geometry.plot.bottom() - 5));
    QTest::mousePress(&chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(&chart, to);
    ASSERT_TRUE(chart.selection());
    // The drag goes right and down, which makes the pressed point the rectangle's top left corner.
    EXPECT_EQ(chart.selection()->normalized().toRect().topLeft(), from);
    EXPECT_FALSE(ui::testing::saveScreenshot(chart, QStringLiteral("zoom-drag")).isEmpty());
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
    EXPECT_FALSE(chart.selection()) << "the rectangle goes on release";

    // Only the press and the release report, not the move between them. This is an ASSERT because
    // the lines below index both entries.
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].first, ChartPress::Left);
    // Point 3 is at X 2, counted from 0. Cutting its pixel position to an int shifts it by less
    // than a pixel, which the tolerance allows for.
    EXPECT_NEAR(presses[0].second.x(), 2, 0.05);
    EXPECT_EQ(presses[1].first, ChartPress::Release);
    EXPECT_NEAR(presses[1].second.x(), 5, 0.05);
    EXPECT_GT(painted, 0);

    // The press that began the drag may have reported a hit too; clearing the list leaves only
    // those of the click.
    hits.clear();
    const double y = geometry.valueY(*chart.model().value(2, 9), geometry.leftMax);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(int(geometry.pointX(9)), int(y)));
    // A click is a press and a release, yet it must report a single hit.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], (ChartHit{2, 9}));
}

TEST(ChartWidget, PrintsToAPdfPageAndRecordsAPicture)
{
    ChartWidget chart;
    chart.resize(720, 480);
    chart.model() = sampleModel();
    const QString configured = qEnvironmentVariable("HELMGATE_TEST_OUTPUT");
    QDir(configured).mkpath(QStringLiteral("."));
    const QString pdf = QDir(configured).filePath(QStringLiteral("chart.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Takes nine tenths of the page's width and derives the height from the widget's proportions:
    // a page 9000 wide gives 8100 by 5400. Multiplying by 0.9 first keeps the division out of
    // integer arithmetic.
    chart.printTo(printer, QRectF(0, 0, page.width() * 0.9, page.width() * 0.9 * 480 / 720));
    // The size is only a rough sign that a page was written; what is on it is not checked.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    QPicture picture;
    chart.recordTo(picture);
    EXPECT_GT(picture.size(), 0u);
    // The picture must carry the widget's full size as its frame, not just the extent of what was
    // drawn.
    EXPECT_EQ(picture.boundingRect().size(), QSize(720, 480));
}
