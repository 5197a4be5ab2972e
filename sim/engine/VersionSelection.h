// The file versions that RELOCATE and CREATE PRIMARY work on: the catalogue's versions (deleted ones never) chosen
// by a name mask, or by file id, and the selection qualifiers the two commands share (/GROUP=, /VSET=, /FSET=,
// /VERSION=, /VOLUME=, /BEFORE=, /SINCE=, /DIRECTORY=); and where a copy of a version lands in a VSET.
#pragma once

#include "sim/engine/CommandContext.h"
#include "sim/engine/Selection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

enum class SelectBy
{
    Name, //!< the first parameter is a name mask (letter case counts)
    FileId,
};

//! The versions the line selects, file by file and oldest first. Without /VERSION= only the newest of each file;
//! "/VERSION=*" all of them.
std::vector<CataloguedVersion> selectVersions(CommandContext& context, SelectBy by);

//! The FSET of the VSET a copy goes to: the named one, or with "*" (or none) the VSET's first FSET; std::nullopt
//! when the VSET has no such FSET.
std::optional<std::string> destinationFset(const SiteModel& model, std::string_view vset, std::string_view fset);

//! The volume of the VSET that takes new extents: its first volume; empty when it has none.
std::string destinationVolume(const SiteModel& model, std::string_view vset);

//! A new last extent of the version, of its size and written now, on the volume.
Record newExtent(const CommandContext& context, const Record& version, std::string_view volume);

} // namespace qnsim
