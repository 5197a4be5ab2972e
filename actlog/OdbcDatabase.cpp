/*
 * Runs the worker's SQL through ODBC, builds the connection string and chooses which kind of
 * connection a worker gets. A connection owns an environment, a connection and a statement handle,
 * allocated in that order by connect() and freed in reverse by disconnect(). The one statement
 * handle serves execute() and the catalogue queries in turn, so each use closes it before the
 * next. Driver failures are turned into DriverError, with the diagnostics read before another call
 * on the same handle can discard them. Autocommit is switched off, so executed statements last
 * only once commit() is called.
 */
#include "actlog/Database.h"

#include "server/links/odbc/ConnectionString.h"
#include "server/links/odbc/ODBCDiagnostics.h"

#include <sql.h>
#include <sqlext.h>

#include <mutex>

namespace actlog2 {

namespace {

// Collects the handle's diagnostic records, numbered from 1, until the driver has no further one.
// Call it directly after the failed call, because the next ODBC call on the handle clears its
// records.
std::string diagnosticText(SQLSMALLINT handleType, SQLHANDLE handle)
{
    hgserver::DiagnosticText text("");
    if (handle == SQL_NULL_HANDLE) {
        text.invalidHandle();
        return text.finish("");
    }
    for (SQLSMALLINT record = 1;; ++record) {
        // An SQLSTATE has five characters; the sixth byte is the closing zero.
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN result =
            SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length);
        if (result == SQL_INVALID_HANDLE) {
            text.invalidHandle();
            break;
        }
        // A message longer than the buffer still counts as success here, so it is kept in
        // shortened form.
        if (!SQL_SUCCEEDED(result))
            break;
        text.add(hgserver::DiagnosticRecord{reinterpret_cast<const char*>(state), static_cast<int32_t>(native),
                                            reinterpret_cast<const char*>(message)});
    }
    return text.finish("");
}

// SQL_NO_DATA: a statement that touched no row (an insert the unique index discarded) has still run.
bool succeeded(SQLRETURN result)
{
    return SQL_SUCCEEDED(result) || result == SQL_NO_DATA;
}

// Owns its three handles, any of which may be null when connect() was not called or failed part
// way.
class OdbcDatabase final : public Database
{
public:
    // Frees whatever a connect() that threw had already allocated.
    ~OdbcDatabase() override { disconnect(); }

    void connect(const ConnectSettings& settings) override
    {
        // There is no handle to read diagnostics from yet, hence the fixed text.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment)))
            throw DriverError("Unable to allocate an ODBC environment.");
        // The driver manager needs the ODBC version before it will allocate a connection handle
        // from this environment.
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection)))
            throw DriverError(diagnosticText(SQL_HANDLE_ENV, m_environment));
        // Set before connecting, so that the very first statement already runs in manual-commit
        // mode.
        SQLSetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        std::string text = connectionString(settings);
        SQLCHAR out[1024];
        SQLSMALLINT outLength = 0;
        // SQL_DRIVER_NOPROMPT makes incomplete settings fail instead of opening a dialog in the
        // host process.
        const SQLRETURN result =
            SQLDriverConnect(m_connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                             static_cast<SQLSMALLINT>(text.size()), out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
        // Overwritten before the result is checked, so this also happens when connecting failed.
        text.assign(text.size(), '\0'); // holds the password
        if (!SQL_SUCCEEDED(result))
            throw DriverError(diagnosticText(SQL_HANDLE_DBC, m_connection));
        // Set before the statement is allocated: if that fails, disconnect() still knows that the
        // connection is open.
        m_connected = true;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement)))
            throw DriverError(diagnosticText(SQL_HANDLE_DBC, m_connection));
    }

    std::string dbmsName() override
    {
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(m_connection, SQL_DBMS_NAME, name, sizeof name, &length)))
            throw DriverError(diagnosticText(SQL_HANDLE_DBC, m_connection));
        return reinterpret_cast<const char*>(name);
    }

    void execute(const std::string& sql) override
    {
        // The ODBC call takes a non-const pointer, so it gets a copy of the statement.
        std::string text = sql;
        const SQLRETURN result =
            SQLExecDirect(m_statement, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
        if (!succeeded(result)) {
            // The diagnostics must be read before SQLFreeStmt, which would replace them.
            std::string error = diagnosticText(SQL_HANDLE_STMT, m_statement);
            SQLFreeStmt(m_statement, SQL_CLOSE);
            throw DriverError(error);
        }
        // Closes any open cursor, so the shared statement handle can run the next text.
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

    void commit() override { endTransaction(SQL_COMMIT); }
    void rollback() override { endTransaction(SQL_ROLLBACK); }

    std::vector<std::string> tableNames() override
    {
        // Must run before SQLTables, as it uses the same statement handle.
        std::string schema = currentSchema();
        std::string type = "TABLE";
        // A null schema leaves the list unrestricted; the type TABLE leaves out views and system
        // tables.
        const SQLRETURN result =
            SQLTables(m_statement, nullptr, 0, schema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(schema.data()),
                      schema.empty() ? 0 : static_cast<SQLSMALLINT>(schema.size()), nullptr, 0,
                      reinterpret_cast<SQLCHAR*>(type.data()), static_cast<SQLSMALLINT>(type.size()));
        if (!SQL_SUCCEEDED(result)) {
            std::string error = diagnosticText(SQL_HANDLE_STMT, m_statement);
            SQLFreeStmt(m_statement, SQL_CLOSE);
            throw DriverError(error);
        }
        std::vector<std::string> names;
        while (SQL_SUCCEEDED(SQLFetch(m_statement))) {
            SQLCHAR name[512] = {};
            SQLLEN length = 0;
            // Column 3 of the SQLTables result is the table name; a null name is skipped.
            if (SQL_SUCCEEDED(SQLGetData(m_statement, 3, SQL_C_CHAR, name, sizeof name, &length)) &&
                length != SQL_NULL_DATA)
                names.emplace_back(reinterpret_cast<const char*>(name));
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return names;
    }

    // Can be called repeatedly: each handle is set back to null after it is freed, so the
    // destructor finds nothing left after an explicit call.
    void disconnect() noexcept override
    {
        if (m_statement != SQL_NULL_HANDLE)
            SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        m_statement = SQL_NULL_HANDLE;
        if (m_connection != SQL_NULL_HANDLE) {
            // An open connection must be disconnected before its handle can be freed, while one
            // that never opened has nothing to disconnect.
            if (m_connected)
                SQLDisconnect(m_connection);
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        }
        m_connection = SQL_NULL_HANDLE;
        m_connected = false;
        if (m_environment != SQL_NULL_HANDLE)
            SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
        m_environment = SQL_NULL_HANDLE;
    }

private:
    void endTransaction(SQLSMALLINT kind)
    {
        if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_connection, kind)))
            throw DriverError(diagnosticText(SQL_HANDLE_DBC, m_connection));
    }

    // PostgreSQL lists the tables of every schema; the ones the inserts reach are those of the current schema.
    std::string currentSchema()
    {
        // An empty schema tells tableNames() not to filter.
        if (dbmsName() != "PostgreSQL")
            return {};
        std::string sql = "select current_schema()";
        std::string schema;
        // A failure here is not raised; the schema stays empty. The same happens when
        // current_schema() is null, which means that no schema of the search path exists.
        if (SQL_SUCCEEDED(SQLExecDirect(m_statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(m_statement))) {
            SQLCHAR name[512] = {};
            SQLLEN length = 0;
            if (SQL_SUCCEEDED(SQLGetData(m_statement, 1, SQL_C_CHAR, name, sizeof name, &length)) &&
                length != SQL_NULL_DATA)
                schema = reinterpret_cast<const char*>(name);
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // The query opened a transaction of its own; end it so that the catalogue call does not keep it open.
        SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT);
        return schema;
    }

    SQLHENV m_environment = SQL_NULL_HANDLE;
    SQLHDBC m_connection = SQL_NULL_HANDLE;
    SQLHSTMT m_statement = SQL_NULL_HANDLE;
    // Kept apart from m_connection, which is already allocated before the connection opens.
    bool m_connected = false;
};

std::mutex s_factoryLock;
DatabaseFactory s_factory; // guarded by s_factoryLock; empty: the ODBC connection

} // namespace

// Splits the server setting at its first comma: "db1,1433" gives Server db1 and Port 1433, while
// "db1" or "db1," gives no Port keyword at all.
std::string connectionString(const ConnectSettings& settings)
{
    std::string server = settings.ServerName;
    std::string port;
    if (const size_t comma = server.find(','); comma != std::string::npos) {
        port = server.substr(comma + 1);
        server.erase(comma);
    }
    std::string text = "DRIVER={SQL Server};UID=" + hgserver::connectionValue(settings.UserName) +
                       ";PWD=" + hgserver::connectionValue(settings.Password) +
                       ";Server=" + hgserver::connectionValue(server);
    if (!port.empty())
        text += ";Port=" + hgserver::connectionValue(port);
    return text + ";DATABASE=" + hgserver::connectionValue(settings.DatabaseName);
}

std::unique_ptr<Database> makeOdbcDatabase()
{
    return std::make_unique<OdbcDatabase>();
}

// Affects only connections made afterwards; an empty function brings the ODBC connection back.
void setDatabaseFactory(DatabaseFactory factory)
{
    std::lock_guard guard(s_factoryLock);
    s_factory = std::move(factory);
}

// Copies the factory under the lock and calls it after release, so a slow factory blocks nobody
// and one that calls setDatabaseFactory() does not deadlock.
std::unique_ptr<Database> makeDatabase()
{
    DatabaseFactory factory;
    {
        std::lock_guard guard(s_factoryLock);
        factory = s_factory;
    }
    return factory ? factory() : makeOdbcDatabase();
}

} // namespace actlog2
