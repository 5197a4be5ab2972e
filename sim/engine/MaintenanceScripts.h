// The journal and segment maintenance scripts of the storage manager's host, as RUN HELMGATE runs them: the journal
// archive and purge (arkjou_archive), the journal cycle (arkjou_cycle) and the segment delete (arkseg_delete). Each
// reads its options, needs a database of the site as its last word, and answers a few lines naming what it did,
// ending with the script's exit status (0 done, 1 no such database, 2 an option it does not know or no database).
#pragma once

#include "sim/engine/CommandContext.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim::handlers {

//! The script's output lines, or std::nullopt when the name is none of the three.
std::optional<std::vector<std::string>> runMaintenanceScript(const CommandContext& context, const std::string& name,
                                                             const std::vector<std::string_view>& words);

} // namespace qnsim::handlers
