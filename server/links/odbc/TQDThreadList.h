// TClientThread.QDThreadList under QDListLock: the relational-database sessions of one client session. Sessions
// list themselves when they are created and unlist themselves when their thread ends.
//
// Threading: every member may be called from any thread. QDListLock is held for list operations only; a session
// that is found stays alive while its finder holds it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace hgserver {

class QDDBThread;

class TQDThreadList
{
public:
    void add(std::shared_ptr<QDDBThread> session);
    void remove(const QDDBThread* session);
    //! The session whose token equals the given one, or null. Sessions of other clients are in other lists.
    std::shared_ptr<QDDBThread> FindQDDBThread(int32_t token) const;
    std::vector<std::shared_ptr<QDDBThread>> snapshot() const;
    size_t size() const;

    //! The end of the client session: tells every session to end and waits at most bound for each. True when
    //! all have ended.
    bool endAll(std::chrono::milliseconds bound);

private:
    mutable std::mutex m_lock; // QDListLock
    std::vector<std::shared_ptr<QDDBThread>> m_sessions;
};

} // namespace hgserver
