/*
 * Checks the fixed tables that describe the reports and the names of styles, levels, periods and
 * formats. Sampled rows are compared field by field, and a sweep over the report numbers ties the
 * series counts to the functions that classify reports. Lookups go by number, so a row moved in a
 * table would show here.
 */
#include "reports/ReportDefs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace arkeo {
namespace {

TEST(ReportDefs, RowsAreNumberedInTableOrder)
{
    const struct
    {
        int32_t number;
        const char* name;
        int32_t series;
        bool ratio;
        int32_t summary;
        int32_t noStyles;
    } rows[] = {
        {1, "QN Response Time", 4, true, SummaryAverage, 1},
        {2, "Availability", 1, false, SummaryAverage, 7},
        {5, "VRAM Concurrent Opens", 1, false, SummaryMaximum, 5},
        {8, "VRAM Record Transfer (R/W)", 3, true, SummaryAverage, 5},
        {14, "User Defined", 0, false, SummaryTotal, 4},
        {23, "Volume Set Activity (R/W)", 2, false, SummaryTotal, 1},
        {24, "Mounts vs Open for Read", 2, true, SummaryTotal, 4},
        {32, "Library Weighted Drive Utilization", 0, false, SummaryAverage, 1},
    };
    for (const auto& row : rows) {
        const TReportDef* report = reportDef(row.number);
        // Stops the test on a missing row, since the checks below dereference the pointer.
        ASSERT_NE(report, nullptr) << row.number;
        EXPECT_EQ(report->Name, row.name);
        EXPECT_EQ(report->Series, row.series) << row.name;
        EXPECT_EQ(report->Ratio, row.ratio) << row.name;
        EXPECT_EQ(report->Summary, row.summary) << row.name;
        EXPECT_EQ(report->NoStyles, row.noStyles) << row.name;
    }
    // Numbers start at 1, and a number without a row gives null, as the activity log graph's does.
    EXPECT_EQ(reportDef(0), nullptr);
    EXPECT_EQ(reportDef(33), nullptr);
    EXPECT_EQ(reportDef(ActivityLogGraphReport), nullptr);
    EXPECT_EQ(reportDef(2)->XTitle, "");
    EXPECT_EQ(reportDef(14)->YTitle, "");
}

TEST(ReportDefs, SeriesSetWhenChosenMatchTheReportKinds)
{
    std::set<std::string> names;
    for (int32_t number = 1; number <= ReportCount; ++number) {
        const TReportDef& report = *reportDef(number);
        names.emplace(report.Name);
        EXPECT_FALSE(report.Description.empty()) << number;
        // A count of 0 marks a report whose series depend on later choices. Report 12 is named by
        // itself because isVSETReport() also covers 23, which stores a fixed 2: the series per
        // VSET.
        const bool chosenLater =
            isPerLibraryReport(number) || isPerDriveReport(number) || number == 12 || number == UserDefinedReport;
        EXPECT_EQ(report.Series == 0, chosenLater) << report.Name;
    }
    EXPECT_EQ(names.size(), size_t(ReportCount)); // the selection lists them by name
    EXPECT_TRUE(isVSETReport(12) && isVSETReport(23) && !isVSETReport(9));
}

TEST(ReportDefs, FixedListsHoldTheirTexts)
{
    // The lists are indexed by the constants, so this fails if the order of either side changes.
    EXPECT_EQ(StyleNames[StyleDailyProfile], "Daily Profile");
    EXPECT_EQ(StyleNames[StyleUnitSummary], "Unit Summary");
    EXPECT_TRUE(StyleDescriptions[StyleTrend].starts_with("A Trend plots a measure against time"));
    EXPECT_EQ(SummaryLevelNames[LevelCombined], "Combined");
    EXPECT_EQ(PeriodLabels[LevelNone], "15 Min");
    EXPECT_EQ(FormatNames[1], "Area");
    EXPECT_EQ(FormatNames[5], "Scatter");
    EXPECT_TRUE(ContinuousExplanation.starts_with("If checked,"));
    EXPECT_TRUE(NotContinuousExplanation.starts_with("If not checked,"));
}

} // namespace
} // namespace arkeo
