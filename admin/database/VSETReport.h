// The VSET contents report (kind 37 of TfrmQDObjs): the tables and indexes of every relational database that have
// at least one storage-manager file in the VSET. It asks the console server for the database names, and for each
// database the storage manager for the database's files in the VSET, opens a database session of its own,
// matches the catalogue's file names against those files (without regard to case, a table looked up by its first
// file row only, an index placed under its table when that table was listed for the same owner and database) and
// closes the session again. Closing the dialog closes an open session too.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/ConsoleRecords.h"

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
//! The database name as the status panel shows it: cut to 16 characters and "..." when longer.
std::string statusName(std::string_view database);
std::string vsetTablesQuery(std::string_view database);
std::string vsetIndexesQuery(std::string_view database);
//! The disconnect record (type 65, 45 bytes): operation 1, the session token, the database name.
Bytes buildDisconnectRequest(uint16_t formId, int32_t token, std::string_view database);

struct ConnectAnswer
{
    int32_t error = -1;
    int32_t token = 0;
};
//! A connect reply: its error code (0 connected) and the session token; a reply cut short is an error.
ConnectAnswer readConnectAnswer(std::span<const uint8_t> message);

} // namespace database
} // namespace arkadmin

namespace arkadmin::database {

//! The older build's report in the dialog (kind 33): files found by their names through plain listings and looked
//! up one component id at a time.
void startOlderVSETReport(TfrmQDObjs& dialog);

//! The site id of a plain `SHOW SYSTEM SITE_ID` answer ("SITE_ID = \"QVS01\""), in upper case; empty when none.
std::string siteIdOf(std::string_view reply);
//! The names of the "FILE=" entries of a plain listing (quoted or bare), in the order listed.
std::vector<std::string> plainFileNames(std::string_view reply);
//! `SHOW FILE "<db>.<site id>.*" /BRIEF /GROUP=* /VERS=* /VSET=<vset>`; std::nullopt when it cannot be written.
std::optional<std::string> olderVSETFilesLine(std::string_view database, std::string_view site, std::string_view vset);
//! The older lookup of one file's component: its id (the third dot-separated part, "000000000" when it is no
//! number) in the table or index catalogue by whether the name holds ".T.".
std::string olderComponentQuery(std::string_view file, bool* idReplaced = nullptr);

} // namespace arkadmin::database
