// SPParmsList: the serial ports that port threads have opened, and the chat pseudo-port, each listed by its port
// name with its TSPParms.
//
// Threading: every member may be called from any thread; the list is touched only under SPListLock. Where a thread
// also holds QNListLock, it takes that one first.
#pragma once

#include "server/core/SerialPortDefinition.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hgserver {

class TSPParmsList
{
public:
    void add(std::string portName, std::shared_ptr<TSPParms> parms);
    //! Removes the entry of that record; true when it was listed.
    bool remove(const TSPParms* parms);
    //! The number of ports: all of them (the chat entry included) for an empty name, else those of the storage
    //! manager of exactly that name (case counts).
    int CountSerialPorts(std::string_view qnName) const;
    //! Calls fn for every entry in order, under SPListLock.
    void forEach(const std::function<void(const std::string& portName, TSPParms& parms)>& fn) const;

private:
    mutable std::mutex m_lock; // SPListLock
    std::vector<std::pair<std::string, std::shared_ptr<TSPParms>>> m_entries;
};

//! The process-wide list.
TSPParmsList& SPParmsList();

} // namespace hgserver
