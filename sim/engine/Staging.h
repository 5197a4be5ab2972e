// STAGE "<file>" [/GROUP=] [/VERSION=] [/SPECIAL]: queues the transfer of the version's extents (with /SPECIAL only
// the special ones) to the performance buffer. The simulated transfer is done at once: the version is BUFFERED.
// The answer is the queued line, with or without /REPORT, as the console shows it (Staging.cpp).
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply stage(CommandContext& context);

} // namespace qnsim::handlers
