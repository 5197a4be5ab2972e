/*
 * Turns the status messages of a storage system into eleven measures with a current and a last
 * value, and picks a measure's bar colour from its limits. ProcessMonitorText cuts the text out of
 * a message and hands it to the XML or the plain-text reader; both end in the same Store methods,
 * so either format fills the same measures. Drives are first summed into totals, which
 * UpdateDrivePercents turns into percentages once the message has been read. FirstReading,
 * LibsChecked, the drive totals and the previous raw values carry over between messages, so the
 * order of the messages matters.
 */
#include "reports/MonitorReadings.h"

#include "platform/TrimmedText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace arkeo {
namespace {

using platform::trimmed;

constexpr size_t TextStart = 5; // the kind byte and the length come first

//! The text with every "," that stands between two digits dropped (storage managers write digit groups).
std::string withoutDigitGroups(std::string_view text)
{
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        // "1,234,567" becomes "1234567", while "1,,2" keeps both commas and later fails to parse.
        // The casts are needed because isdigit is undefined for negative char values.
        const bool group = text[i] == ',' && i > 0 && i + 1 < text.size() && std::isdigit(uint8_t(text[i - 1])) &&
                           std::isdigit(uint8_t(text[i + 1]));
        if (!group)
            digits += text[i];
    }
    return digits;
}

//! The whole text as a number of type T, digit groups dropped; 0 when it is none.
template <typename T> T numberOf(std::string_view text)
{
    // from_chars skips no blanks and takes no plus sign, so callers trim the text first.
    const std::string digits = withoutDigitGroups(text);
    T value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) // "inf" and "nan" are no readings
            return 0;
    // The number must use up the whole text: "12.5" gives 12.5 as a double but 0 as an int64_t,
    // where parsing stops at the point. Empty and out-of-range text give 0 too, so a caller cannot
    // tell a bad value from a real zero.
    return error == std::errc() && stop == end ? value : 0;
}

//! A plain-text value as a floating-point number; 0 when it is none.
double plainNumber(std::string_view text)
{
    return numberOf<double>(trimmed(text));
}

//! The report's lines: each ends at a backslash; what follows the last one is not read. The line ends a
//! report may put after a backslash are not part of the next line.
std::vector<std::string_view> reportLines(std::string_view text)
{
    // The views point into the caller's text, which must outlive them. Empty lines stay in the
    // list.
    std::vector<std::string_view> lines;
    for (size_t end = text.find('\\'); end != std::string_view::npos; end = text.find('\\')) {
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.front() == '\r' || line.front() == '\n'))
            line.remove_prefix(1);
        lines.push_back(line);
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string upperCase(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = char(std::toupper(uint8_t(c)));
    return upper;
}

//! The piece of `text` after its `index`-th "/" (counting from 0 for the piece before the first one), up to
//! the next "/"; empty when there is no such piece.
std::string_view slashPiece(std::string_view text, size_t index)
{
    for (size_t i = 0; i < index; ++i) {
        const size_t slash = text.find('/');
        if (slash == std::string_view::npos)
            return {};
        text.remove_prefix(slash + 1);
    }
    return text.substr(0, text.find('/'));
}

// Empty when the mark is absent, which the number readers then turn into 0.
std::string_view after(std::string_view text, char mark)
{
    const size_t at = text.find(mark);
    return at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
}

size_t countChildren(const pugi::xml_node& root, const char* name)
{
    size_t count = 0;
    for (pugi::xml_node child = root.child(name); child; child = child.next_sibling(name))
        ++count;
    return count;
}

} // namespace

// Built once, on the first call. The Store methods and UpdateDrivePercents number the measures
// from 1 in the order of this table, so moving a row means changing those numbers too.
const std::array<MonitorMeasure, MeasureCount>& MonitorMeasures()
{
    static const std::array<MonitorMeasure, MeasureCount> measures = [] {
        struct Row
        {
            const char* name;
            // The current value is multiplied by the scale before it meets the limits. Negative
            // limits mark a measure for which low values are the bad ones.
            double scale, warn, alarm;
        };
        const Row rows[MeasureCount] = {
            {"Mounts", 10, 90, 95},
            {"MBRead", 1, 75, 90},
            {"MBWritten", 1, 75, 90},
            {"Shelf Operations", 10, 10, 30},
            {"File Opens", 1, 70, 90},
            {"% CPU Avg Utilization", 1, 40, 80},
            {"% Library Space Used", 1, 75, 90},
            {"% Disk Space Used", 1, 75, 90},
            {"% Volumes Used", 1, 75, 90},
            {"% Drives Avail", 1, -98, -80},
            {"% Drives Busy", 1, 75, 90},
        };
        std::array<MonitorMeasure, MeasureCount> list;
        for (size_t i = 0; i < MeasureCount; ++i) {
            list[i].Name = rows[i].name;
            list[i].Scale = rows[i].scale;
            list[i].Warn = rows[i].warn;
            list[i].Alarm = rows[i].alarm;
        }
        return list;
    }();
    return measures;
}

// Joins the direct text and CDATA parts of the first child of that name; the text of elements
// nested in it is left out. A missing child gives an empty string.
std::string ElementText(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_node child = element.child(name);
    std::string text;
    for (pugi::xml_node part = child.first_child(); part; part = part.next_sibling())
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
            text += part.value();
    return std::string(trimmed(text));
}

int64_t ElementNumber(const pugi::xml_node& element, const char* name)
{
    if (!element.child(name))
        return 0;
    // This string must stay alive while the view below is in use, since the view points into it.
    const std::string whole = ElementText(element, name);
    std::string_view text = whole;
    // The unit and what follows it are cut off, not converted: "1,024 KB" gives 1024.
    if (const size_t kb = text.find("KB"); kb != std::string_view::npos)
        text = trimmed(text.substr(0, kb));
    return numberOf<int64_t>(text);
}

MonitorReadings::MonitorReadings() : Measures(MonitorMeasures()) {}

void MonitorReadings::message(const std::string& text) const
{
    if (OnMessage)
        OnMessage(text);
}

MonitorOutcome MonitorReadings::ProcessMonitorText(std::span<const uint8_t> message)
{
    if (message.size() <= TextStart)
        return MonitorOutcome::Ignored;
    const auto* start = reinterpret_cast<const char*>(message.data()) + TextStart;
    const size_t available = message.size() - TextStart;
    // The text ends at the first zero byte or, without one, at the end of the message, so no
    // terminator is required.
    const void* nul = std::memchr(start, 0, available);
    const std::string_view text(start, nul ? size_t(static_cast<const char*>(nul) - start) : available);
    if (text.starts_with('<'))
        return ParseMonitorXML(text);
    return ParseStatsText(text);
}

MonitorOutcome MonitorReadings::ParseMonitorXML(std::string_view text)
{
    pugi::xml_document document;
    // Text that does not parse leaves the readings as they were.
    if (!document.load_buffer(text.data(), text.size())) {
        message("XMLParser load failed");
        return MonitorOutcome::Failed;
    }
    const pugi::xml_node root = document.document_element();
    const size_t libraries = countChildren(root, "HGSLIB");
    const size_t usage = countChildren(root, "HGSUSE");
    const size_t storage = countChildren(root, "HGSSTOR");
    if (!LibsChecked)
        checkLibraries(root);
    if (libraries > 0)
        readDrives(root);
    if (usage == 1)
        readUsage(root.child("HGSUSE"));
    if (storage == 1)
        readStorage(root.child("HGSSTOR"));
    if (libraries == 0 && usage == 0 && storage == 0)
        return MonitorOutcome::Ignored;
    // Cleared only after the whole message is stored, because each counter in it looks at this
    // flag. The drive percentages come last as they need the finished totals.
    FirstReading = false;
    UpdateDrivePercents();
    return MonitorOutcome::Updated;
}

void MonitorReadings::checkLibraries(const pugi::xml_node& root)
{
    int64_t libraries = 0;
    int64_t devices = 0;
    for (pugi::xml_node library = root.child("HGSLIB"); library; library = library.next_sibling("HGSLIB")) {
        ++libraries;
        // The largest library counts, not the sum: libraries with 4 and 6 drives are reported as 2
        // libraries and 6 devices.
        devices = std::max(devices, ElementNumber(library, "LIBDRIVES"));
    }
    // A message without libraries leaves the check open for a later one.
    if (libraries == 0)
        return;
    // Set before asking, so a message processed while the handler waits for its answer does not
    // ask again.
    LibsChecked = true;
    askLibraries(libraries, devices);
}

void MonitorReadings::askLibraries(int64_t libraries, int64_t devices)
{
    if (libraries == Libraries && devices == Devices)
        return;
    const std::string question = "Arkelon reports that this system has " + std::to_string(libraries) +
                                 " libraries and a maximum of " + std::to_string(devices) +
                                 " devices in any library.  Your preferences are set to " + std::to_string(Libraries) +
                                 " libraries and a maximum of " + std::to_string(Devices) +
                                 " devices in any library.  Would you like to update your preferences?";
    // The handler and the preferences get 32-bit numbers, so an oversized count is clamped instead
    // of wrapping round. The question itself shows the unclamped counts.
    const auto asked = int32_t(std::clamp<int64_t>(devices, INT32_MIN, INT32_MAX));
    const auto counted = int32_t(std::clamp<int64_t>(libraries, INT32_MIN, INT32_MAX));
    // Without a handler, or when it declines, the preferences stay as they are.
    if (OnLibraryQuestion && OnLibraryQuestion(question, counted, asked)) {
        Libraries = counted;
        Devices = asked;
    }
}

void MonitorReadings::readDrives(const pugi::xml_node& root)
{
    DriveMeasures = true;
    // The totals are a snapshot, not a running sum, so they start from zero with each message that
    // lists libraries.
    DrivesAvail = DrivesBusy = DrivesTotal = 0;
    for (pugi::xml_node library = root.child("HGSLIB"); library; library = library.next_sibling("HGSLIB")) {
        const auto drives = double(ElementNumber(library, "LIBDRIVES"));
        DrivesTotal += drives;
        DrivesBusy += double(ElementNumber(library, "LIBBUSY"));
        // Libraries of 4 and 6 drives with a LIBNA of 1 each give a total of 10 and 8 available.
        DrivesAvail += drives - double(ElementNumber(library, "LIBNA"));
    }
}

void MonitorReadings::readUsage(const pugi::xml_node& usage)
{
    // The order must match measures 1 to 5, because the position gives the measure number.
    const char* counters[] = {"USEMOUNT", "USEREAD", "USEWRT", "USESHELF", "USEOPEN"};
    for (size_t i = 0; i < std::size(counters); ++i)
        StoreReading(Reading::Counter, i + 1, double(ElementNumber(usage, counters[i])));
    StoreReading(Reading::Level, 6, double(ElementNumber(usage, "USECPU")));
}

void MonitorReadings::readStorage(const pugi::xml_node& storage)
{
    StorePercent(7, double(ElementNumber(storage, "LFREE")), double(ElementNumber(storage, "LTOTAL")));
    StorePercent(8, double(ElementNumber(storage, "FFREE")), double(ElementNumber(storage, "FTOTAL")));
    StorePercent(9, double(ElementNumber(storage, "VOLSBLANK")), double(ElementNumber(storage, "VOLSTOTAL")));
}

MonitorOutcome MonitorReadings::ParseStatsText(std::string_view text)
{
    // A device list changes no measure, so the outcome is Ignored even when it led to the
    // question.
    if (text.starts_with("DEVICE=")) {
        if (!LibsChecked)
            readDeviceList(text);
        return MonitorOutcome::Ignored;
    }
    if (!text.starts_with("COMMAND"))
        return MonitorOutcome::Ignored;
    // Reading starts at PERF, so words ahead of it cannot be taken for section headings.
    const size_t perf = text.find("PERF");
    readPerformance(perf == std::string_view::npos ? std::string_view() : text.substr(perf));
    FirstReading = false;
    UpdateDrivePercents();
    return MonitorOutcome::Updated;
}

void MonitorReadings::readDeviceList(std::string_view text)
{
    // "DEVICE=L01 " with a blank at position 10 opens a library; "DEVICE=L01D" is a device in the
    // current one.
    constexpr size_t KindAt = 7; // the character after "DEVICE="
    constexpr size_t RoleAt = 10;
    int64_t libraries = 0;
    int64_t devices = 0; // of the current library
    int64_t most = 0;
    for (const std::string_view line : reportLines(text)) {
        if (!line.starts_with("DEVICE=") || line.size() <= KindAt)
            continue;
        if (line[KindAt] == 'L' && line.size() > RoleAt && line[RoleAt] == ' ') {
            most = std::max(most, devices);
            ++libraries;
            devices = 0;
        } else if (line[KindAt] == 'L' && line.size() > RoleAt && line[RoleAt] == 'D') {
            ++devices;
        } else if (line[KindAt] == 'S' && libraries > 0) {
            // An S line after at least one library ends the list. The last library's count is not
            // in `most` yet, hence the max: with 2 and then 3 devices, `most` is 2 and the answer
            // 3. A list without such a line leaves the check open.
            LibsChecked = true;
            askLibraries(libraries, std::max(most, devices));
            return;
        }
    }
}

void MonitorReadings::readPerformance(std::string_view text)
{
    // Network and Libraries store nothing, but their headings must be recognised, or their lines
    // would be read as part of the section before.
    enum class Section
    {
        None,
        Storage,
        Usage,
        Network,
        Drives,
        Libraries,
    };
    Section section = Section::None;
    for (const std::string_view line : reportLines(text)) {
        if (contains(line, "|") || contains(line, "---"))
            continue;
        // Headings are matched in the line's own case and tested before data, so a data line
        // containing one of these words would switch the section.
        if (contains(line, "STOR")) {
            section = Section::Storage;
        } else if (contains(line, "USAG")) {
            section = Section::Usage;
        } else if (contains(line, "NETW")) {
            section = Section::Network;
        } else if (contains(line, "DRIV")) {
            section = Section::Drives;
            DriveMeasures = true;
            // The heading restarts the count; the L lines below it then add one drive each.
            DrivesAvail = DrivesBusy = DrivesTotal = 0;
        } else if (contains(line, "LIBR")) {
            section = Section::Libraries;
        } else {
            // Lives for this one line, so the views cut from it must not be kept.
            const std::string upper = upperCase(line);
            switch (section) {
            case Section::Storage:
                if (contains(upper, "L:"))
                    StorePercentText(7, after(upper, ':'));
                else if (contains(upper, "F:"))
                    StorePercentText(8, after(upper, ':'));
                else if (contains(upper, "BLANK"))
                    StorePercentText(9, after(upper, ':'));
                break;
            case Section::Usage:
                if (contains(upper, "TOTAL MOUNTS"))
                    StoreTextValue(Reading::Counter, 1, upper);
                else if (contains(upper, "MEGABYTES READ"))
                    StoreTextValue(Reading::Counter, 2, upper);
                else if (contains(upper, "MEGABYTES WRITTEN"))
                    StoreTextValue(Reading::Counter, 3, upper);
                else if (contains(upper, "SHELF"))
                    StoreTextValue(Reading::Counter, 4, upper);
                else if (contains(upper, "OPENS"))
                    StoreTextValue(Reading::Counter, 5, upper);
                else if (contains(upper, "CPU"))
                    StoreTextValue(Reading::Level, 6, upper);
                break;
            case Section::Drives:
                if (upper.starts_with('L')) {
                    DrivesTotal += 1;
                    // BUSY is tested separately, so a drive can count as both available and busy.
                    if (contains(upper, "UP") && !contains(upper, "NA"))
                        DrivesAvail += 1;
                    if (contains(upper, "BUSY"))
                        DrivesBusy += 1;
                }
                break;
            case Section::None:
            case Section::Network:
            case Section::Libraries:
                break;
            }
        }
    }
}

void MonitorReadings::StorePercentText(size_t number, std::string_view text)
{
    // "5/10/15" for measure 9 is read as 5 free of 15, and "25/200" for measure 7 as 25 free of
    // 200.
    const size_t totalPiece = number == 9 ? 2 : 1; // volumes: blank / used / total
    StorePercent(number, plainNumber(slashPiece(text, 0)), plainNumber(slashPiece(text, totalPiece)));
}

void MonitorReadings::StoreTextValue(Reading kind, size_t number, std::string_view line)
{
    constexpr size_t ValueLength = 80;
    // "TOTAL MOUNTS = 1,234" gives 1234. A Level value is also cut at the percent sign, which
    // would otherwise make the parse fail.
    std::string_view value = after(line, '=').substr(0, ValueLength);
    if (kind == Reading::Level)
        value = value.substr(0, value.find('%'));
    StoreReading(kind, number, plainNumber(value));
}

// A Level is taken as it is, while a Counter becomes the growth since the last reading. Raw counts
// of 500, 530 and 20 give 0 on the first reading, then 30, then 20 after the restart.
void MonitorReadings::StoreReading(Reading kind, size_t number, double value)
{
    MonitorMeasure& m = measure(number);
    m.PrevRaw = m.Raw;
    m.Raw = value;
    m.Last = m.Current;
    if (kind == Reading::Level)
        m.Current = m.Raw;
    else if (FirstReading)
        m.Current = 0;
    else
        m.Current = m.Raw < m.PrevRaw ? m.Raw : m.Raw - m.PrevRaw; // a smaller reading: the counter restarted
}

void MonitorReadings::StorePercent(size_t number, double free, double total)
{
    MonitorMeasure& m = measure(number);
    m.PrevRaw = m.Raw;
    // The share in use, not the free share: 25 free of 200 gives 87.5. Only the ratio counts, so
    // both values must be in the same unit.
    m.Raw = total == 0 ? 0 : (total - free) * 100 / total;
    m.Last = m.Current;
    m.Current = m.Raw;
}

void MonitorReadings::UpdateDrivePercents()
{
    if (!DriveMeasures)
        return;
    // Busy drives are measured against the available ones, not the total: 10 drives with 8
    // available and 4 busy give 80 and 50 percent.
    const double values[] = {DrivesTotal == 0 ? 0 : DrivesAvail * 100 / DrivesTotal,
                             DrivesAvail == 0 ? 0 : DrivesBusy * 100 / DrivesAvail};
    for (size_t i = 0; i < 2; ++i) {
        MonitorMeasure& m = measure(10 + i);
        m.Last = m.Current;
        m.Current = values[i];
    }
}

BarColour MonitorReadings::ColourBar(size_t number) const
{
    const MonitorMeasure& m = measure(number);
    const double value = m.Current * m.Scale;
    // Mounts has scale 10 and limits 90 and 95, so 8 mounts (80) are green, 9 (90) yellow and 10
    // (100) red.
    if (m.Warn > 0)
        return value < m.Warn ? BarColour::Green : value < m.Alarm ? BarColour::Yellow : BarColour::Red;
    // With limits of -98 and -80, 98 percent or more is green, values between 80 and 98 are
    // yellow, and exactly 80 is already red.
    return value >= -m.Warn ? BarColour::Green : value > -m.Alarm ? BarColour::Yellow : BarColour::Red;
}

} // namespace arkeo
