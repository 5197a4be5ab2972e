// Internal to the platform layer: the one lock under which event states and message queues change, and the
// waiter record a blocked thread registers with each thing it waits on. One lock keeps multi-object waits simple
// and free of lost wake-ups; every critical section under it is a few instructions long.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform::detail {

std::mutex& waitLock();

//! One a thread, the same for all its waits; shared, so that a poster can wake it after releasing the lock.
struct Waiter : std::enable_shared_from_this<Waiter>
{
    std::condition_variable wake;
    bool notified = false; // guarded by waitLock()

    //! Under the lock.
    void notify()
    {
        notified = true;
        wake.notify_one();
    }
    //! Under the lock: marks the waiter woken and gives what the caller wakes once it has released the lock, so
    //! that the waiter does not wake only to wait for the lock the caller still holds. Null when a wake-up is on
    //! its way already: the waiter has not run yet and will see everything that came meanwhile.
    std::shared_ptr<Waiter> notifyLater()
    {
        if (notified)
            return nullptr;
        notified = true;
        return shared_from_this();
    }
};

//! The calling thread's waiter.
Waiter& currentWaiter();

} // namespace platform::detail
