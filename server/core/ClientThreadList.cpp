/*
 * Holds the listed sessions by shared pointer behind one mutex, so a session taken off the list
 * lives on while a caller still keeps a pointer from find or snapshot. Removal goes by object
 * address, lookup by NetId. remove and clear signal the condition variable on which waitUntilEmpty
 * sleeps.
 */
#include "server/core/ClientThreadList.h"

#include "server/core/ClientSession.h"

#include <algorithm>

namespace hgserver {

size_t TClientThreadList::add(std::shared_ptr<ClientSession> session)
{
    std::lock_guard guard(m_lock);
    m_sessions.push_back(std::move(session));
    return m_sessions.size();
}

void TClientThreadList::remove(const ClientSession* session)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_sessions, [session](const auto& listed) { return listed.get() == session; });
    m_shrunk.notify_all();
}

std::shared_ptr<ClientSession> TClientThreadList::find(int16_t netId) const
{
    std::lock_guard guard(m_lock);
    for (const auto& session : m_sessions) {
        if (session->NetId == netId)
            return session;
    }
    return nullptr;
}

void TClientThreadList::forEach(const std::function<void(ClientSession&)>& fn) const
{
    std::lock_guard guard(m_lock);
    for (const auto& session : m_sessions)
        fn(*session);
}

std::vector<std::shared_ptr<ClientSession>> TClientThreadList::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_sessions;
}

size_t TClientThreadList::size() const
{
    std::lock_guard guard(m_lock);
    return m_sessions.size();
}

void TClientThreadList::clear()
{
    std::lock_guard guard(m_lock);
    m_sessions.clear();
    m_shrunk.notify_all();
}

bool TClientThreadList::waitUntilEmpty(std::chrono::milliseconds limit) const
{
    std::unique_lock guard(m_lock);
    // The lock is given up while waiting, so remove and clear can get in. An already empty list
    // returns true at once; on timeout the result is the state at that moment.
    return m_shrunk.wait_for(guard, limit, [this] { return m_sessions.empty(); });
}

} // namespace hgserver
