// CREATE PRIMARY "<name or mask>" /DIRECTORY=ARCHIVE|BACKUP [/FID] /TO_VSET=<primary vset> [/TO_FSET=<fset>|*]
// with /GROUP=, /VSET=, /FSET=, /VERSION=, /WAIT, /REPORT: each chosen version that holds a copy in that directory
// gains a primary copy in the destination (a PRIMARY VSET): PRIMARY joins its COPIES and an extent on the VSET's
// first volume is added. With /FID the parameter is a file id ("12.2"), the group and version are not asked for.
// A version that already has a primary copy is named and left (PrimaryCopies.cpp).
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply createPrimary(CommandContext& context);

} // namespace qnsim::handlers
