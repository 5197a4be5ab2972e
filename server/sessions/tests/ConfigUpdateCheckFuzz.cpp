// The check of a configuration update under arbitrary records: it never reads beyond the received bytes, and a
// record it accepts holds exactly the entries its counts announce.
#include "server/core/AdminRecords.h"
#include "server/sessions/AdminConfigUpdate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const std::byte> record(reinterpret_cast<const std::byte*>(data), size);
    const auto checked = hgserver::checkConfigUpdate(record);
    if (!checked.ok())
        return 0;
    const hgserver::AdminConfig& config = checked.value();
    size_t ports = 0;
    for (const auto& entry : config.entries)
        ports += entry.ports.size();
    if (static_cast<size_t>(config.head.QNCount) != config.entries.size() ||
        hgserver::adminConfigLength(config.entries.size(), ports) > size)
        std::abort();
    return 0;
}
