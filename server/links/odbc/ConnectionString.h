// The connection string of a relational-database session, in the form that suits the data source's driver.
//
// Values given by the client (account, password, database name) can never add or replace a keyword: a value that
// holds a separator, a brace, an equals sign or a blank at either end goes in braces with each '}' doubled, the
// form that ODBC provides for such values; every other value is written as it is. The data-source name and the
// host come from the storage-manager definition and are never braced: a name that would need it is refused, and
// so is any value with a NUL in it, since the driver would cut it there.
//
// The result holds the password: it is never logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hgserver {

//! Which connection-string form a driver gets, decided by the start of its description (case-sensitive).
enum class DriverKind
{
    SQLServer, //!< "SQL Server..."
    Arkelon,   //!< "Arkelon...": the relational manager's own driver
    Other,
};

DriverKind driverKindOf(std::string_view driverDescription);

//! The pieces of a connection string.
struct ConnectionSettings
{
    std::string DSN;
    std::string Account;
    std::string Password;
    std::string Host;
    std::string Database;
    std::string Attributes; //!< extra attributes written as they are (not used by the Arkelon form)
};

//! An account, password or database value as it is written into a connection string.
std::string connectionValue(std::string_view value);

//! The connection string, or std::nullopt when the DSN or the host cannot be written safely or a value holds a NUL.
std::optional<std::string> buildConnectionString(DriverKind kind, const ConnectionSettings& settings);

} // namespace hgserver
