// A thread that exists before it may run, as a thread created suspended: creating it is the step that can fail
// (no resources), starting it cannot. start() hands the body a reference that keeps its owner alive while it runs,
// so that an owner ended from the thread itself (a delivery function that ends its own operation) is freed only
// when the body returns.
//
// Threading: start(), cancel() and join() may be called from any thread. join() detaches instead of waiting when it
// is called on the thread itself, or on any library thread while the body may be running: such a caller may be
// inside a window's delivery function, and the awaited thread may be waiting to deliver to the same window.
#pragma once

#include "platform/ThreadMessages.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace transport {

class SuspendedThread
{
public:
    //! Creates the thread, which waits for start() or cancel(). Throws std::system_error when it cannot be made.
    explicit SuspendedThread(std::function<void()> body);
    //! Cancels the thread if it was never started, then joins it (or detaches it when called on the thread).
    ~SuspendedThread();
    SuspendedThread(const SuspendedThread&) = delete;
    SuspendedThread& operator=(const SuspendedThread&) = delete;

    //! Lets the body run, holding keepAlive until it returns. Does nothing after cancel().
    void start(std::shared_ptr<void> keepAlive);
    //! A thread not yet started will never run its body. False when it had been started already.
    bool cancel();
    //! Waits for the thread to end, or detaches it (see above).
    void join();
    bool isCurrentThread() const;
    //! True on a thread made by this class.
    static bool onLibraryThread();
    //! The thread's id as the platform layer names threads.
    platform::ThreadId threadId() const { return m_threadId; }

private:
    enum class State
    {
        Waiting,
        Started,
        Cancelled,
    };
    void run();

    std::function<void()> m_body;
    std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Waiting;    // guarded by m_lock
    std::shared_ptr<void> m_keepAlive; // guarded by m_lock; handed to the thread by start()
    platform::ThreadId m_threadId = 0; // set by the thread before the constructor returns
    std::thread m_thread;              // last: the thread uses the members above
};

} // namespace transport
