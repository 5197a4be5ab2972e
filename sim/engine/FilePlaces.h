// Where a file version's copies lie, as SHOW FILE filters by it: the directories holding a copy (/DIRECTORY=,
// /[NO]PRIMARY_EXISTS, /[NO]BACKUP_EXISTS, /[NO]ARCHIVE_EXISTS) and the level of its volumes (/LEVEL=).
#pragma once

#include "sim/engine/Qualifiers.h"
#include "sim/engine/Record.h"
#include "sim/engine/SiteModel.h"

namespace qnsim {

//! Whether a flattened version passes the place qualifiers. A version's copies are the directories of its COPIES
//! field ("PRIMARY,BACKUP"); without one, the single copy in its VSET's directory. Its level is the first letter of
//! its volumes' LOCATION: F (fixed drive), L (library) or S (shelf); one volume on that level is enough.
bool placeFilter(const Qualifiers& qualifiers, const SiteModel& model, const Record& version);

} // namespace qnsim
