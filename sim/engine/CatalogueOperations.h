// The catalogue operations on volumes and VSETs that the administration console's confirm dialogs run in a task
// window (CatalogueOperations.cpp):
// - UNCATALOG VOLUME <id> [/NOREMOVE] [/NOARCHIVED]: the extents on the volume leave the catalogue (a version left
//   without extents goes, and a file left without versions); the volume is UNCATALOGED. /NOREMOVE refuses a volume
//   that holds file extents; /NOARCHIVED clears the archive flag of the versions touched that remain.
// - UNCATALOG VSET "<name>" [/NOREMOVE] [/NOARCHIVED]: the same for every file of the VSET and all its volumes.
// - CATALOG VSET <name>: the VSET's volumes are CATALOGED again.
// - ERASE VOLUME <id>, ERASE VSET "<name>": the volumes' space is freed; a volume that still holds catalogued
//   file extents is refused (uncatalog it first).
// - VALIDATE VOLUME <id> [/MAX_ERRORS=<n>]: the extents on the volume are counted as read; LAST_VALIDATED records it.
// Each accepts /WAIT, /NOCONFIRM and /REPORT; with /REPORT the answer says what was done.
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply uncatalogVolume(CommandContext& context);
CommandReply uncatalogVset(CommandContext& context);
CommandReply catalogVset(CommandContext& context);
CommandReply eraseVolume(CommandContext& context);
CommandReply eraseVset(CommandContext& context);
CommandReply validateVolume(CommandContext& context);

} // namespace qnsim::handlers
