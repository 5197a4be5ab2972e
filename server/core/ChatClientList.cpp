/*
 * Keeps an ordered vector of attach slots behind one mutex, which every operation holds until it
 * returns. When one window leaves, its slot is matched by NetId and FormId together; when a
 * session ends, NetId alone selects all its slots.
 */
#include "server/core/ChatClientList.h"

#include <algorithm>

namespace hgserver {

void TChatClientList::add(TPortSlot member)
{
    std::lock_guard guard(m_lock);
    // Duplicates are not filtered: a slot added twice is listed twice, and remove then takes out
    // only the earlier entry.
    m_members.push_back(member);
}

bool TChatClientList::remove(TPortSlot member)
{
    std::lock_guard guard(m_lock);
    const auto at = std::find_if(m_members.begin(), m_members.end(), [member](const TPortSlot& listed) {
        return listed.NetId == member.NetId && listed.FormId == member.FormId;
    });
    if (at == m_members.end())
        return false;
    m_members.erase(at);
    return true;
}

size_t TChatClientList::releaseSession(uint16_t netId)
{
    std::lock_guard guard(m_lock);
    return std::erase_if(m_members, [netId](const TPortSlot& listed) { return listed.NetId == netId; });
}

size_t TChatClientList::size() const
{
    std::lock_guard guard(m_lock);
    return m_members.size();
}

void TChatClientList::forEach(const std::function<void(const TPortSlot&)>& fn) const
{
    std::lock_guard guard(m_lock);
    for (const TPortSlot& member : m_members)
        fn(member);
}

void TChatClientList::clear()
{
    std::lock_guard guard(m_lock);
    m_members.clear();
}

} // namespace hgserver
