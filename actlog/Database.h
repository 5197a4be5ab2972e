// The worker's database connection, behind a seam: the ODBC connection in the library, a recording one in tests.
// Driver errors are DriverError with the driver's diagnostic text; every call runs on the worker's thread.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace actlog2 {

//! An error the ODBC driver reported, with its diagnostic text.
class DriverError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! The attach's settings as the connection needs them. The password is never logged.
struct ConnectSettings
{
    std::string UserName;
    std::string Password;
    std::string ServerName; //!< "host" or "host,port"
    std::string DatabaseName;
};

class Database
{
public:
    virtual ~Database() = default;

    //! Opens the connection in manual-commit mode.
    virtual void connect(const ConnectSettings& settings) = 0;
    //! The database system's name as the driver reports it after connecting.
    virtual std::string dbmsName() = 0;
    virtual void execute(const std::string& sql) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    //! The names of the tables of the connection's database (its current schema where there are schemas).
    virtual std::vector<std::string> tableNames() = 0;
    //! Closes the connection; never raises.
    virtual void disconnect() noexcept = 0;
};

using DatabaseFactory = std::function<std::unique_ptr<Database>()>;

//! The ODBC connection; the factory every new worker uses unless a test gave another.
std::unique_ptr<Database> makeOdbcDatabase();

//! For the tests, which link the library's objects directly: the connection of every worker attached from now.
void setDatabaseFactory(DatabaseFactory factory);
std::unique_ptr<Database> makeDatabase();

//! The connection string: DRIVER={SQL Server}, the account, the password, the server (a "host,port" setting goes
//! out as Server=host;Port=port) and the database, each value braced where it could add a keyword.
std::string connectionString(const ConnectSettings& settings);

} // namespace actlog2
