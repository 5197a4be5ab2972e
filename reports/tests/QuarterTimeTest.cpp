/*
 * Checks the conversion between HH:MM texts and the quarter hours of a day, numbered from 0 to 95,
 * in both directions.
 */
#include "reports/QuarterTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace arkeo {
namespace {

// The quarter is hours * 4 + minutes / 15, rounded down: 16:20 gives 64 + 1 = 65. Texts of another
// shape or out of range give no value.
TEST(QuarterTime, TimeToQuarterReadsHoursAndMinutes)
{
    const struct
    {
        const char* text;
        std::optional<int32_t> quarter;
    } cases[] = {
        {"00:00", 0},
        {"08:00", 32},
        {"15:59", 63},
        {"23:59", 95},
        {"16:20", 65},
        {"00:14", 0},
        {"00:15", 1},
        // Not HH:MM in decimal: no value, where a conversion error would end the caller.
        {"24:00", std::nullopt},
        {"12:60", std::nullopt},
        {"8:00", std::nullopt},
        {"08-00", std::nullopt},
        {"0a:00", std::nullopt},
        {"", std::nullopt},
        {"08:00-15:59", std::nullopt},
        {"__:__", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeToQuarter(c.text), c.quarter) << c.text;
}

// Quarter 63 is 15 * 4 + 3, so it starts at 15:45 and its last minute is 15:59.
TEST(QuarterTime, QuarterToTimeShowsTheFirstOrLastMinute)
{
    const struct
    {
        int32_t quarter;
        bool isEnd;
        const char* text;
    } cases[] = {
        {63, true, "15:59"}, {63, false, "15:45"}, {95, true, "23:59"},  {0, false, "00:00"},
        {0, true, "00:14"},  {32, false, "08:00"}, {95, false, "23:45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuarterToTime(c.quarter, c.isEnd), c.text) << c.quarter << (c.isEnd ? " end" : " start");
}

// The first and the last minute of a quarter must both lead back to the same number.
TEST(QuarterTime, EveryQuarterComesBackThroughItsTexts)
{
    for (int32_t quarter = 0; quarter < QuartersPerDay; ++quarter) {
        EXPECT_EQ(TimeToQuarter(QuarterToTime(quarter, false)), quarter);
        EXPECT_EQ(TimeToQuarter(QuarterToTime(quarter, true)), quarter);
    }
}

} // namespace
} // namespace arkeo
