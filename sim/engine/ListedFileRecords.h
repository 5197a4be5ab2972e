// The listed files (ListedFiles.h) as catalogue records, so that SHOW FILE selects and shows them as it does its
// own files, and the plain-text record the listing writes for each of their versions.
#pragma once

#include "sim/engine/ListedFiles.h"
#include "sim/engine/Record.h"
#include "sim/engine/Reply.h"

#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! One "file" record per name, its versions as children (each with its extent when it has one); dates in the
//! replies' form.
std::vector<Record> listedFileRecords(const std::vector<ListedFileVersion>& versions);

//! A listed version's plain-text record: FILE="name" (inner quotes doubled), GROUP= and the other fields, every
//! value without blanks and dates as DD-MON-YYYY:HH:MM:SS; with Children::Include its extents' lines after it.
std::vector<std::string> listedFileLines(const Record& version, const std::vector<std::string_view>& fields,
                                         Children children);

} // namespace qnsim
