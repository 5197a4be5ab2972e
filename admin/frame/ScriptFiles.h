// Script files: storage-manager command lines, one a line, with comment lines and three directives that the script
// player obeys. Scripts are written with CR LF and read with CR LF or LF. Plain routines: no widgets.
//
// Threading: any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

inline constexpr std::string_view kIfErrorStop = "[If Error, Stop]";
inline constexpr std::string_view kStopLogging = "[Stop Logging]";
//! The longest command line a script may hold.
inline constexpr size_t kMaxScriptLine = 255;

//! "[Start Logging to <folder>scrlog.log]", with a "/" between when the folder does not end in one.
std::string startLoggingLine(const std::filesystem::path& logFolder);

//! The command-list cache of a storage-manager release: "<folder>/QN<release>.cmd".
std::filesystem::path commandCachePath(const std::filesystem::path& scriptFolder, std::string_view release);
//! The first line of the cache.
std::string commandCacheHeading(std::string_view release);

//! The lines of a file, each without its CR LF or LF; std::nullopt when it cannot be read.
std::optional<std::vector<std::string>> readScriptLines(const std::filesystem::path& file);
//! Writes each line followed by CR LF; false when the file cannot be written.
bool writeScriptLines(const std::filesystem::path& file, const std::vector<std::string>& lines);
//! Appends one line and CR LF; false when the file cannot be written.
bool appendScriptLine(const std::filesystem::path& file, std::string_view line);

//! The first line (counted from 1) longer than a command may be, and its length.
struct LongLine
{
    size_t number;
    size_t length;
};
std::optional<LongLine> firstTooLongLine(const std::vector<std::string>& lines);

} // namespace arkadmin
