// The library-wide state: the keys of every attach and their workers, in attach order, under one lock. An entry
// stays when its worker is detached or ends, keeping the worker's state, so a late call finds that state rather
// than a freed worker. The state is made when the library is loaded and never destroyed (the library is never
// unloaded), so a worker still running at process end touches nothing freed.
#pragma once

#include "actlog/TALogThrd.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace actlog2 {

class Library
{
public:
    //! The library's state, or null when it could not be made at load.
    static Library* instance();

    std::mutex lock;
    std::vector<uintptr_t> KeyList;                     // guarded by lock
    std::vector<std::shared_ptr<TALogThrd>> ThreadList; // guarded by lock; entry i is the worker of KeyList[i]

    //! The worker of the first entry of the key, or null (call under the lock).
    std::shared_ptr<TALogThrd> find(uintptr_t key) const;
    //! The position of the first entry of the key, or -1 (call under the lock).
    ptrdiff_t position(uintptr_t key) const;
};

} // namespace actlog2
