// Freeing expired volumes: from the surfaces the storage manager lists as expired, the volumes of which every
// surface expired (a volume listed with one surface only is ignored and kept), then the script that uncatalogs
// and erases each of them and releases their VSETs, and the status log. Volume ids and VSETs come from the
// storage manager's reply and the script's lines erase volumes: each operand gets the line builder's check, and
// one that would change a line gives its refusal instead of a script.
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

//! One listed surface ("OEB002:A") or, once perfected, one volume ("OEB002"), and its VSET.
struct ExpiredEntry
{
    std::string volume;
    std::string vset;
    bool operator==(const ExpiredEntry&) const = default;
};

//! The surfaces of a SHOW VOLUME /EXPIRED /BRIEF document: one per VOLINFO with a VOLID (double quotes dropped).
//! A document that does not parse gives its reader's error text.
std::variant<std::vector<ExpiredEntry>, std::string> readExpiredSurfaces(std::string_view document);

struct PerfectedVolumes
{
    std::vector<std::string> ignored;    //!< volumes of which only one surface expired, by volume
    std::vector<ExpiredEntry> processed; //!< one entry per volume, by volume
};
//! Sorted by volume, each surface suffix cut off, one entry kept per volume with two surfaces.
PerfectedVolumes perfectVolumes(std::vector<ExpiredEntry> surfaces);

//! The script for the processed volumes (sorted here by VSET): UNCATALOG and ERASE of each, each VSET's release
//! written when the next VSET begins and after the last volume.
std::variant<std::vector<std::string>, Refusal> freeExpiredScript(std::vector<ExpiredEntry> processed, bool wait);

//! The status log's lines, headed by the date and time text.
std::vector<std::string> freeExpiredLog(const PerfectedVolumes& volumes, std::string_view when);

//! Writes the lines (CR LF) to a temporary file beside the target, then renames it over the target, so that a
//! failed write leaves the earlier file whole; the system's error text on failure.
std::optional<std::string> replaceFile(const std::filesystem::path& target, const std::vector<std::string>& lines);

} // namespace arkadmin::storage
