// Events in the manner of the console server's design: manual- or auto-reset, optionally named so that one thread
// can open an event another created, and waits on one or several of them (optionally together with the calling
// thread's message queue) with a time-out.
//
// Threading: every member may be called from any thread.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

namespace detail {
struct Waiter;
}

enum class ResetMode
{
    Manual, //!< stays set until reset(); wakes every waiter
    Auto,   //!< a successful wait consumes the signal; wakes one waiter
};

using Timeout = std::optional<std::chrono::milliseconds>; //!< std::nullopt waits for ever
inline constexpr Timeout Infinite = std::nullopt;

class Event
{
public:
    explicit Event(ResetMode mode, bool initiallySet = false, std::string name = {});
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    //! True when the event was signalled within the time-out (an auto-reset event is then consumed).
    bool wait(Timeout timeout = Infinite);
    bool isSet() const;
    const std::string& name() const { return m_name; }
    ResetMode mode() const { return m_mode; }

private:
    friend struct detail::Waiter;
    friend class EventAccess;
    bool consumeLocked();

    const ResetMode m_mode;
    const std::string m_name;
    bool m_signalled = false;
    std::vector<detail::Waiter*> m_waiters; // guarded by the process-wide wait lock
};

//! Returns the event of that name, creating it when no live event has the name (as a named CreateEvent does).
std::shared_ptr<Event> createNamedEvent(const std::string& name, ResetMode mode, bool initiallySet = false);
//! The live event of that name, or null.
std::shared_ptr<Event> openNamedEvent(const std::string& name);

inline constexpr int WaitTimedOut = -1;

//! Waits until one of the events is signalled: returns the index of the first signalled one in argument order
//! (consuming it when auto-reset), or WaitTimedOut.
int waitAny(std::span<Event* const> events, Timeout timeout = Infinite);

//! As waitAny, and also wakes when the calling thread's message queue holds a message: then returns events.size().
//! Events are checked before the queue. The message is left in the queue.
int waitAnyOrMessage(std::span<Event* const> events, Timeout timeout = Infinite);

} // namespace platform
