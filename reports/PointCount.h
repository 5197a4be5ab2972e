// The number of points a report's selection yields, which the selection dialog checks against the chart's limit
// and the chart sizes its tables by. One routine for the dialog, the collection and the tests.
#pragma once

#include <chrono>
#include <cstdint>

namespace arkeo {

struct TChartDef;

//! The points of the settings' dates, time window, days and summary level. An end date after `today` is replaced
//! by `today` in the settings too. A start after the end, or a date that does not exist, gives 0.
//!
//! A non-continuous window whose first and last quarter are equal means the whole day, as the collection reads
//! it: the days between the first and the last count a whole day each.
int32_t CountPoints(TChartDef& settings, std::chrono::year_month_day today);

//! The same with today's local date.
int32_t CountPoints(TChartDef& settings);

} // namespace arkeo
