// Choosing records for a command: masks over key fields, volume ids with and without their surface suffix, and
// the flattened version records that file commands list and change.
#pragma once

#include "sim/engine/CommandContext.h"
#include "sim/engine/Record.h"
#include "sim/engine/SiteModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! A volume query against a volume id: a mask ("OEB*"), an id with its side ("OEB001:A"), or an id without one,
//! which stands for every side of that volume. Double quotes (from the quoted form OEB"001":A) are ignored.
bool volumeMatches(std::string_view query, std::string_view volumeId);

//! Copies of the records of a kind whose field matches the mask (empty or "*": all).
std::vector<Record> selectByMask(const SiteModel& model, std::string_view kind, std::string_view field,
                                 std::string_view mask);

//! A session default as a mask: the default, or "*" when it is "none" or empty.
std::string defaultMask(std::string_view sessionDefault);

//! One version of a file as FILEINFO lists it: the file's fields, the version's over them, VERSION (0 the newest,
//! -1 the one before, ...), EXTENT_COUNT, and the extents as children.
Record flattenVersion(const Record& file, size_t versionIndex);
//! Whether a version is in the Deleted directory (DELETED in its STATUS).
bool isDeleted(const Record& version);
//! The index of the version a /VERSION= value names (0, -1, ...) among the file's live versions, or with `deleted`
//! among its deleted ones: a deleted version leaves the numbering of the live ones, so deleting version 0 makes
//! -1 the new 0. std::nullopt when the file has no such version.
std::optional<size_t> versionIndex(const Record& file, std::string_view version, bool deleted = false);
//! The relative version number of an index ("0", "-1", ...), counted among the versions of its kind (live or
//! deleted).
std::string versionNumber(const Record& file, size_t index);

//! The file a file command names: by exact name and the /GROUP= qualifier (or the session group). Null when none.
Record* findFileForCommand(CommandContext& context, std::string_view name);

//! One version of a catalogued file, as the file commands work on it.
struct CataloguedVersion
{
    Record* file = nullptr;
    size_t index = 0;

    Record& version() const { return file->children()[index]; }
    //! The version's own file id, or the file's when it has none.
    std::string fid() const;
    //! "FILE "name" version -1", as the file commands name a version.
    std::string label() const;
};

//! The account holding a lock on the version when it is not the session's own; empty otherwise.
std::string otherLockHolder(const CommandContext& context, const CataloguedVersion& target);

} // namespace qnsim
