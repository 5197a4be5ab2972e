// The program's single-instance lock: an exclusive lock on EOXFERMUTEX.lock in the installation folder, held for the
// program's life. A second copy started meanwhile does not get it and ends.
#pragma once

#include <filesystem>

namespace eoxfer {

class SingleInstance
{
public:
    explicit SingleInstance(const std::filesystem::path& folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    //! False when another copy holds the lock (or the lock file cannot be opened).
    bool owned() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace eoxfer
