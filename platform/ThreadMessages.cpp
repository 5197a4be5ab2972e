/*
 * Keeps two registries, message queues by thread id and window entries by handle. A post to a
 * thread appends to its queue under waitLock() and wakes the blocked owner after releasing it; a
 * post to a window finds the entry and runs its delivery function in the caller's thread, which
 * for a thread window ends in the same append. The window registry has its own lock, released
 * before a window's delivery lock is taken, so a delivery function may itself register, post or
 * unregister.
 */
#include "platform/ThreadMessages.h"
#include "platform/MessageQueueInternal.h"

#include <atomic>
#include <map>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

using detail::ThreadQueue;
using detail::waitLock;

namespace {

// Queues by owner id. Entries are added by their owner thread on first use and removed when it ends.
std::map<ThreadId, std::shared_ptr<ThreadQueue>>& queues()
{
    static auto* map = new std::map<ThreadId, std::shared_ptr<ThreadQueue>>; // lives past static destruction
    return *map;
}

// Ties the registry entry to the thread's life: its destructor runs at thread end, and posts to
// that id fail from then on.
struct QueueOwner
{
    // Still held while the entry is erased, so leftover messages are freed only after the lock is
    // released.
    std::shared_ptr<ThreadQueue> queue;
    ~QueueOwner()
    {
        if (!queue)
            return;
        std::lock_guard guard(waitLock());
        queues().erase(queue->owner);
    }
};

thread_local QueueOwner t_queue;

// Under the lock; gives the waiter to wake once the lock is released (null: none waits, or it is woken already).
std::shared_ptr<detail::Waiter> appendLocked(ThreadQueue& queue, const Message& message)
{
    queue.messages.push_back(message);
    // The waiter is set only while the owner is blocked; otherwise the message simply stays queued
    // until the owner looks.
    return queue.waiter != nullptr ? queue.waiter->notifyLater() : nullptr;
}

void wake(const std::shared_ptr<detail::Waiter>& waiter)
{
    if (waiter)
        waiter->wake.notify_one();
}

} // namespace

ThreadId currentThreadId()
{
    // Cached per thread, so the system call is made once in each.
    thread_local const ThreadId id = static_cast<ThreadId>(::syscall(SYS_gettid));
    return id;
}

namespace detail {

ThreadQueue& currentQueue()
{
    // Only the owning thread reads or sets t_queue, so this test needs no lock. The lock is needed
    // for the map, which posters search.
    if (!t_queue.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        queue->owner = currentThreadId();
        std::lock_guard guard(waitLock());
        queues()[queue->owner] = queue;
        t_queue.queue = std::move(queue);
    }
    return *t_queue.queue;
}

} // namespace detail

void ensureMessageQueue()
{
    detail::currentQueue();
}

bool postThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Holding a shared reference keeps the condition variable alive if the woken thread ends
    // before notify_one is called.
    std::shared_ptr<detail::Waiter> waiter;
    {
        std::lock_guard guard(waitLock());
        auto it = queues().find(thread);
        if (it == queues().end())
            return false;
        waiter = appendLocked(*it->second, Message{0, message, wParam, lParam});
    }
    wake(waiter);
    return true;
}

static Message takeFrontLocked(ThreadQueue& queue)
{
    Message message = queue.messages.front();
    queue.messages.pop_front();
    return message;
}

// WM_QUIT is removed from the queue like any other message, so a loop that ignores the false
// result would wait again.
bool getMessage(Message& out)
{
    auto message = getMessage(Infinite);
    // Relies on an infinite wait ending only once a message is there.
    out = *message;
    return out.message != WM_QUIT;
}

std::optional<Message> getMessage(Timeout timeout)
{
    ThreadQueue& queue = detail::currentQueue();
    // Waits before taking the lock, because a poster needs that lock to append the message being
    // waited for.
    if (waitAnyOrMessage({}, timeout) == WaitTimedOut)
        return std::nullopt;
    std::lock_guard guard(waitLock());
    if (queue.messages.empty())
        return std::nullopt;
    return takeFrontLocked(queue);
}

bool peekMessage(Message& out, PeekMode mode)
{
    ThreadQueue& queue = detail::currentQueue();
    std::lock_guard guard(waitLock());
    if (queue.messages.empty())
        return false;
    // Keep copies the message and leaves it first in line, so the next call sees it again.
    out = mode == PeekMode::Remove ? takeFrontLocked(queue) : queue.messages.front();
    return true;
}

size_t pendingMessageCount()
{
    ThreadQueue& queue = detail::currentQueue();
    std::lock_guard guard(waitLock());
    return queue.messages.size();
}

namespace {

struct WindowEntry
{
    WindowDelivery deliver;
    WindowSendDelivery send; // runs without the delivery lock: it waits for the window's thread
    bool takesSent = true;
    // Recursive, so that a delivery function can post to its own window or unregister it without
    // blocking on itself.
    std::recursive_mutex deliveryLock; // held while delivering, so that unregistering waits for a delivery
    bool live = true;                  // guarded by deliveryLock
};

std::mutex& windowLock()
{
    static std::mutex lock;
    return lock;
}

std::map<WindowHandle, std::shared_ptr<WindowEntry>>& windows()
{
    // Never deleted, so the map stays usable by threads that still run during static destruction.
    static auto* map = new std::map<WindowHandle, std::shared_ptr<WindowEntry>>;
    return *map;
}

std::atomic<WindowHandle> s_nextWindow{0x10000};

} // namespace

namespace {

WindowHandle registerEntry(std::shared_ptr<WindowEntry> entry)
{
    std::lock_guard guard(windowLock());
    WindowHandle handle;
    // Skips 0 and handles still in use, which matters once the 32-bit counter has wrapped. Test
    // and insertion happen under one lock, so no two windows get the same handle.
    do {
        handle = s_nextWindow.fetch_add(1);
    } while (handle == 0 || windows().contains(handle));
    windows()[handle] = std::move(entry);
    return handle;
}

std::shared_ptr<WindowEntry> findWindow(WindowHandle window)
{
    std::lock_guard guard(windowLock());
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : it->second;
}

} // namespace

WindowHandle registerWindow(WindowDelivery deliver, WindowSendDelivery send)
{
    auto entry = std::make_shared<WindowEntry>();
    entry->deliver = std::move(deliver);
    entry->send = std::move(send);
    return registerEntry(std::move(entry));
}

WindowHandle registerThreadWindow(ThreadId thread)
{
    auto entry = std::make_shared<WindowEntry>();
    // A thread's queue has no way to tell a sender that its message was handled.
    entry->takesSent = false;
    // Captures the id and looks the queue up at each delivery, so the handle may outlive the
    // thread. If the thread has no queue at that moment, the message is dropped.
    entry->deliver = [thread](const Message& message) {
        std::shared_ptr<detail::Waiter> waiter;
        {
            std::lock_guard guard(waitLock());
            auto it = queues().find(thread);
            if (it != queues().end())
                waiter = appendLocked(*it->second, message);
        }
        wake(waiter);
    };
    return registerEntry(std::move(entry));
}

void unregisterWindow(WindowHandle window)
{
    std::shared_ptr<WindowEntry> entry;
    {
        std::lock_guard guard(windowLock());
        auto it = windows().find(window);
        if (it == windows().end())
            return;
        entry = std::move(it->second);
        windows().erase(it);
    }
    // Waits for a delivery running in another thread. Called from within the delivery itself, it
    // gets the lock at once and returns while that delivery is still running.
    std::lock_guard delivery(entry->deliveryLock);
    // Erasing the handle does not stop a poster that had already fetched the entry; this flag
    // does, when it gets the lock.
    entry->live = false;
}

bool isWindow(WindowHandle window)
{
    std::lock_guard guard(windowLock());
    return windows().contains(window);
}

bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::shared_ptr<WindowEntry> entry;
    {
        std::lock_guard guard(windowLock());
        auto it = windows().find(window);
        if (it == windows().end())
            return false;
        entry = it->second;
    }
    // Held through the delivery, so posts to one window run one after the other, and a slow
    // delivery function holds up the other posters.
    std::lock_guard delivery(entry->deliveryLock);
    if (!entry->live)
        return false;
    entry->deliver(Message{window, message, wParam, lParam});
    return true;
}

bool sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const std::shared_ptr<WindowEntry> entry = findWindow(window);
    if (!entry || !entry->takesSent)
        return false;
    if (entry->send) {
        {
            // Only the check runs under the lock. If it were held during send, the window's thread
            // could block on it in a post or an unregister while the sender waits for that thread.
            // The window may therefore go after the check, which send reports by returning false.
            std::lock_guard delivery(entry->deliveryLock);
            if (!entry->live)
                return false;
        }
        return entry->send(Message{window, message, wParam, lParam});
    }
    std::lock_guard delivery(entry->deliveryLock);
    if (!entry->live)
        return false;
    // Without a send function the handler runs right here, so its return is the proof that the
    // message was handled.
    entry->deliver(Message{window, message, wParam, lParam});
    return true;
}

} // namespace platform
