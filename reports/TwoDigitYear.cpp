/*
 * Puts the two digits into the century of the window's first year, or into the next century when
 * that falls before the window.
 */
#include "reports/TwoDigitYear.h"

namespace arkeo {

namespace {

constexpr int32_t CenturyWindow = 50;

} // namespace

int32_t expandTwoDigitYear(int32_t twoDigits, int32_t currentYear)
{
    const int32_t base = currentYear - CenturyWindow;
    int32_t year = base / 100 * 100 + twoDigits;
    // For 75 in 2026 the base is 1976 and the first try 1900 + 75 = 1975, so the result is 2075.
    if (year < base)
        year += 100;
    return year;
}

} // namespace arkeo
