// The directory's extraction files (DirectoryExtracts.cpp):
// - EXTRACT DIRECTORY [/GROUP=] [/TO_VSET= /TO_FSET=] [/VTF=NEXT|NOW|DIRECT] [/INCREMENTAL] /REPORT /NOCONFIRM: the
//   directory's entries (one per file version) are written to a new extraction file "DIREXT.<id>", its id the
//   time of the extraction as yyyymmddhhmmss, in the group and FSET given or the session's defaults. /INCREMENTAL
//   writes only the versions created or changed since the group's latest extraction.
// - RESTORE DIRECTORY [/GROUP=] [/ID=<14 digits>] [/PREVIEW] /REPORT /NOCONFIRM: the entries of the extraction
//   with that id (else the latest) are read back. The simulated directory never loses them, so the restore only
//   reads the file (its last access is recorded) and reports the entries; /PREVIEW reads nothing and only reports.
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

CommandReply extractDirectory(CommandContext& context);
CommandReply restoreDirectory(CommandContext& context);

} // namespace qnsim::handlers
