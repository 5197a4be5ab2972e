/*
 * Turns date and number texts into the workstation's forms and quotes volume ids. Date texts go
 * through readFixedDate, which cuts fields at set positions and hands the numbers to makeDateTime;
 * QNDateToStr and ISODateToStr format the result and throw ConversionError where the reader gives
 * std::nullopt. FormatNumber and FormatKB share formatKept, which reports bad input as the text
 * "FmtErr", while groupedNumberText throws instead. Callers must therefore check the returned text
 * in the first case and catch in the second.
 */
#include "admin/frame/Conversions.h"

#include "admin/frame/CodeTables.h"
#include "admin/frame/TextRoutines.h"

#include "platform/ReleaseOrder.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace arkadmin::GenFuncs {

namespace {

// A start past the end gives an empty view, where substr alone would throw std::out_of_range. A
// count that runs past the end is cut, so short texts reach the callers as short or empty fields.
std::string_view piece(std::string_view text, size_t first, size_t count)
{
    return first < text.size() ? text.substr(first, count) : std::string_view();
}

std::optional<int> wholeNumber(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole field must be consumed, so "1x" and " 5" are refused. from_chars accepts a minus
    // sign for an int, hence the separate test for negative values.
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0)
        return std::nullopt;
    return value;
}

// Dates from fixed positions: day, month, year, hour, minute, second as (first, count) pairs.
struct DateLayout
{
    size_t year[2];
    size_t month[2];
    size_t day[2];
    size_t hour[2];
    size_t minute[2];
    size_t second[2];
};

// The separators between the fields are not looked at; only the positions count. A text that ends
// early yields an empty field, which wholeNumber refuses, so a date without its time gives
// std::nullopt.
std::optional<DateTime> readFixedDate(std::string_view text, const DateLayout& layout, bool monthByName)
{
    auto field = [&](const size_t(&position)[2]) { return piece(text, position[0], position[1]); };
    std::optional<int> month;
    if (monthByName) {
        const int index = IndexOfStr(field(layout.month), kMonthNames);
        // IndexOfStr counts from 0 and months count from 1. A negative index leaves month unset,
        // and the check below then rejects the text.
        if (index >= 0)
            month = index + 1;
    } else {
        month = wholeNumber(field(layout.month));
    }
    const auto year = wholeNumber(field(layout.year));
    const auto day = wholeNumber(field(layout.day));
    const auto hour = wholeNumber(field(layout.hour));
    const auto minute = wholeNumber(field(layout.minute));
    const auto second = wholeNumber(field(layout.second));
    if (!month || !year || !day || !hour || !minute || !second)
        return std::nullopt;
    return makeDateTime(*year, *month, *day, *hour, *minute, *second);
}

// dd-MMM-yyyy hh:nn:ss
constexpr DateLayout s_qnLayout{{7, 4}, {3, 3}, {0, 2}, {12, 2}, {15, 2}, {18, 2}};
// yyyy-mm-dd hh:nn:ss
constexpr DateLayout s_isoLayout{{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};

// The text must hold nothing but digits and commas, since any other character would be taken for a
// digit. formatKept ensures this by filtering first and cutting at the first point. Commas may
// stand anywhere: "1,2,34" reads as 1234.
std::optional<unsigned long long> digitsAndCommas(std::string_view text)
{
    unsigned long long value = 0;
    bool anyDigit = false;
    for (char c : text) {
        if (c == ',')
            continue;
        const unsigned digit = unsigned(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. The condition
        // is value * 10 + digit <= max, rearranged so that it cannot overflow itself.
        if (value > (std::numeric_limits<unsigned long long>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
        anyDigit = true;
    }
    if (!anyDigit)
        return std::nullopt;
    return value;
}

// Common path of FormatNumber and FormatKB.
std::string formatKept(std::string_view text, double divisor)
{
    if (text.empty() || text == "none")
        return {};
    // The decimal point is kept with the digits: dropping it would read 0.4 as 4.
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == ',' || c == '.')
            kept += c;
    if (kept.empty())
        return {};
    const size_t point = kept.find('.');
    const std::string_view whole = std::string_view(kept).substr(0, point);
    const std::string_view fraction =
        point == std::string::npos ? std::string_view() : std::string_view(kept).substr(point + 1);
    // The split was at the first point, so a second point or a comma behind it makes the text
    // unreadable: "1.2.3" leaves the fraction "2.3".
    if (fraction.find_first_of(".,") != std::string_view::npos)
        return "FmtErr";
    // ".5" has no whole part but is still a number, so 0 stands in for it. A lone "." has neither
    // part and ends as "FmtErr".
    const auto number =
        whole.empty() && !fraction.empty() ? std::optional<unsigned long long>(0) : digitsAndCommas(whole);
    if (!number)
        return "FmtErr";
    double value = double(*number);
    double scale = 0.1;
    for (char c : fraction) {
        value += (c - '0') * scale;
        scale /= 10;
    }
    value /= divisor;
    // Keeps a small amount from being shown as 0: 100 bytes are about 0.098 KB and become 1. An
    // exact 0 stays 0.
    if (value > 0 && value < 1)
        value = 1;
    // llround needs a result that fits long long, whose maximum is about 9.22e18; the limit lies
    // just below it.
    if (value >= 9.2e18)
        return "FmtErr";
    return groupedNumber(std::llround(value));
}

std::string quotedRest(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

} // namespace

std::optional<DateTime> readQNDate(std::string_view text)
{
    return readFixedDate(text, s_qnLayout, true);
}

std::string QNDateToStr(std::string_view text)
{
    if (text.empty() || text == "none")
        return std::string(text);
    const auto value = readQNDate(text);
    if (!value)
        throw ConversionError("'" + std::string(text) + "' is not a valid date and time");
    return dateTimeText(*value);
}

// Unlike QNDateToStr, this does not let "none" through: it has no fields at the expected positions
// and throws.
std::string ISODateToStr(std::string_view text)
{
    if (text.empty())
        return {};
    const auto value = readFixedDate(text, s_isoLayout, false);
    if (!value)
        throw ConversionError("'" + std::string(text) + "' is not a valid date and time");
    return dateTimeText(*value);
}

DateTime defaultPCDateTime()
{
    return *makeDateTime(1970, 1, 1);
}

std::optional<DateTime> readPCDateTime(std::string_view text)
{
    if (text.empty())
        return defaultPCDateTime();
    if (text == "NEVER")
        return makeDateTime(2525, 12, 31);
    // Splits at the first blank only, so a time such as "10:15:00 PM" stays in one piece. Without
    // a blank both parts are empty.
    const size_t blank = text.find(' ');
    const std::string_view datePart = blank == std::string_view::npos ? std::string_view() : text.substr(0, blank);
    const std::string_view timePart = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    const WorkstationFormats& formats = workstationFormats();
    const auto date = readDate(datePart, formats.shortDate);
    const auto time = readTime(timePart, formats.longTime);
    if (!date || !time)
        return std::nullopt;
    return *date + *time;
}

std::chrono::seconds ServerTimeOffset(std::string_view reply, DateTime now)
{
    const auto serverTime = readQNDate(reply);
    if (!serverTime)
        throw ConversionError("'" + std::string(reply) + "' holds no storage-manager time");
    // Positive when now is later than the server's time. Adding the offset to a server time gives
    // the time on the clock that now came from.
    return now - *serverTime;
}

std::string FormatNumber(std::string_view text)
{
    return formatKept(text, 1.0);
}

std::string FormatKB(std::string_view text)
{
    return formatKept(text, 1024.0);
}

std::string groupedNumberText(std::string_view text)
{
    const std::string_view value = trimBlanks(text);
    std::string plain;
    bool point = false;
    bool anyDigit = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ',')
            continue;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
        } else if (c == '.' && !point) {
            // Only the first point is accepted, and below a minus only as the first character
            // after trimming. Clearing anyDigit marks the text as bad even when digits came
            // before, so "12-3" throws.
            point = true;
        } else if (!(c == '-' && i == 0)) {
            anyDigit = false;
            break;
        }
        plain += c;
    }
    double number = 0;
    if (anyDigit) {
        const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
        // The magnitude is limited before llround for the same reason as in formatKept, here for
        // both signs. llround rounds halves away from zero: "12.5" gives 13 and "-12.5" gives -13.
        anyDigit = error == std::errc() && end == plain.data() + plain.size() && std::fabs(number) < 9.2e18;
    }
    if (!anyDigit)
        throw ConversionError("'" + std::string(text) + "' is not a valid number");
    return groupedNumber(std::llround(number));
}

bool ReleaseAtLeast(std::string_view a, std::string_view b)
{
    return platform::releaseAtLeast(a, b);
}

std::string BoolToYesNo(bool value)
{
    return value ? "Yes" : "No";
}

std::string QuoteVolID(std::string_view volID)
{
    if (volID.empty() || volID == "*")
        return std::string(volID);
    const std::string_view prefix = volID.substr(0, 3);
    const size_t star = volID.find('*');
    if (star != std::string_view::npos) {
        if (star < 4)
            return std::string(volID);
        // With a "*" further back, a colon gets no special treatment and stays inside the quotes.
        return std::string(prefix) + quotedRest(piece(volID, 3, std::string_view::npos));
    }
    const size_t colon = volID.find(':');
    if (colon == std::string_view::npos)
        return std::string(prefix) + quotedRest(piece(volID, 3, 99));
    const size_t nameLength = colon > 3 ? colon - 3 : 0;
    // The surface suffix is the colon and at most one character after it. For "ABC123:A" the colon
    // is at 6, so 3 characters are quoted and the result is ABC"123":A.
    return std::string(prefix) + quotedRest(piece(volID, 3, nameLength)) + std::string(volID.substr(colon, 2));
}

} // namespace arkadmin::GenFuncs
