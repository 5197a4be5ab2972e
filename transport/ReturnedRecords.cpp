#include "transport/ReturnedRecords.h"

#include "transport/BufferReuse.h"

namespace transport {

void ReturnedRecords::give(std::unique_ptr<ReceivedRecord> record)
{
    ReceivedRecord* pushed = record.release();
    pushed->nextReturned = m_stack.load(std::memory_order_relaxed);
    while (!m_stack.compare_exchange_weak(pushed->nextReturned, pushed, std::memory_order_release,
                                          std::memory_order_relaxed)) {
    }
}

void ReturnedRecords::refill()
{
    // The reader is the only one that takes: it takes the whole stack, so no record it sees can change under it.
    ReceivedRecord* taken = m_stack.exchange(nullptr, std::memory_order_acquire);
    while (taken != nullptr) {
        std::unique_ptr<ReceivedRecord> record(taken);
        taken = taken->nextReturned;
        record->nextReturned = nullptr;
        if (m_cache.size() < MaxCached)
            m_cache.push_back(std::move(record));
    }
}

std::unique_ptr<ReceivedRecord> ReturnedRecords::take(uint32_t length)
{
    if (m_cache.empty())
        refill();
    for (auto it = m_cache.rbegin(); it != m_cache.rend(); ++it) {
        if (fits((*it)->capacity(), length)) {
            std::unique_ptr<ReceivedRecord> record = std::move(*it);
            m_cache.erase(std::next(it).base());
            record->reuse(length);
            return record;
        }
    }
    return nullptr;
}

void ReturnedRecords::clear()
{
    refill();
    m_cache.clear();
}

} // namespace transport
