// The file operations of the purge and remove dialogs (FilePurge.cpp):
// - PURGE "<mask>" [/GROUP=] [/DIRECTORY=PRIMARY|ARCHIVE|BACKUP] [/KEEP=<n>]: of each file whose name matches the
//   mask (any case kept) in the groups /GROUP= matches (without it the session's group, or every group), keeps the
//   newest n versions. In the Primary directory (the default) the older live versions of the files of PRIMARY
//   VSETs are deleted, as DELETE does; n is 1 to 32768, and without /KEEP= the newest version's LIMIT (nothing is
//   purged without one). In the Archive or Backup directory the older versions' copies there lose their extents on
//   that directory's volumes and their ARCHIVED or BACKUP word (a version left without extents goes); copies have
//   no LIMIT, so n (1 to 65536) must be given. A version locked by another account is left alone.
// - REMOVE FILE: the deleted versions leave the catalogue for good, and a file left without versions goes.
// With /REPORT the answers name what was done; /WAIT is accepted.
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply purgeFiles(CommandContext& context);
CommandReply removeFiles(CommandContext& context);

} // namespace qnsim::handlers
