/*
 * Pure rules that turn device, message, volume and statistics text into what a window shows: cell
 * texts, menu captions, a reply line, sort results and chart percentages. No state is kept between
 * calls, so they can run in any order. Sorting and charting both read numbers through the same
 * strict integer reader; sorting keeps "no number" apart from zero, while charting turns it into
 * zero.
 */
#include "admin/frame/StatusRules.h"

#include "admin/frame/CodeTables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace arkadmin {

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    // The cast matters: std::tolower is undefined for a negative char.
    for (char& c : result)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::optional<int64_t> readInteger(std::string_view text)
{
    // Commas are dropped wherever they stand, so "1,234" reads as 1234.
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits.push_back(c);
    if (digits.empty())
        return std::nullopt;
    int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value);
    // The whole text must be consumed, so "12 MB", a leading blank or a value beyond 64 bits gives
    // no number.
    if (error != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

constexpr std::array<std::string_view, 21> kNumericCaptions = {
    "Count", "Failed",  "Fastest",   "Slowest",   "Average",      "Largest", "Smallest",
    "Loads", "Read MB", "Wrote MB",  "Sides",     "Drives",       "Busy",    "Idle",
    "Empty", "NA",      "Exchanges", "Msgs Read", "Msgs Written", "Measure", "User #",
};

} // namespace

DeviceStatusCell deviceStatusCell(std::string_view status)
{
    if (status.empty())
        return {};
    switch (status.front()) {
    case 'U':
        return {"Up", 0};
    case 'C':
        return {"C-Up", 1};
    case 'G':
        return {"G-Dn", 2};
    // Any other first letter counts as down; only an empty status gets the default cell.
    default:
        return {"Down", 3};
    }
}

std::string deviceModeCell(std::string_view mode)
{
    // Lowered so that case is ignored; read only is tested first and wins over maintenance when
    // both appear.
    const std::string text = lowered(mode);
    if (text.find("read only") != std::string::npos)
        return "RO";
    if (text.find("maint") != std::string::npos)
        return "RW,MNT";
    return "RW";
}

bool isLibraryDrive(std::string_view device)
{
    // The length test comes first and keeps the indexing in range; "L01D02" matches.
    return device.size() == 6 && device[0] == 'L' && device[3] == 'D';
}

bool isCommandSafeId(std::string_view id)
{
    // std::all_of is true for an empty range, so an empty id must be refused here. Blanks,
    // slashes, commas and quotes fail the character test below.
    if (id.empty())
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '-' || c == '.' || c == '_';
    });
}

std::string readOnlyCaption(std::string_view modeCell)
{
    // Relies on the cells built by deviceModeCell: "RW,MNT" also starts with "RW" and so offers
    // read-only.
    return modeCell.starts_with("RW") ? "Set Read-Only" : "Set Read-Write";
}

std::string devicePropertiesText(std::string_view mode, std::string_view media)
{
    std::string text = "Mode  = " + std::string(mode.empty() ? std::string_view("Normal") : mode);
    bool first = true;
    while (!media.empty()) {
        const size_t comma = media.find(',');
        const std::string_view entry = media.substr(0, comma);
        media = comma == std::string_view::npos ? std::string_view{} : media.substr(comma + 1);
        // Entries are listed as "A, B": the blank after a comma belongs to no entry.
        if (!media.empty() && media.front() == ' ')
            media.remove_prefix(1);
        // The code is the part before the colon, or the whole entry without one: "AB:2" is listed
        // in full but looked up as "AB".
        const std::string_view code = entry.substr(0, entry.find(':'));
        text += "\n";
        text += first ? "Media = " : "        ";
        text += std::string(entry) + " - " + std::string(GenFuncs::MediaTypeText(code));
        first = false;
    }
    return text;
}

std::string replyEditText(std::string_view line)
{
    // The first four characters of the message line serve as the reply number; a shorter line is
    // taken whole.
    std::string text = "CONS /REPLY=" + std::string(line.substr(0, 4)) + " ";
    if (line.find("'C'-CONTINUE") != std::string_view::npos)
        text += "C";
    return text;
}

std::string privilegeText(std::string_view privilege)
{
    std::string_view inner = privilege;
    const size_t open = privilege.find('(');
    // Without an opening bracket this stays npos, and the whole text is kept. "X(A,B)" becomes "A,
    // B".
    const size_t close = open == std::string_view::npos ? open : privilege.find(')', open + 1);
    if (close != std::string_view::npos)
        inner = privilege.substr(open + 1, close - open - 1);
    std::string text;
    for (char c : inner) {
        text.push_back(c);
        if (c == ',')
            text.push_back(' ');
    }
    return text;
}

bool isNumericColumn(std::string_view caption)
{
    // The match is exact, including case.
    return std::find(kNumericCaptions.begin(), kNumericCaptions.end(), caption) != kNumericCaptions.end();
}

std::optional<int64_t> sortNumber(std::string_view cell)
{
    return readInteger(trimmedBlanks(cell));
}

int compareNumericCells(std::string_view a, std::string_view b)
{
    // Compared as numbers, "1,200" sorts after "950", which a text comparison would reverse.
    const std::optional<int64_t> first = sortNumber(a);
    const std::optional<int64_t> second = sortNumber(b);
    if (!first || !second)
        return 0;
    return *first < *second ? -1 : (*first > *second ? 1 : 0);
}

std::vector<FreePoolRun> freePoolRuns(const std::vector<std::string>& volumeIds)
{
    std::vector<FreePoolRun> runs;
    for (const std::string& volume : volumeIds) {
        const std::string prefix = volume.substr(0, 3);
        // Only neighbours are grouped: AAA001, AAA002, BBB001, AAA003 gives three runs, with AAA
        // twice. The input order therefore decides the result.
        if (runs.empty() || runs.back().prefix != prefix)
            runs.push_back({prefix, 0});
        ++runs.back().count;
    }
    return runs;
}

int64_t chartNumber(std::string_view text)
{
    return readInteger(text).value_or(0);
}

int64_t chartPercentage(std::string_view part, std::string_view whole)
{
    const int64_t numerator = chartNumber(part);
    const int64_t denominator = chartNumber(whole);
    // An unreadable whole arrives here as 0, so this also prevents a division by zero.
    if (denominator <= 0)
        return 0;
    // Tested before multiplying, because numerator * 100 would overflow a signed 64-bit integer,
    // which is undefined.
    if (numerator > std::numeric_limits<int64_t>::max() / 100 || numerator < std::numeric_limits<int64_t>::min() / 100)
        return std::llrint(static_cast<long double>(numerator) * 100 / denominator); // rounds halves to even
    // part * 100 / whole in integers, halves to the even neighbour.
    const int64_t scaled = numerator * 100;
    int64_t quotient = scaled / denominator;
    int64_t remainder = scaled % denominator;
    // C++ division truncates toward zero; this shifts to the floor so that the remainder is never
    // negative. For -1 of 200, quotient 0 and remainder -100 become -1 and 100.
    if (remainder < 0) {
        remainder += denominator;
        quotient -= 1;
    }
    // remainder < denominator, so comparing it with the rest of the denominator avoids doubling it.
    const int64_t rest = denominator - remainder;
    // 1 of 200 is a tie at quotient 0 and stays 0; 3 of 200 is a tie at 1 and becomes 2. The
    // oddness test is != 0 because a negative odd quotient leaves -1.
    if (remainder > rest || (remainder == rest && quotient % 2 != 0))
        quotient += 1;
    return quotient;
}

ThresholdColour thresholdColour(int64_t percentage, int yellow, int red)
{
    // Red is tested first, and both limits are exclusive: with yellow 70 and red 90, 90 is still
    // yellow and 70 still green.
    if (percentage > red)
        return ThresholdColour::Red;
    if (percentage > yellow)
        return ThresholdColour::Yellow;
    return ThresholdColour::Green;
}

} // namespace arkadmin
