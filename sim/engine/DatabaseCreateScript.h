// The host script syscreate, run through RUN HELMGATE: "./syscreate [-j] <name>" creates a relational database of
// the site, a [database <name>] record (JOURNALING YES with -j). Its output lines are the progress of the real
// script as far as the console reads them: one of them names the creation of the sysdbauth table; a database that
// exists already gives a line holding "dbcr_error" instead.
#pragma once

#include "sim/engine/CommandContext.h"

#include <string>
#include <string_view>
#include <vector>

namespace qnsim::handlers {

//! The output lines of the script for its words (the first is the script's own name); the exit line last.
std::vector<std::string> createDatabaseScript(CommandContext& context, const std::vector<std::string_view>& words);

} // namespace qnsim::handlers
