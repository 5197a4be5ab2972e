// Loading blank volumes into a library: MIGRATE /BLANKS=<n> <library> [/MEDIA=<m>] asks the operator, through
// operator messages, for one blank cartridge after another. Each prompt is a request with a four-digit reply id
// that names the library and the volume id the cartridge gets (AS "<id>", the next free id of the media):
// CONSOLE /REPLY=<id> C adds the volume to the library's free pool and asks for the next, E ends the loads with
// the notice "BLANK VOLUME LOADS ENDED"; the loads also end after the n-th volume.
//
// Fixture switches: LOAD_FAULTS (message ids raised in turn after a C, in place of the next step; a C to one
// tries the same cartridge again), LOAD_PRELABELED (XROLDP prompts for pre-labeled cartridges in place of
// XROLDB) and LOAD_SILENT (the command is taken and no message follows).
//
// The run's state travels on its messages (LOAD_* fields), so a reply needs nothing but the answered message.
#pragma once

#include "sim/engine/CommandContext.h"
#include "sim/engine/Record.h"

#include <string_view>

namespace qnsim {

//! Takes the answer to an operator message: for a blank-load message, raises what comes next (the engine sends
//! messages marked due after the command); any other message is left alone.
void continueBlankLoad(CommandContext& context, const Record& answered, std::string_view answer);

} // namespace qnsim
