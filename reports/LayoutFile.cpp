/*
 * Converts report layouts between chart settings and the key texts of a profile file section. For
 * reading, layoutSectionReader wraps a section in a function that looks up one key, and
 * ParseLayoutReport checks all values and returns a complete layout or nothing. For writing,
 * layoutReportValues turns settings into key and value pairs. Lists of numbers are joined with "~"
 * by joinedList and taken apart by NextListNumber.
 */
#include "reports/LayoutFile.h"

#include "reports/DataFiles.h"
#include "reports/ReportDefs.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace arkeo {

namespace {

std::string_view trimmedText(std::string_view text)
{
    // The cast matters for bytes above 127: isspace is undefined for negative values other than
    // EOF.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<int32_t> numberOf(std::string_view text)
{
    text = trimmedText(text);
    int32_t value = 0;
    // from_chars skips no blanks, takes no "+" and reports overflow as an error. Together with the
    // end test this accepts " 12 " after trimming but refuses "12a", "+5" and an empty text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool validUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The high bits of the lead byte give the length of the sequence; 0 marks a byte that
        // cannot start one, such as a stray continuation byte.
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // Lead bytes C0 and C1 could only encode ASCII in two bytes, which UTF-8 forbids. The
        // length is checked against the end here, before the loop reads the following bytes.
        if (length == 0 || (length == 2 && lead < 0xC2) || i + length > bytes.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2)
                return false;
        i += length;
    }
    return true;
}

//! An integer key in [low, high]; its default when missing; std::nullopt when it is no number or out of range.
std::optional<int32_t> rangedKey(const LayoutKeyReader& value, std::string_view key, int32_t fallback, int32_t low,
                                 int32_t high)
{
    // A missing key gives the default, but a key that is present with an empty value counts as no
    // number and fails.
    const std::optional<std::string> text = value(key);
    if (!text)
        return fallback;
    const std::optional<int32_t> number = numberOf(*text);
    if (!number || *number < low || *number > high)
        return std::nullopt;
    return number;
}

std::optional<std::array<bool, 7>> weekdaysOf(std::string_view text)
{
    // "1~0~1~...": the day flags stand at every second character.
    if (text.size() < 13)
        return std::nullopt;
    std::array<bool, 7> days{};
    for (size_t day = 0; day < days.size(); ++day)
        days[day] = text[day * 2] == '1';
    return days;
}

std::optional<std::array<int32_t, MaxUserMeasures>> measuresOf(std::string_view text)
{
    // Slots not overwritten keep their initial value, so a short list such as "3~11~-1" needs no
    // padding.
    std::array<int32_t, MaxUserMeasures> measures = TChartDef::filledMeasures();
    size_t taken = 0;
    bool ended = false;
    size_t position = 1;
    int32_t measure = 0;
    try {
        while (NextListNumber(text, position, measure)) {
            // Reading goes on after the end mark, so an entry there that is no number still makes
            // the whole list fail, while its range no longer matters.
            if (ended)
                continue; // what follows the end mark is kept by the file only
            if (measure == -1) {
                ended = true;
                continue;
            }
            if (measure < 1 || measure > MeasureCount)
                return std::nullopt;
            // Valid measures beyond the available slots are dropped without an error.
            if (taken + 1 < measures.size())
                measures[taken++] = measure; // the last slot keeps the end mark
        }
    } catch (const LayoutValueError&) {
        return std::nullopt;
    }
    // An empty text is refused, whereas "-1" alone is a valid list without measures.
    if (text.empty())
        return std::nullopt;
    return measures;
}

} // namespace

// Takes one entry and moves the 1-based position past its separator. With "12~7", position 1 gives
// 12 and moves to 4, then 7 and moves to 5, and the next call returns false. A trailing "~" ends
// the list quietly, but an empty entry in the middle throws, leaving position and value unchanged.
bool NextListNumber(std::string_view text, size_t& position, int32_t& value)
{
    if (position < 1 || position > text.size())
        return false;
    const size_t from = position - 1;
    const size_t tilde = text.find('~', from);
    const std::string_view entry =
        text.substr(from, tilde == std::string_view::npos ? std::string_view::npos : tilde - from);
    const std::optional<int32_t> number = numberOf(entry);
    if (!number)
        throw LayoutValueError("not a number: " + std::string(entry));
    value = *number;
    position = tilde == std::string_view::npos ? text.size() + 1 : tilde + 2;
    return true;
}

std::optional<TLayoutReport> ParseLayoutReport(const LayoutKeyReader& value)
{
    TLayoutReport layout;
    if (std::optional<std::string> description = value("Description"))
        layout.Description = *description;
    if (std::optional<std::string> report = value("ReportType"))
        layout.ReportType = *report;
    const std::optional<std::string> weekdays = value("Weekdays");
    const std::optional<std::string> measures = value("SelectedMeasures");
    // These two keys have no default, so a section lacking either is not accepted as a layout.
    if (!weekdays || !measures)
        return std::nullopt;
    const auto days = weekdaysOf(*weekdays);
    const auto selected = measuresOf(*measures);
    const auto shift = rangedKey(value, "Shift", 0, 0, 7);
    const auto start = rangedKey(value, "StartInterval", 0, 0, QuartersPerDay - 1);
    const auto end = rangedKey(value, "EndInterval", QuartersPerDay - 1, 0, QuartersPerDay - 1);
    // Any number is accepted and everything but 0 later counts as true; only text that is no
    // number fails.
    const auto continuous = rangedKey(value, "Continuous", 1, INT32_MIN, INT32_MAX);
    const auto style = rangedKey(value, "ChartStyle", 1, StyleCorrelation, StyleUnitSummary);
    const auto summary = rangedKey(value, "Summary", 1, LevelNone, LevelCombined);
    const auto format = rangedKey(value, "RepFormat", 1, 0, 5);
    const auto overlay = rangedKey(value, "OverlayMeasure", 0, 0, MeasureCount);
    const auto library = rangedKey(value, "Lib", 0, INT32_MIN, INT32_MAX);
    const auto sets = rangedKey(value, "Sets", 1, INT32_MIN, INT32_MAX);
    // One bad value rejects the whole layout, so callers never get one that is partly read. The
    // optionals are dereferenced only after this test.
    if (!days || !selected || !shift || !start || !end || !continuous || !style || !summary || !format || !overlay ||
        !library || !sets)
        return std::nullopt;
    layout.Weekdays = *days;
    layout.Measures = *selected;
    layout.Shift = *shift;
    layout.StartInterval = *start;
    layout.EndInterval = *end;
    layout.Continuous = *continuous != 0;
    layout.ChartStyle = *style;
    layout.Summary = *summary;
    layout.RepFormat = *format;
    layout.OverlayMeasure = *overlay;
    layout.Lib = *library;
    layout.Sets = *sets;
    layout.UserTitle = value("UserTitle").value_or(std::string());
    layout.OverlayTitle = value("OverlayTitle").value_or(std::string());
    return layout;
}

std::optional<TLayoutReport> ReadLayoutReport(const std::filesystem::path& file, std::string_view section)
{
    return ParseLayoutReport(layoutSectionReader(file, section));
}

LayoutKeyReader layoutSectionReader(const std::filesystem::path& file, std::string_view section)
{
    // The key names are read once, when the reader is made, while values are read from the file at
    // each call. The names let the reader tell a missing key from one whose value is empty.
    const std::vector<std::string> keys = platform::readProfileKeys(file, section);
    // The closure holds its own copies of path, section and names, because the reader can be used
    // after the arguments are gone.
    return [file, section = std::string(section), keys](std::string_view key) -> std::optional<std::string> {
        const bool present = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
            // Key names match without regard to case, and both lengths must agree.
            return std::equal(k.begin(), k.end(), key.begin(), key.end(),
                              [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
        });
        if (!present)
            return std::nullopt;
        return layoutText(platform::readProfileString(file, section, key));
    };
}

// Returns valid UTF-8 unchanged and reads anything else as Latin-1, where the byte is the code
// point. The decision covers the whole text, so one invalid sequence makes every byte above 127
// count as Latin-1.
std::string layoutText(std::string_view bytes)
{
    if (validUtf8(bytes))
        return std::string(bytes);
    std::string text;
    // A byte becomes at most two.
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            text += byte;
        } else {
            // Byte E9 becomes C3 A9: the top two bits go into the lead byte and the lower six into
            // the continuation byte.
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

std::string joinedList(const std::vector<int32_t>& numbers)
{
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i)
        text += (i == 0 ? "" : "~") + std::to_string(numbers[i]);
    return text;
}

// A profile value ends with its line, so a title containing breaks would be cut off there. Each
// break becomes one blank: the CR of a CR LF pair is dropped and its LF replaced, while a lone CR
// or LF is replaced directly.
std::string oneLine(std::string_view text)
{
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF is one break
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

// The keys must stay the same as those ParseLayoutReport asks for. Description is not among the
// pairs, so a caller that wants one has to write it separately.
std::vector<std::pair<std::string, std::string>> layoutReportValues(const TChartDef& settings)
{
    std::vector<int32_t> days;
    for (const bool day : settings.Weekdays)
        days.push_back(day ? 1 : 0);
    // A report number without a definition gives a null pointer, which is written as "None" below.
    const TReportDef* report = reportDef(settings.ReportNumber);
    const auto number = [](int32_t value) { return std::to_string(value); };
    return {
        {"Shift", number(settings.Shifts)},
        {"Weekdays", joinedList(days)},
        {"StartInterval", number(settings.StartQuarter)},
        {"EndInterval", number(settings.EndQuarter)},
        {"ReportType", report ? std::string(report->Name) : std::string("None")},
        {"ChartStyle", number(settings.Style)},
        {"Summary", number(settings.SummaryLevel)},
        {"Continuous", settings.Continuous ? "1" : "0"},
        {"RepFormat", number(settings.Format)},
        {"Lib", number(settings.Library)},
        {"SelectedMeasures", joinedList(std::vector<int32_t>(settings.Measures.begin(), settings.Measures.end()))},
        {"OverlayMeasure", number(settings.OverlayMeasure)},
        {"UserTitle", oneLine(settings.UserTitle)},
        {"OverlayTitle", oneLine(settings.OverlayTitle)},
        {"Sets", number(settings.SeriesCount)},
    };
}

} // namespace arkeo
