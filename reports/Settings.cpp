/*
 * Seeds, reads and writes the plug-in's registry values. WriteDefaultSettings fills a registry
 * that lacks the plug-in's key; LoadSourceSettings fills the caller's SourceSettings from that key
 * or from a data source's key; the LastLogDir pair moves one folder between the registry and
 * LogFilePath. Folder texts read from the registry pass through folderSetting, so a file name can
 * be appended to them directly.
 */
#include "reports/Settings.h"

#include "platform/Registry.h"

#include <array>
#include <utility>

namespace arkeo {

namespace {

struct Zone
{
    std::string_view name;
    int32_t hours;
};

// In the order the first run writes them.
constexpr std::array<Zone, 11> s_zones = {{
    {"Eastern", -5},
    {"Atlantic", -4},
    {"Central", -6},
    {"Mountain", -7},
    {"Pacific", -8},
    {"Alaska", -9},
    {"Eastern Europe", 2},
    {"Central Europe", 1},
    {"Western Europe", 0},
    {"London GMT", 0},
    {"South Africa", 2},
}};

//! A count of libraries or drives: 1 when missing, of another type or below 1 (a count sizes tables).
int32_t countValue(platform::Registry& registry, std::string_view key, std::string_view name)
{
    platform::Result<uint32_t> value = registry.readDword(key, name);
    if (!value)
        return 1;
    // A stored value above 2147483647 turns negative here and so also gives 1: 4294967295 becomes
    // -1. There is no upper limit.
    const auto count = int32_t(*value);
    return count < 1 ? 1 : count;
}

} // namespace

std::string folderSetting(std::string_view value)
{
    size_t length = value.size();
    while (length > 0 && (value[length - 1] == '\\' || value[length - 1] == '/'))
        --length;
    // Tests the given value, not the trimmed length: "/" trims to length 0 but must stay the root
    // "/", while an empty value stays empty. Separators inside the path are kept as they are.
    if (value.empty())
        return {};
    return std::string(value.substr(0, length)) + '/';
}

std::string folderOf(std::string_view fileName)
{
    const size_t slash = fileName.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    // The slash itself is kept, so "/logs/may.txt" gives "/logs/".
    return std::string(fileName.substr(0, slash + 1));
}

std::string dataSourceKey(std::string_view name)
{
    return platform::joinKey(SystemsKey, name);
}

bool WriteDefaultSettings(platform::Registry& registry)
{
    // The key's existence alone decides: a default deleted later is not restored while the key
    // stays.
    if (registry.keyExists(PluginKey))
        return false;
    registry.writeString(PluginKey, "All", DefaultAllDay);
    registry.writeString(PluginKey, "1stShift", DefaultFirstShift);
    registry.writeString(PluginKey, "2ndShift", DefaultSecondShift);
    registry.writeString(PluginKey, "3rdShift", DefaultThirdShift);
    registry.writeString(PluginKey, "DefaultTZ", "(Local)");
    registry.createKey(TimezonesKey);
    // Negative hours are stored in two's complement: -5 becomes 4294967291, and converting that to
    // int32_t gives -5 again.
    for (const Zone& zone : s_zones)
        registry.writeDword(TimezonesKey, zone.name, uint32_t(zone.hours));
    return true;
}

void LoadSourceSettings(platform::Registry& registry, std::string_view name, SourceSettings& settings)
{
    const std::string key = name == NoDataSource ? std::string(PluginKey) : dataSourceKey(name);
    if (!registry.keyExists(key))
        return;
    settings.Devices = countValue(registry, key, "Devices");
    settings.Libraries = countValue(registry, key, "Libraries");

    if (platform::Result<std::string> dataPath = registry.readString(key, "DataPath"))
        settings.DataPath = folderSetting(*dataPath);
    else if (dataPath.error().code == platform::RegistryNotFound)
        settings.DataPath.clear();

    // A text that is empty or cannot be read gives the fallback.
    const auto textOr = [&](std::string_view value, std::string fallback) {
        platform::Result<std::string> text = registry.readString(key, value);
        return text && !text->empty() ? std::move(*text) : std::move(fallback);
    };
    settings.DefaultPrefix = textOr("DefaultPrefix", std::string(DefaultPrefixText));
    // Must follow the DataPath step, as both folders fall back on it: DataPath "/data" without a
    // LayoutPath gives LayoutPath "/data/".
    settings.LayoutPath = folderSetting(textOr("LayoutPath", settings.DataPath));
    settings.LogFilePath = folderSetting(textOr("LogFilePath", settings.DataPath));
}

void LoadLastLogDir(platform::Registry& registry, SourceSettings& settings)
{
    platform::Result<std::string> folder = registry.readString(PluginKey, "LastLogDir");
    settings.LogFilePath = folder ? folderSetting(*folder) : std::string();
}

void SaveLastLogDir(platform::Registry& registry, SourceSettings& settings, std::string_view fileName)
{
    // An empty name keeps the current LogFilePath, which is then stored; a bare name such as
    // "may.txt" empties it.
    if (!fileName.empty())
        settings.LogFilePath = folderOf(fileName);
    registry.writeString(PluginKey, "LastLogDir", settings.LogFilePath);
}

} // namespace arkeo
