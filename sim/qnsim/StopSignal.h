// A one-way stop flag for the simulator's threads. Raising it makes a pipe readable for good, so every thread that
// waits in poll() on a socket together with fd() wakes at once, and timed pauses end early.
//
// Threading: every member may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>

namespace qnsim {

class StopSignal
{
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void raise();
    bool raised() const { return m_raised.load(); }
    //! The descriptor to poll for POLLIN beside the caller's own; readable once raised.
    int fd() const { return m_readEnd; }
    //! Waits for the duration; false when the stop came first.
    bool sleepFor(std::chrono::milliseconds duration) const;

private:
    int m_readEnd = -1;
    int m_writeEnd = -1;
    std::atomic<bool> m_raised{false};
};

} // namespace qnsim
