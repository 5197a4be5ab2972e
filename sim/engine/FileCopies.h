// The copies of primary files that the archive and backup dialogs ask for (FileCopies.cpp):
// - ARCHIVE "<mask>" and CREATE BACKUP "<mask>" take the live versions of the primary files whose names match the
//   mask (any case kept) and, when given, /GROUP=, /VSET=, /FSET= (masks) and /VERSION= ("*", 0, -1, ...; without
//   it every live version). Each gets an extent on a writable volume of the copy-to VSET (/TO_VSET=, else the
//   file's VSET's ARCVSET or BKPVSET, which must lie in the ARCHIVE or BACKUP directory) and, in the copy-to FSET
//   (/TO_FSET= of that VSET; "*" or none: the VSET's ARCFSET or BKPFSET when it lies there, else its first FSET),
//   the descriptor word ARCHIVED (not with /NORECORD) or BACKUP (NOBACKUP goes). Incremental by default: a version
//   that already has an extent in the copy-to VSET is left alone; /NOINCREMENTAL copies it again.
// Every file is checked before the first is copied, so a refused command changes nothing. With /REPORT the answer
// names each copy and the count; /WAIT is accepted (the simulated copies never wait).
#pragma once

#include "sim/engine/CommandContext.h"

#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! A descriptor ("(ARCHIVED,BACKUP)", "(none)") with the word added or taken out; "(none)" when nothing is left.
std::string descriptorWith(std::string_view descriptor, std::string_view word, bool present);

//! "1 file version", "2 file versions".
std::string fileVersions(size_t count);

//! The files of the catalogue whose names match the command's first parameter (a mask, any case kept) and whose
//! groups match /GROUP= (a mask; without it the session's group, or every group when the session has none).
std::vector<Record*> filesMatching(CommandContext& context);

} // namespace qnsim

namespace qnsim::handlers {

CommandReply archiveFiles(CommandContext& context);
CommandReply createBackup(CommandContext& context);

} // namespace qnsim::handlers
