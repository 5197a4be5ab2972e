// Log times (dd-MON-yyyy hh:mm:ss, "none" or empty for no time) and the display texts of the activity-log
// windows, in the system locale (QLocale()): the date as month/day/four-digit year joined by the locale's date
// separator, the time in its long format without the zone.
//
// Conversions of texts that do not follow their form raise ConversionError.
#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace actlog {

//! The month abbreviations of log times, compared with letter case.
inline constexpr std::array<const char*, 12> MonthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

//! The display text of a date and time.
QString DateTimeToDisplay(const QDateTime& value);
//! "none" and empty come back unchanged.
QString LogTimeToDisplay(const QString& logTime);
//! "none" and empty give the current local date and time.
QDateTime LogTimeToDateTime(const QString& logTime);
//! The log time as one number that orders as the times do (yyyyMMddhhmmss): the date and time LogTimeToDateTime
//! gives, without building a date-time of the local zone, for comparing many records.
int64_t LogTimeSortKey(std::string_view logTime);
//! A date-time's local date and time as such a number.
int64_t DateTimeSortKey(const QDateTime& value);
//! Reads a display text: the date as month/day/year in the locale's separator (a year of one or two digits is
//! taken in the 1900s), then optionally a time h:mm[:ss] in 12- or 24-hour form, with or without its AM/PM
//! marker (or the marker's first letter), in any case.
QDateTime DisplayToDateTime(const QString& display);
//! The log time with a colon between date and time (dd-MON-yyyy:hh:mm:ss) that the filters compare; empty for
//! an empty text, "00/00/00" when no date can be made of it.
QString DisplayToLogTime(const QString& display);

//! The locale's date separator, taken from its short date format.
QChar localeDateSeparator();
//! The locale's long time format without its zone field.
QString localeLongTimeFormat();

} // namespace actlog
