#include "reports/MonitorReadings.h"

#include "platform/TrimmedText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace arkeo {
namespace {

using platform::trimmed;

constexpr size_t TextStart = 5; // the kind byte and the length come first

//! A decimal whole number, a "," standing between two digits dropped (storage managers write digit groups).
int64_t wholeNumber(std::string_view text)
{
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool group = text[i] == ',' && i > 0 && i + 1 < text.size() && std::isdigit(uint8_t(text[i - 1])) &&
                           std::isdigit(uint8_t(text[i + 1]));
        if (!group)
            digits += text[i];
    }
    int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    return error == std::errc() && stop == end ? value : 0;
}

size_t countChildren(const pugi::xml_node& root, const char* name)
{
    size_t count = 0;
    for (pugi::xml_node child = root.child(name); child; child = child.next_sibling(name))
        ++count;
    return count;
}

} // namespace

const std::array<MonitorMeasure, MeasureCount>& MonitorMeasures()
{
    static const std::array<MonitorMeasure, MeasureCount> measures = [] {
        struct Row
        {
            const char* name;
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
    const std::string whole = ElementText(element, name);
    std::string_view text = whole;
    if (const size_t kb = text.find("KB"); kb != std::string_view::npos)
        text = trimmed(text.substr(0, kb));
    return wholeNumber(text);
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
    const void* nul = std::memchr(start, 0, available);
    const std::string_view text(start, nul ? size_t(static_cast<const char*>(nul) - start) : available);
    if (text.starts_with('<'))
        return ParseMonitorXML(text);
    return MonitorOutcome::Ignored; // the plain-text report: not read yet
}

MonitorOutcome MonitorReadings::ParseMonitorXML(std::string_view text)
{
    pugi::xml_document document;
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
        devices = std::max(devices, ElementNumber(library, "LIBDRIVES"));
    }
    if (libraries == 0)
        return;
    LibsChecked = true;
    if (libraries == Libraries && devices == Devices)
        return;
    const std::string question = "Arkelon reports that this system has " + std::to_string(libraries) +
                                 " libraries and a maximum of " + std::to_string(devices) +
                                 " devices in any library.  Your preferences are set to " + std::to_string(Libraries) +
                                 " libraries and a maximum of " + std::to_string(Devices) +
                                 " devices in any library.  Would you like to update your preferences?";
    const auto asked = int32_t(std::clamp<int64_t>(devices, INT32_MIN, INT32_MAX));
    if (OnLibraryQuestion && OnLibraryQuestion(question, int32_t(libraries), asked)) {
        Libraries = int32_t(libraries);
        Devices = asked;
    }
}

void MonitorReadings::readDrives(const pugi::xml_node& root)
{
    DriveMeasures = true;
    DrivesAvail = DrivesBusy = DrivesTotal = 0;
    for (pugi::xml_node library = root.child("HGSLIB"); library; library = library.next_sibling("HGSLIB")) {
        const auto drives = double(ElementNumber(library, "LIBDRIVES"));
        DrivesTotal += drives;
        DrivesBusy += double(ElementNumber(library, "LIBBUSY"));
        DrivesAvail += drives - double(ElementNumber(library, "LIBNA"));
    }
}

void MonitorReadings::readUsage(const pugi::xml_node& usage)
{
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
    m.Raw = total == 0 ? 0 : (total - free) * 100 / total;
    m.Last = m.Current;
    m.Current = m.Raw;
}

void MonitorReadings::UpdateDrivePercents()
{
    if (!DriveMeasures)
        return;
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
    if (m.Warn > 0)
        return value < m.Warn ? BarColour::Green : value < m.Alarm ? BarColour::Yellow : BarColour::Red;
    return value >= -m.Warn ? BarColour::Green : value > -m.Alarm ? BarColour::Yellow : BarColour::Red;
}

} // namespace arkeo
