// The port log file of a logged serial port: a plain text file that records everything the console printed, line
// by line with the date and time. This unit names the file, opens it safely and formats what is appended to it.
//
// The file's name is the port's description + " on " + the storage manager's name, inside the port log folder.
// Path separators and control characters in that name become '_', so the name always stays one file name inside
// the folder. The file must already exist (the server never creates it), must be a regular file, and is not reached
// through a symbolic link.
//
// Threading: plain functions; the port thread's log lock keeps the appends of one port apart.
#pragma once

#include "platform/Result.h"
#include "server/core/TLogThread.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace hgserver {

//! The log file's path: folder (empty: no log file; a trailing '/' is added when missing) + the sanitised name.
std::string portLogFileName(std::string_view folder, std::string_view description, std::string_view qnName);

//! An open port log file (an appending descriptor), closed when it goes.
class PortLogFile
{
public:
    //! Opens an existing regular file for appending; the error's code is the system's error number.
    static platform::Result<PortLogFile> open(const std::string& path);
    PortLogFile(PortLogFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    PortLogFile& operator=(PortLogFile&&) = delete;
    ~PortLogFile();

    //! Appends every byte; the error's code is the system's error number.
    platform::Result<void> append(std::string_view bytes);

private:
    explicit PortLogFile(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

//! What the banner names.
struct PortLogBanner
{
    std::string_view portName;
    std::string_view description;
    std::string_view qnName;
};

//! What one log call appends for text at the time now: the banner when SPF_BANNER is set in flags (which it then
//! clears), then the text without its CRs (and NUL bytes), each line prefixed by "MM/DD/YY HH:MM:SS: " where it
//! starts a line (SPF_LINESTART, kept up to date in flags).
std::string formatPortLogText(std::string_view text, const LocalTime& now, uint32_t& flags,
                              const PortLogBanner& banner);

} // namespace hgserver
