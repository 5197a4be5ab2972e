// LabelJobQueue: label-printer jobs run strictly one after another, in the order of their requests. The running
// job is the first of the queue; when it ends it posts WM_LABELJOBDONE to the main server thread, whose handler
// (LabelJobDone) removes it and starts the next one.
//
// Threading: Lblprt runs on client session threads, LabelJobDone on the main thread, forEachJob on the shutdown
// thread; the queue is touched only under LabelQueueLock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace hgserver {

//! Posted by a label job that has ended to the main server thread, whose handler calls LabelJobDone.
inline constexpr uint32_t WM_LABELJOBDONE = 1433;

//! One label-printer job as the queue sees it: created held, started by the queue.
class LabelJob
{
public:
    virtual ~LabelJob() = default;
    //! Lets the held job run. Called once, under the queue's lock.
    virtual void start() = 0;
    //! Tells the job to end without an answer (the server stops). Any thread, any time, under the queue's lock.
    virtual void stop() = 0;
};

class TLabelJobQueue
{
public:
    using JobFactory = std::function<std::shared_ptr<LabelJob>()>;

    //! Queues the job that the factory makes; starts it when it is the only one, otherwise logs the queue count.
    void Lblprt(const JobFactory& makeJob);
    //! The first job has ended: removes it and, unless the server is stopping, starts the next one.
    void LabelJobDone();
    //! Calls fn for every queued job, the running one first, under the queue's lock (the shutdown's signal).
    void forEachJob(const std::function<void(LabelJob&)>& fn);
    size_t size() const;
    //! Drops every job (the end of the server, after the jobs were stopped).
    void clear();

private:
    mutable std::mutex m_lock; // LabelQueueLock
    std::deque<std::shared_ptr<LabelJob>> m_jobs;
};

//! The process-wide queue.
TLabelJobQueue& LabelJobQueue();

} // namespace hgserver
