// The report plug-in's registry settings: its own key with the shift times, the default zone and the values of
// the last report, the Timezones subkey, and the report values of each data source's key. The current
// data-source settings that every window of the plug-in reads are one SourceSettings object (PluginState.h).
//
// Folder values end with "/"; a stored value ending in "\" (written on another system) reads with "/".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Registry;
}

namespace arkeo {

inline constexpr std::string_view PluginKey = "Software\\Quorvane\\ArkelonEO";
inline constexpr std::string_view TimezonesKey = "Software\\Quorvane\\ArkelonEO\\Timezones";
inline constexpr std::string_view SystemsKey = "Software\\Quorvane\\HG\\Systems";
//! The data-source name that means the plug-in's own key.
inline constexpr std::string_view NoDataSource = "(none)";

//! The shift texts' first-run values, which are also the fallbacks of their readers.
inline constexpr std::string_view DefaultAllDay = "00:00-23:59";
inline constexpr std::string_view DefaultFirstShift = "08:00-15:59";
inline constexpr std::string_view DefaultSecondShift = "16:00-23:59";
inline constexpr std::string_view DefaultThirdShift = "00:00-07:59";
inline constexpr std::string_view DefaultPrefixText = "qn";

//! The current data-source settings.
struct SourceSettings
{
    std::string DataPath;
    std::string DefaultPrefix;
    std::string LayoutPath;
    std::string LogFilePath;
    int32_t Libraries = 1;
    int32_t Devices = 1;
    bool operator==(const SourceSettings&) const = default;
};

//! A folder value as the plug-in keeps it: trailing "\" and "/" (in any mix) replaced by one "/"; "/" added
//! when missing. An empty value stays empty.
std::string folderSetting(std::string_view value);
//! The folder of a file name, ending in "/" (empty for a bare name).
std::string folderOf(std::string_view fileName);

//! The key of a data source under HG\Systems.
std::string dataSourceKey(std::string_view name);

//! The first-run defaults: when the plug-in's key does not exist yet, creates it with the shift texts and the
//! default zone, and the Timezones subkey with its eleven zones. True when it wrote them.
bool WriteDefaultSettings(platform::Registry& registry);

//! Loads the settings of a data source (NoDataSource: of the plug-in's own key). A key that does not exist
//! changes nothing; missing or unreadable values give their defaults.
void LoadSourceSettings(platform::Registry& registry, std::string_view name, SourceSettings& settings);

//! LogFilePath := the plug-in's LastLogDir, empty when it cannot be read.
void LoadLastLogDir(platform::Registry& registry, SourceSettings& settings);
//! LogFilePath := the folder of the file (when a name is given), then stored as LastLogDir. Registry errors are
//! ignored.
void SaveLastLogDir(platform::Registry& registry, SourceSettings& settings, std::string_view fileName);

} // namespace arkeo
