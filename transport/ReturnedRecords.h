// Small records that the caller has returned, on their way back to the connection's reader for its next messages.
// The reader allocates every record and, without this, the caller's thread would free them: an allocator serving
// two threads that way takes a contended lock for nearly every message. FreeRecv pushes a record from any thread
// without a lock; the reader takes all of them at once when its own cache is empty, keeps a bounded number and
// frees the rest itself.
//
// Threading: give() from any thread; take() and the cache only on the reader's thread; clear() when neither runs
// (after the reader has ended) or on the reader's thread.
#pragma once

#include "transport/ReceivedRecord.h"

#include <atomic>
#include <memory>
#include <vector>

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
    // Enough for a caller that holds a few hundred small records at a time; more are freed.
    static constexpr size_t MaxCached = 256;

    void refill();

    std::atomic<ReceivedRecord*> m_stack{nullptr};        // returned, not yet taken; owning
    std::vector<std::unique_ptr<ReceivedRecord>> m_cache; // reader only; newest last
};

} // namespace transport
