/*
 * Turns system calls into FileStatus results: a call runs through a shared retry loop, and a
 * negative result becomes the errno it left. A file being written goes from createNewFile through
 * appendBytes to flushAndClose, after which replaceFile can give it its final name; a file being
 * read goes from openForReading to readBytes. The descriptor stays in a FileHandle meanwhile, so a
 * caller that stops at an error still gets it closed.
 */
#include "platform/WorkstationFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Call it straight after the failure, since a later library call may overwrite errno.
FileStatus lastError()
{
    return FileStatus{errno};
}

// EINTR means a signal interrupted the call, so the same call is made again; other failures return
// with errno untouched.
template <typename Call> auto retried(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test, moving a handle onto itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileHandle::release() noexcept
{
    const int fd = m_fd;
    // The -1 keeps the destructor from closing a descriptor that now belongs to the caller.
    m_fd = -1;
    return fd;
}

FileStatus createNewFile(const std::filesystem::path& file, FileHandle& handle)
{
    const int fd =
        retried([&] { return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644); });
    if (fd < 0)
        return lastError();
    handle = FileHandle(fd);
    return {};
}

FileStatus openForReading(const std::filesystem::path& file, FileHandle& handle)
{
    const int fd = retried([&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        return lastError();
    handle = FileHandle(fd);
    return {};
}

FileStatus appendBytes(const FileHandle& handle, std::span<const std::byte> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = retried([&] { return ::write(handle.fd(), bytes.data(), bytes.size()); });
        if (written < 0)
            return lastError();
        // write may take less than it was given: if 60 of 100 bytes went out, the next round
        // offers the last 40.
        bytes = bytes.subspan(size_t(written));
    }
    return {};
}

FileStatus readBytes(const FileHandle& handle, std::span<std::byte> buffer, size_t& got)
{
    got = 0;
    // A short read is not the end: fill the buffer until the file ends, so that a record is never cut by the
    // system's chunking.
    while (got < buffer.size()) {
        const ssize_t read = retried([&] { return ::read(handle.fd(), buffer.data() + got, buffer.size() - got); });
        if (read < 0)
            return lastError();
        if (read == 0)
            break;
        got += size_t(read);
    }
    return {};
}

FileStatus flushAndClose(FileHandle& handle)
{
    FileStatus status;
    // A failed fsync does not skip the close, and its error takes precedence over one from close.
    if (retried([&] { return ::fsync(handle.fd()); }) < 0)
        status = lastError();
    // close is not retried: after EINTR the descriptor is already gone on Linux.
    if (::close(handle.release()) < 0 && status)
        status = lastError();
    return status;
}

FileStatus replaceFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (retried([&] { return ::rename(from.c_str(), to.c_str()); }) < 0)
        return lastError();
    return {};
}

FileStatus deleteFile(const std::filesystem::path& file)
{
    if (retried([&] { return ::unlink(file.c_str()); }) < 0)
        return lastError();
    return {};
}

FileStatus fileSize(const std::filesystem::path& file, uint64_t& size)
{
    struct stat info
    {
    };
    if (retried([&] { return ::stat(file.c_str(), &info); }) < 0)
        return lastError();
    size = uint64_t(info.st_size);
    return {};
}

FileStatus fileExists(const std::filesystem::path& file, bool& exists)
{
    struct stat info
    {
    };
    exists = false;
    // lstat looks at the link itself, so a link whose target is gone still counts as existing.
    if (retried([&] { return ::lstat(file.c_str(), &info); }) < 0) {
        if (errno == ENOENT)
            return {};
        return lastError();
    }
    exists = true;
    return {};
}

} // namespace platform
