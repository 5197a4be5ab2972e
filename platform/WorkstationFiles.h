// Thin wrappers of the system calls a file transfer makes on the workstation's side: one function per call, the
// call retried while it is interrupted (EINTR), and the error number of a failure handed back as it was.
//
// A descriptor is owned by a FileHandle, which closes it when it goes; flushAndClose is the close whose result
// counts (the data reached the disk), the destructor's close is the one after a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace platform {

//! The outcome of one call: err 0 is success, else the errno the call left.
struct FileStatus
{
    int err = 0;
    explicit operator bool() const { return err == 0; }
};

class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(FileHandle&& other) noexcept : m_fd(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int release() noexcept;

private:
    int m_fd = -1;
};

//! Creates the file, which must not exist yet (no link is followed), for writing; others may read it.
FileStatus createNewFile(const std::filesystem::path& file, FileHandle& handle);
//! Opens an existing file for reading; others may go on reading and writing it.
FileStatus openForReading(const std::filesystem::path& file, FileHandle& handle);
//! Writes all the bytes at the file's end.
FileStatus appendBytes(const FileHandle& handle, std::span<const std::byte> bytes);
//! Reads up to the buffer's size; `got` is 0 at the file's end.
FileStatus readBytes(const FileHandle& handle, std::span<std::byte> buffer, size_t& got);
//! Forces the written data to the disk and closes the file; the handle is closed also after a failure.
FileStatus flushAndClose(FileHandle& handle);
//! Gives the file the name `to`, replacing a file of that name in one step.
FileStatus replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
//! Deletes the file.
FileStatus deleteFile(const std::filesystem::path& file);
//! The file's size in bytes.
FileStatus fileSize(const std::filesystem::path& file, uint64_t& size);
//! Whether a file of that name exists: ok and `exists` false for a missing one; another error when it cannot tell.
FileStatus fileExists(const std::filesystem::path& file, bool& exists);

} // namespace platform
