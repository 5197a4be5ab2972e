// The write-back of the performance buffer (WriteBack.cpp): BACKUP [/DRIVES=<n>|<n>P] [/ALL] queues the copying
// of new file extents from the performance buffer to their primary FSETs on n drives, or on n percent of them
// (1 to 100); without /DRIVES= on every drive. /ALL (from release 5.4) takes the non-deleted, software-disabled
// extents too. The request queued is kept in the site model's [operations] section as WRITE_BACK, and the answer
// is one line saying it was queued.
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply writeBack(CommandContext& context);

} // namespace qnsim::handlers
