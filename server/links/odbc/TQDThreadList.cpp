/*
 * Keeps shared owners of the sessions in a vector behind one mutex. Lookups and snapshots hand out
 * further owners, so a session stays usable after the lock is released, even if it is unlisted
 * meanwhile.
 */
#include "server/links/odbc/TQDThreadList.h"

#include "server/links/odbc/QDDBThread.h"

#include <algorithm>

namespace hgserver {

void TQDThreadList::add(std::shared_ptr<QDDBThread> session)
{
    std::lock_guard guard(m_lock);
    m_sessions.push_back(std::move(session));
}

void TQDThreadList::remove(const QDDBThread* session)
{
    // Locals are destroyed in reverse order, so this must stay declared above the guard.
    std::shared_ptr<QDDBThread> removed; // released after the lock, in case it is the last holder
    std::lock_guard guard(m_lock);
    const auto at =
        std::find_if(m_sessions.begin(), m_sessions.end(),
                     [session](const std::shared_ptr<QDDBThread>& listed) { return listed.get() == session; });
    if (at != m_sessions.end()) {
        removed = std::move(*at);
        m_sessions.erase(at);
    }
}

std::shared_ptr<QDDBThread> TQDThreadList::FindQDDBThread(int32_t token) const
{
    if (token == 0) // the token of a session whose connection has never opened
        return nullptr;
    std::lock_guard guard(m_lock);
    for (const std::shared_ptr<QDDBThread>& session : m_sessions) {
        if (session->token() == token)
            return session;
    }
    return nullptr;
}

std::vector<std::shared_ptr<QDDBThread>> TQDThreadList::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_sessions;
}

size_t TQDThreadList::size() const
{
    std::lock_guard guard(m_lock);
    return m_sessions.size();
}

bool TQDThreadList::endAll(std::chrono::milliseconds bound)
{
    // Works on a copy: an ending session unlists itself through remove, which needs the lock.
    const std::vector<std::shared_ptr<QDDBThread>> sessions = snapshot();
    for (const std::shared_ptr<QDDBThread>& session : sessions)
        session->stop();
    bool allEnded = true;
    // The wait stands left of && so that it still runs after an earlier session has failed to end.
    // Three sessions can take three times the bound.
    for (const std::shared_ptr<QDDBThread>& session : sessions)
        allEnded = session->waitForEnd(bound) && allEnded;
    return allEnded;
}

} // namespace hgserver
