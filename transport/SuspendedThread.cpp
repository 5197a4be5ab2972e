#include "transport/SuspendedThread.h"

namespace transport {

namespace {

thread_local bool t_libraryThread = false;

} // namespace

bool SuspendedThread::onLibraryThread()
{
    return t_libraryThread;
}

SuspendedThread::SuspendedThread(std::function<void()> body) : m_body(std::move(body))
{
    m_thread = std::thread([this] { run(); });
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return m_threadId != 0; });
}

SuspendedThread::~SuspendedThread()
{
    cancel();
    join();
}

void SuspendedThread::run()
{
    t_libraryThread = true;
    std::shared_ptr<void> keepAlive;
    {
        std::unique_lock guard(m_lock);
        m_threadId = platform::currentThreadId();
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_state != State::Waiting; });
        if (m_state == State::Cancelled)
            return;
        keepAlive = std::move(m_keepAlive);
    }
    m_body();
    // Releasing the owner may destroy this object (then the thread was detached): nothing is touched after it.
    keepAlive.reset();
}

void SuspendedThread::start(std::shared_ptr<void> keepAlive)
{
    std::lock_guard guard(m_lock);
    if (m_state != State::Waiting)
        return;
    m_keepAlive = std::move(keepAlive);
    m_state = State::Started;
    m_changed.notify_all();
}

bool SuspendedThread::cancel()
{
    std::lock_guard guard(m_lock);
    if (m_state == State::Waiting) {
        m_state = State::Cancelled;
        m_changed.notify_all();
        return true;
    }
    return m_state == State::Cancelled;
}

void SuspendedThread::join()
{
    if (!m_thread.joinable())
        return;
    bool started = false;
    {
        std::lock_guard guard(m_lock);
        started = m_state == State::Started;
    }
    // A running body holds its owner alive, so a detached thread never outlives this object while it runs.
    if (isCurrentThread() || (started && onLibraryThread()))
        m_thread.detach();
    else
        m_thread.join();
}

bool SuspendedThread::isCurrentThread() const
{
    return m_thread.get_id() == std::this_thread::get_id();
}

} // namespace transport
