// The system operations of the command language that the administration console's system dialogs send:
// CHECKPOINT, NEWLOG, RESERVE SYSTEM, MESSAGE, SHUTDOWN and MIGRATE (SystemOperations.cpp). Their state lives in
// the site model's [operations] section (reservation, welcome message, pending shutdown, log versions, the last
// checkpoint) and every message sent is recorded in its [messages] section, so tests and the saved site can read
// what the console asked for. "MIGRATION_REQUIRED = NO" in [system] makes a performance-buffer migration answer
// that none is needed.
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply checkpoint(CommandContext& context);
CommandReply newLog(CommandContext& context);
CommandReply reserveSystem(CommandContext& context);
CommandReply message(CommandContext& context);
CommandReply shutdown(CommandContext& context);
CommandReply migrate(CommandContext& context);

} // namespace qnsim::handlers
