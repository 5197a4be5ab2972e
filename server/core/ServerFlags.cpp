/*
 * Defines the flag word and its masked update.
 */
#include "server/core/ServerFlags.h"

namespace hgserver {

constinit ServerFlagWord ServerFlags;

uint32_t ServerFlagWord::replaceOptionBits(uint32_t newBits)
{
    uint32_t old = m_bits.load();
    // A failed exchange reloads old, so state bits changed meanwhile survive.
    while (!m_bits.compare_exchange_weak(old, (old & ~SF_OPTION_BITS) | (newBits & SF_OPTION_BITS))) {
    }
    return old;
}

} // namespace hgserver
