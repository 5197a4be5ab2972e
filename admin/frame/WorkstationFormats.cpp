/*
 * Writes and reads dates, times and grouped numbers by letter patterns. Both directions split the
 * pattern with forEachToken, so a letter means the same when a date is shown and when it is read
 * back. Writing goes through formatDateTime; reading goes through readFields, which only collects
 * numbers, after which readDate and readTime check that they form a real date or time. The formats
 * sit in one shared object that dateTimeText and groupedNumber consult at each call.
 */
#include "admin/frame/WorkstationFormats.h"

#include "admin/frame/TextRoutines.h"

#include <cctype>
#include <ctime>

namespace arkadmin {

namespace {

using namespace std::chrono;

// Built on first use, and the same object for the rest of the run. A reference handed out by
// workstationFormats therefore shows the new values after setWorkstationFormats.
WorkstationFormats& formatsInUse()
{
    static WorkstationFormats s_formats;
    return s_formats;
}

// Case does not matter, so "MM" is the month just as "mm" is. These letters can't serve as
// literals: "day" in a pattern is a day field, the literal a and a year field.
bool isFieldLetter(char c)
{
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd':
    case 'm':
    case 'y':
    case 'h':
    case 'n':
    case 's':
        return true;
    default:
        return false;
    }
}

// One field or literal of a pattern: a run of one field letter, or one other character.
struct Token
{
    char letter = 0; // lower-case field letter, 0 for a literal
    size_t width = 1;
    char literal = 0;
};

// Hands the tokens to visit from left to right: "mm/dd/yyyy" gives m of width 2, a slash, d of
// width 2, a slash and y of width 4. The walk can't be stopped early, so a visitor that has failed
// must ignore the remaining tokens.
template <typename Visit> void forEachToken(std::string_view pattern, Visit&& visit)
{
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (!isFieldLetter(c)) {
            visit(Token{0, 1, c});
            ++i;
            continue;
        }
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t end = i + 1;
        while (end < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[end])) == letter)
            ++end;
        visit(Token{letter, end - i, 0});
        i = end;
    }
}

// Adds zeros up to the width but never shortens: 5 at width 2 is "05", 12 at width 1 stays "12".
std::string padded(long long value, size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// The parts of a date and time that a pattern reads; -1 for a part the pattern does not name.
struct Fields
{
    int year = -1;
    int month = -1;
    int day = -1;
    int hour = -1;
    int minute = -1;
    int second = -1;
};

int yearOf(DateTime value)
{
    return int(year_month_day(floor<days>(value)).year());
}

// Matches the trimmed text against the whole pattern and returns the raw numbers without checking
// their ranges. Month 13 passes here and is refused later by makeDateTime.
std::optional<Fields> readFields(std::string_view text, std::string_view pattern, int currentYear)
{
    text = GenFuncs::trimBlanks(text);
    Fields fields;
    size_t position = 0;
    bool fits = true;
    forEachToken(pattern, [&](const Token& token) {
        if (!fits)
            return;
        if (token.letter == 0) {
            fits = position < text.size() && text[position] == token.literal;
            ++position;
            return;
        }
        // The limit lets adjoining fields be told apart: "0930" under "hhnn" gives 9 and 30. Fewer
        // digits are accepted, so "3/4/2026" fits "mm/dd/yyyy".
        const size_t maxDigits = token.letter == 'y' && token.width > 2 ? 4 : 2;
        size_t digits = 0;
        int value = 0;
        while (position < text.size() && digits < maxDigits &&
               std::isdigit(static_cast<unsigned char>(text[position]))) {
            value = value * 10 + (text[position] - '0');
            ++position;
            ++digits;
        }
        // A field needs at least one digit; without this test an absent number would be read as 0.
        if (digits == 0) {
            fits = false;
            return;
        }
        switch (token.letter) {
        case 'y':
            // The number of digits typed decides, not the pattern's width: "26" under "yyyy" is
            // also placed in the window by fullYear.
            fields.year = digits <= 2 ? fullYear(value, currentYear) : value;
            break;
        case 'm':
            fields.month = value;
            break;
        case 'd':
            fields.day = value;
            break;
        case 'h':
            fields.hour = value;
            break;
        case 'n':
            fields.minute = value;
            break;
        case 's':
            fields.second = value;
            break;
        }
    });
    // Characters left over after the last token make the text a misfit too.
    if (!fits || position != text.size())
        return std::nullopt;
    return fields;
}

} // namespace

const WorkstationFormats& workstationFormats()
{
    return formatsInUse();
}

void setWorkstationFormats(WorkstationFormats formats)
{
    formatsInUse() = std::move(formats);
}

std::optional<DateTime> makeDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The ranges are tested before the casts, since a negative month or day would wrap round as
    // unsigned. The later ok() catches days that the month lacks, such as 30 February.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                              std::chrono::day(unsigned(day))};
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
}

std::string formatDateTime(DateTime value, std::string_view pattern)
{
    // floor rounds towards the earlier day, so the time of day is never negative, even before
    // 1970: one hour before the epoch is 31 December 1969, 23:00.
    const sys_days day = floor<days>(value);
    const year_month_day date(day);
    const hh_mm_ss<seconds> time(value - day);
    std::string text;
    forEachToken(pattern, [&](const Token& token) {
        switch (token.letter) {
        case 0:
            text += token.literal;
            break;
        case 'y':
            // Three or more letters write four digits, one or two write the year within its
            // century: 2005 becomes "2005" or "05".
            text += token.width > 2 ? padded(int(date.year()), 4) : padded(int(date.year()) % 100, 2);
            break;
        case 'm':
            text += padded(unsigned(date.month()), token.width > 1 ? 2 : 1);
            break;
        case 'd':
            text += padded(unsigned(date.day()), token.width > 1 ? 2 : 1);
            break;
        case 'h':
            text += padded(time.hours().count(), token.width > 1 ? 2 : 1);
            break;
        case 'n':
            text += padded(time.minutes().count(), token.width > 1 ? 2 : 1);
            break;
        case 's':
            text += padded(time.seconds().count(), token.width > 1 ? 2 : 1);
            break;
        }
    });
    return text;
}

std::string dateTimeText(DateTime value)
{
    const WorkstationFormats& formats = workstationFormats();
    return formatDateTime(value, formats.shortDate) + " " + formatDateTime(value, formats.longTime);
}

// Places the year in the century of the window's first year and moves it up by 100 if it falls
// before that year. In 2026 the window starts at 1976, so 5 gives 1905 and then 2005.
int fullYear(int twoDigitYear, int currentYear)
{
    const int first = currentYear - kTwoDigitYearWindow;
    const int year = first - first % 100 + twoDigitYear;
    return year < first ? year + 100 : year;
}

std::optional<DateTime> readDate(std::string_view text, std::string_view pattern, std::optional<int> currentYear)
{
    const auto fields = readFields(text, pattern, currentYear.value_or(yearOf(localNow())));
    // A part still at -1 was not named by the pattern, and a date needs all three.
    if (!fields || fields->year < 0 || fields->month < 0 || fields->day < 0)
        return std::nullopt;
    return makeDateTime(fields->year, fields->month, fields->day);
}

std::optional<std::chrono::seconds> readTime(std::string_view text, std::string_view pattern)
{
    // A time has no year: any window reads it alike.
    const auto fields = readFields(text, pattern, 0);
    // Only the hour is required; minutes and seconds that the pattern does not name count as 0.
    if (!fields || fields->hour < 0)
        return std::nullopt;
    const int minute = fields->minute < 0 ? 0 : fields->minute;
    const int second = fields->second < 0 ? 0 : fields->second;
    // Lower bounds need no test, because readFields reads digits only and gives no negative
    // number.
    if (fields->hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return hours(fields->hour) + minutes(minute) + seconds(second);
}

std::string groupedNumber(long long value)
{
    // Digits of the magnitude; unsigned so that the lowest value has one too.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    std::string text = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits still to come are a multiple of three. For 1234567
        // that is before index 1, with six left, and before index 4, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += workstationFormats().thousandSeparator;
        text += digits[i];
    }
    return text;
}

DateTime localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0. A leap second of 60 is lowered to 59, because
    // makeDateTime would refuse it.
    const auto value = makeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                    local.tm_sec > 59 ? 59 : local.tm_sec);
    // If the conversion to local time fails, local stays zeroed, its day 0 is refused, and the
    // system clock's UTC time is used.
    return value.value_or(floor<seconds>(system_clock::now()));
}

} // namespace arkadmin
