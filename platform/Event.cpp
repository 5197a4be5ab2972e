/*
 * Implements events that threads can wait on singly or in groups, using one process-wide mutex and
 * one Waiter per thread. Every wait ends up in EventAccess::wait, which enters the thread's Waiter
 * in the list of each event it watches, where set() finds it. A notification is only a hint: the
 * woken thread checks again under the lock, and it, not set(), consumes an auto-reset signal.
 * Named events are held weakly in a map with its own lock.
 */
#include "platform/Event.h"
#include "platform/MessageQueueInternal.h"

#include <algorithm>
#include <map>

namespace platform {

namespace detail {

// One lock covers all events, so a wait on several can check them and register with them as a
// single step.
std::mutex& waitLock()
{
    static std::mutex lock;
    return lock;
}

Waiter& currentWaiter()
{
    thread_local const std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    return *waiter;
}

} // namespace detail

using detail::waitLock;
using detail::Waiter;

Event::Event(ResetMode mode, bool initiallySet, std::string name)
    : m_mode(mode), m_name(std::move(name)), m_signalled(initiallySet)
{
}

Event::~Event() = default;

void Event::set()
{
    std::lock_guard guard(waitLock());
    m_signalled = true;
    if (m_mode == ResetMode::Auto) {
        // One waiter takes it; the others would find it consumed anyway.
        if (!m_waiters.empty())
            m_waiters.front()->notify();
        return;
    }
    for (Waiter* waiter : m_waiters)
        waiter->notify();
}

void Event::reset()
{
    std::lock_guard guard(waitLock());
    m_signalled = false;
}

bool Event::isSet() const
{
    std::lock_guard guard(waitLock());
    return m_signalled;
}

// The caller must hold waitLock(), since testing and clearing the signal have to be one step if
// only one thread is to get it.
bool Event::consumeLocked()
{
    if (!m_signalled)
        return false;
    if (m_mode == ResetMode::Auto)
        m_signalled = false;
    return true;
}

bool Event::wait(Timeout timeout)
{
    Event* self = this;
    return waitAny(std::span<Event* const>(&self, 1), timeout) == 0;
}

// Registers the waiter with each event (and the queue) for the duration of one wait.
class EventAccess
{
public:
    static int wait(std::span<Event* const> events, bool withQueue, Timeout timeout)
    {
        detail::ThreadQueue* queue = withQueue ? &detail::currentQueue() : nullptr;
        const auto deadline = timeout ? std::chrono::steady_clock::now() + *timeout
                                      : std::chrono::steady_clock::time_point::max();
        Waiter& waiter = detail::currentWaiter();
        std::unique_lock guard(waitLock());
        // Stops at the first signalled event, because going on would consume further auto-reset
        // signals that the caller never hears of. With two events, a waiting message gives 2.
        auto ready = [&]() -> int {
            for (size_t i = 0; i < events.size(); ++i) {
                if (events[i]->consumeLocked())
                    return static_cast<int>(i);
            }
            if (queue && !queue->messages.empty())
                return static_cast<int>(events.size());
            return WaitTimedOut;
        };
        int found = ready();
        // A time-out of zero or less only polls and never registers.
        if (found != WaitTimedOut || (timeout && timeout->count() <= 0))
            return found;

        // The lock has been held since the check above, so no set() can slip in between and be
        // missed.
        for (Event* event : events)
            event->m_waiters.push_back(&waiter);
        if (queue)
            queue->waiter = &waiter;
        for (;;) {
            waiter.notified = false;
            if (timeout) {
                if (waiter.wake.wait_until(guard, deadline) == std::cv_status::timeout) {
                    // One last check at the deadline, so a signal that arrives together with the
                    // time-out is still taken.
                    found = ready();
                    break;
                }
            } else {
                waiter.wake.wait(guard);
            }
            // The wake may be spurious, or another thread may have taken the signal; then the loop
            // waits again. The deadline is absolute, so repeated wakes do not extend it.
            found = ready();
            if (found != WaitTimedOut)
                break;
        }
        for (Event* event : events) {
            auto& list = event->m_waiters;
            // Removes every entry of this waiter, which also covers an event passed twice in the
            // same call.
            list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
            // An auto-reset signal meant for us but left untaken must reach the next waiter.
            if (event->m_mode == ResetMode::Auto && event->m_signalled && !list.empty())
                list.front()->notify();
        }
        if (queue)
            queue->waiter = nullptr;
        return found;
    }
};

int waitAny(std::span<Event* const> events, Timeout timeout)
{
    return EventAccess::wait(events, false, timeout);
}

int waitAnyOrMessage(std::span<Event* const> events, Timeout timeout)
{
    return EventAccess::wait(events, true, timeout);
}

namespace {

std::mutex& namedLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::weak_ptr<Event>>& namedEvents()
{
    static std::map<std::string, std::weak_ptr<Event>> events;
    return events;
}

} // namespace

std::shared_ptr<Event> createNamedEvent(const std::string& name, ResetMode mode, bool initiallySet)
{
    std::lock_guard guard(namedLock());
    auto& events = namedEvents();
    if (auto it = events.find(name); it != events.end()) {
        // The entry may outlive its event, so only a successful lock() counts as existing. The
        // mode and initial state passed by the caller are then ignored.
        if (auto existing = it->second.lock())
            return existing;
    }
    // Drop names whose events have ended, so that the map does not grow with every short-lived thread.
    std::erase_if(events, [](const auto& entry) { return entry.second.expired(); });
    auto event = std::make_shared<Event>(mode, initiallySet, name);
    events[name] = event;
    return event;
}

std::shared_ptr<Event> openNamedEvent(const std::string& name)
{
    std::lock_guard guard(namedLock());
    auto& events = namedEvents();
    if (auto it = events.find(name); it != events.end())
        return it->second.lock();
    return nullptr;
}

} // namespace platform
