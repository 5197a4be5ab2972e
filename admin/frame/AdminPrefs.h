// The administration plug-in's workstation preferences (`AdminPrefs`, one record for the whole module, shared by
// all its instances) and their store under the registry key "Software\Quorvane\ARKAdmin". The first run creates
// the key with every default, also those of values that other units read straight from the key (terminal and
// console fonts and colours).
//
// Folders are kept with a trailing "/". The defaults of the log and script folders are folders of the
// installation folder, made on the first run.
//
// Threading: GUI thread only (the record); the store uses the registry, which any thread may use.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {
class Registry;
}

namespace arkadmin {

//! The resources of the status window's pie chart, by index of their threshold pair.
inline constexpr std::array<std::string_view, 7> kChartResources = {
    "CPU Utilization", "Library Slots", "Library Space", "Mag Disk Space",
    "Volume Location", "Volume Usage",  "Drive Usage",
};

//! The per cent used above which a resource's slice turns yellow and red.
struct ChartThreshold
{
    int yellow = 90;
    int red = 95;
    bool operator==(const ChartThreshold&) const = default;
};

using ChartThresholds = std::array<ChartThreshold, kChartResources.size()>;

struct TrecPrefs
{
    bool ConfirmDel = true;        //!< delete dialogs ask first
    bool Debug = false;            //!< diagnostics window and lines
    bool LoginSeed = false;        //!< the login form is pre-filled (never created by the plug-in)
    bool FileWarning = true;       //!< file dialogs warn
    bool IsOperator = false;       //!< this workstation is the operator station
    bool HasLabelPrn = false;      //!< a label printer is present (replaced at start-up by the server's port list)
    int BufferLines = 250;         //!< lines a terminal window keeps
    int TimeOutSecs = 60;          //!< reply timer in seconds
    std::string XferDest;          //!< default workstation folder of file transfers
    std::string QNRelease = "4.2"; //!< the release quoted in the start-up's release message
    std::string LogDir;            //!< folder of log files
    std::string ScriptDir;         //!< folder of script files
    ChartThresholds ChartThlds{};

    bool operator==(const TrecPrefs&) const = default;
};

//! The module's preferences, read when an instance starts.
extern TrecPrefs AdminPrefs;

//! "<folder>/" unless empty or already ending in "/".
std::string withTrailingSlash(std::string folder);

//! The folder of log files when the preference gives none (and the default of `LogDir`).
std::filesystem::path defaultLogFolder(const std::filesystem::path& installationFolder);
//! The default of `ScriptDir`.
std::filesystem::path defaultScriptFolder(const std::filesystem::path& installationFolder);

//! `ChartThlds` as stored: the 14 numbers yellow0, red0, yellow1, ... each followed by ",".
std::string formatChartThresholds(const ChartThresholds& thresholds);
//! The stored text read back: items up to the next ","; an item that is no number (or is missing) gives 50.
ChartThresholds parseChartThresholds(std::string_view text);

class PrefsStore
{
public:
    static constexpr std::string_view kKey = "Software\\Quorvane\\ARKAdmin";

    enum class Outcome
    {
        Read,            //!< the key was there and complete
        Created,         //!< first run: the key was made with the defaults
        MissingCritical, //!< a Boolean or number is missing or of the wrong type; nothing was changed
    };

    struct Loaded
    {
        Outcome outcome = Outcome::Read;
        TrecPrefs prefs;
        int chartChoice = 0; //!< `ChartChoice`: the chart the status window shows
        int splitter = 0;    //!< `Splitter`: the browser's tree width (170 when missing; 0 on the first run)
    };

    PrefsStore(platform::Registry& registry, std::filesystem::path installationFolder);

    //! The preferences as a first run sets them.
    TrecPrefs defaults() const;
    //! Reads the key, or makes it with the defaults when it does not exist.
    Loaded load();
    //! Writes what the preferences dialog changes. False, and nothing written, when the key does not exist.
    bool save(const TrecPrefs& prefs);
    //! Writes the tree width. False when the key does not exist.
    bool saveSplitter(int treeWidth);

private:
    bool createWithDefaults(const TrecPrefs& prefs);

    platform::Registry& m_registry;
    std::filesystem::path m_installationFolder;
};

} // namespace arkadmin
