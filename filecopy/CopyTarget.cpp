/*
 * Collects the bytes of one copy in a temporary file and swaps it into place at the end. Between
 * calls the state rests on two fields: an open descriptor in m_fd and a name in m_temporary that
 * still has to be unlinked. create sets both, append needs the first, and finish or discard clears
 * them. A failure is sticky, so once a write fails further blocks are refused until create starts
 * again.
 */
#include "filecopy/CopyTarget.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eoxfer {

CopyTarget::CopyTarget(std::filesystem::path destination) : m_destination(std::move(destination)) {}

CopyTarget::~CopyTarget()
{
    discard();
}

bool CopyTarget::create()
{
    std::lock_guard guard(m_lock);
    closeAndRemoveLocked();
    m_finished = false;
    m_failed = false;
    // Beside the destination, so the rename stays on one file system; a dot name keeps it out of the file box.
    std::string pattern =
        (m_destination.parent_path() / ("." + m_destination.filename().string() + ".part-XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        m_failed = true;
        return false;
    }
    // The finished file gets the permissions a newly created file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    m_fd = fd;
    m_temporary = pattern;
    return true;
}

bool CopyTarget::append(const void* data, size_t length)
{
    std::lock_guard guard(m_lock);
    if (m_fd < 0 || m_failed)
        return false;
    const char* at = static_cast<const char*>(data);
    while (length > 0) {
        // write may take only part of a block. If 600 of 1000 bytes are taken, the next pass
        // offers the remaining 400 from offset 600.
        const ssize_t written = ::write(m_fd, at, length);
        if (written < 0 && errno == EINTR)
            continue;
        // A return of zero sets no errno, so EIO stands in for it; looping on would make no
        // progress.
        if (written <= 0) {
            m_error = written < 0 ? errno : EIO;
            m_failed = true;
            return false;
        }
        at += written;
        length -= size_t(written);
    }
    return true;
}

bool CopyTarget::finish()
{
    std::lock_guard guard(m_lock);
    if (m_fd < 0 || m_failed) {
        closeAndRemoveLocked();
        return false;
    }
    // The data is flushed before the rename, so the destination's name does not come to refer to
    // bytes still unwritten. The close runs even when the flush failed, which releases the
    // descriptor either way.
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || ::rename(m_temporary.c_str(), m_destination.c_str()) != 0) {
        m_error = errno;
        m_failed = true;
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    m_finished = true;
    return true;
}

void CopyTarget::discard()
{
    std::lock_guard guard(m_lock);
    closeAndRemoveLocked();
}

// The caller must hold m_lock. The mutex is not recursive, so create and finish call this and not
// discard, which would lock it again. After a successful finish both fields are already cleared
// and nothing is touched.
void CopyTarget::closeAndRemoveLocked()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool CopyTarget::finished() const
{
    std::lock_guard guard(m_lock);
    return m_finished;
}

bool CopyTarget::failed() const
{
    std::lock_guard guard(m_lock);
    return m_failed;
}

} // namespace eoxfer
