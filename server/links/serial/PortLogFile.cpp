/*
 * Builds the path of a port's log file, opens that file for appending, and turns console text into
 * dated lines. The formatter writes nothing itself: it returns the text and updates the caller's
 * flags, so that the banner comes once and a line split over several calls gets one prefix.
 */
#include "server/links/serial/PortLogFile.h"

#include "server/core/SerialPortRecords.h"
#include "server/core/ServerUtilities.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hgserver {

namespace {

std::string twoDigits(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

std::string dateText(const LocalTime& now)
{
    return twoDigits(now.month) + "/" + twoDigits(now.day) + "/" + twoDigits(now.year % 100);
}

std::string timeText(const LocalTime& now)
{
    return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

std::string sanitisedFileName(std::string name)
{
    for (char& c : name) {
        // Compared as unsigned: where char is signed, bytes from 0x80 up would count as below
        // 0x20, and non-ASCII letters would be replaced.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    return name;
}

} // namespace

std::string portLogFileName(std::string_view folder, std::string_view description, std::string_view qnName)
{
    if (folder.empty())
        return {};
    const std::string name = sanitisedFileName(std::string(description) + " on " + std::string(qnName));
    return folderWithSeparator(folder) + name;
}

platform::Result<PortLogFile> PortLogFile::open(const std::string& path)
{
    // The slash stays with the folder, so that "/name" gives the folder "/" and not an empty one.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return platform::Error{ENOENT, "no file name"};
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return platform::Error::fromErrno(errno, "open " + folder);
    // Non-blocking only for the open itself, so that a FIFO in the folder cannot hold the port thread.
    const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Saved at once, because the close that follows may change errno.
    const int openError = errno;
    ::close(folderFd);
    if (fd < 0)
        return platform::Error::fromErrno(openError, "open " + path);
    // Owns the descriptor from here on, so the error return below closes it.
    PortLogFile file(fd);
    struct stat status
    {
    };
    // Asked of the open descriptor, not of the path, so the answer holds for the very file that is
    // written.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return platform::Error{EINVAL, path + " is not a regular file"};
    ::fcntl(fd, F_SETFL, O_APPEND);
    return file;
}

PortLogFile::~PortLogFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

platform::Result<void> PortLogFile::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as EIO; going on would loop forever.
        if (written <= 0)
            return platform::Error::fromErrno(written < 0 ? errno : EIO, "write");
        bytes.remove_prefix(size_t(written));
    }
    return {};
}

std::string formatPortLogText(std::string_view text, const LocalTime& now, uint32_t& flags, const PortLogBanner& banner)
{
    const std::string date = dateText(now);
    const std::string time = timeText(now);
    const std::string prefix = date + " " + time + ": ";
    std::string out;
    if (flags & SPF_BANNER) {
        const std::string rule(71, '-');
        out += "\r\n" + rule + "\r\n";
        out += "Logging started for port " + std::string(banner.portName) + " (" + std::string(banner.description) +
               " - " + std::string(banner.qnName) + ") on " + date + " at " + time + "\r\n";
        out += rule + "\r\n\r\n";
        flags &= ~SPF_BANNER;
    }
    std::string line;
    for (const char c : text) {
        if (c == '\r' || c == '\0')
            continue;
        line += c;
        if (c != '\n')
            continue;
        if (flags & SPF_LINESTART)
            out += prefix;
        flags |= SPF_LINESTART;
        out += line;
        line.clear();
    }
    // A rest without a newline is written now and its line left open. With SPF_LINESTART set, "ab"
    // gives the prefix and "ab" and clears the flag; a later "c\n" adds just "c\n" and sets it
    // again.
    if (!line.empty()) {
        if (flags & SPF_LINESTART)
            out += prefix;
        flags &= ~SPF_LINESTART;
        out += line;
    }
    return out;
}

} // namespace hgserver
