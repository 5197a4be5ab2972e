// Internal to the platform layer: the one lock under which event states and message queues change, and the
// waiter record a blocked thread registers with each thing it waits on. One lock keeps multi-object waits simple
// and free of lost wake-ups; every critical section under it is a few instructions long.
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform::detail {

std::mutex& waitLock();

struct Waiter
{
    std::condition_variable wake;
    bool notified = false;

    void notify()
    {
        notified = true;
        wake.notify_one();
    }
};

} // namespace platform::detail
