// The generator of simulated relational catalogues: writes the SQLite catalogue file of a database from its
// model (the schema of sim/qd/schema.sql, the catalogue's own tables listed in SYSTABLES and SYSCOLUMNS, the
// fixture's rows with their names turned into ids), and the storage manager's records of the segment files the
// catalogues name.
#pragma once

#include "platform/Result.h"
#include "sim/qd/CatalogModel.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace qdsim {

//! The relational manager's catalogue tables, as SYSTABLES lists them (tablespace SYSTEM, owner SYSADM).
extern const std::array<std::string_view, 40> kCatalogTables;

//! Checks the model's names and ids (code 0 and a text naming the fault when they do not agree).
platform::Result<void> checkCatalogModel(const CatalogModel& model);

//! Writes the catalogue of one database into `file`, replacing it; on failure no file is left.
platform::Result<void> writeCatalogue(const Database& database, const std::filesystem::path& file);

//! The catalogue file of each database in `folder`, beside the database file of the same name.
platform::Result<void> writeCatalogues(const CatalogModel& model, const std::filesystem::path& folder);

//! Sets the account the sessions of a written catalogue sign on as.
platform::Result<void> setSessionAccount(const std::filesystem::path& catalogue, std::string_view account);

//! The storage manager's site fixture with a [file] record added for each segment file of the catalogues that the
//! site does not hold yet, so that SHOW FILE finds it.
std::string siteWithSegmentFiles(std::string_view siteFixture, const CatalogModel& model);

} // namespace qdsim
