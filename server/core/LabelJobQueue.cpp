/*
 * Runs jobs one at a time from a deque whose front is the running job. Adding to an empty queue
 * starts the job at once; otherwise it waits until LabelJobDone has removed those before it.
 * LabelJobDone pops the front unchecked, so it must be called once per ended job.
 */
#include "server/core/LabelJobQueue.h"

#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"

#include <new>
#include <string>

namespace hgserver {

void TLabelJobQueue::Lblprt(const JobFactory& makeJob)
{
    std::shared_ptr<LabelJob> job;
    try {
        // The job is made before the lock is taken, so a slow factory does not block the queue.
        job = makeJob();
    } catch (const std::bad_alloc&) {
    }
    if (!job) {
        Logger().LogColorMsg(LogColor::Red, "Could not allocate memory.  Function terminated (26)");
        Logger().LogAllocFailure("Lblprt26");
        return;
    }
    std::lock_guard guard(m_lock);
    m_jobs.push_back(job);
    if (m_jobs.size() == 1)
        job->start();
    else
        Logger().LogMsg("Queued a label printer thread.  Count is " + std::to_string(m_jobs.size()));
}

void TLabelJobQueue::LabelJobDone()
{
    std::lock_guard guard(m_lock);
    // A completion that arrives after clear() finds nothing and is ignored.
    if (m_jobs.empty())
        return;
    m_jobs.pop_front();
    if (!ServerFlags.isSet(SF_STOPPING) && !m_jobs.empty())
        m_jobs.front()->start();
}

void TLabelJobQueue::forEachJob(const std::function<void(LabelJob&)>& fn)
{
    // The mutex is not recursive, so fn must not call back into this queue.
    std::lock_guard guard(m_lock);
    for (const auto& job : m_jobs)
        fn(*job);
}

size_t TLabelJobQueue::size() const
{
    std::lock_guard guard(m_lock);
    return m_jobs.size();
}

void TLabelJobQueue::clear()
{
    std::deque<std::shared_ptr<LabelJob>> jobs;
    {
        std::lock_guard guard(m_lock);
        jobs.swap(m_jobs);
    }
    // Released outside the lock: a job's end may post to the queue's owner.
}

TLabelJobQueue& LabelJobQueue()
{
    static TLabelJobQueue queue;
    return queue;
}

} // namespace hgserver
