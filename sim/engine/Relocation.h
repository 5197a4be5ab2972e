// RELOCATE "<mask>" /TO_VSET=<vset> [/TO_FSET=<fset>|*] with the selection qualifiers of VersionSelection.h and
// /WAIT, /REPORT: the versions chosen move to the destination VSET and FSET ("*": the VSET's first FSET), their
// extents onto the VSET's first volume. A version locked by another account is left where it is and named; one
// already in the destination is left alone. With /REPORT the answer names each version moved (Relocation.cpp).
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply relocate(CommandContext& context);

} // namespace qnsim::handlers
