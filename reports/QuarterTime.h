// Times of day as quarter numbers: quarter q (0 to 95) is the quarter hour that starts at hour q div 4, minute
// (q mod 4) x 15. Shift texts are "HH:MM-HH:MM"; a start is shown as its quarter's first minute, an end as its
// quarter's last one, so that quarter 95 as an end reads "23:59".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arkeo {

inline constexpr int32_t QuartersPerDay = 96;

//! The quarter of "HH:MM" (hours 00 to 23, minutes 00 to 59, two decimal digits each); std::nullopt for any
//! other text, which the dialogs' input masks keep from happening.
std::optional<int32_t> TimeToQuarter(std::string_view text);
//! "HH:MM" of the quarter's first minute, or of its last one (minute + 14) when `isEnd`.
std::string QuarterToTime(int32_t quarter, bool isEnd);

} // namespace arkeo
