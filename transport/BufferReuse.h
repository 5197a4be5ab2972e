// Buffers a connection keeps from finished messages for its next ones. Allocating every message afresh costs, for a
// large one, a page fault for every page on first touch (as much as the copy itself), and for small ones, freed on
// another thread than the one that made them, a contended allocator. Each direction keeps what it has recently
// used, within a byte budget per size range, and drops it after a second without traffic, so an idle connection
// holds none.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace transport {

//! Which buffers are kept, and how many bytes and buffers of them at most (a look-up scans them).
struct KeepPolicy
{
    size_t smallest;
    size_t largest;
    size_t budget;
    size_t count;

    bool worthKeeping(size_t capacity) const { return capacity >= smallest && capacity <= largest; }
};

inline constexpr KeepPolicy SmallBuffers{1, 64 * 1024 - 1, 256 * 1024, 64};
inline constexpr KeepPolicy LargeBuffers{64 * 1024, 4 * 1024 * 1024, 8 * 1024 * 1024, 64};

//! The room to allocate for a message of needed bytes: up to 32 KB in powers of two, so that a kept buffer serves
//! messages of similar size (and stays in the small range); larger ones exactly.
inline size_t roomFor(size_t needed)
{
    constexpr size_t LargestRounded = 32 * 1024;
    return needed <= LargestRounded ? std::bit_ceil(std::max<size_t>(needed, 16)) : needed;
}

//! A kept buffer serves a message that needs at least half of it.
inline bool fits(size_t capacity, size_t needed)
{
    return needed <= capacity && capacity <= 2 * needed;
}

//! The kept buffers of one direction, small and large. Not thread-safe: its owner's lock guards it.
//! Buffer needs capacityOf(const Buffer&), found by argument lookup.
template <typename Buffer> class KeptBuffers
{
public:
    //! Keeps the buffer if it is worth keeping, dropping the oldest ones of its range beyond the budget. What is
    //! not kept is freed here.
    void keep(Buffer buffer)
    {
        const size_t capacity = capacityOf(buffer);
        if (SmallBuffers.worthKeeping(capacity))
            m_small.keep(std::move(buffer), capacity, SmallBuffers);
        else if (LargeBuffers.worthKeeping(capacity))
            m_large.keep(std::move(buffer), capacity, LargeBuffers);
    }
    //! Whether a buffer of this capacity would be kept at all.
    static bool keeps(size_t capacity)
    {
        return SmallBuffers.worthKeeping(capacity) || LargeBuffers.worthKeeping(capacity);
    }
    //! A kept buffer for needed bytes, or an empty one.
    Buffer take(size_t needed) { return needed < LargeBuffers.smallest ? m_small.take(needed) : m_large.take(needed); }
    //! Takes every kept buffer out (to be freed outside the owner's lock).
    std::vector<Buffer> release()
    {
        std::vector<Buffer> all = m_small.release();
        for (Buffer& buffer : m_large.release())
            all.push_back(std::move(buffer));
        return all;
    }

private:
    class Range
    {
    public:
        void keep(Buffer buffer, size_t capacity, const KeepPolicy& policy)
        {
            m_buffers.push_back(std::move(buffer));
            m_bytes += capacity;
            while (m_bytes > policy.budget || m_buffers.size() > policy.count) {
                m_bytes -= capacityOf(m_buffers.front());
                m_buffers.pop_front();
            }
        }
        // The newest that fits: it is the likeliest to be in cache.
        Buffer take(size_t needed)
        {
            for (auto it = m_buffers.rbegin(); it != m_buffers.rend(); ++it) {
                if (fits(capacityOf(*it), needed)) {
                    Buffer buffer = std::move(*it);
                    m_buffers.erase(std::next(it).base());
                    m_bytes -= capacityOf(buffer);
                    return buffer;
                }
            }
            return Buffer{};
        }
        std::vector<Buffer> release()
        {
            std::vector<Buffer> all(std::make_move_iterator(m_buffers.begin()),
                                    std::make_move_iterator(m_buffers.end()));
            m_buffers.clear();
            m_bytes = 0;
            return all;
        }

    private:
        std::deque<Buffer> m_buffers; // oldest first
        size_t m_bytes = 0;
    };

    Range m_small;
    Range m_large;
};

} // namespace transport
