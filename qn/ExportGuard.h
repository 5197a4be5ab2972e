// The frame of every exported call: nothing the body throws leaves the library; running out of memory is
// LQNRC_NO_MEMORY, anything else a request that did not complete.
#pragma once

#include "qn/Lqn.h"

#include <cstdint>
#include <new>

namespace qn {

template <typename Body> int32_t guarded(Body body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return LQNRC_NO_MEMORY;
    } catch (...) {
        return LQNRC_NOT_COMPLETED;
    }
}

} // namespace qn
