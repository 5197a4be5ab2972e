/*
 * Takes a non-blocking flock on the lock file and keeps the descriptor open until destruction;
 * after a failure the object still exists, but owned() is false.
 */
#include "filecopy/SingleInstance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace eoxfer {

SingleInstance::SingleInstance(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = (folder / "EOXFERMUTEX.lock").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // A signal can interrupt the call, so EINTR tries again; a lock held elsewhere ends the loop
    // at once.
    int result = 0;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace eoxfer
