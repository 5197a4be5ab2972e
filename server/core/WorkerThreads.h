// The threads of the server's workers (client sessions, storage-manager threads, the shutdown thread): each runs
// one body and is joined once it has finished, so that the end of the server can wait for every worker before it
// frees what they share.
//
// A worker that is still running when the wait's bound is over is let go (detached). Its body holds shared
// ownership of everything it touches, so nothing it uses is freed under it.
//
// Threading: every member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace hgserver {

class WorkerThreads
{
public:
    WorkerThreads();
    //! Joins every finished worker and lets the others go.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    //! Runs body on a new thread. False when no thread could be created (the body does not run).
    bool start(std::function<void()> body);
    //! Joins the workers that have finished.
    void reapFinished();
    //! Waits at most bound until every worker has finished and joins them; the others are let go. True when all
    //! finished in time.
    bool joinAll(std::chrono::milliseconds bound);
    //! Workers started and not yet finished.
    size_t running() const;

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable finished;
        size_t running = 0;
    };
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<bool> done; // guarded by State::lock
    };

    std::shared_ptr<State> m_state;
    std::list<Worker> m_workers; // guarded by m_state->lock
};

} // namespace hgserver
