// Small records that the caller has returned, on their way back to the connection's reader for its next messages.
// The reader allocates every record and, without this, the caller's thread would free them: an allocator serving
// two threads that way takes a contended lock for nearly every message. FreeRecv pushes a record from any thread
// without a lock; when the reader's own cache has none that fits, it takes all of them at once, keeps the newest
// ones up to a bound and frees the older ones itself, so that records of sizes no longer sent do not stay.
//
// Threading: give() from any thread; take() and the cache only on the reader's thread; clear() when neither runs
// (after the reader has ended) or on the reader's thread.
#pragma once

#include "transport/ReceivedRecord.h"

#include <atomic>
#include <deque>
#include <memory>

namespace transport {

class ReturnedRecords
{
public:
    ReturnedRecords() = default;
    ~ReturnedRecords() { clear(); }
    ReturnedRecords(const ReturnedRecords&) = delete;
    ReturnedRecords& operator=(const ReturnedRecords&) = delete;

    //! A returned record goes back (any thread).
    void give(std::unique_ptr<ReceivedRecord> record);
    //! A record for length bytes from the returned ones, or null (reader's thread).
    std::unique_ptr<ReceivedRecord> take(uint32_t length);
    //! Frees every record held (reader's thread, or once the reader has ended).
    void clear();

private:
    // Enough for a caller that holds a few dozen small records at a time; older ones are freed.
    static constexpr size_t MaxCached = 64;

    void refill();
    std::unique_ptr<ReceivedRecord> takeCached(uint32_t length);

    std::atomic<ReceivedRecord*> m_stack{nullptr};       // returned, not yet taken; owning
    std::deque<std::unique_ptr<ReceivedRecord>> m_cache; // reader only; newest last
};

} // namespace transport
