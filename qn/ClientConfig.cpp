/*
 * Builds a session's configuration by turning each source into "keyword = value" lines and feeding
 * them to the shared line parser. The caller's line and the built-in lines come first, and an
 * error there stops the build at once. The keys of the QNList section follow, each expanded into
 * name, host and link lines; errors there are reported but the remaining keys are still read. The
 * parser fills the entry table, and the end of the build completes the last entry. qnEntryIndex
 * later looks up an entry by name.
 */
#include "qn/ClientConfig.h"

#include "qn/ConfigParser.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qn {

namespace {

constexpr std::string_view BuiltInLines[] = {
    "mode = production",
    "file_system_type = NATIVE",
    "this_host_id = DEFAULT",
};

// A [QNList] value is read into 128 bytes: at most 127 characters.
constexpr size_t QnListValueLimit = 127;

void writeLineErrors(int errors, long lineNumber, const char* fileName)
{
    std::fprintf(stderr, "\n     XIC078I %ld Error(s) in Line %ld of File %s\n", long(errors), lineNumber, fileName);
}

// Empty parts are kept and there is always at least one: "host,1500" gives "host" and "1500",
// while an empty value gives one empty part. The parts are views into the given text, which must
// outlive them.
std::vector<std::string_view> splitAtCommas(std::string_view value)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t comma = value.find(',');
        parts.push_back(value.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        value.remove_prefix(comma + 1);
    }
}

// Parses one line of the INI section; false (after writing XIC078I) when it had errors.
bool parseIniLine(ClientConfig& config, const std::string& line, long lineNumber)
{
    const int errors = parseConfigLine(config, line);
    if (errors == 0)
        return true;
    writeLineErrors(errors, lineNumber, "QUORVANE.INI");
    return false;
}

} // namespace

// Entry 0 is filled while entryCount stays 0, which is how the build later recognises that no
// entry was defined.
ClientConfig::ClientConfig()
{
    entries[0] = defaultQnEntry();
}

QnEntry defaultQnEntry()
{
    QnEntry entry;
    entry.name = "DEFQN";
    entry.networkType = 'T';
    entry.operStart = 'M';
    entry.hostId = "QN_SP";
    entry.linkName = "1200";
    return entry;
}

bool isBlankText(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The defaults are filled in before the check, so they remain set even when the result is false.
bool finishQnEntry(QnEntry& entry)
{
    if (entry.networkType == 0)
        entry.networkType = 'T';
    if (entry.operStart == 0)
        entry.operStart = 'M';
    if (isBlankText(entry.hostId) || isBlankText(entry.linkName)) {
        std::fprintf(stderr, "XIC080I QN entry (%s) is incomplete\n", entry.name.c_str());
        return false;
    }
    return true;
}

int32_t qnEntryIndex(const ClientConfig& config, std::string_view name)
{
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.empty())
        return 0;
    // The clamp keeps the search inside the table whatever the count holds. If a name occurs
    // twice, the first entry wins.
    const int32_t count = std::clamp(config.entryCount, 0, MaxQnEntries);
    for (int32_t index = 0; index < count; ++index)
        if (config.entries[size_t(index)].name == name)
            return index;
    return 0;
}

Status buildClientConfig(ClientConfig& config, std::string_view line)
{
    return buildClientConfig(config, line, platform::quorvaneIniPath());
}

Status buildClientConfig(ClientConfig& config, std::string_view line, const std::filesystem::path& iniFile)
{
    config = ClientConfig();

    // The position in this list is the line number in diagnostics: the caller's line is 0 and the
    // built-in lines are 1 to 3.
    std::vector<std::string_view> lines{line};
    lines.insert(lines.end(), std::begin(BuiltInLines), std::end(BuiltInLines));
    for (size_t number = 0; number < lines.size(); ++number) {
        if (const int errors = parseConfigLine(config, lines[number]); errors > 0) {
            writeLineErrors(errors, long(number), "Default String");
            return ConfigFailed;
        }
    }

    // Every key is read: the number of entries is limited by the table, not by a buffer for the names.
    const std::vector<std::string> keys = platform::readProfileKeys(iniFile, "QNList");
    if (keys.empty()) {
        std::fputs("No entries in QNList section of QUORVANE.INI\n", stderr);
        return ConfigFailed;
    }
    bool failed = false;
    long lineNumber = 0;
    for (const std::string& key : keys) {
        std::string value = platform::readProfileString(iniFile, "QNList", key);
        // The cut comes before the split, so the limit applies to host and port together.
        value.resize(std::min(value.size(), QnListValueLimit));
        const std::vector<std::string_view> parts = splitAtCommas(value);
        // The |= operator does not short-circuit, so every line is parsed and reported even after
        // an earlier failure.
        failed |= !parseIniLine(config, "qn_name=" + key, ++lineNumber);
        failed |= !parseIniLine(config, "qn_hostid=" + std::string(parts[0]), ++lineNumber);
        // The number advances even when there is no link part, so each key takes three numbers and
        // the second key always starts at 4. Parts after the second are ignored.
        ++lineNumber;
        if (parts.size() > 1)
            failed |= !parseIniLine(config, "qn_linkname=" + std::string(parts[1]), lineNumber);
    }

    // No entry was defined, so the default in entry 0 becomes the single usable one.
    if (config.entryCount == 0) {
        config.entryCount = 1;
        return failed ? ConfigFailed : 0;
    }
    if (!finishQnEntry(config.entries[size_t(config.entryCount - 1)]))
        failed = true;
    return failed ? ConfigFailed : 0;
}

} // namespace qn
