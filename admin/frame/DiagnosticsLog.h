// The diagnostics window's logic apart from its widgets: its options, the timestamp rule of its lines, and the log
// file pair ARADiagsA.log / ARADiagsB.log. Starting a session keeps the previous file A as file B and starts a new
// file A; lines go to file A in pieces of at most 75 characters.
//
// Texts reach this class already masked (maskPasswords). Threading: GUI thread only.
#pragma once

#include "admin/frame/WorkstationFormats.h"

#include "platform/Result.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! The options of the diagnostics window, by index of its check list.
enum class DebugOption
{
    StatusMessages = 0,
    Timestamp = 1,
    LogToFile = 2,
    DecodeSQL = 3,
};

inline constexpr std::array<std::string_view, 4> kDebugOptionTexts = {"Include Status messages", "Include timestamp",
                                                                      "Log to file", "Decode SQL responses"};

inline constexpr std::string_view kDiagnosticsFileA = "ARADiagsA.log";
inline constexpr std::string_view kDiagnosticsFileB = "ARADiagsB.log";

//! A line with the time in front ("<date> <time>  <text>"); a text that begins with a line break keeps it in
//! front. An empty text stays empty.
std::string timestampedLine(std::string_view text, DateTime now);

//! The lines a text becomes in a log file: its own lines, each cut into pieces of at most 75 characters.
std::vector<std::string> logFileLines(std::string_view text);

class DiagnosticsLog
{
public:
    //! fallbackFolder holds the files when the LogDir preference is empty (made when missing).
    explicit DiagnosticsLog(std::filesystem::path fallbackFolder);

    //! The folder of the files for a LogDir preference.
    std::filesystem::path folderFor(std::string_view logDir) const;

    //! Starts a session in the folder of LogDir: file A (when there) becomes file B, and a new file A begins with
    //! "Begin logging session: <now>" and an empty line. Logging is on afterwards even when that failed (the
    //! error says why); later lines are tried again.
    platform::Result<void> startSession(std::string_view logDir, DateTime now);
    void stop() { m_logging = false; }
    bool logging() const { return m_logging; }

    const std::filesystem::path& fileA() const { return m_fileA; }
    const std::filesystem::path& fileB() const { return m_fileB; }

    //! Appends a text to file A while logging.
    platform::Result<void> append(std::string_view text) const;

private:
    std::filesystem::path m_fallbackFolder;
    std::filesystem::path m_fileA;
    std::filesystem::path m_fileB;
    bool m_logging = false;
};

} // namespace arkadmin
