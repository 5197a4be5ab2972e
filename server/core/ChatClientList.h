// ChatClientList under ChatLock: the members of the chat pseudo-port, one attach slot { NetId, FormId } per chat
// window in order of attach. A session may stand in it once per chat window.
//
// Threading: every member may be called from any thread. forEach holds ChatLock while the function runs (the chat
// text is sent under it); the function may send to the transport and log, but must not take ChatLock again.
#pragma once

#include "server/core/SerialPortRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace hgserver {

class TChatClientList
{
public:
    void add(TPortSlot member);
    //! Removes the first entry of exactly that window; false when there is none.
    bool remove(TPortSlot member);
    //! Removes every entry of a session that has ended; returns how many.
    size_t releaseSession(uint16_t netId);
    size_t size() const;
    void forEach(const std::function<void(const TPortSlot&)>& fn) const;
    void clear();

private:
    mutable std::mutex m_lock; // ChatLock
    std::vector<TPortSlot> m_members;
};

} // namespace hgserver
