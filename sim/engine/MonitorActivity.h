// The monitor document's rows of the engine's own activity, and the counter reset. A network row (HGSNET) stands
// for each signed-on session, a performance row (HGSPERF) for each verb run since the last reset; MONITOR /RESET
// clears the counters of the categories it names (/DRIVE, /USAGE, /LIBRARY, /PERFORMANCE; none: all four).
#pragma once

#include "sim/engine/CommandContext.h"
#include "sim/engine/XmlDocument.h"

namespace qnsim {

void addNetworkRows(XmlDocument& document, const CommandContext& context);
void addPerformanceRows(XmlDocument& document, const CommandContext& context);
//! MONITOR /RESET; it needs the SYSTEM privilege.
CommandReply resetMonitorCounters(CommandContext& context);

//! "1,234,567": digits with "," between groups of three.
std::string groupedDigits(uint64_t value);

} // namespace qnsim
