// A small ODBC client for the tests: one connection through the driver manager, statements run one at a time,
// results read as texts (NULL as an empty text).
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace qdsim::testing {

// Filled by OdbcConnection::run(). Each row holds one text per entry of columns, in the same
// order. When a fetch fails midway, the rows read before it stay here beside the error, so check
// ok before using them.
struct QueryResult
{
    bool ok = false;
    std::string error;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

class OdbcConnection
{
public:
    // Does not throw when the connection fails: connected() then returns false and error() holds
    // the driver manager's first diagnostic.
    explicit OdbcConnection(const std::string& connectionString)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // ODBC requires the version to be set on the environment before a connection handle is
        // allocated from it.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        // The ODBC call takes a non-const pointer, hence the copy; SQL_NTS relies on the
        // terminating null that std::string keeps.
        std::string in = connectionString;
        SQLCHAR out[1024];
        SQLSMALLINT outLength = 0;
        const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS, out,
                                              sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
        m_connected = SQL_SUCCEEDED(rc);
        if (!m_connected)
            m_error = diagnostics(SQL_HANDLE_DBC, m_dbc);
    }
    ~OdbcConnection()
    {
        // ODBC wants this order: disconnect, then free the connection, then the environment it was
        // allocated from.
        if (m_connected)
            SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    bool connected() const { return m_connected; }
    const std::string& error() const { return m_error; }

    // Without a connection no statement handle is allocated, so the execution fails on the null
    // handle and the error reads "unknown ODBC error".
    QueryResult run(const std::string& sql)
    {
        QueryResult result;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement);
        std::string text = sql;
        SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        // SQL_NO_DATA is no failure here: an UPDATE or DELETE that matches no row returns it.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            result.error = diagnostics(SQL_HANDLE_STMT, statement);
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            return result;
        }
        SQLSMALLINT count = 0;
        // The count stays 0 for a statement without a result set; both loops are then skipped and
        // the result is ok with no columns and no rows.
        SQLNumResultCols(statement, &count);
        for (SQLSMALLINT column = 1; column <= count; ++column) {
            SQLCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(statement, column, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
            result.columns.emplace_back(reinterpret_cast<char*>(name));
        }
        while (count > 0 && SQL_SUCCEEDED(rc = SQLFetch(statement))) {
            std::vector<std::string> row;
            for (SQLSMALLINT column = 1; column <= count; ++column) {
                char value[4096];
                SQLLEN length = 0;
                SQLGetData(statement, column, SQL_C_CHAR, value, sizeof value, &length);
                // For NULL the driver reports SQL_NULL_DATA in the length and no text, so the
                // buffer must not be read.
                row.emplace_back(length == SQL_NULL_DATA ? "" : value);
            }
            result.rows.push_back(std::move(row));
        }
        // The fetch loop ends normally with SQL_NO_DATA. The test on count matters because without
        // columns rc is still the result of the execution, and its SQL_SUCCESS would be taken for
        // a fetch error.
        if (count > 0 && rc != SQL_NO_DATA)
            result.error = diagnostics(SQL_HANDLE_STMT, statement);
        result.ok = result.error.empty();
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return result;
    }

private:
    static std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
    {
        // An SQLSTATE has five characters; the sixth byte is for the terminating null.
        SQLCHAR state[6], message[1024];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length)))
            return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
        return "unknown ODBC error";
    }

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    std::string m_error;
};

} // namespace qdsim::testing
