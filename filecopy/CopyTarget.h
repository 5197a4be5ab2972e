// CopyTarget: the local file a copied storage-manager file becomes. The bytes go to a new temporary file beside
// the destination (created exclusively, so nothing existing is opened or followed); only a finished copy is renamed
// over the destination. A copy that fails or is abandoned is removed, so a destination holds either its old
// contents or the whole new file, never a part.
//
// Threading: append and finish run on the session's worker thread, create and discard on the user-interface
// thread; each call takes the object's lock.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>

namespace eoxfer {

class CopyTarget
{
public:
    explicit CopyTarget(std::filesystem::path destination);
    //! Removes the temporary file when the copy did not finish.
    ~CopyTarget();
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;

    //! Makes the temporary file; false (errno kept in error()) when it cannot be made.
    bool create();
    //! Appends a block; false after a failed write (the copy then cannot finish).
    bool append(const void* data, size_t length);
    //! Flushes, closes and renames the temporary file over the destination. False when that failed (the
    //! temporary file is then removed).
    bool finish();
    //! Closes and removes the temporary file of an unfinished copy.
    void discard();

    bool finished() const;
    bool failed() const;
    const std::filesystem::path& destination() const { return m_destination; }
    int error() const { return m_error; }

private:
    void closeAndRemoveLocked();

    mutable std::mutex m_lock;
    const std::filesystem::path m_destination;
    std::string m_temporary;
    int m_fd = -1;
    bool m_finished = false;
    bool m_failed = false;
    int m_error = 0;
};

} // namespace eoxfer
