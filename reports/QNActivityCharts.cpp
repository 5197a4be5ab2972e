// The activity monitor's charts, the trend choice in its grid, and the window's layout.
#include "reports/QNActivity.h"

#include "ui/ChartWidget.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace arkeo {
namespace {

// These match the order of the headings that InitMeasures writes, where column 0 is the measure's
// name.
constexpr int SelectedColumn = 1;
constexpr int ScaleColumn = 2;

// Palette colours of the bars.
constexpr int GreenColour = 10;
constexpr int YellowColour = 14;
constexpr int RedColour = 12;

// The layout at 96 pixels per inch.
constexpr int GridHeight = 115;
constexpr int LowerLeftWidth = 170;
constexpr int FirstColumns[] = {160, 70, 80};
constexpr int LeastValueColumn = 100;

// Red is handled after the switch, so a value outside the enumeration is drawn in red as well.
QColor barColour(BarColour colour)
{
    switch (colour) {
    case BarColour::Green:
        return ui::paletteColour(GreenColour, Qt::green);
    case BarColour::Yellow:
        return ui::paletteColour(YellowColour, Qt::yellow);
    case BarColour::Red:
        break;
    }
    return ui::paletteColour(RedColour, Qt::red);
}

//! The axis maximum that holds the value: 1, 2 or 5 times a power of ten, at least 10.
double axisMaximum(double value)
{
    // The negated test also catches NaN, which would otherwise reach the logarithm. For 37 the
    // power is 10, and of 10, 20 and 50 the first that holds it is 50. For 730 the power is 100,
    // even 500 is too small, and the result is 1000.
    if (!(value > 10))
        return 10;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0})
        if (step * power >= value)
            return step * power;
    return 10 * power;
}

// Missing points count as 0 and so does a chart without sets, which axisMaximum then turns into
// its least axis of 10.
double largestValue(const ui::ChartModel& model)
{
    double largest = 0;
    for (int set = 1; set <= model.numSets(); ++set)
        for (int point = 1; point <= model.numPoints(); ++point)
            largest = std::max(largest, model.value(set, point).value_or(0));
    return largest;
}

} // namespace

// Hour 0 and hour 12 both show as 12: 00:07 gives "12:07a", 12:30 gives "12:30p" and 14:05 gives
// "2:05p".
QString trendTimeLabel(const QTime& time)
{
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2%3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QLatin1Char('a') : QLatin1Char('p'));
}

void TfrmQNActivity::initCharts()
{
    for (ui::ChartWidget* chart : {GSGraph1, GSGraph2}) {
        ui::ChartModel& model = chart->model();
        model.graphTitle = windowTitle();
        // Going down to no sets and no points first discards what an earlier data source left in
        // the chart.
        model.setNumSets(0);
        model.setNumPoints(0); // the labels go too
        model.setNumPoints(TrendPoints);
        chart->hide();
    }
    GSGraph2->model().setNumSets(1);
    GSGraph2->setGeometry(pnlCharts->rect());
    GSGraph2->show();
}

// Series count from 1, so 0 is free to mean "not trended". With a TrendList of 3 and 7, measure 7
// is series 2 and measure 5 gives 0.
int TfrmQNActivity::trendSeries(size_t measure) const
{
    const auto found = std::find(TrendList.begin(), TrendList.end(), measure);
    return found == TrendList.end() ? 0 : int(found - TrendList.begin()) + 1;
}

// Called for each update of the readings. The trend moves one point per call, so extra calls would
// put the same reading in twice.
void TfrmQNActivity::UpdateCharts()
{
    if (!NoTrend)
        shiftTrend();
    updateBars();
}

// Moves every series one point to the left, dropping the oldest, and puts the newest reading at
// point 60.
void TfrmQNActivity::shiftTrend()
{
    ui::ChartModel& trend = GSGraph1->model();
    for (int series = 1; series <= int(TrendList.size()); ++series) {
        trend.setThisSet(series);
        // Running upwards matters: each point takes its right neighbour's value before that
        // neighbour is overwritten. Gaps are moved as gaps, so they do not turn into zeros.
        for (int point = 1; point < TrendPoints; ++point) {
            if (const std::optional<double> next = trend.value(series, point + 1))
                trend.setGraphData(point, *next);
            else
                trend.setMissing(point);
        }
        const MonitorMeasure& m = readings.measure(TrendList[size_t(series - 1)]);
        trend.setGraphData(TrendPoints, m.Current * m.Scale);
    }
    // The labels move with the points, and the test below looks at them after the move. A label
    // set at point 60 reaches point 55 five readings later, and that is when the next time is
    // written at 60.
    for (int point = 1; point < TrendPoints; ++point)
        trend.setLabelText(point, trend.labelText(point + 1));
    // A time stands at every fifth point.
    trend.setLabelText(TrendPoints,
                       trend.labelText(TrendPoints - 5).isEmpty() ? QString() : trendTimeLabel(QTime::currentTime()));
    trend.leftAxis.maximum = axisMaximum(largestValue(trend));
    GSGraph1->redraw();
}

// The measure's number is also its point number in the single set of bars. The axis is left alone,
// so callers adjust it after their last bar.
void TfrmQNActivity::setBar(size_t measure)
{
    ui::ChartModel& bars = GSGraph2->model();
    const MonitorMeasure& m = readings.measure(measure);
    bars.setThisSet(1);
    bars.setGraphData(int(measure), m.Current * m.Scale);
    bars.setPointColour(int(measure), barColour(readings.ColourBar(measure)));
}

void TfrmQNActivity::updateBars()
{
    ui::ChartModel& bars = GSGraph2->model();
    // Without drive measures the last two bars are left out, so the chart may have fewer points
    // than there are measures; cbScalesChange checks for that.
    const size_t count = readings.DriveMeasures ? MeasureCount : MeasureCount - 2;
    bars.setNumSets(1);
    bars.setNumPoints(int(count));
    for (size_t measure = 1; measure <= count; ++measure) {
        bars.setLabelText(int(measure), QString::fromStdString(readings.measure(measure).Name));
        setBar(measure);
    }
    bars.leftAxis.maximum = axisMaximum(largestValue(bars));
    GSGraph2->redraw();
}

// A click in the Selected column just flips the choice; the trend itself changes in btnApplyClick.
// A click on "N/A" or in another column ends in the last branch, which hides the scale box.
void TfrmQNActivity::sgMeasuresSelectCell(int row, int column)
{
    if (row < 1 || row > int(MeasureCount)) {
        cbScales->hide();
        return;
    }
    MonitorMeasure& m = readings.measure(size_t(row));
    QTableWidgetItem* cell = sgMeasures->item(row, column);
    if (column == SelectedColumn && cell && cell->text() != QStringLiteral("N/A")) {
        cbScales->hide();
        m.Selected = !m.Selected;
        cell->setText(m.Selected ? QStringLiteral("Yes") : QString());
        btnApply->setEnabled(true);
    } else if (column == ScaleColumn && cell) {
        // The row is remembered because cbScalesChange has no other way to tell which measure the
        // box stands for.
        m_scaleRow = row;
        cbScales->setGeometry(sgMeasures->visualItemRect(cell));
        // findText gives -1 for a text not in the list, which is raised to 0, the first entry.
        cbScales->setCurrentIndex(std::max(cbScales->findText(cell->text()), 0));
        cbScales->show();
        cbScales->raise();
        btnApply->setEnabled(true);
    } else {
        cbScales->hide();
    }
}

void TfrmQNActivity::cbScalesChange()
{
    if (m_scaleRow < 1 || m_scaleRow > int(MeasureCount))
        return;
    const size_t measure = size_t(m_scaleRow);
    const QString text = cbScales->currentText();
    const double scale = QString(text).remove(QLatin1Char(',')).toDouble();
    MonitorMeasure& m = readings.measure(measure);
    if (QTableWidgetItem* cell = sgMeasures->item(m_scaleRow, ScaleColumn))
        cell->setText(text);
    // The trend's points are stored already multiplied by the old scale, so they are converted by
    // the ratio of new to old. Going from 1 to 10 turns a stored 42 into 420. An old scale of 0 is
    // skipped, as it would be a division by zero.
    if (const int series = trendSeries(measure); series > 0 && m.Scale != 0) {
        ui::ChartModel& trend = GSGraph1->model();
        trend.setThisSet(series);
        for (int point = 1; point <= TrendPoints; ++point)
            if (const std::optional<double> value = trend.value(series, point))
                trend.setGraphData(point, *value * scale / m.Scale); // missing points stay missing
        trend.leftAxis.maximum = axisMaximum(largestValue(trend));
        GSGraph1->redraw();
    }
    // Must come after the conversion above, which needs the old scale, and before setBar, which
    // reads the new one.
    m.Scale = scale;
    if (int(measure) <= GSGraph2->model().numPoints()) {
        setBar(measure);
        GSGraph2->model().leftAxis.maximum = axisMaximum(largestValue(GSGraph2->model()));
        GSGraph2->redraw();
    }
    cbScales->hide();
}

// The new series goes at the end, so the numbers of the existing ones do not change.
void TfrmQNActivity::addSeries(size_t measure)
{
    ui::ChartModel& trend = GSGraph1->model();
    TrendList.push_back(measure);
    const int series = int(TrendList.size());
    trend.setNumSets(series);
    trend.setLegendText(series, QString::fromStdString(readings.measure(measure).Name));
    trend.setThisSet(series);
    for (int point = 1; point <= TrendPoints; ++point)
        trend.setMissing(point); // no reading yet: the line starts at its first one
}

void TfrmQNActivity::removeSeries(int series)
{
    ui::ChartModel& trend = GSGraph1->model();
    // Closes the gap by copying each later series one place down. Removing series 1 from measures
    // 2, 5 and 7 moves 5 to series 1 and 7 to series 2, after which the third set is dropped.
    for (int later = series; later < int(TrendList.size()); ++later) {
        trend.setThisSet(later);
        for (int point = 1; point <= TrendPoints; ++point) {
            if (const std::optional<double> value = trend.value(later + 1, point))
                trend.setGraphData(point, *value);
            else
                trend.setMissing(point);
        }
        trend.setLegendText(later, trend.legendText(later + 1));
    }
    // The list is shortened after the loop, whose bound is the old count, and before setNumSets,
    // which needs the new one. Both must agree, since the position in TrendList is the series
    // number.
    TrendList.erase(TrendList.begin() + (series - 1));
    trend.setNumSets(int(TrendList.size()));
}

// Brings the trend into line with the choices in the grid. Series that stay selected keep their
// points, and one added to a running trend gets its first point with the next reading.
void TfrmQNActivity::btnApplyClick()
{
    cbScales->hide();
    for (size_t measure = 1; measure <= MeasureCount; ++measure) {
        // Looked up afresh for each measure, because removing a series renumbers those after it.
        const int series = trendSeries(measure);
        const bool selected = readings.measure(measure).Selected;
        if (!selected && series > 0)
            removeSeries(series);
        else if (selected && series == 0)
            addSeries(measure);
    }
    if (TrendList.empty()) {
        NoTrend = true;
        showTrend(false);
        spLine->setEnabled(false);
        spBar->setEnabled(false);
    } else if (NoTrend) {
        // NoTrend has to be cleared first, or UpdateCharts would skip the trend and leave it
        // without its first point.
        NoTrend = false;
        UpdateCharts();
        // Written after UpdateCharts, whose shift would otherwise have moved the label on to point
        // 59.
        GSGraph1->model().setLabelText(TrendPoints, QStringLiteral("Start: ") + trendTimeLabel(QTime::currentTime()));
        showTrend(true);
        spLine->setEnabled(true);
        spBar->setEnabled(true);
    }
    // Worked out again because a removed series may have been the one that needed the higher axis.
    GSGraph1->model().leftAxis.maximum = axisMaximum(largestValue(GSGraph1->model()));
    GSGraph1->redraw();
    GSGraph2->redraw();
    btnApply->setEnabled(false);
}

void TfrmQNActivity::showTrend(bool trend)
{
    ui::ChartWidget* shown = trend ? GSGraph1 : GSGraph2;
    ui::ChartWidget* other = trend ? GSGraph2 : GSGraph1;
    other->hide();
    shown->setGeometry(pnlCharts->rect());
    shown->show();
}

void TfrmQNActivity::spLineClick()
{
    if (!TrendList.empty())
        showTrend(true);
}

void TfrmQNActivity::spBarClick()
{
    showTrend(false);
}

// Places the grid at the bottom right, leaving a strip on its left for the time and the buttons.
// FormResize builds the rest of its layout on this position.
void TfrmQNActivity::LayoutGrid()
{
    const auto scaled = [this](int pixels) { return pixels * logicalDpiX() / 96; };
    const int gridHeight = scaled(GridHeight);
    const int leftWidth = scaled(LowerLeftWidth);
    sgMeasures->setGeometry(leftWidth, std::max(height() - gridHeight, 0), std::max(width() - leftWidth, 0),
                            gridHeight);
    int used = 0;
    for (int column = 0; column < 3; ++column) {
        sgMeasures->setColumnWidth(column, scaled(FirstColumns[column]));
        used += scaled(FirstColumns[column]);
    }
    const int scrollBar = sgMeasures->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The two value columns share what the first three and the scroll bar leave. At 96 dpi the
    // first three take 310, so a grid 830 wide with a 17 pixel scroll bar gives (830 - 310 - 17) /
    // 2 - 4 = 247 each. At 100 or less both columns get the least width, and a horizontal scroll
    // bar may appear.
    const int share = (sgMeasures->width() - used - scrollBar) / 2 - 4;
    const bool roomy = share > scaled(LeastValueColumn);
    for (int column : {3, 4})
        sgMeasures->setColumnWidth(column, roomy ? share : scaled(LeastValueColumn));
    sgMeasures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgMeasures->setHorizontalScrollBarPolicy(roomy ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TfrmQNActivity::FormResize()
{
    if (QWidget* area = parentWidget(); area && geometry() != area->rect())
        setGeometry(area->rect());
    // Has to run before the lines below, which take the grid's position and size as the edges of
    // the other two panels.
    LayoutGrid();
    const int gridTop = sgMeasures->y();
    pnlCharts->setGeometry(0, 0, width(), gridTop);
    for (ui::ChartWidget* chart : {GSGraph1, GSGraph2})
        chart->setGeometry(pnlCharts->rect());
    pnlLowerLeft->setGeometry(0, gridTop, sgMeasures->x(), sgMeasures->height());
    // The time panel and the three buttons, centred vertically.
    QWidget* const controls[] = {lblUpdateTime, spLine, spBar, btnApply};
    const int rowHeight = std::max(spLine->sizeHint().height(), lblUpdateTime->sizeHint().height());
    const int gap = 2;
    // Half of the height left over goes above the first control. With a panel of 115 and rows of
    // 24, the four take 104, so they start at 5, 31, 57 and 83.
    int top = (pnlLowerLeft->height() - int(std::size(controls)) * (rowHeight + gap)) / 2;
    for (QWidget* control : controls) {
        control->setGeometry(4, std::max(top, 0), pnlLowerLeft->width() - 8, rowHeight);
        top += rowHeight + gap;
    }
}

void TfrmQNActivity::FormActivate()
{
    if (QWidget* area = parentWidget())
        setGeometry(area->rect());
}

} // namespace arkeo
