// RFSSync: the lock of the worker's request queue. Entering reports false instead of throwing when the lock
// cannot be taken (a failed lock of the system), so that a caller that swallows failures can do so.
#pragma once

#include <mutex>
#include <system_error>

namespace eoxfer {

class RFSSync
{
public:
    bool Enter()
    {
        try {
            m_lock.lock();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    void Leave() { m_lock.unlock(); }

    // For std::lock_guard and std::unique_lock.
    void lock() { m_lock.lock(); }
    void unlock() { m_lock.unlock(); }

private:
    std::mutex m_lock;
};

} // namespace eoxfer
