// Dates as the storage manager writes and reads them. Replies and fixtures use "dd-MMM-yyyy hh:nn:ss" with the
// month as JAN..DEC; command qualifiers (/START=, /BEFORE=, ...) use "dd-mmm-yyyy:hh:nn:ss" in any letter case.
// The time is the storage manager's wall-clock time; no time zone is attached.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qnsim {

using QnTime = std::chrono::sys_seconds;

std::string formatQnDate(QnTime time);
//! The reply form "dd-MMM-yyyy hh:nn:ss" (month in any case); std::nullopt when it is not one.
std::optional<QnTime> parseQnDate(std::string_view text);
//! The qualifier form "dd-mmm-yyyy:hh:nn:ss"; the time part may be left off ("dd-mmm-yyyy" is midnight).
std::optional<QnTime> parseCommandDate(std::string_view text);
//! The host's local wall-clock time.
QnTime localNow();

} // namespace qnsim
