/*
 * Writes and reads whole files through raw POSIX descriptors. A write fills a hidden temporary
 * beside the target, sets its mode, flushes it and then places it by rename or link. Each step
 * runs only if the earlier ones succeeded, so one Result carries the first failure down to the
 * shared cleanup.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Owns one descriptor and closes it on every return path. A negative value from a failed open is
// allowed and is not closed. Copying is deleted because a second close could hit a number already
// reused.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// write() may accept only part of the data: if it takes 4 of 10 bytes, the loop goes on with the
// remaining 6.
Result<void> writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Error::fromErrno(errno, "write");
        }
        bytes.remove_prefix(size_t(written));
    }
    return {};
}

void syncFolder(const std::filesystem::path& folder)
{
    // Makes the rename itself durable; a failure here loses nothing that is not lost anyway on a crash.
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace

Result<void> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                                 ExistingFile existing)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // For "a.ini" the template is "./.a.ini.XXXXXX". mkostemp fills in the X's in place, so the
    // later steps use the real name.
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return Error::fromErrno(errno, "create " + temporary);

    Result<void> result = writeAll(fd.get(), bytes);
    if (result.ok() && ::fchmod(fd.get(), mode) < 0)
        result = Error::fromErrno(errno, "chmod " + temporary);
    // The data must reach the disk before the name does, or a crash could leave the new name on
    // incomplete content.
    if (result.ok() && ::fsync(fd.get()) < 0)
        result = Error::fromErrno(errno, "fsync " + temporary);
    if (result.ok()) {
        // link() never replaces, which gives the refusing form without a window between check and create.
        const int placed = existing == ExistingFile::Replace ? ::rename(temporary.c_str(), file.c_str())
                                                             : ::link(temporary.c_str(), file.c_str());
        if (placed < 0)
            result = Error::fromErrno(errno, "place " + file.string());
    }
    // A successful rename has already used up the temporary name, but link leaves it as a second
    // name for the file.
    if (!result.ok() || existing == ExistingFile::Refuse)
        ::unlink(temporary.c_str());
    if (result.ok())
        syncFolder(folder);
    return result;
}

namespace detail {

Result<std::string> readWholeFile(const std::filesystem::path& file)
{
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return Error::fromErrno(errno, "open " + file.string());
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error::fromErrno(errno, "read " + file.string());
        }
        if (got == 0)
            return content;
        content.append(buffer, size_t(got));
    }
}

} // namespace detail

} // namespace platform
