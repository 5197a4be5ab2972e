// ClientThreadList under ClientListLock: the client sessions in order of creation, by their face (ClientSession.h).
//
// Threading: every member may be called from any thread. forEach holds ClientListLock while the function runs, as
// every broadcast to the sessions does; the function may send to sessions and log (the logger's lock comes after
// this one) but must not take ClientListLock or QNListLock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hgserver {

class ClientSession;

class TClientThreadList
{
public:
    //! Appends the session; returns the number of sessions listed afterwards.
    size_t add(std::shared_ptr<ClientSession> session);
    void remove(const ClientSession* session);
    //! The first session of that NetId (16-bit compare), or null.
    std::shared_ptr<ClientSession> find(int16_t netId) const;
    void forEach(const std::function<void(ClientSession&)>& fn) const;
    std::vector<std::shared_ptr<ClientSession>> snapshot() const;
    size_t size() const;
    bool empty() const { return size() == 0; }
    void clear();
    //! Waits until no session is listed or the limit has passed; true when the list is empty. Woken by every
    //! removal, so that a wait for the sessions to leave ends as soon as the last one has gone.
    bool waitUntilEmpty(std::chrono::milliseconds limit) const;

private:
    mutable std::mutex m_lock;                // ClientListLock
    mutable std::condition_variable m_shrunk; // signalled under m_lock whenever sessions leave the list
    std::vector<std::shared_ptr<ClientSession>> m_sessions;
};

} // namespace hgserver
