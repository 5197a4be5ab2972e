// The long volume operations of the command language that the console's own-session dialogs send: EXPORT and
// IMPORT of VSETs (with /DIVIDE and /MERGE), MOVE VSET and MOVE VOLUME, RETIRE VOLUME and RECOVER VOLUME
// (VolumeOperations.cpp). Each changes the site model at once, as if the operator had answered every request:
// an exported volume leaves the model, an imported VSET joins it, a moved volume takes its new LOCATION, a retired
// one gets RETIRE in its STATE, a recovered one loses DISABLED (a preview changes nothing).
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply exportVset(CommandContext& context);
CommandReply importVset(CommandContext& context);
CommandReply moveVset(CommandContext& context);
CommandReply moveVolume(CommandContext& context);
CommandReply retireVolume(CommandContext& context);
CommandReply recoverVolume(CommandContext& context);

} // namespace qnsim::handlers
