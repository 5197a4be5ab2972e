/*
 * Checks the exported text of finished charts, field by field, and how the export file is written.
 * A small table of values goes through the real style builder, and the resulting model, settings
 * and times go to exportText. The expected strings therefore cover both the builder's titles and
 * legends and the exporter's formatting and quoting. The last test works on the file system in a
 * temporary folder of its own.
 */
#include "reports/ChartExport.h"
#include "reports/ChartStyles.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace arkeo;

namespace {

// Fixed locales keep the expected dates and decimal signs independent of the machine's settings.
const QLocale kUnitedStates(QLocale::English, QLocale::UnitedStates);
const QLocale kGermany(QLocale::German, QLocale::Germany);

// Turns a date and time into days since 30 December 1899, with the time as a fraction: 2 January
// 2026 08:00 is 46024 + 480/1440.
double dayCount(const QDate& date, int hour, int minute)
{
    return double(QDate(1899, 12, 30).daysTo(date)) + (hour * 60 + minute) / 1440.0;
}

// Builds the chart of a style from a data table, as the chart window does, and exports it.
struct Built
{
    ui::ChartModel model;
    TChartDef def;
    TReportData data;

    // Call once per object, because the times and values are appended without clearing. Each row
    // needs seriesCount values, stored row after row. A test's YTitle has to be set first, since
    // the titles are made here.
    void build(int32_t style, int32_t report, int32_t seriesCount, const std::vector<std::vector<double>>& rows)
    {
        def.Style = style;
        def.ReportNumber = report;
        def.SeriesCount = seriesCount;
        def.PointCount = int32_t(rows.size());
        def.SummaryLevel = LevelHourly;
        def.SubTitle = "Hourly Intervals From 08:00 through 15:59";
        data.SeriesCount = seriesCount;
        for (size_t p = 0; p < rows.size(); ++p) {
            data.Times.push_back(dayCount(QDate(2026, 1, 2), 8 + int(p), 0));
            data.Values.insert(data.Values.end(), rows[p].begin(), rows[p].end());
        }
        TChartStyles styles(model, def, data, 0, 3, {});
        // A failure here leaves only this function, so the calling test still runs its
        // expectations.
        ASSERT_TRUE(styles.BuildChartStyle());
        model.graphTitle = QStringLiteral("Report");
    }
    std::string text(const QLocale& locale = kUnitedStates) const { return exportText(model, def, data.Times, locale); }
};

} // namespace

TEST(ChartExport, TrendOfOneSetWritesDateAndTimeAsTwoFields)
{
    Built chart;
    chart.def.YTitle = "Seconds";
    // The third value shows rounding to two decimals and that no thousands separators are written.
    chart.build(StyleTrend, 2, 1, {{1}, {2.5}, {1234567.456}});
    EXPECT_EQ(chart.text(), "Report\r\n"
                            "Hourly Intervals From 08:00 through 15:59\r\n"
                            "Date,Start Time,Seconds\r\n"
                            "1/2/26,08:00,1.00\r\n"
                            "1/2/26,09:00,2.50\r\n"
                            "1/2/26,10:00,1234567.46\r\n");
    // A comma as the decimal separator: the values are quoted so they stay one field each.
    EXPECT_EQ(chart.text(kGermany), "Report\r\n"
                                    "Hourly Intervals From 08:00 through 15:59\r\n"
                                    "Date,Start Time,Seconds\r\n"
                                    "02.01.26,08:00,\"1,00\"\r\n"
                                    "02.01.26,09:00,\"2,50\"\r\n"
                                    "02.01.26,10:00,\"1234567,46\"\r\n");
}

TEST(ChartExport, UnitSummaryCorrelationAndSeveralSets)
{
    Built summary;
    summary.def.YTitle = "Errors";
    // Each series becomes a library line. Only the first row is exported; 7, 8 and 9 do not
    // appear.
    summary.build(StyleUnitSummary, 9, 3, {{4, 5, 6}, {7, 8, 9}});
    EXPECT_EQ(summary.text(), "Report\r\n"
                              "Hourly Intervals From 08:00 through 15:59\r\n"
                              "Library,Errors\r\n"
                              "L00,4.00\r\n"
                              "L01,5.00\r\n"
                              "L02,6.00\r\n");

    Built correlation;
    // The first series is the x column and the second the y column; no times are written.
    correlation.build(StyleCorrelation, 3, 2, {{1.5, 2}, {0.25, 4}});
    EXPECT_EQ(correlation.text(), "Report\r\n"
                                  "Hourly Intervals From 08:00 through 15:59\r\n"
                                  "# Files Open,Seconds Open\r\n"
                                  "1.50,2.00\r\n"
                                  "0.25,4.00\r\n");

    // Several sets: the left title on line 3 and the legends as column titles; a legend with a comma and a
    // quote is quoted, a missing point is an empty field, and every point is written although the chart is zoomed.
    Built trend;
    trend.def.YTitle = "Opens";
    trend.build(StyleTrend, 7, 2, {{1, 2}, {-1, 3}, {5, 6}});
    trend.model.setLegendText(2, QStringLiteral("Write, \"all\""));
    // Zooms to the second point alone; the export must still have all three rows.
    trend.model.firstPoint = 2;
    trend.model.lastPoint = 2;
    EXPECT_EQ(trend.text(), "Report\r\n"
                            "Hourly Intervals From 08:00 through 15:59\r\n"
                            "Opens\r\n"
                            "Date,Start Time,Read,\"Write, \"\"all\"\"\"\r\n"
                            "1/2/26,08:00,1.00,2.00\r\n"
                            "1/2/26,09:00,,3.00\r\n"
                            "1/2/26,10:00,5.00,6.00\r\n");
}

TEST(ChartExport, AFailedWriteLeavesNoFileAndKeepsAnEarlierOne)
{
    char pattern[] = "/tmp/helmgate-export-XXXXXX";
    // mkdtemp replaces the X characters in place, so the array must be writable and then holds the
    // folder's name.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder(pattern);
    EXPECT_TRUE(writeExport(folder / "data.txt", "first\r\n").ok());
    EXPECT_FALSE(writeExport(folder / "gone" / "data.txt", "x").ok());
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    // A directory already has the target's name, so the write must fail and remove whatever it had
    // created.
    std::filesystem::create_directory(folder / "busy");
    EXPECT_FALSE(writeExport(folder / "busy", "x").ok());
    std::ifstream in(folder / "data.txt", std::ios::binary);
    std::ostringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "first\r\n");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    // The two entries are data.txt and busy.
    EXPECT_EQ(entries, 2u) << "no temporary is left behind";
    std::filesystem::remove_all(folder);
}
