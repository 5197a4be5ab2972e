// Internal to the platform layer: the calling thread's queue as the wait functions see it.
#pragma once

#include "platform/ThreadMessages.h"
#include "platform/WaitCore.h"

#include <deque>
#include <vector>

namespace platform::detail {

struct ThreadQueue
{
    ThreadId owner = 0;
    std::deque<Message> messages; // guarded by waitLock()
    Waiter* waiter = nullptr;     // the owner while it waits; guarded by waitLock()
};

//! The calling thread's queue, created on first use.
ThreadQueue& currentQueue();

} // namespace platform::detail
