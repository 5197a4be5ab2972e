/*
 * Checks the century picked for a two-digit year: the result lies from 50 years back to 49 ahead,
 * so in 2000 the digits 50 give 1950 and 49 give 2049.
 */
#include "reports/TwoDigitYear.h"

#include <gtest/gtest.h>

namespace arkeo {
namespace {

TEST(TwoDigitYear, WithinFiftyYearsOfTheCurrentYear)
{
    const struct
    {
        int32_t twoDigits;
        int32_t currentYear;
        int32_t year;
    } cases[] = {
        {76, 2026, 1976}, {75, 2026, 2075}, {0, 2026, 2000},  {99, 2026, 1999}, {26, 2026, 2026},
        {50, 2000, 1950}, {49, 2000, 2049}, {38, 1999, 2038}, {49, 1999, 1949},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandTwoDigitYear(c.twoDigits, c.currentYear), c.year) << c.twoDigits << " in " << c.currentYear;
}

} // namespace
} // namespace arkeo
