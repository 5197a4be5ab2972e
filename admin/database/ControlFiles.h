// The loader control files the Load Index and Merge Segments wizards write: their statements, built from what the
// wizard chose and the browser's selected segments, one statement part a line, every line ended by CR LF.
//
// Nothing written may break a statement: an index name or segment tag holding a control character (a line break
// would start another statement), or a merge tag holding a single quote (it would end the quoted tag), is refused
// before anything is written. A file is written whole or not at all: into a temporary file beside the target, then
// renamed over it (an append copies the old content first), so that a failure leaves the old file as it was.
//
// Also the subspace query both wizards send and the texts of its rows.
//
// No Qt.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::database {

inline constexpr const char* kCRLF = "\r\n";

//! The subspaces of the tablespace that can hold index or table segments.
std::string subspaceQuery(std::string_view tablespace);
//! The list entry of a subspace row: "<number> - Hash" (object type H), "- Value" (V), "- All" (any other).
std::string subspaceEntry(std::string_view number, std::string_view objectType);
//! The SUBSPACE line's operand of an entry: the text before its " - " and one blank ("3 "); empty for rotation.
std::string subspaceOperand(std::string_view entry);

//! The text of the error box when a name or tag cannot go into the file; std::nullopt when all can.
std::optional<std::string> unwritableName(const std::vector<std::string>& names, std::string_view what,
                                          bool quoted = false);

//! "LOAD INDEX <name>" or "LOAD INDEXES <a>, <b>", the SUBSPACE line ("ROTATE" when `subspace` is empty),
//! "SEGMENTS " and one line per segment, all but the last ended by ", ".
std::string loadIndexText(const std::vector<std::string>& indexes, std::string_view subspace,
                          const std::vector<std::string>& segments);

struct MergeRequest
{
    std::string table;
    std::string subspace;   //!< the SUBSPACE operand; empty: ROTATE
    std::string maxInSize;  //!< empty: no MAXINSIZE line
    std::string maxInUnit;  //!< "KB", "MB" or "GB": its first letter is written
    std::string minOutSize; //!< empty: no MINOUTSIZE line
    std::string minOutUnit;
    std::vector<std::string> tags;
};
//! "MERGE INTO TABLE <table>", SUBSPACE, MAXINSIZE and MINOUTSIZE as asked, "SEGMENTS TAGS", the tags in single
//! quotes ended by ", " and the last by ";", then an empty line.
std::string mergeText(const MergeRequest& request);

//! A control file that could not be written; the old file, if any, is as it was.
class ControlFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! Writes the text as the whole file, or after the old content and two empty lines (`append`), through a
//! temporary file renamed over the target. Throws ControlFileError.
void writeControlFile(const std::filesystem::path& path, const std::string& text, bool append = false);

} // namespace arkadmin::database
