// The readings of the real-time activity monitor: the eleven measures and what the pushed monitor text makes of
// them. A monitor document (XML) gives the drives of each library, the usage counters and the storage levels;
// counters show the difference to the reading before. Plain, no widgets: the monitor window shows what this
// holds, and tests run it on texts alone.
//
// Threading: one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace arkeo {

inline constexpr size_t MeasureCount = 11;

struct MonitorMeasure
{
    bool Selected = false;
    std::string Name;
    double Scale = 1;
    double Warn = 0;
    double Alarm = 0;
    double Current = 0;
    double Last = 0;
    double Raw = 0;
    double PrevRaw = 0;
};

//! The measures' names, scales, warning and alarm levels as a window starts with them (measure i at i - 1).
const std::array<MonitorMeasure, MeasureCount>& MonitorMeasures();

enum class BarColour
{
    Green,
    Yellow,
    Red,
};

//! What a pushed text did.
enum class MonitorOutcome
{
    Ignored, //!< too short, or held nothing the monitor reads
    Updated, //!< the readings changed
    Failed,  //!< not readable as XML
};

class MonitorReadings
{
public:
    MonitorReadings();

    std::array<MonitorMeasure, MeasureCount> Measures; //!< measure i at i - 1
    bool FirstReading = true;
    bool DriveMeasures = false;
    bool LibsChecked = false;
    double DrivesAvail = 0;
    double DrivesBusy = 0;
    double DrivesTotal = 0;
    int32_t Libraries = 0; //!< the data source's values, compared once with what the storage manager reports
    int32_t Devices = 0;

    //! Shows a message (the window's simple box).
    std::function<void(const std::string&)> OnMessage;
    //! Asks the question; true: the window stores `libraries` and `devices` as the data source's.
    std::function<bool(const std::string& question, int32_t libraries, int32_t devices)> OnLibraryQuestion;

    //! A pushed message: its text from byte 5 to its NUL or the message's end.
    MonitorOutcome ProcessMonitorText(std::span<const uint8_t> message);
    MonitorOutcome ParseMonitorXML(std::string_view text);
    //! The plain-text report: lines each ended by a backslash, either the device list (read once, for the library
    //! question) or the performance report from its "PERF" line on.
    MonitorOutcome ParseStatsText(std::string_view text);

    //! Measure `number` (1 to 11).
    MonitorMeasure& measure(size_t number) { return Measures.at(number - 1); }
    const MonitorMeasure& measure(size_t number) const { return Measures.at(number - 1); }
    BarColour ColourBar(size_t number) const;

    enum class Reading
    {
        Counter,
        Level,
    };
    void StoreReading(Reading kind, size_t number, double value);
    void StorePercent(size_t number, double free, double total);
    //! A storage line's text after its ":": "free/total", or for the volumes "blank/.../total".
    void StorePercentText(size_t number, std::string_view text);
    //! A usage line: the value after its "=" (at most 80 characters); a level is read before its "%".
    void StoreTextValue(Reading kind, size_t number, std::string_view line);
    void UpdateDrivePercents();

private:
    void checkLibraries(const pugi::xml_node& root);
    //! Asks whether to take the counts the storage manager reports when they differ from the data source's.
    void askLibraries(int64_t libraries, int64_t devices);
    void readDeviceList(std::string_view text);
    void readPerformance(std::string_view text);
    void readDrives(const pugi::xml_node& root);
    void readUsage(const pugi::xml_node& usage);
    void readStorage(const pugi::xml_node& storage);
    void message(const std::string& text) const;
};

//! The text of the first child element of that name: its text nodes joined (entities decoded), trimmed; empty
//! when there is none.
std::string ElementText(const pugi::xml_node& element, const char* name);
//! The child's text as a whole number: cut before "KB", "," between digits dropped; 0 when there is no such
//! child or its text is no number.
int64_t ElementNumber(const pugi::xml_node& element, const char* name);

} // namespace arkeo
