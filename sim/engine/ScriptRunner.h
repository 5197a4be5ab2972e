// RUN HELMGATE: the storage manager's runner of the scripts on its host. The console sends the script line in
// double quotes ("RUN HELMGATE "./arkdb_backup -n -force ARKDB1"") or as bare words. Every line run is recorded
// in the site model's [scripts] section, so tests and the saved site can read what the console ran. The metadata
// backups (meta_bkup, arkdb_backup) and the journal and segment maintenance (MaintenanceScripts.h) read their
// options and need a database of the site; syscreate creates one (DatabaseCreateScript.h); any other name is not
// found on the host. With the NO_HELMGATE switch the runner itself is missing (XTCBCMD). The output is the
// runner's, line by line, ending with the script's exit status.
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

//! RUN with HELMGATE as its first parameter.
CommandReply runHelmgate(CommandContext& context);

} // namespace qnsim::handlers
