// Two-digit years as the date boxes read them: within 50 years of the current year, so that in 2026 "75" is 2075
// and "76" is 1976 (a date library's own rule would read every one as 19yy).
#pragma once

#include <cstdint>

namespace arkeo {

//! The year that a two-digit year (0 to 99) stands for, in the hundred years from currentYear - 50.
int32_t expandTwoDigitYear(int32_t twoDigits, int32_t currentYear);

} // namespace arkeo
