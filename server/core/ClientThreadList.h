// ClientThreadList under ClientListLock: the client sessions in order of creation.
//
// Threading: every member may be called from any thread. forEach holds ClientListLock while the function runs, as
// every broadcast to the sessions does; the function may send to sessions and log (the logger's lock comes after
// this one) but must not take ClientListLock or QNListLock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hgserver {

class TClientThread;

class TClientThreadList
{
public:
    //! Appends the session; returns the number of sessions listed afterwards.
    size_t add(std::shared_ptr<TClientThread> session);
    void remove(const TClientThread* session);
    //! The first session of that NetId (16-bit compare), or null.
    std::shared_ptr<TClientThread> find(int16_t netId) const;
    void forEach(const std::function<void(TClientThread&)>& fn) const;
    std::vector<std::shared_ptr<TClientThread>> snapshot() const;
    size_t size() const;
    bool empty() const { return size() == 0; }
    void clear();

private:
    mutable std::mutex m_lock; // ClientListLock
    std::vector<std::shared_ptr<TClientThread>> m_sessions;
};

} // namespace hgserver
