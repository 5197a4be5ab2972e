// TQNThread.QDSessionCount as the relational-database sessions see it: the number of open relational-database
// connections to one storage manager, held against its MaxQDSessions by the connect handler.
//
// Threading: every member may be called from any thread; the count changes atomically and never goes below 0.
#pragma once

#include <atomic>
#include <cstdint>

namespace hgserver {

class QDSessionCounter
{
public:
    virtual ~QDSessionCounter() = default;
    //! One more open connection.
    virtual void add() = 0;
    //! One connection fewer; a count of 0 stays 0.
    virtual void subtract() = 0;
    virtual int16_t value() const = 0;
};

//! A counter of its own, for a storage-manager thread to hold.
class AtomicQDSessionCounter final : public QDSessionCounter
{
public:
    void add() override { m_count.fetch_add(1); }
    void subtract() override
    {
        int16_t count = m_count.load();
        while (count > 0 && !m_count.compare_exchange_weak(count, static_cast<int16_t>(count - 1))) {
        }
    }
    int16_t value() const override { return m_count.load(); }

private:
    std::atomic<int16_t> m_count{0};
};

} // namespace hgserver
