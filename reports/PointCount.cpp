/*
 * Counts the points of a report from its dates, quarter-hour window, weekdays and summary level.
 * CountPoints first cuts the end date to today; the weekly, monthly and combined levels then
 * return from calendar arithmetic alone, without looking at the weekday choice. The other levels
 * take per-day counts from dayCounts and add them up over the chosen weekdays.
 */
#include "reports/PointCount.h"

#include "reports/ChartDef.h"
#include "reports/ReportDefs.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace arkeo {

namespace {

using namespace std::chrono;

// Does not check the date: the caller must ask ok() before converting it, as sys_days would turn
// 30 February into a day in March.
year_month_day dateOf(int16_t year, int16_t month, int16_t day)
{
    return year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                          std::chrono::day{unsigned(day)}};
}

// Rounds up for a non-negative `a`, so a part of an hour still makes a point: 5 quarters at 4 an
// hour give 2.
int64_t ceilDiv(int64_t a, int64_t q)
{
    return a / q + (a % q != 0 ? 1 : 0);
}

//! Points per day of the first day, the days between and the last day.
struct DayCounts
{
    int64_t first;
    int64_t inner;
    int64_t last;
};

// EndQuarter is inclusive, hence the + 1. Hourly from quarter 32 to 67, a continuous range gives
// 16, 24 and 17 points, while a daily window gives 36 / 4 = 9 on each day.
DayCounts dayCounts(const TChartDef& settings)
{
    const int64_t q = settings.SummaryLevel == LevelHourly ? 4 : 1;
    const int64_t s = settings.StartQuarter;
    const int64_t e = settings.EndQuarter;
    const int64_t first = ceilDiv(QuartersPerDay - s, q);
    const int64_t last = ceilDiv(e + 1, q);
    if (settings.Continuous)
        return {first, QuartersPerDay / q, last};
    if (s < e) {
        const int64_t every = ceilDiv(e - s + 1, q);
        return {every, every, every};
    }
    if (s == e) // the whole day, as the collection's filter admits it
        return {first, QuartersPerDay / q, last};
    // From quarter 88 to 23, hourly, the first day has only its evening (2), the last only its
    // morning (6), and a day between has both (8).
    return {first, first + last, last}; // the window wraps past midnight
}

int32_t clampToInt32(int64_t count)
{
    return int32_t(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t CountPoints(TChartDef& settings, year_month_day today)
{
    const year_month_day start = dateOf(settings.StartYear, settings.StartMonth, settings.StartDay);
    year_month_day end = dateOf(settings.EndYear, settings.EndMonth, settings.EndDay);
    if (!start.ok() || !end.ok())
        return 0;
    // The settings must change along with `end`, because the monthly count reads the month and
    // year from them. They stay changed even when the start lies after today and the result is 0.
    if (sys_days(end) > sys_days(today)) {
        end = today;
        settings.EndYear = int16_t(int(today.year()));
        settings.EndMonth = int16_t(unsigned(today.month()));
        settings.EndDay = int16_t(unsigned(today.day()));
    }
    const int64_t days = (sys_days(end) - sys_days(start)).count() + 1;
    if (days < 1)
        return 0;
    const int64_t w = int64_t(weekday(sys_days(start)).c_encoding()) + 1; // 1 Sunday to 7 Saturday
    // Counts the Sunday-based weeks touched: Wednesday to Sunday is w = 4 and 5 days, (3 + 4) / 7
    // + 1 = 2.
    const int64_t weeks = ((w - 1) + (days - 1)) / 7 + 1;

    switch (settings.SummaryLevel) {
    case LevelWeekly:
        return clampToInt32(weeks);
    case LevelMonthly:
        // Both end months count: November to the next February is 12 + 2 - 11 + 1 = 4.
        return clampToInt32((int64_t(settings.EndYear) - settings.StartYear) * 12 + settings.EndMonth -
                            settings.StartMonth + 1);
    case LevelCombined:
        return 1;
    default:
        break;
    }

    // The day slots run from the Sunday on or before the start; slots outside the range hold nothing.
    const DayCounts counts = dayCounts(settings);
    // Slot 0 is a Sunday, so slot % 7 indexes Weekdays directly.
    const int64_t startSlot = w - 1;
    const int64_t endSlot = startSlot + days - 1;
    int64_t sum = 0;
    int64_t filledDays = 0;
    for (int64_t slot = startSlot; slot <= endSlot; ++slot) {
        if (!settings.Weekdays[size_t(slot % 7)])
            continue;
        // The last day's count wins on a one-day range.
        const int64_t count = slot == endSlot ? counts.last : slot == startSlot ? counts.first : counts.inner;
        sum += count;
        filledDays += count != 0 ? 1 : 0;
    }
    // A daily report has one point for a day with any quarters, however many.
    return clampToInt32(settings.SummaryLevel == LevelDaily ? filledDays : sum);
}

int32_t CountPoints(TChartDef& settings)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own buffer, where localtime would share a static one.
    localtime_r(&now, &local);
    const year_month_day today{std::chrono::year{local.tm_year + 1900}, std::chrono::month{unsigned(local.tm_mon + 1)},
                               std::chrono::day{unsigned(local.tm_mday)}};
    return CountPoints(settings, today);
}

} // namespace arkeo
