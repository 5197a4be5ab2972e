/*
 * Turns a report's flat value table into the points, labels, titles, axis scales and legends of a
 * chart model. BuildChartStyle picks one builder by the report's style; the builder sizes the
 * model, fills it, keeps the largest value in YMax and passes that to ScaleAxis. The legends come
 * last, since they depend on the number of sets the builder made. Points and sets count from 1,
 * while the table behind them counts from 0. Some builders also write titles back into the report
 * definition, and BuildSubtitle composes the period text from the definition and the model's zoom.
 */
#include "reports/ChartStyles.h"

#include "reports/DataFiles.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace arkeo {

namespace {

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

//! The weekday from 1 (Sunday) to 7.
int sundayFirstWeekday(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1, Monday 2 and Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

QString shortDate(const QDate& date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

// A quarter is a 15-minute slot of the day, counted from 0. Quarter 37 gives 09:15; with a
// minuteAdd of 14 it gives 09:29, the last minute of that slot.
std::string quarterText(int32_t quarter, int minuteAdd)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2.2d:%2.2d", quarter / 4, (quarter % 4) * 15 + minuteAdd);
    return buffer;
}

bool isOneOf(int32_t number, std::initializer_list<int32_t> numbers)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// The reports that the collector fills with one series per library. The numbers must agree with
// the per-library reports in reports/Collection.cpp, as the labels are derived from the series
// position.
bool isLibraryLegendReport(int32_t number)
{
    return isOneOf(number, {9, 10, 19, 20, 25, 29, 30, 31, 32});
}
bool isDeviceLegendReport(int32_t number)
{
    return isOneOf(number, {21, 22, 26, 27, 28});
}

std::string trimmed(const std::string& value)
{
    const auto first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

} // namespace

QDateTime dateTimeOfDayCount(double dayCount)
{
    const double days = std::floor(dayCount);
    // Rounding absorbs the small error of a fraction held in a double. The result can reach 1440,
    // as for 0.99999; adding it as seconds to midnight then carries into the next day.
    const int minutes = int(std::lround((dayCount - days) * 24 * 60));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0)).addSecs(qint64(minutes) * 60);
}

std::string twoDigits(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2.2d", value);
    return buffer;
}

// Rounds the largest value to an integer, then up to a multiple of 10, and takes the first step
// that divides it into fewer than 16 whole parts. For 163, n is 170: step 10 gives 17 parts, step
// 20 gives 8, and the axis ends at 180 with 9 ticks.
TAxisScale scaleFor(double largest)
{
    if (largest <= 10)
        return {};
    long long n = std::llrint(largest); // ties to even in the default rounding mode
    if (n % 10 != 0)
        n += 10 - n % 10;
    for (const long long step :
         {2LL, 5LL, 10LL, 20LL, 25LL, 50LL, 100LL, 250LL, 500LL, 1000LL, 2500LL, 5000LL, 10000LL, 100000LL}) {
        long long t = n / step;
        if (t < 16) {
            // The integer division may have dropped a remainder; one more tick keeps the maximum
            // at or above n. With n = 310 and step 20, 15 becomes 16 and the axis ends at 320.
            if (t * step < n)
                ++t;
            return {double(t * step), int32_t(t)};
        }
    }
    return {double(n), 10};
}

// The model, the definition and the table are held by reference and must outlive this object.
TChartStyles::TChartStyles(ui::ChartModel& model, TChartDef& def, const TReportData& data, int32_t periodCount,
                           int32_t libraries, ErrorBox errorBox)
    : m_model(model), m_def(def), m_data(data), m_periodCount(periodCount), m_libraries(libraries),
      m_errorBox(std::move(errorBox))
{
}

// A cell beyond the table reads as 0, so a table with fewer rows than PointCount still draws.
double TChartStyles::rawValue(size_t index) const
{
    return index < m_data.Values.size() ? m_data.Values[index] : 0.0;
}

// Row p starts at (p - 1) * SeriesCount. With three series, p = 2 and s = 1 read cell 3. In a
// ratio report cell 3 is the row's denominator, so the result is cell 4 divided by cell 3, or 0
// when cell 3 is 0.
double TChartStyles::SeriesValue(int p, int s) const
{
    const size_t row = size_t(p - 1) * size_t(std::max(m_def.SeriesCount, 0));
    if (!m_def.Ratio)
        return rawValue(row + size_t(s - 1));
    const double denominator = rawValue(row);
    return denominator == 0 ? 0.0 : rawValue(row + size_t(s)) / denominator;
}

// Axis 1 is the left one, 2 the x axis, and other numbers mean the right one. The x axis gets one
// tick fewer than the scale gives.
void TChartStyles::ScaleAxis(int axis, double largest)
{
    const TAxisScale scale = scaleFor(largest);
    ui::ChartAxis* target = axis == 1 ? &m_model.leftAxis : axis == 2 ? &m_model.xAxis : &m_model.rightAxis;
    target->maximum = scale.Maximum;
    target->ticks = axis == 2 ? scale.Ticks - 1 : scale.Ticks;
}

// The denominator column of a ratio report is not drawn as a set. Without series this can be -1,
// so the builders clamp it to 0 when they size the model.
int TChartStyles::setCount() const
{
    return m_def.Ratio ? m_def.SeriesCount - 1 : m_def.SeriesCount;
}

// Writes 0 to the last point of the last set and leaves that set selected. It belongs after the
// model is sized and before real values go in, since it would overwrite one of them.
void TChartStyles::storageStep()
{
    m_model.setThisSet(m_model.numSets());
    m_model.setGraphData(m_model.numPoints(), 0);
}

// Returns false only for a correlation without exactly two measures; the legends are built even
// then. A style without a builder gets just its legends and returns true.
bool TChartStyles::BuildChartStyle()
{
    LabelCount = 0;
    bool built = true;
    switch (m_def.Style) {
    case StyleCorrelation:
        built = BuildCorrelation();
        break;
    case StyleDistribution:
        built = BuildDistribution();
        break;
    case StyleTrend:
        built = BuildTrend();
        break;
    case StyleDailyProfile:
        built = BuildDailyProfile();
        break;
    case StyleWeeklyProfile:
        built = BuildWeeklyProfile();
        break;
    case StyleMonthlyProfile:
        built = BuildMonthlyProfile();
        break;
    case StyleUnitSummary:
        built = BuildUnitSummary();
        break;
    case StyleActivityLogGraph:
        built = BuildListChart();
        break;
    default:
        break;
    }
    BuildLegends();
    return built;
}

// The first series of a row gives x and the second y, so each period becomes one point of a single
// set.
bool TChartStyles::BuildCorrelation()
{
    if (m_def.SeriesCount != 2) {
        if (m_errorBox)
            m_errorBox("Correlations must have two measures.\nYou selection resulted in " +
                       std::to_string(m_def.SeriesCount) + " measures.");
        return false;
    }
    m_model.setNumPoints(m_def.PointCount);
    m_model.setNumSets(1);
    m_model.setThisSet(1);
    XMax = 0;
    YMax = 0;
    // PeriodCount counts the intervals of a period from 0, so 3 stands for four intervals and both
    // coordinates are multiplied by 4.
    const double n = m_periodCount + 1;
    for (int p = 1; p <= m_def.PointCount; ++p) {
        const double x = n * rawValue(size_t(p - 1) * 2);
        const double y = n * rawValue(size_t(p - 1) * 2 + 1);
        m_model.setXValue(p, x);
        m_model.setGraphData(p, y);
        XMax = std::max(XMax, x);
        YMax = std::max(YMax, y);
    }
    ScaleAxis(1, YMax);
    ScaleAxis(2, XMax);
    switch (m_def.ReportNumber) {
    case 3:
        m_def.YTitle = "Seconds Open";
        m_def.XTitle = "# Files Open";
        break;
    case 6:
        m_def.YTitle = "Seconds Open";
        m_def.XTitle = "Opens for Read";
        break;
    case 24:
        m_def.YTitle = "Mounts";
        m_def.XTitle = "Opens for Read";
        break;
    case UserDefinedReport: {
        // Both series may come from one per-library measure, which leaves a single entry in Measures: the titles
        // then name the two series as their legends do.
        const TUserMeasure* first = userMeasure(m_def.Measures[0]);
        const TUserMeasure* second = m_def.Measures[1] >= 0 ? userMeasure(m_def.Measures[1]) : nullptr;
        if (first && second) {
            m_def.YTitle = std::string(second->Name);
            m_def.XTitle = std::string(first->Name);
        } else if (first) {
            m_def.YTitle = libraryLegend(m_def.Measures[0], 1);
            m_def.XTitle = libraryLegend(m_def.Measures[0], 0);
        }
        break;
    }
    default:
        break;
    }
    m_model.bottomTitle = QString::fromStdString(m_def.XTitle);
    m_model.leftTitle = QString::fromStdString(m_def.YTitle);
    return true;
}

// Builds a histogram for each set: point 1 counts the values of exactly 0, and points 2 to 11
// count ten equal ranges up to a limit chosen from the largest value of all sets.
bool TChartStyles::BuildDistribution()
{
    m_model.setNumSets(std::max(setCount(), 0));
    YMax = 0;
    double m = 0;
    for (int p = 1; p <= m_def.PointCount; ++p)
        for (int s = 1; s <= setCount(); ++s)
            m = std::max(m, SeriesValue(p, s));
    // The thresholds lie 0.1 above the limits, so a maximum of 50.05 still uses 50. From 1000.1 on
    // the limit is the next thousand: 2300 gives 3000.
    long long range = 0;
    if (m < 10.1)
        range = 10;
    else if (m < 50.1)
        range = 50;
    else if (m < 100.1)
        range = 100;
    else if (m < 250.1)
        range = 250;
    else if (m < 500.1)
        range = 500;
    else if (m < 1000.1)
        range = 1000;
    else
        range = (long long)(m / 1000) * 1000 + 1000;
    m_model.setNumPoints(11);
    m_model.xAxis = {10, 10, 1};
    storageStep();
    // The model itself holds the running counts, which are read back below, so they have to start
    // from 0.
    for (int s = 1; s <= m_model.numSets(); ++s) {
        m_model.setThisSet(s);
        for (int p = 1; p <= 11; ++p)
            m_model.setGraphData(p, 0);
    }
    const long long width = std::max(range / 10, 1LL);
    for (int s = 1; s <= m_model.numSets(); ++s) {
        m_model.setThisSet(s);
        for (int p = 1; p <= m_def.PointCount; ++p) {
            const double v = SeriesValue(p, s);
            // Written as a negation so that a NaN is skipped along with the negative values.
            if (!(v >= 0))
                continue;
            // A value on a boundary belongs to the lower range. With width 5, the value 5 gives
            // bucket 2 (0.1-5.0), while 5.2 gives 2.04, which goes up to bucket 3 (5.1-10.0).
            double bucket = v == 0 ? 1 : v / double(width) + 1;
            if (bucket != std::floor(bucket))
                bucket = std::floor(bucket) + 1;
            // A value between the range and the next threshold counts in the last bucket.
            const int b = int(std::min(bucket, 11.0));
            const double count = m_model.value(s, b).value_or(0) + 1;
            m_model.setGraphData(b, count);
            YMax = std::max(YMax, count);
        }
    }
    ScaleAxis(1, YMax);
    m_model.labelStyle = 0;
    m_model.setLabelText(1, QStringLiteral("0.0"));
    for (int k = 2; k <= 11; ++k) {
        const long long upper = width * (k - 1);
        const long long lower = k == 2 ? 0 : width * (k - 2);
        m_model.setLabelText(k, QStringLiteral("%1.1-%2.0").arg(lower).arg(upper));
    }
    LabelCount = 11;
    XMax = 11;
    // The measured values now run along the bottom, so their title moves there. This has to happen
    // before YTitle is overwritten.
    m_def.XTitle = m_def.YTitle;
    m_def.YTitle =
        "Number of " + std::string(PeriodLabels[size_t(std::clamp(m_def.SummaryLevel, 0, 5))]) + " Intervals";
    m_model.bottomTitle = QString::fromStdString(m_def.XTitle);
    m_model.leftTitle = QString::fromStdString(m_def.YTitle);
    return true;
}

// Draws one point per period in table order. The overlay keeps a maximum of its own, so it scales
// the right axis and leaves the left one alone.
bool TChartStyles::BuildTrend()
{
    m_model.setNumSets(std::max(setCount(), 0));
    m_model.setNumPoints(m_def.PointCount);
    storageStep();
    LabelCount = m_model.numPoints();
    YMax = 0;
    double overlayMax = 0;
    m_model.labelStyle = 1;
    // Limits the label texts to 62: up to 62 points each have one, 63 points give step 2, and 200
    // points give step 4 with 50 labels. The points between get an empty label.
    const int step = std::max(1, (m_model.numPoints() + 61) / 62);
    const bool dateOnly = isOneOf(m_def.SummaryLevel, {LevelDaily, LevelWeekly, LevelMonthly});
    for (int p = 1; p <= m_model.numPoints(); ++p) {
        for (int s = 1; s <= m_model.numSets(); ++s) {
            const double v = SeriesValue(p, s);
            m_model.setThisSet(s);
            if (v >= 0) {
                m_model.setGraphData(p, v);
                YMax = std::max(YMax, v);
            } else {
                m_model.setMissing(p);
            }
        }
        if (m_def.OverlayMeasure != 0 && size_t(p - 1) < m_data.OverlayValues.size()) {
            m_model.setOverlayValue(p, m_data.OverlayValues[size_t(p - 1)]);
            overlayMax = std::max(overlayMax, m_data.OverlayValues[size_t(p - 1)]);
        }
        QString label;
        if ((p - 1) % step == 0) {
            const double time = size_t(p - 1) < m_data.Times.size() ? m_data.Times[size_t(p - 1)] : 0;
            // The collector leaves the time at 0 when the first interval of a period had no
            // record.
            if (time == 0) {
                label = QStringLiteral("Missing");
            } else {
                const QDateTime at = dateTimeOfDayCount(time);
                label = shortDate(at.date());
                if (!dateOnly)
                    label += QStringLiteral("  ") + at.time().toString(QStringLiteral("hh:mm"));
            }
        }
        m_model.setLabelText(p, label);
    }
    ScaleAxis(1, YMax);
    XMax = m_model.numPoints();
    m_model.xAxis.ticks = m_model.numPoints();
    ScaleAxis(3, overlayMax);
    m_model.bottomTitle.clear();
    m_model.leftTitle = QString::fromStdString(m_def.YTitle);
    return true;
}

// Averages all periods that fall into the same hour, weekday or day of the month. Each slot has a
// row in the table, with the number of periods in column 0 and the sum of each set after it. The
// model gets the averages once all periods are in.
bool TChartStyles::buildProfile(int32_t style)
{
    // LevelNone gives a period for each quarter hour, so the day can be split into 96 slots; at
    // other levels it has 24.
    const bool quarters = style == StyleDailyProfile && m_def.SummaryLevel == LevelNone;
    const int points = style == StyleDailyProfile ? (quarters ? 96 : 24) : style == StyleWeeklyProfile ? 7 : 31;
    m_model.setNumPoints(points);
    m_model.setNumSets(std::max(setCount(), 0));
    storageStep();
    YMax = 0;
    const int sets = m_model.numSets();
    std::vector<double> table(size_t(points) * size_t(sets + 1), 0.0);
    auto cell = [&](int slot, int column) -> double& {
        return table[size_t(slot - 1) * size_t(sets + 1) + size_t(column)];
    };
    for (int p = 1; p <= int(m_data.Times.size()); ++p) {
        const double time = m_data.Times[size_t(p - 1)];
        if (time == 0)
            continue;
        const QDateTime at = dateTimeOfDayCount(time);
        int slot = 0;
        // At 13:45 the quarter slot is 13 * 4 + 3 + 1 = 56 and the hour slot is 14.
        if (style == StyleDailyProfile)
            slot = quarters ? at.time().hour() * 4 + at.time().minute() / 15 + 1 : at.time().hour() + 1;
        else if (style == StyleWeeklyProfile)
            slot = sundayFirstWeekday(at.date());
        else
            slot = at.date().day();
        for (int s = 1; s <= sets; ++s) {
            const double v = SeriesValue(p, s);
            if (v >= 0)
                cell(slot, s) += v;
        }
        // Counted once per period, even if a negative value was left out of a sum; that value then
        // weighs as 0 in the average.
        cell(slot, 0) += 1;
    }
    for (int slot = 1; slot <= points; ++slot)
        for (int s = 1; s <= sets; ++s) {
            const double count = cell(slot, 0);
            const double value = count != 0 ? cell(slot, s) / count : cell(slot, s);
            m_model.setThisSet(s);
            m_model.setGraphData(slot, value);
            YMax = std::max(YMax, value);
        }
    if (style == StyleDailyProfile) {
        for (int hour = 0; hour < 24; ++hour) {
            const QString hh = QString::fromStdString(twoDigits(hour));
            if (!quarters) {
                m_model.setLabelText(hour + 1, hh + QStringLiteral(":00"));
                continue;
            }
            const char* minutes[] = {":00", ":15", ":30", ":45"};
            for (int q = 0; q < 4; ++q)
                m_model.setLabelText(hour * 4 + q + 1, hh + QLatin1String(minutes[q]));
        }
        m_model.labelStyle = 1;
        m_model.labelEvery = quarters ? 4 : 1;
        LabelCount = 24;
        m_model.bottomTitle = QStringLiteral("Hour of Day");
    } else if (style == StyleWeeklyProfile) {
        // Slot 1 is Sunday, which Qt numbers 7; slots 2 to 7 are Qt's days 1 to 6.
        for (int day = 1; day <= 7; ++day)
            m_model.setLabelText(day, QLocale::system().dayName(day == 1 ? 7 : day - 1, QLocale::ShortFormat));
        LabelCount = 7;
        m_model.bottomTitle = QStringLiteral("Day of the Week");
    } else {
        for (int day = 1; day <= 31; ++day)
            m_model.setLabelText(day, QString::number(day));
        LabelCount = 31;
        m_model.bottomTitle = QStringLiteral("Day of Month");
    }
    ScaleAxis(1, YMax);
    XMax = points;
    m_model.leftTitle = QString::fromStdString(m_def.YTitle);
    return true;
}

// Reads only the first row of the table. What is a set in other styles becomes a point here, so
// the unit names go to the point labels and not to the legends.
bool TChartStyles::BuildUnitSummary()
{
    YMax = 0;
    auto put = [&](int set, int point, double value) {
        m_model.setThisSet(set);
        m_model.setGraphData(point, value);
        YMax = std::max(YMax, value);
    };
    const bool anyPeriod = !m_data.Values.empty();
    if (m_def.ReportNumber == 23) {
        m_model.setNumSets(2);
        m_model.setNumPoints(m_def.SeriesCount / 2);
        // Report 23 interleaves its series: cells 0 and 1 are the reads and writes of the first
        // VSET, cells 2 and 3 those of the second. They become two sets with one point per VSET.
        for (int c = 1; anyPeriod && c <= m_model.numPoints(); ++c) {
            put(1, c, rawValue(size_t(2 * c - 2)));
            put(2, c, rawValue(size_t(2 * c - 1)));
        }
    } else {
        const int first = m_def.Ratio ? 1 : 0;
        m_model.setNumSets(1);
        m_model.setNumPoints(std::max(m_def.SeriesCount - first, 0));
        for (int c = 1; anyPeriod && c <= m_model.numPoints(); ++c)
            put(1, c, rawValue(size_t(first + c - 1)));
    }
    ScaleAxis(1, YMax);
    XMax = m_model.numPoints();
    const int32_t report = m_def.ReportNumber;
    if (report == 1) {
        m_model.setLabelText(1, QStringLiteral("Shelf"));
        m_model.setLabelText(2, QStringLiteral("Mount"));
        m_model.setLabelText(3, QStringLiteral("Access"));
        m_model.bottomTitle = QStringLiteral("Response Time Component");
    } else if (isLibraryLegendReport(report)) {
        for (int c = 1; c <= m_def.SeriesCount; ++c)
            m_model.setLabelText(c, QString::fromStdString("L" + twoDigits(c - 1)));
        LabelCount = m_def.SeriesCount;
        m_model.bottomTitle = QStringLiteral("Library");
    } else if (report == 12 || report == 23) {
        // Selection is the VSET's position in the chart, from 1; the others are not drawn. The
        // label follows that position, whatever the order of the list.
        int chosen = 0;
        for (const TVSETEntry& vset : m_def.VSETList)
            if (vset.Selection > 0) {
                m_model.setLabelText(vset.Selection, QString::fromStdString(vset.Name));
                ++chosen;
            }
        LabelCount = chosen;
        m_model.bottomTitle = QStringLiteral("VSET");
    } else if (isDeviceLegendReport(report)) {
        for (int c = 1; c <= m_def.SeriesCount; ++c)
            m_model.setLabelText(c,
                                 QString::fromStdString("L" + twoDigits(m_def.Library - 1) + "D" + twoDigits(c - 1)));
        LabelCount = m_def.SeriesCount;
        m_model.bottomTitle = QStringLiteral("Device");
    }
    m_model.leftTitle = QString::fromStdString(m_def.YTitle);
    return true;
}

// Makes one point per list row and one set per chosen column. Measures holds column numbers of the
// list here, not measure numbers.
bool TChartStyles::BuildListChart()
{
    m_model.setNumSets(m_def.SeriesCount);
    m_model.setNumPoints(m_def.PointCount);
    LabelCount = m_model.numPoints();
    storageStep();
    YMax = 0;
    m_model.labelStyle = 1;
    if (!Rows)
        return true;
    int selectedRows = 0;
    for (int row = 0; row < Rows->rowCount(); ++row)
        selectedRows += Rows->selected(row) ? 1 : 0;
    // The selection counts only if it can fill all points. With three rows selected and ten
    // points, the rows are read from the top, selected or not.
    const bool onlySelected = selectedRows > 0 && selectedRows >= m_model.numPoints();
    int p = 1;
    // Rows past NumPoints (the list's trailing totals) have no point to go to.
    for (int row = 0; row < Rows->rowCount() && p <= m_model.numPoints(); ++row) {
        if (onlySelected && !Rows->selected(row))
            continue;
        for (int s = 1; s <= m_model.numSets() && size_t(s - 1) < MaxUserMeasures; ++s) {
            std::string cell = Rows->cell(row, m_def.Measures[size_t(s - 1)]).value_or("0");
            std::erase(cell, ',');
            bool isNumber = false;
            double number = QString::fromStdString(cell).trimmed().toDouble(&isNumber);
            if (!isNumber)
                number = 0;
            m_model.setThisSet(s);
            if (number >= 0) {
                m_model.setGraphData(p, number);
                YMax = std::max(YMax, number);
            } else {
                m_model.setMissing(p);
            }
        }
        m_model.setLabelText(p, QString::fromStdString(Rows->caption(row)));
        ++p;
    }
    ScaleAxis(1, YMax);
    XMax = m_model.numPoints();
    m_model.xAxis.ticks = m_model.numPoints();
    m_model.bottomTitle = QString::fromStdString(Rows->columnCaption(1));
    return true;
}

std::string TChartStyles::libraryLegend(int32_t measure, int library) const
{
    const TUserMeasure* named = userMeasure(measure);
    return std::string(named ? named->Name : "") + " - L" + twoDigits(library);
}

// Names the sets in the order in which the collector lays out the series: a per-library measure
// takes one set for each library, another measure takes one. The overlay's name follows the last
// of them.
void TChartStyles::legendsOfUserReport()
{
    const TUserMeasure* overlay = userMeasure(m_def.OverlayMeasure);
    if (m_def.Style == StyleCorrelation || (m_model.numSets() <= 1 && m_def.OverlayMeasure == 0)) {
        if (overlay)
            m_model.setLegendText(1, text(overlay->Name));
        return;
    }
    int set = 1;
    for (const int32_t measure : m_def.Measures) {
        if (measure < 0)
            break;
        if (measure >= FirstLibMeasure && measure <= FirstLibMeasure + 15) {
            for (int library = 0; library < m_libraries; ++library)
                m_model.setLegendText(set++, QString::fromStdString(libraryLegend(measure, library)));
        } else if (const TUserMeasure* named = userMeasure(measure)) {
            m_model.setLegendText(set++, text(named->Name));
        }
    }
    if (overlay)
        m_model.setLegendText(set, text(overlay->Name));
}

// Names the sets by what the report's series stand for. In a unit summary the units are points, so
// the per-unit branches exclude that style.
void TChartStyles::BuildLegends()
{
    const int32_t report = m_def.ReportNumber;
    const bool unitSummary = m_def.Style == StyleUnitSummary;
    if (report == 1 && !unitSummary) {
        m_model.setLegendText(1, QStringLiteral("Shelf"));
        m_model.setLegendText(2, QStringLiteral("Mount"));
        m_model.setLegendText(3, QStringLiteral("Access"));
    } else if (report == 7 || report == 8) {
        m_model.setLegendText(1, QStringLiteral("Read"));
        m_model.setLegendText(2, QStringLiteral("Write"));
    } else if (isLibraryLegendReport(report) && !unitSummary) {
        for (int b = 1; b <= m_def.SeriesCount; ++b)
            m_model.setLegendText(b, QString::fromStdString("L" + twoDigits(b - 1)));
    } else if (report == 12 && !unitSummary) {
        for (const TVSETEntry& vset : m_def.VSETList)
            if (vset.Selection > 0)
                m_model.setLegendText(vset.Selection, QString::fromStdString(vset.Name));
    } else if (report == UserDefinedReport) {
        legendsOfUserReport();
    } else if (isDeviceLegendReport(report) && !unitSummary) {
        for (int b = 1; b <= m_def.SeriesCount; ++b)
            m_model.setLegendText(b,
                                  QString::fromStdString("L" + twoDigits(m_def.Library - 1) + "D" + twoDigits(b - 1)));
    } else if (report == 23) {
        if (unitSummary) {
            m_model.setLegendText(1, QStringLiteral("Read"));
            m_model.setLegendText(2, QStringLiteral("Write"));
        } else {
            for (const TVSETEntry& vset : m_def.VSETList)
                if (vset.Selection > 0) {
                    // The VSET at position 1 has sets 1 and 2, the one at position 2 has sets 3
                    // and 4, matching how the collector counts accesses. Trimming keeps padding
                    // from separating the name and its suffix.
                    const std::string name = trimmed(vset.Name);
                    m_model.setLegendText(2 * vset.Selection - 1, QString::fromStdString(name + "-Read"));
                    m_model.setLegendText(2 * vset.Selection, QString::fromStdString(name + "-Write"));
                }
        }
    } else if (report == ActivityLogGraphReport && Rows) {
        // A single set needs no legend; its column caption becomes the left title, which
        // BuildListChart does not set.
        if (m_model.numSets() < 2)
            m_model.leftTitle = QString::fromStdString(Rows->columnCaption(m_def.Measures[0]));
        else
            for (int s = 1; s <= m_model.numSets() && size_t(s - 1) < MaxUserMeasures; ++s)
                m_model.setLegendText(s, QString::fromStdString(Rows->columnCaption(m_def.Measures[size_t(s - 1)])));
    }
}

// Stores the text in the definition only. The model is read for its zoom, so the zoom has to be
// set before this call.
void TChartStyles::BuildSubtitle()
{
    std::string startTime = quarterText(m_def.StartQuarter, 0);
    std::string endTime = quarterText(m_def.EndQuarter, 14);
    QString startDate = shortDate(QDate(m_def.StartYear, m_def.StartMonth, m_def.StartDay));
    QString endDate = shortDate(QDate(m_def.EndYear, m_def.EndMonth, m_def.EndDay));
    const bool zoomed = m_model.firstPoint != 0 || m_model.lastPoint != 0;
    // A zoomed chart gives the times of its first and last shown points instead. The points of a
    // distribution are value ranges and have no times.
    if (m_def.Style != StyleDistribution && zoomed) {
        auto at = [&](int point, std::string& time, QString& date) {
            const double value =
                point >= 1 && size_t(point) <= m_data.Times.size() ? m_data.Times[size_t(point - 1)] : 0;
            if (value == 0) {
                time.clear();
                date.clear();
                return;
            }
            const QDateTime when = dateTimeOfDayCount(value);
            time = QLocale::system().toString(when.time(), QLocale::ShortFormat).toStdString();
            date = shortDate(when.date());
        };
        at(m_model.firstShown(), startTime, startDate);
        at(m_model.lastShown(), endTime, endDate);
    }
    std::string a, b;
    // A continuous report is one unbroken span, so each time stands with its own date. Otherwise
    // the times form a daily window repeated over the dates.
    if (m_def.Continuous) {
        a = "From " + startTime + " on " + startDate.toStdString();
        b = " through " + endTime + " on " + endDate.toStdString();
    } else {
        a = "From " + startTime + " through " + endTime;
        b = " on " + startDate.toStdString() + " through " + endDate.toStdString();
    }
    b += " weekday selection of ";
    static constexpr const char* letters[] = {"S", "M", "T", "W", "T", "F", "S"};
    // Monday to Friday reads -MTWTF-. The dashes keep each day in its place, which tells apart the
    // letters that occur twice.
    for (size_t day = 0; day < 7; ++day)
        b += m_def.Weekdays[day] ? letters[day] : "-";
    m_def.SubTitle = std::string(PeriodLabels[size_t(std::clamp(m_def.SummaryLevel, 0, 5))]) + " Intervals " + a + b;
}

} // namespace arkeo
