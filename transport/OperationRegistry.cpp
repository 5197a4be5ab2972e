/*
 * Keeps the operations that threads look up by NetId, and moves each NetId from reserved to listed
 * to free. reserveNetId() comes first, followed by either add() or release(); until then the
 * reservation keeps a second creation from getting the same NetId. Lookups hand out shared
 * ownership, so an operation found by one thread stays alive while another removes it.
 */
#include "transport/OperationRegistry.h"

#include "transport/TNetTCP.h"

#include <algorithm>
#include <cassert>

namespace transport {

OperationRegistry& OperationRegistry::instance()
{
    // Never destroyed: threads of operations that outlive static destruction may still look into it.
    static auto* registry = new OperationRegistry;
    return *registry;
}

std::optional<int16_t> OperationRegistry::reserveNetId()
{
    std::lock_guard guard(m_lock);
    for (int32_t attempt = 0; attempt < NetIdRange; ++attempt) {
        const auto netId = int16_t(m_nextNetId);
        // Advanced for skipped values too, so the loop tries each value once; after 31999 comes 0,
        // which is skipped, then 1.
        m_nextNetId = (m_nextNetId + 1) % NetIdRange;
        if (netId == 0 || m_listed.contains(netId) || m_reserved.contains(netId))
            continue;
        m_reserved.insert(netId);
        return netId;
    }
    return std::nullopt;
}

void OperationRegistry::release(int16_t netId)
{
    std::lock_guard guard(m_lock);
    m_reserved.erase(netId);
}

void OperationRegistry::add(std::shared_ptr<TNetTCP> operation)
{
    // Read before operation is moved into its entry; operation must not be null.
    const int16_t netId = operation->netId();
    std::lock_guard guard(m_lock);
    assert(m_reserved.contains(netId) && !m_listed.contains(netId));
    m_reserved.erase(netId);
    m_listed[netId] = Entry{m_nextOrder++, std::move(operation)};
}

std::shared_ptr<TNetTCP> OperationRegistry::find(int16_t netId) const
{
    std::shared_lock guard(m_lock);
    const auto it = m_listed.find(netId);
    return it == m_listed.end() ? nullptr : it->second.operation;
}

std::shared_ptr<TNetTCP> OperationRegistry::remove(int16_t netId)
{
    std::lock_guard guard(m_lock);
    const auto it = m_listed.find(netId);
    if (it == m_listed.end())
        return nullptr;
    // Moved out before the erase, so that erasing the entry cannot destroy the operation while the
    // lock is held.
    std::shared_ptr<TNetTCP> operation = std::move(it->second.operation);
    m_listed.erase(it);
    return operation;
}

std::vector<std::shared_ptr<TNetTCP>> OperationRegistry::removeAll()
{
    std::vector<Entry> entries;
    {
        std::lock_guard guard(m_lock);
        for (auto& [netId, entry] : m_listed)
            entries.push_back(std::move(entry));
        m_listed.clear();
    }
    // The map keeps no listing order, so it is restored from the order numbers, after the lock has
    // been released.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    std::vector<std::shared_ptr<TNetTCP>> operations;
    for (Entry& entry : entries)
        operations.push_back(std::move(entry.operation));
    return operations;
}

} // namespace transport
