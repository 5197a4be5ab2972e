// The driver manager's files for a program that opens simulated databases: the SQLite ODBC driver, a data source
// whose connections load the catalogue extension, and the catalogues of a fixture's databases. Tests write them
// into the console server's home (its working folder, where the driver finds the database files by name) and point
// $ODBCSYSINI there; scripts/demo writes the same through the qdcatalog program.
#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <string>

namespace qdsim {

//! The SQLite ODBC driver of the machine.
inline constexpr const char* kSQLiteDriverPath = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

struct DataSourceOptions
{
    std::string name = "127.0.0.1"; //!< the data source, named like the storage manager's address
    bool catalogues = true;         //!< false: the data source alone, and catalogue queries fail
    std::filesystem::path fixture;  //!< empty: the sample catalogue (sampleCataloguePath)
    std::string account;            //!< not empty: the account every database's sessions sign on as
};

//! The built catalogue extension: $HELMGATE_LIB/libqdcatalog_extension.so when set, else the one this library
//! was built with.
std::filesystem::path catalogueExtensionPath();

//! Writes odbcinst.ini and odbc.ini into the folder, and with `catalogues` the catalogue file of each of the
//! fixture's databases (an existing one is replaced).
platform::Result<void> writeDataSourceFiles(const std::filesystem::path& folder, const DataSourceOptions& options = {});

} // namespace qdsim
