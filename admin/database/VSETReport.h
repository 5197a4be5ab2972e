// The VSET contents report (kind 37 of TfrmQDObjs): the tables and indexes of every relational database that have
// at least one storage-manager file in the VSET. It asks the console server for the database names, and for each
// database the storage manager for the database's files in the VSET, opens a database session of its own,
// matches the catalogue's file names against those files (without regard to case, a table looked up by its first
// file row only, an index placed under its table when that table was listed for the same owner and database) and
// closes the session again. Closing the dialog closes an open session too.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/VSETRecords.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

class TfrmQDObjs;

namespace database {

//! Starts the report in the dialog (the VSET name is its parameter).
void startVSETReport(TfrmQDObjs& dialog);

//! `SHOW FILE "<DB>.*" /BRIEF /XML /GROUP=* /VSET=<vset>`; std::nullopt when either cannot be written there.
std::optional<std::string> vsetFilesLine(std::string_view database, std::string_view vset);

} // namespace database
} // namespace arkadmin

namespace arkadmin::database {

//! The older build's report in the dialog (kind 33): files found by their names through plain listings and looked
//! up one component id at a time.
void startOlderVSETReport(TfrmQDObjs& dialog);

//! `SHOW FILE "<db>.<site id>.*" /BRIEF /GROUP=* /VERS=* /VSET=<vset>`; std::nullopt when it cannot be written.
std::optional<std::string> olderVSETFilesLine(std::string_view database, std::string_view site, std::string_view vset);

} // namespace arkadmin::database
