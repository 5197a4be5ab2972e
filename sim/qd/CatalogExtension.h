// The catalogue extension of the simulated relational manager, loaded into every connection of a simulated
// database (the SQLite ODBC driver's LoadExt option names the built module, libqdcatalog_extension.so). On each
// connection it
//   - attaches the database's catalogue file as SYSADM, when one lies beside the database file
//     (catalogueFileOf); without one, or with one that is no SQLite file, nothing is attached and catalogue
//     queries fail;
//   - replaces LIKE with the manager's case-sensitive one (LikeMatch.h);
//   - provides the module qd_dbauth behind SYSADM.SYSDBAUTH: the rows of QD_DBAUTH_ROWS with a hidden column
//     USER, the account of the catalogue's QD_SETTINGS row ACCOUNT, which "WHERE GRANTEE=USER" compares with.
// The generator (CatalogWriter.h) links the same code to create catalogues.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace qdsim {

//! The catalogue file of a database file: the same path with ".sysadm" appended.
std::string catalogueFileOf(std::string_view databaseFile);

//! The case-sensitive LIKE and the qd_dbauth module on one connection; an SQLite result code.
int registerCatalogueFunctions(sqlite3* db);

//! Attaches the catalogue beside the connection's main database file as SYSADM when there is one. SQLITE_OK also
//! when there is none; otherwise the error of the attachment, with its text in `error`.
int attachCatalogue(sqlite3* db, std::string& error);

} // namespace qdsim
