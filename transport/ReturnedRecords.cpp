#include "transport/ReturnedRecords.h"

#include "transport/BufferReuse.h"

#include <vector>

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
    // The stack holds the newest first; they go behind what the cache holds, in the order they were returned.
    ReceivedRecord* taken = m_stack.exchange(nullptr, std::memory_order_acquire);
    std::vector<std::unique_ptr<ReceivedRecord>> newestFirst;
    while (taken != nullptr) {
        newestFirst.emplace_back(taken);
        taken = taken->nextReturned;
        newestFirst.back()->nextReturned = nullptr;
    }
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        m_cache.push_back(std::move(*it));
    while (m_cache.size() > MaxCached)
        m_cache.pop_front();
}

std::unique_ptr<ReceivedRecord> ReturnedRecords::takeCached(uint32_t length)
{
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

std::unique_ptr<ReceivedRecord> ReturnedRecords::take(uint32_t length)
{
    if (std::unique_ptr<ReceivedRecord> record = takeCached(length))
        return record;
    refill();
    return takeCached(length);
}

void ReturnedRecords::clear()
{
    refill();
    m_cache.clear();
}

} // namespace transport
