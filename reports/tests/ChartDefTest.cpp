/*
 * Checks that copied chart settings stay usable after the original is destroyed, and that fresh
 * settings hold the expected defaults.
 */
#include "reports/ChartDef.h"

#include <gtest/gtest.h>

#include <memory>

namespace arkeo {

// The empty body suffices because the test only compares pointers; make_shared needs a complete
// type.
class TReportList
{
};

namespace {

TEST(ChartDef, CopiesOwnTheirVSETListAndOnlyObserveTheReportList)
{
    auto settings = std::make_unique<TChartDef>();
    settings->VSETList = {{"PRIMARY1", 1}, {"BACKUP1", 0}};
    auto rows = std::make_shared<const TReportList>();
    settings->ReportList = rows;
    const TChartDef kept = *settings; // the chart's copy, or LastReport
    settings.reset();                 // the selection dialog goes after New Report
    ASSERT_EQ(kept.VSETList.size(), 2u);
    EXPECT_EQ(kept.VSETList[0], (TVSETEntry{"PRIMARY1", 1}));
    EXPECT_EQ(kept.ReportList.lock(), rows);
    // Drops the last owning pointer. The copy must not keep the list alive, so its lock() now
    // gives null.
    rows.reset();
    EXPECT_EQ(kept.ReportList.lock(), nullptr);
}

TEST(ChartDef, StartsWithTheSelectionsDefaults)
{
    const TChartDef settings;
    EXPECT_EQ(settings.Style, StyleTrend);
    EXPECT_EQ(settings.Format, 3);
    EXPECT_TRUE(settings.Continuous);
    EXPECT_EQ(settings.ZoneName, "(Local)");
    EXPECT_EQ(settings.StartQuarter, 0);
    EXPECT_EQ(settings.EndQuarter, 95);
    EXPECT_EQ(settings.Measures[0], -1);
    EXPECT_EQ(settings.Measures[MaxUserMeasures - 1], -1);
    for (bool day : settings.Weekdays)
        EXPECT_TRUE(day);
}

} // namespace
} // namespace arkeo
