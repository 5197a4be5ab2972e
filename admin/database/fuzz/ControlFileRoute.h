// The loader-control-file wizards' part of the database dialogs' reply fuzz target: a reply row read as a subspace
// row, index names and segment tags, and, when the wizards' checks let them through, the control files written
// from them; a file whose lines are not all ended by CR LF, or a merge tag outside its quotes, ends the run.
#pragma once

#include "admin/database/SQLReply.h"

namespace arkadmin::database::fuzz {

void useControlFileRow(const Row& row);

} // namespace arkadmin::database::fuzz
