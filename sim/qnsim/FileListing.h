// The file listing of SHOW FILE/FULL/EXTENT from the store: per version, lines of KEYWORD=value items in a fixed
// order (FILE=" starts a file), one extent per file that has a location, and the line "Total files displayed=N".
// No file selected ends the command with status 4910 and no lines.
//
// Selection: the quoted name is a mask ('*' any run of characters, '%' one character); /VERS= picks a version (0
// or absent the newest, a negative number one before it, '*' every version); /GROUP=, /FSET=, /VSET= and
// /VOLUME= are masks on the group, sets and extent location (a group password after ':' is not checked); /LEVEL=
// names the extent level. /PASSWORDS= and /UNUSED= are accepted and select nothing.
#pragma once

#include "sim/qnsim/CheckCode.h"
#include "sim/qnsim/Site.h"

#include <string>
#include <vector>

namespace qnsim {

class FileStore;
struct FileCommand;

//! A listing's status when it selects no file.
inline constexpr uint16_t NoFilesStatus = 4910;

struct FileListing
{
    std::vector<std::string> lines;
    FinalStatus end;
};

FileListing listFiles(const FileCommand& command, const FileStore& store, const ListingFaults& faults,
                      CheckCodeType siteCheckCode, size_t frameSize);

//! Whether the text matches the mask ('*' any run, '%' one character), without ASCII case when asked.
bool matchesMask(std::string_view mask, std::string_view text, bool ignoreCase);

} // namespace qnsim
