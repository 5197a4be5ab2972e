// What the VSET contents reports of both builds read and write besides their dialog: the connect reply and the
// disconnect record of the report's own session, the catalogue queries of the newer report, the site id and file
// names of the older report's plain listings and its per-file component lookup, and the status panel's name.
// Catalogue values reach a query only as literals.
//
// No Qt; no state.
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::database {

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

//! The site id of a plain `SHOW SYSTEM SITE_ID` answer ("SITE_ID = \"QVS01\""), in upper case; empty when none.
std::string siteIdOf(std::string_view reply);
//! The names of the "FILE=" entries of a plain listing (quoted or bare), in the order listed.
std::vector<std::string> plainFileNames(std::string_view reply);
//! The older lookup of one file's component: its id (the third dot-separated part, "000000000" when it is no
//! number) in the table or index catalogue by whether the name holds ".T.".
std::string olderComponentQuery(std::string_view file, bool* idReplaced = nullptr);

} // namespace arkadmin::database
