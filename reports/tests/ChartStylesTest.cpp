/*
 * Checks how the style builder turns a table of periods and series into chart points, labels,
 * titles, legends and axis scales. Each test fills a Fixture with settings and data, asks it for a
 * builder and reads the results back from the fixture's model, or from its settings in the case of
 * the subtitle. The builder works on the fixture's own objects, so a test can change the style and
 * build again on the same data. Sets and points in the model are numbered from 1, while the rows
 * of the data table start at 0.
 */
#include "reports/ChartStyles.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <map>

using namespace arkeo;

namespace {

// Days since 30 December 1899, with the time of day as the fraction. Midnight on 1 January 2026 is
// 46023, and 08:15 adds 495/1440.
double dayCount(const QDate& date, int hour = 0, int minute = 0)
{
    return double(QDate(1899, 12, 30).daysTo(date)) + (hour * 60 + minute) / 1440.0;
}

// A data table and settings; the builder works on them and on its own graph model.
struct Fixture
{
    ui::ChartModel model;
    TChartDef def;
    TReportData data;
    // Collects the messages the builder would show, so a test can check their text without a
    // dialog.
    std::vector<std::string> boxes;
    // This and the library count are handed over by styles(), so set them before calling it.
    int32_t periodCount = 0;
    int32_t libraries = 3;

    //! Periods of the given values, one row per period, hourly from 1 January 2026 00:00.
    void periods(int32_t seriesCount, const std::vector<std::vector<double>>& rows)
    {
        def.SeriesCount = seriesCount;
        def.PointCount = int32_t(rows.size());
        data.SeriesCount = seriesCount;
        data.Times.clear();
        data.Values.clear();
        for (size_t p = 0; p < rows.size(); ++p) {
            data.Times.push_back(dayCount(QDate(2026, 1, 1)) + double(p) / 24);
            data.Values.insert(data.Values.end(), rows[p].begin(), rows[p].end());
        }
    }
    // The message callback holds a pointer to this fixture, so the builder must not outlive or be
    // used apart from it.
    TChartStyles styles()
    {
        return TChartStyles(model, def, data, periodCount, libraries,
                            [this](const std::string& text) { boxes.push_back(text); });
    }
    // Gives the numbers of the points with a visible label, counted from 1 as the model does.
    std::vector<int> labelledPoints() const
    {
        std::vector<int> points;
        for (int p = 1; p <= model.numPoints(); ++p)
            if (!model.labelText(p).isEmpty())
                points.push_back(p);
        return points;
    }
};

} // namespace

TEST(ChartStyles, ScaleAxisChoosesMaximumAndTicks)
{
    // Each maximum is a multiple of 10 and at least 10, even for a negative value, and the ticks
    // divide it into whole steps: 37 gives 40 in 8 steps of 5. The maximum can lie slightly below
    // the value, as 10.4 keeps a range of 10.
    const std::pair<double, TAxisScale> table[] = {
        {0.4, {10, 10}}, {7, {10, 10}},    {10.4, {10, 5}},  {37, {40, 8}}, {2'000'001, {2'000'010, 10}},
        {-5, {10, 10}},  {100, {100, 10}}, {151, {160, 8}},
    };
    for (const auto& [largest, scale] : table)
        EXPECT_EQ(scaleFor(largest), scale) << largest;

    Fixture f;
    auto styles = f.styles();
    // Axis 2 is the X axis and axis 3 the right one. The same value of 37 gives 8 ticks on the
    // right but 7 here.
    styles.ScaleAxis(2, 37);
    EXPECT_EQ(f.model.xAxis.maximum, 40);
    EXPECT_EQ(f.model.xAxis.ticks, 7) << "the X axis takes one tick less";
    styles.ScaleAxis(3, 37);
    EXPECT_EQ(f.model.rightAxis.ticks, 8);
}

TEST(ChartStyles, DistributionCountsValuesIntoElevenBuckets)
{
    // Bucket 1 holds exact zeros, and buckets 2 to 11 each cover a tenth of the range, upper end
    // included. With a range of 10, the value 3 falls in bucket 4 (2.1-3.0), and both 10 and 10.05
    // in bucket 11.
    Fixture f;
    f.def.Style = StyleDistribution;
    f.def.SummaryLevel = LevelHourly;
    f.def.YTitle = "Seconds";
    // 10.05 lies above the range of 10 and counts in the last bucket; a negative value is not counted.
    f.periods(1, {{0}, {3}, {10}, {10.05}, {-1}});
    auto styles = f.styles();
    ASSERT_TRUE(styles.BuildChartStyle());
    ASSERT_EQ(f.model.numPoints(), 11);
    EXPECT_EQ(f.model.value(1, 1), 1);
    EXPECT_EQ(f.model.value(1, 4), 1);
    EXPECT_EQ(f.model.value(1, 11), 2);
    EXPECT_EQ(f.model.value(1, 2), 0);
    EXPECT_EQ(f.model.labelText(1), "0.0");
    EXPECT_EQ(f.model.labelText(2), "0.1-1.0");
    EXPECT_EQ(f.model.labelText(4), "2.1-3.0");
    EXPECT_EQ(f.model.labelText(11), "9.1-10.0");
    EXPECT_EQ(f.model.leftTitle, "Number of Hourly Intervals");
    EXPECT_EQ(f.model.bottomTitle, "Seconds");
    EXPECT_EQ(styles.LabelCount, 11);
    EXPECT_EQ(styles.XMax, 11);
    // The largest bucket count, from the two values in bucket 11, and not the largest data value.
    EXPECT_EQ(styles.YMax, 2);

    Fixture wide;
    wide.def.Style = StyleDistribution;
    // A largest value of 730 gives a range of 1000 and buckets 100 wide. So 100 stays in bucket 2,
    // 100.5 moves to bucket 3, and 730 falls in bucket 9 (700.1-800.0).
    wide.periods(1, {{730}, {100}, {100.5}});
    auto wideStyles = wide.styles();
    ASSERT_TRUE(wideStyles.BuildChartStyle());
    EXPECT_EQ(wide.model.labelText(2), "0.1-100.0");
    EXPECT_EQ(wide.model.labelText(11), "900.1-1000.0");
    EXPECT_EQ(wide.model.value(1, 2), 1) << "100 is the upper end of bucket 2";
    EXPECT_EQ(wide.model.value(1, 3), 1);
    EXPECT_EQ(wide.model.value(1, 9), 1);
}

TEST(ChartStyles, TrendLabelsEveryKthPointAndMarksMissingPeriods)
{
    // With 200 periods every fourth point is labelled; 62 periods leave room for a label on each
    // of the first three.
    for (const auto& [periods, labelled] :
         {std::pair{200, std::vector<int>{1, 5, 9}}, std::pair{62, std::vector<int>{1, 2, 3}}}) {
        Fixture f;
        f.def.Style = StyleTrend;
        f.def.SummaryLevel = LevelHourly;
        f.periods(1, std::vector<std::vector<double>>(size_t(periods), {5}));
        auto styles = f.styles();
        ASSERT_TRUE(styles.BuildChartStyle());
        const auto points = f.labelledPoints();
        ASSERT_GE(points.size(), 3u);
        EXPECT_EQ(std::vector<int>(points.begin(), points.begin() + 3), labelled) << periods;
        // Labels use the system locale's short date, so the expected text is made the same way and
        // holds on machines with other settings.
        EXPECT_EQ(f.model.labelText(1),
                  QLocale::system().toString(QDate(2026, 1, 1), QLocale::ShortFormat) + "  00:00");
    }
    Fixture f;
    f.def.Style = StyleTrend;
    f.def.ReportNumber = UserDefinedReport;
    f.def.Ratio = true;
    f.def.OverlayMeasure = 14;
    // The first series is the denominator and the second the numerator: 1/2 gives 0.5, 4/0 gives
    // 0, and -2/4 is negative and becomes a gap.
    f.periods(2, {{2, 1}, {0, 4}, {4, -2}});
    // A time of 0 marks a period without data. Its point keeps its place on the axis but is
    // labelled as missing.
    f.data.Times[1] = 0;
    f.data.OverlayValues = {7, 8, 9};
    auto styles = f.styles();
    ASSERT_TRUE(styles.BuildChartStyle());
    EXPECT_EQ(f.model.numSets(), 1) << "the denominator is not drawn";
    EXPECT_EQ(f.model.value(1, 1), 0.5);
    EXPECT_EQ(f.model.value(1, 2), 0) << "a zero denominator gives 0";
    EXPECT_FALSE(f.model.value(1, 3)) << "a negative value is a gap";
    EXPECT_EQ(f.model.labelText(2), "Missing");
    EXPECT_EQ(f.model.overlayValue(3), 9);
    // The overlay has its own scale on the right: its largest value, 9, gives a maximum of 10.
    EXPECT_EQ(f.model.rightAxis.maximum, 10);
    EXPECT_EQ(f.model.legendText(0), "");
    EXPECT_EQ(f.model.legendText(1), "Time QN Was Unavailable") << "the overlay alone names set 1";
}

TEST(ChartStyles, DailyProfileOfQuarterHoursAveragesAndShowsEveryFourthLabel)
{
    Fixture f;
    f.def.Style = StyleDailyProfile;
    f.def.SummaryLevel = LevelNone;
    f.def.SeriesCount = 1;
    f.data.SeriesCount = 1;
    // Two days of 08:15 and one of 23:45.
    f.data.Times = {dayCount(QDate(2026, 1, 5), 8, 15), dayCount(QDate(2026, 1, 6), 8, 15),
                    dayCount(QDate(2026, 1, 6), 23, 45), 0};
    // The last value belongs to the time of 0 and must be skipped; counting 100 anywhere would
    // spoil the averages.
    f.data.Values = {2, 6, 3, 100};
    f.def.PointCount = 4;
    auto styles = f.styles();
    ASSERT_TRUE(styles.BuildChartStyle());
    ASSERT_EQ(f.model.numPoints(), 96);
    // Quarter-hour points are numbered hour * 4 + quarter + 1, so 08:15 is point 34. Its two
    // values average (2 + 6) / 2 = 4.
    EXPECT_EQ(f.model.value(1, 8 * 4 + 2), 4);
    EXPECT_EQ(f.model.value(1, 96), 3);
    // A quarter hour with no data is drawn as 0 and not as a gap.
    EXPECT_EQ(f.model.value(1, 1), 0);
    EXPECT_EQ(f.model.labelText(1), "00:00");
    EXPECT_EQ(f.model.labelText(2), "00:15");
    EXPECT_EQ(f.model.labelText(96), "23:45");
    EXPECT_EQ(f.model.labelEvery, 4);
    // Every fourth of the 96 points shows its label, which leaves 24.
    EXPECT_EQ(styles.LabelCount, 24);
    EXPECT_EQ(f.model.bottomTitle, "Hour of Day");

    // The same data regrouped by weekday, with Sunday as point 1. Monday has only the 2, and
    // Tuesday averages 6 and 3 to 4.5.
    f.def.Style = StyleWeeklyProfile;
    ASSERT_TRUE(f.styles().BuildChartStyle());
    ASSERT_EQ(f.model.numPoints(), 7);
    EXPECT_EQ(f.model.value(1, 2), 2) << "5 January 2026 is a Monday";
    EXPECT_EQ(f.model.value(1, 3), 4.5);
    // Qt numbers the days from Monday as 1, so 7 is Sunday.
    EXPECT_EQ(f.model.labelText(1), QLocale::system().dayName(7, QLocale::ShortFormat));
    // Points follow the day of the month, and there are 31 of them whatever the data covers. Day 6
    // again averages 6 and 3.
    f.def.Style = StyleMonthlyProfile;
    ASSERT_TRUE(f.styles().BuildChartStyle());
    ASSERT_EQ(f.model.numPoints(), 31);
    EXPECT_EQ(f.model.value(1, 6), 4.5);
    EXPECT_EQ(f.model.labelText(31), "31");
    EXPECT_EQ(f.model.bottomTitle, "Day of Month");
}

TEST(ChartStyles, CorrelationNeedsTwoMeasuresAndTitlesByReport)
{
    Fixture f;
    f.def.Style = StyleCorrelation;
    f.periods(3, {{1, 2, 3}});
    // Three series cannot form x and y pairs, so the build fails with a single message that gives
    // the number found.
    ASSERT_FALSE(f.styles().BuildChartStyle());
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0], "Correlations must have two measures.\nYou selection resulted in 3 measures.");

    Fixture g;
    g.def.Style = StyleCorrelation;
    g.def.ReportNumber = 3;
    // Here both measures come out multiplied by 4: x goes from 5 to 20 and y from 2 to 8. The
    // export test passes 0 for this count and gets the report's values unscaled.
    g.periodCount = 3;
    g.periods(2, {{1, 2}, {5, 1}});
    auto styles = g.styles();
    ASSERT_TRUE(styles.BuildChartStyle());
    EXPECT_EQ(g.model.xValue(2), 20);
    EXPECT_EQ(g.model.value(1, 1), 8);
    EXPECT_EQ(styles.XMax, 20);
    EXPECT_EQ(g.model.leftTitle, "Seconds Open");
    EXPECT_EQ(g.model.bottomTitle, "# Files Open");

    // Both series of one per-library measure: the titles name them as their legends would.
    Fixture h;
    h.def.Style = StyleCorrelation;
    h.def.ReportNumber = UserDefinedReport;
    // One measure fills both series, one for each library: the first series is the x axis (L00)
    // and the second the y axis (L01).
    h.def.Measures[0] = 17;
    h.periods(2, {{1, 2}});
    ASSERT_TRUE(h.styles().BuildChartStyle());
    EXPECT_EQ(h.model.leftTitle, "Library Soft Errors - L01");
    EXPECT_EQ(h.model.bottomTitle, "Library Soft Errors - L00");
    // With a second measure chosen, the second series belongs to it, so the left title changes to
    // that measure's name.
    h.def.Measures[1] = 11;
    ASSERT_TRUE(h.styles().BuildChartStyle());
    EXPECT_EQ(h.model.leftTitle, "MB Read");
}

TEST(ChartStyles, UnitSummaryOfARatioReportIsNotDivided)
{
    Fixture f;
    f.def.Style = StyleUnitSummary;
    f.def.ReportNumber = 1;
    f.def.Ratio = true;
    // Report 1 skips its first series, so 2, 3 and 4 become the three points. Dividing by that
    // series would give 0.2 for the first one. The second row is not charted.
    f.periods(4, {{10, 2, 3, 4}, {99, 99, 99, 99}});
    auto styles = f.styles();
    ASSERT_TRUE(styles.BuildChartStyle());
    ASSERT_EQ(f.model.numPoints(), 3);
    EXPECT_EQ(f.model.value(1, 1), 2);
    EXPECT_EQ(f.model.value(1, 3), 4);
    EXPECT_EQ(f.model.labelText(2), "Mount");
    EXPECT_EQ(f.model.legendText(1), "") << "report 1 as Unit Summary has no legends";
    EXPECT_EQ(f.model.bottomTitle, "Response Time Component");

    Fixture vsets;
    vsets.def.Style = StyleUnitSummary;
    vsets.def.ReportNumber = 23;
    // The number beside each name sets its order and 0 leaves it out, so C comes before A1. The
    // four series are then C read, C write, A1 read and A1 write.
    vsets.def.VSETList = {{"  A1 ", 2}, {"B", 0}, {"C", 1}};
    vsets.periods(4, {{1, 2, 3, 4}});
    ASSERT_TRUE(vsets.styles().BuildChartStyle());
    // Set 2 is Write and point 2 is A1, which is the fourth series.
    EXPECT_EQ(vsets.model.value(2, 2), 4);
    EXPECT_EQ(vsets.model.labelText(1), "C");
    EXPECT_EQ(vsets.model.legendText(2), "Write");
}

TEST(ChartStyles, LegendsOfEveryReport)
{
    struct Case
    {
        int32_t report;
        int32_t style;
        int32_t seriesCount;
        std::map<int, QString> legends;
    };
    // Only the sets listed for a case are checked, and an empty string means that the set must
    // have no legend. In the user-defined case, measure 11 takes one series and the per-library
    // measure 17 takes the next three, which makes four.
    const Case table[] = {
        {1, StyleTrend, 3, {{1, "Shelf"}, {2, "Mount"}, {3, "Access"}}},
        {7, StyleTrend, 2, {{1, "Read"}, {2, "Write"}}},
        {8, StyleUnitSummary, 2, {{1, "Read"}, {2, ""}}}, // one set: no legend past it
        {9, StyleTrend, 3, {{1, "L00"}, {3, "L02"}}},
        {9, StyleUnitSummary, 3, {{1, ""}}},
        {12, StyleTrend, 2, {{1, "C"}, {2, "  A1 "}}},
        {21, StyleTrend, 2, {{1, "L01D00"}, {2, "L01D01"}}},
        {23, StyleTrend, 4, {{1, "C-Read"}, {2, "C-Write"}, {3, "A1-Read"}, {4, "A1-Write"}}},
        {23, StyleUnitSummary, 4, {{1, "Read"}, {2, "Write"}}},
        {UserDefinedReport,
         StyleTrend,
         4,
         {{1, "MB Read"}, {2, "Library Soft Errors - L00"}, {4, "Library Soft Errors - L02"}, {5, ""}}},
        {2, StyleTrend, 2, {{1, ""}, {2, ""}}},
    };
    for (const Case& c : table) {
        Fixture f;
        f.def.ReportNumber = c.report;
        f.def.Style = c.style;
        // Counted from 1, while the legends count from 0: library 2 appears as L01 in report 21.
        f.def.Library = 2;
        // The blanks around A1 are kept in the legends of report 12 but trimmed in those of report
        // 23.
        f.def.VSETList = {{"  A1 ", 2}, {"B", 0}, {"C", 1}};
        f.def.Measures[0] = 11;
        f.def.Measures[1] = 17;
        // A single period of ones is enough, as the legends come from the settings and not from
        // the values.
        f.periods(c.seriesCount, {std::vector<double>(size_t(c.seriesCount), 1.0)});
        ASSERT_TRUE(f.styles().BuildChartStyle()) << c.report;
        for (const auto& [set, legend] : c.legends)
            EXPECT_EQ(f.model.legendText(set), legend)
                << "report " << c.report << " style " << c.style << " set " << set;
    }
    // The overlay of report 14 names the set after the last measure's.
    Fixture f;
    f.def.ReportNumber = UserDefinedReport;
    f.def.Style = StyleTrend;
    f.def.Measures[0] = 11;
    f.def.Measures[1] = 12;
    f.def.OverlayMeasure = 14;
    f.periods(2, {{1, 2}});
    f.model.setNumSets(3);
    auto styles = f.styles();
    styles.BuildTrend();
    // Sets the count to three again before the legends are built, so that there is a set after the
    // two measures to carry the overlay's name.
    f.model.setNumSets(3);
    styles.BuildLegends();
    EXPECT_EQ(f.model.legendText(2), "MB Written");
    EXPECT_EQ(f.model.legendText(3), "Time QN Was Unavailable");
}

TEST(ChartStyles, SubtitleOfAnHourlyJanuaryReport)
{
    Fixture f;
    f.def.Style = StyleTrend;
    f.def.SummaryLevel = LevelHourly;
    f.def.StartYear = 2026, f.def.StartMonth = 1, f.def.StartDay = 1;
    f.def.EndYear = 2026, f.def.EndMonth = 1, f.def.EndDay = 31;
    // Quarter hours count from 0 at midnight: 32 * 15 minutes is 08:00. The end quarter is
    // included, so 63 starts at 15:45 and runs through 15:59.
    f.def.StartQuarter = 32;
    f.def.EndQuarter = 63;
    f.def.Continuous = false;
    // The list starts with Sunday, and a day that is off prints as a dash, hence -MTWTF-.
    f.def.Weekdays = {false, true, true, true, true, true, false};
    f.styles().BuildSubtitle();
    const QLocale locale = QLocale::system();
    EXPECT_EQ(f.def.SubTitle, "Hourly Intervals From 08:00 through 15:59 on " +
                                  locale.toString(QDate(2026, 1, 1), QLocale::ShortFormat).toStdString() + " through " +
                                  locale.toString(QDate(2026, 1, 31), QLocale::ShortFormat).toStdString() +
                                  " weekday selection of -MTWTF-");
    // For a continuous span the start time is followed directly by the date, without a daily end
    // time. The first 31 characters stop before the date, which depends on the locale.
    f.def.Continuous = true;
    f.styles().BuildSubtitle();
    EXPECT_EQ(f.def.SubTitle.substr(0, 31), "Hourly Intervals From 08:00 on ");
}

namespace {

// An in-memory list standing in for the rows a list chart reads. Rows count from 0 and columns
// from 1.
class TableRows : public TChartRows
{
public:
    std::vector<std::vector<std::string>> cells; //!< column 1 first
    // Needs one entry for each row, because selected() indexes it without a check.
    std::vector<bool> chosen;
    int rowCount() const override { return int(cells.size()); }
    std::string caption(int row) const override { return cells[size_t(row)][0]; }
    std::optional<std::string> cell(int row, int column) const override
    {
        // Column 1 is read through caption() and not here. A column past the end of a short row
        // gives nothing: gamma has two cells, so column 3 is absent.
        if (column < 2 || size_t(column) > cells[size_t(row)].size())
            return std::nullopt;
        return cells[size_t(row)][size_t(column - 1)];
    }
    bool selected(int row) const override { return chosen[size_t(row)]; }
    std::string columnCaption(int column) const override { return "Column " + std::to_string(column); }
};

} // namespace

TEST(ChartStyles, ListChartReadsRowsAndWritesNothingPastItsPoints)
{
    TableRows rows;
    // The rows cover the ways a cell can read: a thousands comma is ignored (1,200 is 1200), a
    // word or an absent cell gives 0, and a negative number is a gap.
    rows.cells = {{"alpha", "1,200", "x"}, {"beta", "-3", "4"}, {"gamma", "7"}, {"Total", "9,999", "9"}};
    rows.chosen = {false, false, false, false};
    Fixture f;
    f.def.Style = StyleActivityLogGraph;
    f.def.ReportNumber = ActivityLogGraphReport;
    f.def.SeriesCount = 2;
    f.def.PointCount = 3; // the total row is left out
    f.def.Measures[0] = 2;
    f.def.Measures[1] = 3;
    auto styles = f.styles();
    // The list is read at each build, so the changed selection below takes effect with the same
    // builder.
    styles.Rows = &rows;
    ASSERT_TRUE(styles.BuildChartStyle());
    EXPECT_EQ(f.model.value(1, 1), 1200);
    EXPECT_EQ(f.model.value(2, 1), 0) << "not a number reads as 0";
    EXPECT_FALSE(f.model.value(1, 2));
    EXPECT_EQ(f.model.value(2, 3), 0) << "a missing column reads as 0";
    EXPECT_EQ(f.model.labelText(3), "gamma");
    EXPECT_EQ(styles.YMax, 1200) << "the total row is not charted";
    EXPECT_EQ(f.model.legendText(2), "Column 3");
    EXPECT_EQ(f.model.bottomTitle, "Column 1");

    // With at least as many rows selected as points, only those are charted.
    rows.chosen = {false, true, true, true};
    ASSERT_TRUE(styles.BuildChartStyle());
    // Three selected rows meet the three points, so the chart moves to beta, gamma and Total. The
    // total row is charted when it is among the selected ones.
    EXPECT_EQ(f.model.labelText(1), "beta");
    EXPECT_EQ(f.model.labelText(3), "Total");
}
