// The workstation's date, time and number forms: how the plug-in shows the storage manager's dates and numbers
// to the user, and how it reads the dates it showed back. Patterns use the letters the form library used:
// d, dd (day), m, mm (month), yy, yyyy (year), h, hh (hour), n, nn (minute), s, ss (second); any other character
// stands for itself. "mm" is always the month and "nn" always the minute.
//
// One set of forms for the whole plug-in module. Threading: GUI thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace arkadmin {

//! A wall-clock date and time of the workstation or the storage manager (no time zone attached).
using DateTime = std::chrono::sys_seconds;

struct WorkstationFormats
{
    std::string shortDate = "mm/dd/yyyy"; //!< the date part of every date text
    std::string longTime = "hh:nn:ss";    //!< the time part of every date text
    char thousandSeparator = ',';         //!< between groups of three digits
};

//! The forms in use.
const WorkstationFormats& workstationFormats();
//! Replaces the forms in use (at start-up, or a test that wants other ones).
void setWorkstationFormats(WorkstationFormats formats);

//! A valid date and time from its parts, std::nullopt when the parts name none (31 February, hour 24).
std::optional<DateTime> makeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

//! The date or time written by a pattern.
std::string formatDateTime(DateTime value, std::string_view pattern);
//! Short date, a blank and long time: the workstation's text of a date and time.
std::string dateTimeText(DateTime value);

//! How far before the current year a two-digit year may lie: "yy" is read as the year within this many years
//! before the current one or later (in 2026, 76 is 1976 and 75 is 2075).
inline constexpr int kTwoDigitYearWindow = 50;
//! The four-digit year a two-digit year (0 to 99) stands for in the given current year.
int fullYear(int twoDigitYear, int currentYear);

//! Reads a date in a pattern's form (midnight); std::nullopt when the text does not fit it. A two-digit year is
//! read in the window of the current year (the workstation's, unless one is given).
std::optional<DateTime> readDate(std::string_view text, std::string_view pattern,
                                 std::optional<int> currentYear = std::nullopt);
//! Reads a time of day in a pattern's form, as the time since midnight.
std::optional<std::chrono::seconds> readTime(std::string_view text, std::string_view pattern);

//! Groups the digits of a whole number in threes with the workstation's separator ("-1,234,567").
std::string groupedNumber(long long value);

//! The workstation's wall-clock time now.
DateTime localNow();

} // namespace arkadmin
