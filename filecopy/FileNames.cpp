/*
 * Picks file names out of the server's listing lines, builds the listing commands and maps server
 * names to local names and readable hints. A selection of year and month becomes one name pattern
 * per step, the pattern goes into a command, and the same pattern then filters the lines that come
 * back. The first three letters of a name, or a leading U, decide how it is treated throughout.
 * The functions keep no state, and bad input is answered by an empty result, a refusal or a fixed
 * text.
 */
#include "filecopy/FileNames.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace eoxfer {

namespace {

// The comparison is unsigned, so bytes from 0x80 up, as in UTF-8 names, do not count as control
// characters.
bool isControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

bool allDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Callers check for digits first and pass at most four, so the value fits an int; text that does
// not start with a number would give 0.
int number(std::string_view digits)
{
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

//! The quoted text of a line, std::nullopt when it lacks its second quote.
std::optional<std::string_view> quoted(std::string_view line)
{
    const size_t first = line.find('"');
    if (first == std::string_view::npos)
        return std::nullopt;
    const size_t second = line.find('"', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    return line.substr(first + 1, second - first - 1);
}

constexpr std::array<const char*, 12> MonthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// Has three outcomes: FileNameError for a line without a quote, an empty string when the second
// quote is missing, otherwise the text between the first two quotes.
std::string ListFileName(std::string_view line)
{
    const size_t first = line.find('"');
    if (first == std::string_view::npos)
        return FileNameError;
    const size_t second = line.find('"', first + 1);
    if (second == std::string_view::npos)
        return {};
    return std::string(line.substr(first + 1, second - first - 1));
}

// The pattern is a plain prefix: "PDF9803" accepts "PDF980312". A name shorter than the pattern is
// clipped by substr and simply compares unequal.
bool isListedFile(std::string_view line, std::string_view pattern)
{
    const auto name = quoted(line);
    return name && !name->empty() && name->substr(0, pattern.size()) == pattern;
}

std::optional<std::string> logGroupOf(std::string_view line)
{
    if (line.find("GROUP = ") == std::string_view::npos)
        return std::nullopt;
    const auto name = quoted(line);
    if (!name || name->empty() || name->size() > 8)
        return std::nullopt;
    // The name later goes unquoted into listingCommand, so spaces and slashes, which could change
    // the command, are not accepted.
    for (const char c : *name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '$' && c != '_' && c != '-')
            return std::nullopt;
    return std::string(*name);
}

// The month counts only together with a four-character year. "1998" with index 3 gives year
// "1998", shortYear "98" and month "03"; "All" leaves the three texts empty, which widens the
// patterns to every date.
Selection makeSelection(std::string_view yearText, int monthIndex, bool activityLogs)
{
    Selection selection;
    selection.activityLogs = activityLogs;
    if (yearText != "All" && yearText.size() == 4) {
        selection.year = std::string(yearText);
        selection.shortYear = std::string(yearText.substr(2, 2));
        if (monthIndex >= 1 && monthIndex <= 12) {
            char month[4];
            std::snprintf(month, sizeof month, "%2.2d", monthIndex);
            selection.month = month;
        }
    }
    return selection;
}

// With year 1998 and month 3 the steps give "PDF9803", "VDF9803", "VNF" and, if activity logs are
// wanted, "U1998". The last carries no month because log names hold the day of the year instead.
std::optional<std::string> listingPattern(int step, const Selection& selection)
{
    switch (step) {
    case 1:
        return "PDF" + selection.shortYear + selection.month;
    case 2:
        return "VDF" + selection.shortYear + selection.month;
    case 3:
        return std::string("VNF");
    case 4:
        if (selection.activityLogs)
            return "U" + selection.year;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::string listingCommand(std::string_view pattern, std::string_view group)
{
    return "sh fi " + std::string(pattern) + "* /GROUP=" + std::string(group);
}

// "PDF9803" becomes "9803.PDF", with characters after the seventh dropped. Names starting with VNF
// share one local name, and other names lose their first letter and gain ".LOG". An empty name
// gives no result.
std::optional<std::string> localFileName(std::string_view qnName)
{
    std::string name;
    const std::string_view kind = qnName.substr(0, 3);
    if (kind == "VNF")
        name = "VNMS.VNF";
    else if (kind == "PDF" || kind == "VDF")
        name = std::string(qnName.substr(std::min<size_t>(3, qnName.size()), 4)) + "." + std::string(kind);
    else if (!qnName.empty())
        name = std::string(qnName.substr(1)) + ".LOG";
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    // A slash would turn the name into a path leading out of the chosen directory, and a NUL would
    // cut it short in system calls.
    for (const char c : name)
        if (c == '/' || c == '\0' || isControl(c))
            return std::nullopt;
    return name;
}

// An empty result means the prefix is accepted.
std::string prefixRefusal(std::string_view prefix)
{
    if (prefix.empty() || prefix.size() > 4)
        return "File prefix specified incorrectly.\nIt must be 4 characters or less.";
    for (const char c : prefix)
        if (c == '/' || isControl(c))
            return "File prefix specified incorrectly.\nIt may not contain \"/\" or control characters.";
    return {};
}

std::string unusableNameText(std::string_view qnName)
{
    return "The QN file name '" + std::string(qnName) + "' cannot be used as a local file name.";
}

std::string PerfFileHint(std::string_view text)
{
    if (text.size() != 4)
        return {};
    if (!allDigits(text))
        return "FILE NAME ERROR";
    const int twoDigitYear = number(text.substr(0, 2));
    const int month = number(text.substr(2, 2));
    if (month < 1 || month > 12)
        return "FILE NAME ERROR";
    // Two-digit years from 93 up belong to the 1900s and the rest to the 2000s, so "9803" reads
    // "Mar, 1998" and "0512" reads "Dec, 2005".
    const int year = twoDigitYear > 92 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
    return std::string(MonthAbbreviations[size_t(month - 1)]) + ", " + std::to_string(year);
}

// The first letter is not tested here, only the length of 14 and the digits after it; fileHint has
// already checked for the U.
std::string activityLogHint(std::string_view name)
{
    // "U", the year (4), the day of the year (3), hour, minute and second (2 each).
    constexpr const char* NotALog = "Not a activity log file";
    if (name.size() != 14 || !allDigits(name.substr(1)))
        return NotALog;
    const int year = number(name.substr(1, 4));
    const int dayOfYear = number(name.substr(5, 3));
    const int hour = number(name.substr(8, 2));
    const int minute = number(name.substr(10, 2));
    const int second = number(name.substr(12, 2));
    const int daysInYear = isLeapYear(year) ? 366 : 365;
    // The upper limit on the day also guarantees that the month loop below stops within December,
    // so month + 1 never exceeds 12.
    if (dayOfYear < 1 || dayOfYear > daysInYear || hour > 23 || minute > 59 || second > 59)
        return NotALog;
    constexpr std::array<int, 12> MonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    int day = dayOfYear;
    // Whole months are taken off until the rest fits. Day 64 of 1998 leaves 33 after January and 5
    // after February, giving March 5; in the leap year 1996 it is March 4.
    for (; month < 12; ++month) {
        const int length = MonthDays[size_t(month)] + (month == 1 && isLeapYear(year) ? 1 : 0);
        if (day <= length)
            break;
        day -= length;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month + 1, day, hour, minute, second);
    return text;
}

// The matched three letters guarantee that substr(3, 4) starts no later than the end of the name.
// For a bare "PDF" it is empty and the hint is just " PDF".
std::string fileHint(std::string_view name)
{
    const std::string_view kind = name.substr(0, 3);
    if (kind == "PDF")
        return PerfFileHint(name.substr(3, 4)) + " PDF";
    if (kind == "VDF")
        return PerfFileHint(name.substr(3, 4)) + " VDF";
    if (kind == "VNF")
        return name == "VNF" ? "Current VNF" : "A VNF File";
    if (!name.empty() && name[0] == 'U')
        return "Activity log ending " + activityLogHint(name);
    return "Unknown file type";
}

// Reads the size back from a document such as fileInfoDocument builds. File names there are
// escaped, so one containing a tag's text cannot be mistaken for the size element.
std::optional<int64_t> documentSize(std::string_view document)
{
    const size_t start = document.find("<SIZE>");
    if (start == std::string_view::npos)
        return std::nullopt;
    const size_t from = start + 6;
    const size_t end = document.find("</SIZE>", from);
    if (end == std::string_view::npos || end == from)
        return std::nullopt;
    int64_t value = 0;
    const auto [at, error] = std::from_chars(document.data() + from, document.data() + end, value);
    // The digits must fill the whole element and fit 64 bits; trailing characters, overflow and
    // negative numbers give no size.
    if (error != std::errc() || at != document.data() + end || value < 0)
        return std::nullopt;
    return value;
}

} // namespace eoxfer
