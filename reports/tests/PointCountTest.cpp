/*
 * Checks CountPoints, which works out how many points a chart selection gives from its dates,
 * daily time window, weekdays and summary level. Selections are built by passing settings by value
 * through period, then window or withoutWeekend where needed, so each step changes its own copy. A
 * day has 96 quarter hours, numbered 0 to 95, and without a summary each one is a point.
 * CountPoints may write to the settings it gets, so the tests hand it a variable they can look at
 * afterwards.
 */
#include "reports/PointCount.h"
#include "reports/ChartDef.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace arkeo {
namespace {

using namespace std::chrono;

// A fixed day keeps the results independent of the clock. It lies after the selections here except
// the one that tests an end in the future.
constexpr year_month_day Today{2026y, December, 27d};

// Gives whole days from start to end, both included. The date is stored as plain numbers, so a
// test can later overwrite a part with a value that no calendar has.
TChartDef period(year_month_day start, year_month_day end, int32_t level)
{
    TChartDef settings;
    settings.StartYear = int16_t(int(start.year()));
    settings.StartMonth = int16_t(unsigned(start.month()));
    settings.StartDay = int16_t(unsigned(start.day()));
    settings.EndYear = int16_t(int(end.year()));
    settings.EndMonth = int16_t(unsigned(end.month()));
    settings.EndDay = int16_t(unsigned(end.day()));
    settings.SummaryLevel = level;
    settings.StartQuarter = 0;
    // Quarter 95 is 23:45 to 23:59; the end quarter belongs to the window.
    settings.EndQuarter = 95;
    settings.Continuous = true;
    return settings;
}

// A quarter is the hour times 4, plus one for each 15 minutes: 32 is 08:00 and 63 the quarter
// ending at 15:59. A start above the end, such as 88 to 23, runs past midnight. Continuous means
// one unbroken stretch from the first day's start to the last day's end, instead of the window on
// each day.
TChartDef window(TChartDef settings, int32_t startQuarter, int32_t endQuarter, bool continuous)
{
    settings.StartQuarter = startQuarter;
    settings.EndQuarter = endQuarter;
    settings.Continuous = continuous;
    return settings;
}

TChartDef withoutWeekend(TChartDef settings)
{
    // The entries run from Sunday to Saturday, so the first and the last are switched off.
    settings.Weekdays = {false, true, true, true, true, true, false};
    return settings;
}

TEST(PointCount, SelectionsGiveTheirCounts)
{
    // March gives 31 * 96 = 2976 points, and an hourly summary divides by 4: 61 * 24 = 1464. The
    // window 22:00-05:59 counts 8 quarters on the first day, 24 + 8 on the middle one and 24 on
    // the last. Weeks and months count as soon as the selection touches them, so seven days across
    // a Sunday make two weeks.
    const struct
    {
        const char* name;
        TChartDef settings;
        int32_t points;
    } cases[] = {
        {"March, full day, continuous", period(2025y / March / 1d, 2025y / March / 31d, LevelNone), 2976},
        {"April and May", period(2025y / April / 1d, 2025y / May / 31d, LevelNone), 5856},
        {"April and May, hourly", period(2025y / April / 1d, 2025y / May / 31d, LevelHourly), 1464},
        {"08:00-15:59 on 5 days", window(period(2025y / March / 3d, 2025y / March / 7d, LevelNone), 32, 63, false),
         160},
        {"08:00-15:59 on 5 days, hourly",
         window(period(2025y / March / 3d, 2025y / March / 7d, LevelHourly), 32, 63, false), 40},
        {"22:00-05:59 over three days",
         window(period(2025y / March / 3d, 2025y / March / 5d, LevelNone), 88, 23, false), 8 + 32 + 24},
        {"two weeks without the weekend, daily",
         withoutWeekend(period(2025y / March / 2d, 2025y / March / 15d, LevelDaily)), 10},
        {"November 2000 to February 2001, monthly", period(2000y / November / 1d, 2001y / February / 28d, LevelMonthly),
         4},
        {"combined", period(2000y / November / 1d, 2001y / February / 28d, LevelCombined), 1},
        // Continuous from 10:00 on the first day to 01:59 on the last: 56 + 96 + 8.
        {"continuous partial days", window(period(2025y / March / 3d, 2025y / March / 5d, LevelNone), 40, 7, true),
         56 + 96 + 8},
        // One period a day counted, although the hour boundary at 02:00 splits the window (the collection's
        // table grows for the extra one).
        {"01:30-02:29 hourly over 3 days",
         window(period(2025y / March / 3d, 2025y / March / 5d, LevelHourly), 6, 9, false), 3},
        {"one day keeps the last day's count",
         window(period(2025y / March / 3d, 2025y / March / 3d, LevelNone), 40, 7, true), 8},
        // Sunday 2 March to Saturday 15 March: two weeks; Wednesday 5 March to Tuesday 11 March spans two.
        {"weekly, two calendar weeks", period(2025y / March / 2d, 2025y / March / 15d, LevelWeekly), 2},
        {"weekly, across a Sunday", period(2025y / March / 5d, 2025y / March / 11d, LevelWeekly), 2},
        {"daily, one week", period(2025y / March / 5d, 2025y / March / 11d, LevelDaily), 7},
        {"start after end", period(2025y / March / 5d, 2025y / March / 4d, LevelNone), 0},
    };
    for (const auto& c : cases) {
        TChartDef settings = c.settings;
        EXPECT_EQ(CountPoints(settings, Today), c.points) << c.name;
    }
}

TEST(PointCount, EqualStartAndEndQuarterCountsWholeDaysBetween)
{
    // Not continuous, both quarters 40 (10:00): the collection admits the whole day. First day 96 - 40,
    // last day 41, and 96 for each of the two days between (the wrapped window's rule would give 97).
    TChartDef settings = window(period(2025y / March / 3d, 2025y / March / 6d, LevelNone), 40, 40, false);
    EXPECT_EQ(CountPoints(settings, Today), 56 + 96 + 96 + 41);
    settings.SummaryLevel = LevelHourly;
    // The same days in hours: 10 to 23 on the first day are 14, and 0 to 10 on the last are 11,
    // because quarter 40 already lies in hour 10.
    EXPECT_EQ(CountPoints(settings, Today), 14 + 24 + 24 + 11);
}

TEST(PointCount, AnEndAfterTodayBecomesToday)
{
    TChartDef settings = period(2026y / December / 1d, 2026y / December / 31d, LevelDaily);
    // The 1st to the 27th, both included. The shortened end is written back to the settings, while
    // the start stays as it was.
    EXPECT_EQ(CountPoints(settings, Today), 27);
    EXPECT_EQ(settings.EndYear, 2026);
    EXPECT_EQ(settings.EndMonth, 12);
    EXPECT_EQ(settings.EndDay, 27);
    EXPECT_EQ(settings.StartDay, 1);
}

TEST(PointCount, DatesThatDoNotExistGiveNoPoints)
{
    TChartDef settings = period(2025y / March / 1d, 2025y / March / 31d, LevelNone);
    settings.EndMonth = 2;
    settings.EndDay = 30;
    EXPECT_EQ(CountPoints(settings, Today), 0);
    // The settings are built afresh so that the bad end date above cannot be the reason for the
    // second 0.
    settings = period(2025y / March / 1d, 2025y / March / 31d, LevelNone);
    settings.StartMonth = 13;
    EXPECT_EQ(CountPoints(settings, Today), 0);
}

} // namespace
} // namespace arkeo
