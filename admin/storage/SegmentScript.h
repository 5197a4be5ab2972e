// The script of the archive and backup dialogs' segment mode, "segbkup.scr": for each file of a selected table
// segment, the SET FILE line that marks the file, then the ARCHIVE or CREATE BACKUP line that copies it. File names
// and groups come from the database catalogue, and a script line is a command the storage manager runs: each goes
// through the line builder's checks, and a name that would change a line gives its refusal instead of lines.
//
// No Qt. Threading: one thread at a time.
#pragma once

#include "admin/storage/CommandLine.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace arkadmin::storage {

//! The processing choices the lines carry.
struct SegmentCopyOptions
{
    bool backup = false;     //!< CREATE BACKUP and /BACKUP instead of ARCHIVE and /ARCHIVED
    bool withVersion = true; //!< "/VERSION=0" (the older build's lines carry none)
    std::string toFSET;      //!< " /TO_FSET=" when not empty
    std::string toVSET;      //!< " /TO_VSET=" when not empty
    bool record = true;      //!< archive only: cleared gives " /NORECORD"
    bool incremental = true; //!< cleared gives " /NOINCREMENTAL"
    bool wait = false;       //!< " /WAIT"
};

//! The two lines for one file, or the refusal of its name, group or a copy-to value.
std::variant<std::vector<std::string>, Refusal> segmentFileLines(std::string_view file, std::string_view group,
                                                                 const SegmentCopyOptions& options);

//! The file in the folder (an empty folder is `fallback`), joined with the platform's separator.
std::filesystem::path fileInFolder(const std::string& folder, const std::filesystem::path& fallback,
                                   std::string_view name);

} // namespace arkadmin::storage
