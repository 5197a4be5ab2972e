/*
 * Drives the activity monitor window against a fake shell and checks what its charts, grid and
 * printout show. Monitor documents are built as text, framed by pushed() and handed straight to
 * ProcessMonitorText, after which the tests read the chart models and widgets. Usage counters show
 * as the difference between two documents, so a test that wants such a value feeds at least two.
 * Measures marked in the grid are taken up by the Apply button, which swaps the bar chart GSGraph2
 * for the trend chart GSGraph1, or back again when no measure is left.
 */
#include "FakeShell.h"

#include "reports/QNActivity.h"
#include "reports/Settings.h"

#include "ui/ChartWidget.h"
#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>

#include <fstream>
#include <iterator>

namespace arkeo::testing {
namespace {

std::vector<uint8_t> pushed(const std::string& text)
{
    // The explicit length 5 keeps the zero bytes of the prefix: built from the bare literal, the
    // string would end after its first byte. The closing zero is added as a character for the same
    // reason.
    const std::string bytes = std::string("\x0d\0\0\0\x02", 5) + text + '\0';
    return {bytes.begin(), bytes.end()};
}

//! A monitor document: two libraries (4 and 6 drives, 1 and 2 not available, 3 and 2 busy) when `drives`, the
//! usage counters at `mounts` and `read`, the CPU at `cpu`.
std::string document(int mounts, int read, int cpu, bool drives = true)
{
    std::string text = "<MONITOR>";
    // Without these blocks the monitor has no drive figures and charts 9 measures instead of 11.
    if (drives)
        text += "<HGSLIB><LIBDRIVES>4</LIBDRIVES><LIBNA>1</LIBNA><LIBBUSY>3</LIBBUSY></HGSLIB>"
                "<HGSLIB><LIBDRIVES>6</LIBDRIVES><LIBNA>2</LIBNA><LIBBUSY>2</LIBBUSY></HGSLIB>";
    text += "<HGSUSE><USEMOUNT>" + std::to_string(mounts) + "</USEMOUNT><USEREAD>" + std::to_string(read) +
            "</USEREAD><USECPU>" + std::to_string(cpu) +
            "</USECPU></HGSUSE>"
            "<HGSSTOR><LFREE>25</LFREE><LTOTAL>100</LTOTAL></HGSSTOR></MONITOR>";
    return text;
}

class QNActivityChartsTest : public MainWindowTest
{
protected:
    // Stores the library counts before the window opens, with the same values that the monitor
    // itself stores for these two libraries in QNActivityTest, so the registry already agrees with
    // document(). Returns null when no monitor window was made, so callers assert on the result
    // first.
    TfrmQNActivity* openMonitor(FakeShell& shell)
    {
        m_registry.writeDword(dataSourceKey("ARK1"), "Libraries", 2);
        m_registry.writeDword(dataSourceKey("ARK1"), "Devices", 6);
        TfrmMain* main = open(shell);
        main->aActivityMonitor->trigger();
        auto* monitor = main->findChild<TfrmQNActivity*>();
        if (monitor)
            monitor->FormResize();
        return monitor;
    }

    // Calls the grid's handler directly instead of sending a mouse event. Rows are measure
    // numbers, counted from 1; column 1 toggles the trend mark and column 2 brings up the scale
    // list.
    static void click(TfrmQNActivity& monitor, int row, int column) { monitor.sgMeasuresSelectCell(row, column); }

    // Sets and points count from 1. Missing points stay empty optionals, so comparing two results
    // also compares where the gaps are.
    static std::vector<std::optional<double>> points(const ui::ChartModel& model, int set)
    {
        std::vector<std::optional<double>> values;
        for (int point = 1; point <= model.numPoints(); ++point)
            values.push_back(model.value(set, point));
        return values;
    }
};

TEST_F(QNActivityChartsTest, SetUpShowsTheEmptyBarChart)
{
    FakeShell shell;
    TfrmQNActivity* monitor = openMonitor(shell);
    ASSERT_NE(monitor, nullptr);
    for (ui::ChartWidget* chart : {monitor->GSGraph1, monitor->GSGraph2}) {
        EXPECT_EQ(chart->model().graphTitle, QStringLiteral("Activity on ARK1"));
        EXPECT_EQ(chart->model().numPoints(), TrendPoints);
    }
    // isHidden() looks at the widget's own state; isVisible() would also depend on whether its
    // parents are shown.
    EXPECT_TRUE(monitor->GSGraph1->isHidden());
    EXPECT_FALSE(monitor->GSGraph2->isHidden());
    EXPECT_EQ(monitor->GSGraph2->model().labelText(6), QStringLiteral("% CPU Avg Utilization"));
    // The measures end at 11, so the label after them must be empty.
    EXPECT_EQ(monitor->GSGraph2->model().labelText(12), QString());
    for (QPushButton* button : {monitor->spLine, monitor->spBar, monitor->btnApply})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_EQ(monitor->btnApply->whatsThis(), QStringLiteral("Select measures and click to begin trending."));
    // One entry for each power of ten from -7 to 6, which makes 14.
    ASSERT_EQ(monitor->cbScales->count(), 14);
    EXPECT_EQ(monitor->cbScales->itemText(0), QStringLiteral("0.0000001"));
    EXPECT_EQ(monitor->cbScales->itemText(13), QStringLiteral("1,000,000"));
    EXPECT_TRUE(monitor->cbScales->isHidden());
    const std::pair<QWidget*, int> contexts[] = {
        {monitor->GSGraph1, 5},  {monitor->GSGraph2, 4}, {monitor->sgMeasures, 6}, {monitor->lblUpdateTime, 11},
        {monitor->btnApply, 12}, {monitor->spBar, 13},   {monitor->spLine, 14},    {monitor->cbScales, 621}};
    // A control without the property reads as 0, which no entry expects, so a forgotten one fails
    // here.
    for (const auto& [control, context] : contexts)
        EXPECT_EQ(control->property("HelpContext").toInt(), context);

    // The grid at the bottom, right of the lower left panel, its first columns at their sizes (at 96 dpi).
    const int dpi = monitor->logicalDpiX();
    EXPECT_EQ(monitor->sgMeasures->height(), 115 * dpi / 96);
    // QRect::bottom() is the last row inside the rectangle, hence the 1 taken off the height.
    EXPECT_EQ(monitor->sgMeasures->geometry().bottom(), monitor->height() - 1);
    EXPECT_EQ(monitor->sgMeasures->columnWidth(0), 160 * dpi / 96);
    EXPECT_EQ(monitor->sgMeasures->columnWidth(2), 80 * dpi / 96);
    EXPECT_EQ(monitor->pnlCharts->height(), monitor->sgMeasures->y());
    QWidget* area = monitor->parentWidget();
    // Only the parent is resized; the monitor has to follow its width and lay out its columns
    // again without a call from the test.
    area->resize(400 * dpi / 96 + 170 * dpi / 96, area->height());
    EXPECT_EQ(monitor->width(), area->width());
    EXPECT_EQ(monitor->sgMeasures->columnWidth(3), 100 * dpi / 96); // too narrow to share: both at their least
    EXPECT_EQ(monitor->sgMeasures->columnWidth(4), 100 * dpi / 96);
}

TEST_F(QNActivityChartsTest, BarsShowTheReadingsInTheirColours)
{
    FakeShell shell;
    TfrmQNActivity* monitor = openMonitor(shell);
    ASSERT_NE(monitor, nullptr);
    // This first document is the base for the counters: the 13 mounts of the next one count as 13
    // - 10 = 3.
    monitor->ProcessMonitorText(pushed(document(10, 100, 50, false)));
    // A reference to the live model, so the checks after the second document see the updated bars.
    const ui::ChartModel& bars = monitor->GSGraph2->model();
    EXPECT_EQ(bars.numPoints(), 9); // no drive data yet
    EXPECT_EQ(bars.value(1, 6), 50.0);
    EXPECT_EQ(bars.pointColour(6), ui::paletteColour(14, Qt::black)); // CPU 50: over 40, under 80
    // 25 free of 100 in total leaves 75 in use.
    EXPECT_EQ(bars.value(1, 7), 75.0);

    monitor->ProcessMonitorText(pushed(document(13, 100, 90)));
    ASSERT_EQ(bars.numPoints(), 11);
    EXPECT_EQ(bars.value(1, 1), 30.0); // 3 mounts, scale 10
    EXPECT_EQ(bars.labelText(11), QStringLiteral("% Drives Busy"));
    // CPU 90 lies beyond the 80 that bounded the previous colour.
    EXPECT_EQ(bars.pointColour(6), ui::paletteColour(12, Qt::black));
    EXPECT_EQ(bars.pointColour(10), ui::paletteColour(12, Qt::black)); // 70 % of the drives available
    // Reads stayed at 100 in both documents, so the difference is 0 and the bar takes the third
    // colour.
    EXPECT_EQ(bars.pointColour(2), ui::paletteColour(10, Qt::black));
    // The axis has to reach the CPU bar of 90, or the bar would be cut off.
    EXPECT_GE(bars.leftAxis.maximum, 90.0);
    ui::testing::saveScreenshot(*monitor, QStringLiteral("monitor-bars"));
}

TEST_F(QNActivityChartsTest, TrendedMeasuresKeepTheirPointsWhenOneGoes)
{
    FakeShell shell;
    TfrmQNActivity* monitor = openMonitor(shell);
    ASSERT_NE(monitor, nullptr);
    monitor->ProcessMonitorText(pushed(document(10, 100, 5)));
    click(*monitor, 1, 1);
    click(*monitor, 2, 1);
    click(*monitor, 6, 1);
    EXPECT_EQ(monitor->sgMeasures->item(2, 1)->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(monitor->btnApply->isEnabled());
    // The marks take effect here: Apply builds TrendList from them, shows the trend chart and
    // disables itself until the marks change.
    monitor->btnApply->click();
    EXPECT_FALSE(monitor->NoTrend);
    // Holds measure numbers in grid order. Set n of the trend chart belongs to the n-th entry, so
    // set 3 is measure 6, the CPU.
    EXPECT_EQ(monitor->TrendList, (std::vector<size_t>{1, 2, 6}));
    EXPECT_FALSE(monitor->GSGraph1->isHidden());
    EXPECT_TRUE(monitor->GSGraph2->isHidden());
    EXPECT_TRUE(monitor->spLine->isEnabled());
    EXPECT_FALSE(monitor->btnApply->isEnabled());
    const ui::ChartModel& trend = monitor->GSGraph1->model();
    ASSERT_EQ(trend.numSets(), 3);
    EXPECT_EQ(trend.legendText(3), QStringLiteral("% CPU Avg Utilization"));
    EXPECT_TRUE(trend.labelText(TrendPoints).startsWith(QStringLiteral("Start: ")));
    EXPECT_EQ(trend.value(3, TrendPoints), 5.0);   // updated once at the start
    EXPECT_FALSE(trend.value(3, TrendPoints - 1)); // the points before are missing, not -1

    // Each document moves the series one point to the left and adds its value at the right end.
    // The counters climb by 2 and 7 each time, starting from the 10 and 100 of the first document,
    // while the CPU runs from 6 to 10.
    for (int reading = 1; reading <= 5; ++reading)
        monitor->ProcessMonitorText(pushed(document(10 + 2 * reading, 100 + 7 * reading, 5 + reading)));
    EXPECT_EQ(trend.value(1, TrendPoints), 20.0); // 2 mounts, scale 10
    EXPECT_EQ(trend.value(2, TrendPoints), 7.0);
    // The starting value, moved left by five readings.
    EXPECT_EQ(trend.value(3, TrendPoints - 5), 5.0);
    EXPECT_EQ(trend.value(3, TrendPoints), 10.0);
    // The start label moved to point 55, so a time stands at point 60 now.
    EXPECT_TRUE(trend.labelText(TrendPoints - 5).startsWith(QStringLiteral("Start: ")));
    EXPECT_FALSE(trend.labelText(TrendPoints).isEmpty());
    EXPECT_TRUE(trend.labelText(TrendPoints - 1).isEmpty());
    ui::testing::saveScreenshot(*monitor, QStringLiteral("monitor-trend"));

    // Copies taken before a measure is removed. Sets 2 and 3 then become 1 and 2 and must carry
    // their history along, gaps included.
    const auto second = points(trend, 2);
    const auto third = points(trend, 3);
    // A second click on the same cell takes the mark away.
    click(*monitor, 1, 1);
    EXPECT_EQ(monitor->sgMeasures->item(1, 1)->text(), QString());
    // click() does nothing on a disabled button, so the drop to two sets also shows that changing
    // a mark enabled Apply again.
    monitor->btnApply->click();
    ASSERT_EQ(trend.numSets(), 2);
    EXPECT_EQ(monitor->TrendList, (std::vector<size_t>{2, 6}));
    EXPECT_EQ(points(trend, 1), second);
    EXPECT_EQ(points(trend, 2), third);
    EXPECT_EQ(trend.legendText(1), QStringLiteral("MBRead"));

    // A scale change multiplies the trended series and its bar; missing points stay missing.
    click(*monitor, 6, 2);
    EXPECT_FALSE(monitor->cbScales->isHidden());
    EXPECT_EQ(monitor->cbScales->currentText(), QStringLiteral("1"));
    const int ten = monitor->cbScales->findText(QStringLiteral("10"));
    monitor->cbScales->setCurrentIndex(ten);
    // Qt emits activated() for a choice made by the user, not for setCurrentIndex(), so the test
    // has to emit it.
    emit monitor->cbScales->activated(ten);
    EXPECT_TRUE(monitor->cbScales->isHidden());
    EXPECT_EQ(monitor->sgMeasures->item(6, 2)->text(), QStringLiteral("10"));
    // The whole history is rescaled, not just later readings: 10 becomes 100 here and the starting
    // 5 becomes 50.
    EXPECT_EQ(trend.value(2, TrendPoints), 100.0);
    EXPECT_EQ(trend.value(2, TrendPoints - 5), 50.0);
    EXPECT_FALSE(trend.value(2, 1));
    // The bar chart is hidden at this point but is kept up to date, so it is right when it comes
    // back.
    EXPECT_EQ(monitor->GSGraph2->model().value(1, 6), 100.0);
    EXPECT_EQ(monitor->readings.measure(6).Scale, 10.0);

    // No measure left: the bars come back.
    click(*monitor, 2, 1);
    click(*monitor, 6, 1);
    // Applying an empty selection ends trending and disables the line and bar buttons with it.
    monitor->btnApply->click();
    EXPECT_TRUE(monitor->NoTrend);
    EXPECT_TRUE(monitor->GSGraph1->isHidden());
    EXPECT_FALSE(monitor->spLine->isEnabled());
    EXPECT_FALSE(monitor->spBar->isEnabled());
}

TEST_F(QNActivityChartsTest, ThePrintoutHoldsTheChartAndTheTable)
{
    FakeShell shell;
    TfrmQNActivity* monitor = openMonitor(shell);
    ASSERT_NE(monitor, nullptr);
    monitor->ProcessMonitorText(pushed(document(10, 100, 50)));
    monitor->ProcessMonitorText(pushed(document(14, 130, 60)));

    const QString folder = ui::testing::outputFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QString pdf = QDir(folder).filePath(QStringLiteral("monitor-print.pdf"));
    // A file left by an earlier run would otherwise satisfy the check below even if nothing were
    // printed.
    QFile::remove(pdf);
    // The monitor prints through the main window's printer, so format and file name must be set on
    // it before the action is triggered.
    QPrinter& printer = monitor->main()->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    monitor->main()->aPrint->trigger();
    EXPECT_EQ(printer.docName(), QStringLiteral("Arkelon Activity Report"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    std::ifstream file(pdf.toStdString(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // If the file is missing, bytes stays empty and the check fails, reporting size 0.
    EXPECT_TRUE(bytes.starts_with("%PDF")) << bytes.size();

    // The same page as a picture, in colour and in grey.
    for (bool grey : {false, true}) {
        // 850 by 1100 pixels at 100 dpi make a page of 8.5 by 11 inches. A new QImage holds
        // undefined pixels, so it is filled before painting.
        QImage page(850, 1100, QImage::Format_RGB32);
        page.setDotsPerMeterX(3937); // 100 dpi
        page.setDotsPerMeterY(3937);
        page.fill(Qt::white);
        QPainter painter(&page);
        monitor->paintMonitorPage(painter, page.rect(), grey);
        // Painting has to be finished before the image is saved and its pixels are read.
        painter.end();
        page.save(QDir(folder).filePath(grey ? QStringLiteral("monitor-print-grey.png")
                                             : QStringLiteral("monitor-print.png")));
        bool coloured = false;
        // Samples every third pixel in both directions and stops at the first coloured one. A
        // pixel counts as grey when red, green and blue are equal.
        for (int y = 0; y < page.height() && !coloured; y += 3)
            for (int x = 0; x < page.width() && !coloured; x += 3) {
                const QColor pixel = page.pixelColor(x, y);
                coloured = pixel.red() != pixel.green() || pixel.green() != pixel.blue();
            }
        EXPECT_EQ(coloured, !grey);
    }
}

// Hours 0 and 12 both show as 12, told apart by the letter. Hours have no leading zero, minutes
// keep theirs: 0:05 gives 12:05a.
TEST(TrendTimeLabel, TwelveHourClockWithAOrP)
{
    EXPECT_EQ(trendTimeLabel(QTime(0, 5)), QStringLiteral("12:05a"));
    EXPECT_EQ(trendTimeLabel(QTime(9, 30)), QStringLiteral("9:30a"));
    EXPECT_EQ(trendTimeLabel(QTime(12, 0)), QStringLiteral("12:00p"));
    EXPECT_EQ(trendTimeLabel(QTime(23, 59)), QStringLiteral("11:59p"));
}

} // namespace
} // namespace arkeo::testing
