/*
 * Keeps the workstation preferences in the registry and converts the chart thresholds to and from
 * comma-separated text. load() takes one of two paths: without the key it builds the defaults,
 * makes their folders and stores them through createWithDefaults(); with the key it reads the
 * values back and rejects the whole set when a required number is absent. save() and
 * saveSplitter() write only under an existing key, so on a new workstation load() has to run
 * first. PrefsStore leaves the AdminPrefs record alone and works on records passed in or returned.
 */
#include "admin/frame/AdminPrefs.h"

#include "platform/Registry.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace arkadmin {

TrecPrefs AdminPrefs;

namespace {

// Replaces each threshold that is absent or unreadable, so an empty stored text gives 50 for both
// levels of every resource, not the 90 and 95 of a fresh record.
constexpr int s_missingThreshold = 50;
// Applies only when the value is absent; a stored 0, as the first run writes it, stays 0.
constexpr int s_missingSplitter = 170;

// Colours are the form library's values: blue, green, red from the low byte up.
constexpr uint32_t s_blue = 0xFF0000;
constexpr uint32_t s_white = 0xFFFFFF;
constexpr uint32_t s_black = 0x000000;
constexpr uint32_t s_cyan = 0xFFFF00;

// The cast through int32_t brings negative numbers back from the unsigned DWORD: 0xFFFFFFFF reads
// as -1. std::nullopt lets callers tell a missing value from a stored 0.
std::optional<int> readNumber(platform::Registry& registry, std::string_view name)
{
    auto value = registry.readDword(PrefsStore::kKey, name);
    if (!value)
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::string readText(platform::Registry& registry, std::string_view name)
{
    return registry.readString(PrefsStore::kKey, name).valueOr({});
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string withTrailingSlash(std::string folder)
{
    // An empty folder stays empty, because a lone "/" would name the root instead of no folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::filesystem::path defaultLogFolder(const std::filesystem::path& installationFolder)
{
    return installationFolder / "logs";
}

std::filesystem::path defaultScriptFolder(const std::filesystem::path& installationFolder)
{
    return installationFolder / "scripts";
}

std::string formatChartThresholds(const ChartThresholds& thresholds)
{
    std::string text;
    for (const ChartThreshold& pair : thresholds)
        text += std::to_string(pair.yellow) + "," + std::to_string(pair.red) + ",";
    return text;
}

ChartThresholds parseChartThresholds(std::string_view stored)
{
    // The added comma closes a last item that has none, so the search below succeeds whenever
    // position is inside the text. Text written by formatChartThresholds() gains an empty
    // fifteenth item, which the 14 reads never reach.
    const std::string text = std::string(stored) + ",";
    size_t position = 0;
    auto nextItem = [&]() {
        if (position >= text.size())
            return s_missingThreshold;
        const size_t comma = text.find(',', position);
        const std::string_view item = trimmed(std::string_view(text).substr(position, comma - position));
        position = comma + 1;
        int value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        // The whole item has to be a number: "80" gives 80, while "80%", an empty item or a value
        // too large for an int gives 50.
        return error == std::errc() && end == item.data() + item.size() && !item.empty() ? value : s_missingThreshold;
    };
    ChartThresholds thresholds;
    // Separate statements fix the order yellow, then red: "70,80,60" gives 70/80 for the first
    // pair, 60/50 for the second and 50/50 for the rest.
    for (ChartThreshold& pair : thresholds) {
        pair.yellow = nextItem();
        pair.red = nextItem();
    }
    return thresholds;
}

PrefsStore::PrefsStore(platform::Registry& registry, std::filesystem::path installationFolder)
    : m_registry(registry), m_installationFolder(std::move(installationFolder))
{
}

TrecPrefs PrefsStore::defaults() const
{
    TrecPrefs prefs;
    prefs.LogDir = withTrailingSlash(defaultLogFolder(m_installationFolder).string());
    prefs.ScriptDir = withTrailingSlash(defaultScriptFolder(m_installationFolder).string());
    return prefs;
}

PrefsStore::Loaded PrefsStore::load()
{
    Loaded loaded;
    // Only a missing key counts as a first run. An existing key with required values absent is not
    // filled up; it ends in MissingCritical.
    if (!m_registry.keyExists(kKey)) {
        loaded.outcome = Outcome::Created;
        loaded.prefs = defaults();
        // The error_code overload reports file-system errors without throwing, so a folder that
        // cannot be made does not stop the first run.
        std::error_code ignored;
        std::filesystem::create_directories(defaultLogFolder(m_installationFolder), ignored);
        std::filesystem::create_directories(defaultScriptFolder(m_installationFolder), ignored);
        createWithDefaults(loaded.prefs);
        return loaded;
    }

    // Booleans and numbers must all be there; texts may be missing (empty).
    TrecPrefs& prefs = loaded.prefs;
    bool complete = true;
    // Any miss clears complete for good. The fallback only keeps the reading going, since one miss
    // discards the whole record at the end.
    auto number = [&](std::string_view name, int fallback) {
        const auto value = readNumber(m_registry, name);
        complete = complete && value.has_value();
        return value.value_or(fallback);
    };
    prefs.ConfirmDel = number("ConfirmDel", 0) != 0;
    prefs.BufferLines = number("BufferLines", 0);
    prefs.TimeOutSecs = number("TimeOutSecs", 0);
    prefs.FileWarning = number("FileWarning", 0) != 0;
    prefs.IsOperator = number("IsOperator", 0) != 0;
    prefs.HasLabelPrn = number("HasLabelPrn", 0) != 0;
    prefs.XferDest = withTrailingSlash(readText(m_registry, "XferDest"));
    prefs.QNRelease = readText(m_registry, "QNRelease");
    prefs.LogDir = withTrailingSlash(readText(m_registry, "LogDir"));
    prefs.ScriptDir = withTrailingSlash(readText(m_registry, "ScriptDir"));
    // Read without number() because createWithDefaults() does not write this value; if it were
    // required, a key made by the first run would be rejected on the next start.
    prefs.LoginSeed = readNumber(m_registry, "LoginSeed").value_or(0) != 0;
    prefs.Debug = number("Debug", 0) != 0;
    loaded.chartChoice = number("ChartChoice", 0);
    loaded.splitter = readNumber(m_registry, "Splitter").value_or(s_missingSplitter);
    prefs.ChartThlds = parseChartThresholds(readText(m_registry, "ChartThlds"));
    // A partly read record is not handed out. The caller gets the plain initialisers of TrecPrefs,
    // whose folders are empty, unlike those of defaults().
    if (!complete)
        return Loaded{Outcome::MissingCritical, TrecPrefs{}, 0, 0};
    return loaded;
}

bool PrefsStore::createWithDefaults(const TrecPrefs& prefs)
{
    platform::Registry& registry = m_registry;
    const std::string_view key = kKey;
    // The chain stops at the first step that fails and passes false to the transaction. The key is
    // created ahead of the values that go under it. From ChartChoice on, the values are constants
    // and not taken from prefs.
    return registry.transaction([&] {
        auto flag = [&](std::string_view name, bool value) { return registry.writeDword(key, name, value ? 1 : 0); };
        auto number = [&](std::string_view name, uint32_t value) { return registry.writeDword(key, name, value); };
        auto text = [&](std::string_view name, std::string_view value) {
            return registry.writeString(key, name, value);
        };
        return registry.createKey(key) && flag("ConfirmDel", prefs.ConfirmDel) && flag("Debug", prefs.Debug) &&
               flag("FileWarning", prefs.FileWarning) && flag("IsOperator", prefs.IsOperator) &&
               flag("HasLabelPrn", prefs.HasLabelPrn) && number("BufferLines", uint32_t(prefs.BufferLines)) &&
               number("TimeOutSecs", uint32_t(prefs.TimeOutSecs)) && text("XferDest", prefs.XferDest) &&
               text("QNRelease", prefs.QNRelease) && text("LogDir", prefs.LogDir) &&
               text("ScriptDir", prefs.ScriptDir) && text("ChartThlds", formatChartThresholds(prefs.ChartThlds)) &&
               number("ChartChoice", 0) && number("Splitter", 0) && number("CmdConsWColor", s_blue) &&
               number("CmdConsTColor", s_white) && text("CWFontName", "Courier New") && number("CWFontSize", 8) &&
               number("CWFontHeight", 11) && number("CWFontPitch", 0) && number("CWFontStyle", 0) &&
               number("CWWinBackColor", s_black) && number("CWWinTextColor", s_cyan) && number("CWWinWidth", 583) &&
               number("CWWinHeight", 387);
    });
}

bool PrefsStore::save(const TrecPrefs& prefs)
{
    platform::Registry& registry = m_registry;
    const std::string_view key = kKey;
    if (!registry.keyExists(key))
        return false;
    // FileWarning, HasLabelPrn, QNRelease and LoginSeed are not among these writes, so a change to
    // them in prefs does not reach the registry here.
    return registry.transaction([&] {
        return registry.writeDword(key, "ConfirmDel", prefs.ConfirmDel ? 1 : 0) &&
               registry.writeDword(key, "BufferLines", uint32_t(prefs.BufferLines)) &&
               registry.writeDword(key, "TimeOutSecs", uint32_t(prefs.TimeOutSecs)) &&
               registry.writeDword(key, "IsOperator", prefs.IsOperator ? 1 : 0) &&
               registry.writeString(key, "XFerDest", prefs.XferDest) &&
               registry.writeString(key, "LogDir", prefs.LogDir) &&
               registry.writeString(key, "ScriptDir", prefs.ScriptDir) &&
               registry.writeDword(key, "Debug", prefs.Debug ? 1 : 0) &&
               registry.writeString(key, "ChartThlds", formatChartThresholds(prefs.ChartThlds));
    });
}

bool PrefsStore::saveSplitter(int treeWidth)
{
    return m_registry.keyExists(kKey) && m_registry.writeDword(kKey, "Splitter", uint32_t(treeWidth));
}

} // namespace arkadmin
