// Every reader of what the console server sends the administration plug-in, on arbitrary bytes; a configuration
// that reads is built back into an update of the length its counts give.
#include "serveradmin/records/AdminMonitorRecords.h"
#include "serveradmin/records/AdminRecords.h"
#include "serveradmin/records/MonitorText.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    (void)hgadmin::readStatus(bytes);
    (void)hgadmin::readSignonResult(bytes);
    (void)hgadmin::readQNListNames(bytes);
    (void)hgadmin::readCallHome(bytes);
    (void)hgadmin::readStats(bytes);
    (void)hgadmin::readDebugLine(bytes);
    const auto clients = hgadmin::readClientList(bytes);
    if (hgadmin::kClientListHeaderSize + clients.size() * hgadmin::kClientEntrySize > std::max<size_t>(size, 6))
        std::abort();
    for (const auto& client : clients) {
        (void)hgadmin::logonTimeCell(client.LogonTime);
        (void)hgadmin::clientPortsCell(client);
    }
    if (const auto config = hgadmin::readConfigReply(bytes)) {
        size_t ports = 0;
        for (const auto& entry : config->Entries)
            ports += entry.Ports.size();
        if (hgadmin::buildConfigUpdate(*config).size() != hgadmin::configLength(config->Entries.size(), ports) ||
            hgadmin::configLength(config->Entries.size(), ports) > size)
            std::abort();
    }
    return 0;
}
