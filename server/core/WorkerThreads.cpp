/*
 * Runs each body on its own thread and follows it through a counter and a done flag, both guarded
 * by the lock in State. A thread reports its end there, reapFinished joins the flagged ones, and
 * joinAll waits for the counter to reach zero before it reaps. Every thread shares ownership of
 * State, so a detached one can still report after this object is gone.
 */
#include "server/core/WorkerThreads.h"

#include <system_error>
#include <vector>

namespace hgserver {

WorkerThreads::WorkerThreads() : m_state(std::make_shared<State>()) {}

WorkerThreads::~WorkerThreads()
{
    // A zero bound does not wait for running bodies. Each thread must still be joined or detached,
    // since destroying a joinable std::thread ends the process.
    joinAll(std::chrono::milliseconds(0));
}

bool WorkerThreads::start(std::function<void()> body)
{
    auto done = std::make_shared<bool>(false);
    std::lock_guard guard(m_state->lock);
    try {
        // The thread is created under the lock, so that it cannot report its end before it is listed.
        std::thread thread([state = m_state, done, body = std::move(body)]() mutable {
            body();
            body = nullptr; // what the body held is released before the end is reported
            std::lock_guard finishing(state->lock);
            *done = true;
            --state->running;
            state->finished.notify_all();
        });
        // Counted only once the thread exists, so a failed creation leaves nothing for joinAll to
        // wait for.
        ++m_state->running;
        m_workers.push_back(Worker{std::move(thread), std::move(done)});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WorkerThreads::reapFinished()
{
    std::vector<std::thread> finished;
    {
        std::lock_guard guard(m_state->lock);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (*it->done) {
                finished.push_back(std::move(it->thread));
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joining after the lock is released lets start and running go on meanwhile.
    for (std::thread& thread : finished)
        thread.join();
}

bool WorkerThreads::joinAll(std::chrono::milliseconds bound)
{
    bool allFinished = false;
    {
        std::unique_lock guard(m_state->lock);
        allFinished = m_state->finished.wait_for(guard, bound, [this] { return m_state->running == 0; });
    }
    // Reaping comes before the detach below, so that workers which did finish are joined even when
    // the wait ran out.
    reapFinished();
    if (!allFinished) {
        std::lock_guard guard(m_state->lock);
        for (Worker& worker : m_workers)
            worker.thread.detach();
        m_workers.clear();
    }
    return allFinished;
}

size_t WorkerThreads::running() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->running;
}

} // namespace hgserver
