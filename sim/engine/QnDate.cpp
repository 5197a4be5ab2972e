/*
 * Writes QnTime values as reply dates and parses reply and qualifier dates back. Both public
 * parsers go through parseDate and differ only in the character before the time and in whether the
 * time may be missing, so they share one set of range checks. The values carry wall-clock readings
 * in a UTC-typed time point, and formatting and parsing therefore need no zone conversion.
 */
#include "sim/engine/QnDate.h"

#include "sim/engine/Text.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace qnsim {

namespace {

constexpr std::array<std::string_view, 12> s_months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Signs and blanks are refused like any other non-digit, and so is empty text. There is no
// overflow check because parseDate passes at most four characters, which keeps the value at or
// below 9999.
std::optional<int> digits(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<unsigned> monthNumber(std::string_view name)
{
    for (size_t i = 0; i < s_months.size(); ++i)
        if (text::equalsNoCase(s_months[i], name))
            return static_cast<unsigned>(i + 1);
    return std::nullopt;
}

// "dd-mmm-yyyy" followed by the separator and "hh:nn:ss", or nothing when the time may be left off.
std::optional<QnTime> parseDate(std::string_view text, char separator, bool timeOptional)
{
    text = text::trim(text);
    // The length test has to come first, since the fixed positions read here and below need eleven
    // characters.
    if (text.size() < 11 || text[2] != '-' || text[6] != '-')
        return std::nullopt;
    auto day = digits(text.substr(0, 2));
    auto month = monthNumber(text.substr(3, 3));
    auto year = digits(text.substr(7, 4));
    if (!day || !month || !year)
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    if (text.size() == 11) {
        if (!timeOptional)
            return std::nullopt;
    } else {
        // Eleven characters of date, one separator and eight of time make 20, as in
        // "05-mar-2024:14:30:00".
        if (text.size() != 20 || text[11] != separator || text[14] != ':' || text[17] != ':')
            return std::nullopt;
        auto h = digits(text.substr(12, 2));
        auto n = digits(text.substr(15, 2));
        auto s = digits(text.substr(18, 2));
        if (!h || !n || !s || *h > 23 || *n > 59 || *s > 59)
            return std::nullopt;
        hour = *h;
        minute = *n;
        second = *s;
    }
    std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{*month},
                                     std::chrono::day{static_cast<unsigned>(*day)}};
    // Catches days that pass the digit checks but not the calendar, such as 30-FEB-2024.
    if (!date.ok())
        return std::nullopt;
    return QnTime{std::chrono::sys_days{date}} + std::chrono::hours{hour} + std::chrono::minutes{minute} +
           std::chrono::seconds{second};
}

} // namespace

std::string formatQnDate(QnTime time)
{
    // floor rounds down before 1970 too, so the clock part is never negative: one second before
    // the epoch gives 31-DEC-1969 23:59:59.
    auto days = std::chrono::floor<std::chrono::days>(time);
    std::chrono::year_month_day date{days};
    std::chrono::hh_mm_ss clock{time - days};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u-%s-%04d %02d:%02d:%02d", static_cast<unsigned>(date.day()),
                  s_months[static_cast<unsigned>(date.month()) - 1].data(), static_cast<int>(date.year()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return buffer;
}

std::optional<QnTime> parseQnDate(std::string_view text)
{
    return parseDate(text, ' ', false);
}

std::optional<QnTime> parseCommandDate(std::string_view text)
{
    return parseDate(text, ':', true);
}

QnTime localNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The offset moves the instant to the local clock reading: at UTC+2 it adds 7200 seconds, so
    // 12:00 UTC is held as 14:00.
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::from_time_t(now)) +
           std::chrono::seconds{local.tm_gmtoff};
}

} // namespace qnsim
