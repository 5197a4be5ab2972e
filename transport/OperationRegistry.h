// The process-wide list of network operations (NetOpsList under NetOpsLock) and NetId allocation.
//
// NetIds run 1 to 31999 and wrap: a new operation takes the counter and increments it (also when its creation then
// fails), and the value modulo 32000 is its NetId, except that 0 (which callers read as failure) and every NetId
// still listed or being set up are skipped, so that no export can reach an older operation in place of a new one.
//
// Threading: every member may be called from any thread; NetOpsLock is held only for the list itself, never while
// an operation is created, used or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace transport {

class TNetTCP;

class OperationRegistry
{
public:
    //! The one registry of the process; it lives until the process ends.
    static OperationRegistry& instance();

    //! A NetId for an operation about to be created; std::nullopt when every NetId is in use.
    std::optional<int16_t> reserveNetId();
    //! Gives back a reserved NetId whose operation will not be listed.
    void release(int16_t netId);
    //! Lists the operation of a reserved NetId.
    void add(std::shared_ptr<TNetTCP> operation);
    std::shared_ptr<TNetTCP> find(int16_t netId) const;
    //! Unlists the operation; null when none has this NetId.
    std::shared_ptr<TNetTCP> remove(int16_t netId);
    //! Unlists every operation, in the order they were listed.
    std::vector<std::shared_ptr<TNetTCP>> removeAll();

    static constexpr int32_t NetIdRange = 32000;

private:
    OperationRegistry() = default;

    struct Entry
    {
        uint64_t order = 0;
        std::shared_ptr<TNetTCP> operation;
    };

    mutable std::shared_mutex m_lock;            // NetOpsLock; lookups share it
    int32_t m_nextNetId = 1;                     // the counter modulo 32000; guarded by m_lock
    uint64_t m_nextOrder = 0;                    // guarded by m_lock
    std::unordered_map<int16_t, Entry> m_listed; // guarded by m_lock
    std::unordered_set<int16_t> m_reserved;      // guarded by m_lock
};

} // namespace transport
