/*
 * Holds shared ownership of the listed records in one vector behind one mutex, so a record lives
 * at least until remove takes it out.
 */
#include "server/core/SerialPortList.h"

#include <algorithm>

namespace hgserver {

void TSPParmsList::add(std::string portName, std::shared_ptr<TSPParms> parms)
{
    std::lock_guard guard(m_lock);
    m_entries.emplace_back(std::move(portName), std::move(parms));
}

bool TSPParmsList::remove(const TSPParms* parms)
{
    std::lock_guard guard(m_lock);
    // Matches the address of the record, not the port name, so entries that share a name stay
    // distinct.
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [parms](const auto& entry) { return entry.second.get() == parms; });
    if (at == m_entries.end())
        return false;
    m_entries.erase(at);
    return true;
}

int TSPParmsList::CountSerialPorts(std::string_view qnName) const
{
    std::lock_guard guard(m_lock);
    if (qnName.empty())
        return static_cast<int>(m_entries.size());
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [qnName](const auto& entry) { return entry.second->QNName == qnName; }));
}

void TSPParmsList::forEach(const std::function<void(const std::string& portName, TSPParms& parms)>& fn) const
{
    // The mutex is not recursive and stays locked during the callbacks: fn must not call a member
    // of this list.
    std::lock_guard guard(m_lock);
    for (const auto& [portName, parms] : m_entries)
        fn(portName, *parms);
}

TSPParmsList& SPParmsList()
{
    static TSPParmsList list;
    return list;
}

} // namespace hgserver
