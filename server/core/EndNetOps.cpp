/*
 * Ends a transport operation for one connection and reports how it went. The attempt is logged
 * before the call, so a trace remains even if the call does not return. A std::exception from the
 * transport becomes two red lines instead of reaching the caller.
 */
#include "server/core/EndNetOps.h"

#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"

#include <ctime>
#include <exception>

namespace hgserver {

std::string shortDate()
{
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this caller-owned structure, whereas localtime shares one buffer between
    // threads.
    std::tm local{};
    ::localtime_r(&now, &local);
    // The date takes ten characters and a NUL, so 16 bytes suffice.
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%Y", &local);
    return text;
}

void EndNetOps(NetApi& net, int16_t netId, std::string_view source)
{
    auto& log = Logger();
    const std::string id = std::to_string(netId);
    log.LogMsg("Attempting EndNetOps - source " + std::string(source) + " (connection " + id + ")");
    try {
        const int16_t result = net.EndNetworkOps(netId);
        // Without SF_DEBUG the result is dropped, even a failing one; exceptions are logged
        // regardless.
        if (!ServerFlags.isSet(SF_DEBUG))
            return;
        if (result == NR_ENDED)
            log.LogMsg("EndNetOps completed for connection " + id + ", Source was " + std::string(source) + ".");
        else
            log.LogColorMsg(LogColor::Yellow, "EndNetOps did not complete correctly.  Source was " +
                                                  std::string(source) + ", (return code = " + std::to_string(result) +
                                                  ").");
    } catch (const std::exception& failure) {
        log.LogColorMsg(LogColor::Red, shortDate() + ": An exception occurred in QVRNET trying to endnetops - source " +
                                           std::string(source) + ", netid was " + id);
        log.LogColorMsg(LogColor::Red,
                        "The exception handler describes this exception as '" + std::string(failure.what()) + "'");
    }
}

} // namespace hgserver
