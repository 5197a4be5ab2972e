/*
 * Collects a lock's items in a fixed order and leaves their layout to plainItemLines().
 */
#include "sim/engine/PlainLockLines.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"

namespace qnsim {

std::vector<std::string> plainLockLines(const Record& lock)
{
    std::vector<std::string> items;
    if (!lock.get("FILE").empty())
        items.push_back("FILE=" + text::quoted(lock.get("FILE")));
    // Unlike FILE, these are written even when empty, for example as "GROUP=".
    for (const char* name : {"FID", "GROUP", "ACCOUNT_ID"})
        items.push_back(std::string(name) + "=" + std::string(lock.get(name)));
    return plainItemLines(items);
}

} // namespace qnsim
