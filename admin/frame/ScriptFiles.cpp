/*
 * Builds the fixed texts and cache path that script files use, and reads, writes and checks
 * scripts as plain lists of lines. The routines share no state. All file access is binary, so line
 * ends are handled here and not by the platform.
 */
#include "admin/frame/ScriptFiles.h"

#include "admin/frame/HelpTexts.h"

#include <fstream>

namespace arkadmin {

std::string startLoggingLine(const std::filesystem::path& logFolder)
{
    std::string folder = logFolder.string();
    // An empty folder stays empty: a "/" added to it would move the log to the root folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return "[Start Logging to " + folder + "scrlog.log]";
}

std::filesystem::path commandCachePath(const std::filesystem::path& scriptFolder, std::string_view release)
{
    return scriptFolder / ("QN" + releaseFileText(release) + ".cmd");
}

std::string commandCacheHeading(std::string_view release)
{
    return "QN " + std::string(release) + " Commands for ScriptMaker";
}

std::optional<std::vector<std::string>> readScriptLines(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the LF. One CR goes here, so a line of just CR LF becomes an empty
        // line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

bool writeScriptLines(const std::filesystem::path& file, const std::vector<std::string>& lines)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\r\n";
    // Buffered text may fail only when it is written out, so the stream is tested after the flush.
    out.flush();
    return bool(out);
}

bool appendScriptLine(const std::filesystem::path& file, std::string_view line)
{
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << line << "\r\n";
    out.flush();
    return bool(out);
}

std::optional<LongLine> firstTooLongLine(const std::vector<std::string>& lines)
{
    // The length counts bytes: 255 passes, 256 is reported.
    for (size_t index = 0; index < lines.size(); ++index)
        if (lines[index].size() > kMaxScriptLine)
            return LongLine{index + 1, lines[index].size()};
    return std::nullopt;
}

} // namespace arkadmin
