/*
 * Checks how plug-in settings are written to and read from a registry, using a throwaway database
 * file. Default values are written once, and each data source's settings are loaded into a
 * SourceSettings struct that the caller may reuse. The tests therefore often start from a filled
 * struct, to tell a value that was reset from one that was left alone. The last log folder makes a
 * round trip through the plug-in key, and the slash rule behind the folder values is tested
 * without a registry.
 */
#include "reports/Settings.h"

#include "platform/Registry.h"
#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arkeo {
namespace {

class SettingsTest : public ::testing::Test
{
protected:
    SettingsTest() : registry(folder / "registry.db") {}

    std::string text(std::string_view key, std::string_view name)
    {
        // A value that cannot be read shows as "?", so it can't be mistaken for a stored empty
        // text.
        return registry.readString(key, name).valueOr("?");
    }

    // Must stay declared before the registry: members are built in this order and destroyed in
    // reverse, and the registry's file path comes from the folder.
    TempFolder folder;
    platform::Registry registry;
};

TEST_F(SettingsTest, FirstRunWritesTheDefaultsOnce)
{
    EXPECT_TRUE(WriteDefaultSettings(registry));
    // The vectors compare element by element, so the order of the names counts as well as their
    // presence.
    EXPECT_EQ(registry.valueNames(PluginKey),
              (std::vector<std::string>{"All", "1stShift", "2ndShift", "3rdShift", "DefaultTZ"}));
    EXPECT_EQ(text(PluginKey, "All"), "00:00-23:59");
    EXPECT_EQ(text(PluginKey, "1stShift"), "08:00-15:59");
    EXPECT_EQ(text(PluginKey, "2ndShift"), "16:00-23:59");
    EXPECT_EQ(text(PluginKey, "3rdShift"), "00:00-07:59");
    EXPECT_EQ(text(PluginKey, "DefaultTZ"), "(Local)");
    EXPECT_EQ(
        registry.valueNames(TimezonesKey),
        (std::vector<std::string>{"Eastern", "Atlantic", "Central", "Mountain", "Pacific", "Alaska", "Eastern Europe",
                                  "Central Europe", "Western Europe", "London GMT", "South Africa"}));
    // Offsets west of zero are stored as the DWORD's two's complement: -9 is 0xFFFFFFF7, and the
    // cast brings the sign back.
    EXPECT_EQ(int32_t(registry.readDword(TimezonesKey, "Alaska").valueOr(0)), -9);
    EXPECT_EQ(int32_t(registry.readDword(TimezonesKey, "Central Europe").valueOr(0)), 1);

    // A second main window finds the key and writes nothing, also over values a user changed.
    registry.writeString(PluginKey, "All", "01:00-22:59");
    // Shows that a single missing value is not filled in again while the key exists.
    registry.deleteValue(TimezonesKey, "Alaska");
    EXPECT_FALSE(WriteDefaultSettings(registry));
    EXPECT_EQ(text(PluginKey, "All"), "01:00-22:59");
    EXPECT_FALSE(registry.valueExists(TimezonesKey, "Alaska"));
}

TEST_F(SettingsTest, DataSourceValuesAndTheirDefaults)
{
    const std::string key = dataSourceKey("ARK1");
    registry.writeString(key, "QNName", "ARK1");
    registry.writeString(key, "DataPath", "/data/perf");

    // No field starts at its default, so one that the load skipped would show up below.
    SourceSettings settings{"old/", "xx", "old-layout/", "old-log/", 5, 6};
    LoadSourceSettings(registry, "ARK1", settings);
    EXPECT_EQ(settings, (SourceSettings{"/data/perf/", "qn", "/data/perf/", "/data/perf/", 1, 1}));

    registry.writeString(key, "DataPath", "C:\\perf\\");
    registry.writeString(key, "DefaultPrefix", "ab");
    registry.writeString(key, "LayoutPath", "/layouts//");
    registry.writeString(key, "LogFilePath", "/logs");
    registry.writeDword(key, "Libraries", 3);
    registry.writeDword(key, "Devices", 8);
    LoadSourceSettings(registry, "ARK1", settings);
    EXPECT_EQ(settings, (SourceSettings{"C:\\perf/", "ab", "/layouts/", "/logs/", 3, 8}));
}

TEST_F(SettingsTest, MistypedAndOutOfRangeValuesGiveDefaults)
{
    const std::string key = dataSourceKey("ARK1");
    registry.writeString(key, "DataPath", "/data/");
    registry.writeString(key, "Libraries", "3");     // text where a number belongs
    registry.writeDword(key, "Devices", 0xFFFFFFFF); // -1: a count below 1
    registry.writeDword(key, "DefaultPrefix", 7);
    // An empty folder counts as not set and falls back to DataPath.
    registry.writeString(key, "LayoutPath", "");
    SourceSettings settings;
    LoadSourceSettings(registry, "ARK1", settings);
    EXPECT_EQ(settings, (SourceSettings{"/data/", "qn", "/data/", "/data/", 1, 1}));

    // A DataPath of another type leaves the current one.
    registry.writeDword(key, "DataPath", 1);
    settings.DataPath = "/kept/";
    LoadSourceSettings(registry, "ARK1", settings);
    EXPECT_EQ(settings.DataPath, "/kept/");
    // The fallback uses the path now in the struct, not the "/data/" loaded earlier.
    EXPECT_EQ(settings.LayoutPath, "/kept/");
}

TEST_F(SettingsTest, UnknownDataSourceChangesNothingAndNoneReadsThePluginKey)
{
    const SourceSettings before{"/a/", "pq", "/b/", "/c/", 2, 4};
    SourceSettings settings = before;
    LoadSourceSettings(registry, "MISSING", settings);
    EXPECT_EQ(settings, before);

    registry.writeString(PluginKey, "DataPath", "/plugin/");
    registry.writeDword(PluginKey, "Libraries", 2);
    LoadSourceSettings(registry, NoDataSource, settings);
    // Devices is not in the plug-in key, so the 4 from before becomes 1 rather than staying.
    EXPECT_EQ(settings, (SourceSettings{"/plugin/", "qn", "/plugin/", "/plugin/", 2, 1}));
}

TEST_F(SettingsTest, LastLogDir)
{
    SourceSettings settings;
    settings.LogFilePath = "/current/";
    LoadLastLogDir(registry, settings);
    EXPECT_EQ(settings.LogFilePath, ""); // no key

    settings.LogFilePath = "/current/";
    SaveLastLogDir(registry, settings, ""); // the current folder is stored unchanged
    EXPECT_EQ(text(PluginKey, "LastLogDir"), "/current/");

    SaveLastLogDir(registry, settings, "/logs/site/qn2026361120000.LOG");
    EXPECT_EQ(settings.LogFilePath, "/logs/site/");
    // Emptied so that the folder can only come back from the registry.
    settings.LogFilePath.clear();
    LoadLastLogDir(registry, settings);
    EXPECT_EQ(settings.LogFilePath, "/logs/site/");

    // Written directly, so the trailing backslash is still there for the load to replace.
    registry.writeString(PluginKey, "LastLogDir", "D:\\logs\\");
    LoadLastLogDir(registry, settings);
    EXPECT_EQ(settings.LogFilePath, "D:\\logs/");
}

// A trailing run of slashes and backslashes shrinks to one slash, while empty text stays empty
// instead of turning into the root folder.
TEST(FolderSetting, EndsInOneSlash)
{
    EXPECT_EQ(folderSetting(""), "");
    EXPECT_EQ(folderSetting("/data"), "/data/");
    EXPECT_EQ(folderSetting("/data/"), "/data/");
    EXPECT_EQ(folderSetting("/data\\/\\"), "/data/");
    EXPECT_EQ(folderSetting("/"), "/");
    EXPECT_EQ(folderOf("/a/b.PDF"), "/a/");
    EXPECT_EQ(folderOf("b.PDF"), "");
}

} // namespace
} // namespace arkeo
