/*
 * Draws random 32-bit values under one process-wide lock until one is neither 0 nor in the set of
 * those already issued, which only grows.
 */
#include "server/links/serial/PortHandles.h"

#include <mutex>
#include <random>
#include <unordered_set>

namespace hgserver {

int32_t newPortHandle()
{
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}()};
    static std::unordered_set<int32_t> issued;
    std::lock_guard guard(lock);
    for (;;) {
        const auto handle = static_cast<int32_t>(generator());
        if (handle != 0 && issued.insert(handle).second)
            return handle;
    }
}

} // namespace hgserver
