#include "server/links/odbc/QVRODBC.h"

#include "server/core/OdbcDataSources.h"
#include "server/links/odbc/ConnectionString.h"
#include "server/links/odbc/ODBCDiagnostics.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <stdexcept>
#include <string.h>
#include <type_traits>

namespace hgserver {

static_assert(std::is_same_v<SQLHANDLE, void*>, "handles are kept as void*");
static_assert(std::is_same_v<SQLLEN, long>, "one SQLLEN indicator per column is kept as long");

namespace {

bool succeeded(SQLRETURN code)
{
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

std::string upperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string trimTrailingBlanksAndControls(std::string text)
{
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.pop_back();
    return text;
}

std::string bufferText(const char* buffer, size_t size)
{
    return std::string(buffer, ::strnlen(buffer, size));
}

int32_t entrySize(uint32_t columnSize)
{
    return static_cast<int32_t>(std::min<uint32_t>(columnSize, std::numeric_limits<int32_t>::max()));
}

} // namespace

uint32_t clampColumnSize(uint64_t reportedSize)
{
    if (reportedSize == static_cast<uint64_t>(static_cast<SQLULEN>(SQL_NO_TOTAL)) ||
        reportedSize > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(reportedSize);
}

// Clears Busy on every way out of an operation, exceptions included, and finishes a disconnect that arrived
// while the operation ran and that none of its checks reached.
class QVRODBC::ResetOnReturn
{
public:
    explicit ResetOnReturn(QVRODBC& odbc) : m_odbc(odbc) {}
    ~ResetOnReturn() { m_odbc.endOperation(); }
    ResetOnReturn(const ResetOnReturn&) = delete;
    ResetOnReturn& operator=(const ResetOnReturn&) = delete;

private:
    QVRODBC& m_odbc;
};

QVRODBC::QVRODBC(std::chrono::milliseconds stillExecutingRetry, std::chrono::milliseconds stillExecutingLimit)
    : m_stillExecuting{stillExecutingRetry, stillExecutingLimit}
{
}

QVRODBC::~QVRODBC()
{
    std::lock_guard guard(m_lock);
    m_busy = false;
    disconnectLocked();
    std::fill(m_password.begin(), m_password.end(), '\0');
}

void QVRODBC::SetSQL(std::string_view text)
{
    m_needExecute = true;
    if (text != m_sqlText)
        m_sqlText = std::string(text);
}

const TQDEntry& QVRODBC::GetColumnInfo(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_columnInfo.size())
        throw std::out_of_range("Column description " + std::to_string(index) + " is not available.");
    return m_columnInfo[static_cast<size_t>(index)];
}

const TQDEntry& QVRODBC::GetRowValue(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_rowValues.size())
        throw std::out_of_range("Column value " + std::to_string(index) + " is not available.");
    return m_rowValues[static_cast<size_t>(index)];
}

// Operations and disconnects.

bool QVRODBC::startOperation()
{
    std::lock_guard guard(m_lock);
    m_busy = true;
    if (!m_disconnectPending)
        return false;
    disconnectLocked();
    return true;
}

void QVRODBC::endOperation()
{
    std::lock_guard guard(m_lock);
    if (m_disconnectPending)
        disconnectLocked();
    m_busy = false;
}

bool QVRODBC::disconnectIfPending()
{
    if (!m_disconnectPending)
        return false;
    std::lock_guard guard(m_lock);
    disconnectLocked();
    return true;
}

bool QVRODBC::Disconnect()
{
    std::lock_guard guard(m_lock);
    if (m_busy) {
        m_disconnectPending = true;
        return true;
    }
    disconnectLocked();
    return true;
}

void QVRODBC::disconnectLocked()
{
    freeStatementLocked();
    releaseConnectionLocked();
    m_connected = false;
    m_disconnectPending = false;
    m_needExecute = true;
}

void QVRODBC::releaseConnectionLocked()
{
    if (m_connHandle) {
        SQLDisconnect(m_connHandle);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connHandle);
        m_connHandle = nullptr;
    }
    if (m_envHandle) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_envHandle);
        m_envHandle = nullptr;
    }
}

bool QVRODBC::FreeStatement()
{
    std::lock_guard guard(m_lock);
    return freeStatementLocked();
}

bool QVRODBC::freeStatementLocked()
{
    if (!m_stmtHandle)
        return false;
    SQLFreeStmt(m_stmtHandle, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, m_stmtHandle);
    m_stmtHandle = nullptr;
    return true;
}

// Connect.

bool QVRODBC::Connect()
{
    ResetOnReturn reset(*this);
    // A disconnect asked for before this connect has been done by now; the connect goes on.
    startOperation();
    m_returnCode = 0;
    if (m_connected)
        return true;
    try {
        return connectSteps();
    } catch (const std::exception& exception) {
        m_errorMessage = exception.what();
        if (m_returnCode == 0)
            m_returnCode = -1;
        std::lock_guard guard(m_lock);
        releaseConnectionLocked();
        m_connected = false;
        return false;
    }
}

bool QVRODBC::connectSteps()
{
    m_returnCode = -1;
    const struct
    {
        const std::string& value;
        const char* missing;
    } required[] = {
        {m_account, "Account was not specified."},
        {m_database, "Database name was not specified."},
        {m_dsn, "Data source name was not specified."},
        {m_hostDNSName, "HostDNSName (Arkelon DNS Name) was not specified."},
    };
    for (const auto& field : required) {
        if (field.value.empty()) {
            m_errorMessage = field.missing;
            return false;
        }
    }

    auto freeEnvironment = [this] {
        std::lock_guard guard(m_lock);
        releaseConnectionLocked();
    };

    SQLHENV environment = SQL_NULL_HENV;
    m_returnCode = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    if (!succeeded(m_returnCode)) {
        m_errorMessage =
            "ODBC Error...Could not allocate an Environment handle to obtain list of available Data Sources";
        return false;
    }
    m_envHandle = environment;

    std::optional<std::string> driverDescription;
    m_returnCode = SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (succeeded(m_returnCode)) {
        const std::string wanted = upperAscii(m_dsn);
        m_returnCode = visitSystemDataSources(environment, [&](std::string_view name, std::string_view description) {
            if (upperAscii(name) != wanted)
                return true;
            driverDescription = std::string(description);
            return false;
        });
        if (m_returnCode != SQL_NO_DATA && !succeeded(m_returnCode)) {
            m_errorMessage = "ODBC Error = " + environmentDiagnostics(environment);
            freeEnvironment();
            return false;
        }
    }
    if (!driverDescription) {
        freeEnvironment();
        m_returnCode = -1;
        m_errorMessage = "Could not locate a suitable ODBC driver.  DSN=" + m_dsn;
        return false;
    }

    m_errorMessage = "Unable to connect to data source.";
    std::optional<std::string> connectionString = buildConnectionString(
        driverKindOf(*driverDescription),
        ConnectionSettings{m_dsn, m_account, m_password, m_hostDNSName, m_database, m_attributes});
    if (!connectionString) {
        freeEnvironment();
        m_returnCode = -1;
        return false;
    }

    auto failConnection = [&](int handleType) {
        ErrorText(handleType);
        ::explicit_bzero(connectionString->data(), connectionString->size());
        std::lock_guard guard(m_lock);
        releaseConnectionLocked();
        m_connected = false;
        return false;
    };

    SQLHDBC connection = SQL_NULL_HDBC;
    m_returnCode = SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    if (!succeeded(m_returnCode))
        return failConnection(ODBC_HANDLE_ENV);
    m_connHandle = connection;
    m_returnCode =
        SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(20), SQL_IS_UINTEGER);
    if (!succeeded(m_returnCode))
        return failConnection(ODBC_HANDLE_DBC);

    // The completed string that the driver gives back holds the password: it is not read, and wiped.
    SQLCHAR completed[255] = {};
    SQLSMALLINT completedLength = 0;
    m_returnCode = SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(connectionString->data()),
                                    static_cast<SQLSMALLINT>(connectionString->size()), completed, sizeof completed,
                                    &completedLength, SQL_DRIVER_NOPROMPT);
    ::explicit_bzero(completed, sizeof completed);
    if (!succeeded(m_returnCode))
        return failConnection(ODBC_HANDLE_DBC);
    ::explicit_bzero(connectionString->data(), connectionString->size());

    m_errorMessage.clear();
    m_connected = true;
    if (m_returnCode == SQL_SUCCESS_WITH_INFO)
        ErrorText(ODBC_HANDLE_DBC);
    disconnectIfPending();
    return true;
}

// Statements.

bool QVRODBC::ExecDirect()
{
    ResetOnReturn reset(*this);
    if (startOperation())
        return true;
    try {
        FreeStatement();
        SQLHSTMT statement = SQL_NULL_HSTMT;
        m_returnCode = SQLAllocHandle(SQL_HANDLE_STMT, m_connHandle, &statement);
        if (!succeeded(m_returnCode)) {
            ErrorText(ODBC_HANDLE_STMT);
            return false;
        }
        m_stmtHandle = statement;
        m_returnCode = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(m_sqlText.data()), SQL_NTS);
        if (!succeeded(m_returnCode)) {
            ErrorText(ODBC_HANDLE_STMT);
            return false;
        }
        return true;
    } catch (const std::exception& exception) {
        m_errorMessage = std::string("Fetch: Exception - ") + exception.what();
        if (m_returnCode == 0)
            m_returnCode = -1;
        return false;
    }
}

bool QVRODBC::Fetch()
{
    ResetOnReturn reset(*this);
    if (startOperation())
        return true;
    try {
        if (m_needExecute) {
            if (!executeAndDescribe())
                return false;
            if (m_needExecute) // a disconnect stopped the description
                return true;
        }
        if (!FetchRow())
            return false;
        if (m_returnCode == SQL_NO_DATA)
            return m_rowCount == 0;

        ++m_rowCount;
        m_rowValues.clear();
        for (size_t column = 0; column < m_valueBuffers.size(); ++column) {
            m_rowValues.push_back(valueEntry(column));
            if (disconnectIfPending())
                return true;
        }
        return true;
    } catch (const std::exception& exception) {
        m_errorMessage = exception.what();
        if (m_returnCode == 0)
            m_returnCode = -1;
        return false;
    }
}

// Executes SQLText, describes its columns and rebuilds the column descriptions. False on a failure; true with
// NeedExecute still set when a disconnect stopped it.
bool QVRODBC::executeAndDescribe()
{
    FreeStatement();
    SQLHSTMT statement = SQL_NULL_HSTMT;
    m_returnCode = SQLAllocHandle(SQL_HANDLE_STMT, m_connHandle, &statement);
    if (!succeeded(m_returnCode)) {
        ErrorText(ODBC_HANDLE_DBC);
        return false;
    }
    m_stmtHandle = statement;
    try {
        static_assert(SQL_STILL_EXECUTING == ODBC_STILL_EXECUTING);
        const StatementOutcome outcome = runUntilFinished(
            [&] { return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(m_sqlText.data()), SQL_NTS); },
            [&] { return m_disconnectPending.load(); }, m_stillExecuting);
        m_returnCode = outcome.code;
        if (outcome.end != StatementEnd::Finished) {
            // The statement still runs in the driver; it is stopped before its handle can be freed.
            SQLCancel(statement);
            if (disconnectIfPending())
                return true;
            m_returnCode = -1;
            m_errorMessage = "Fetch: Time-out - the statement was still executing after " +
                             std::to_string(m_stillExecuting.limit.count()) + " ms.";
            return false;
        }
    } catch (const std::exception& exception) {
        m_errorMessage = std::string("Fetch: Exception - ") + exception.what();
        if (m_returnCode == 0)
            m_returnCode = -1;
        return false;
    }
    if (!succeeded(m_returnCode)) {
        ErrorText(ODBC_HANDLE_STMT);
        return false;
    }
    if (!DescribeAndBind())
        return false;

    for (size_t column = 0; column < m_columnDescs.size(); ++column) {
        const TQDColumnDesc& desc = m_columnDescs[column];
        m_columnInfo.push_back(
            TQDEntry{static_cast<int32_t>(column + 1), desc.DataType, entrySize(desc.ColumnSize),
                     trimTrailingBlanksAndControls(bufferText(desc.ColumnName, sizeof desc.ColumnName))});
        if (disconnectIfPending())
            return true;
    }
    m_rowCount = 0;
    m_needExecute = false;
    return true;
}

bool QVRODBC::DescribeAndBind()
{
    m_errorMessage.clear();
    m_columnDescs.clear();
    m_valueBuffers.clear();
    m_indicators.clear();
    m_columnCount = 0;

    SQLSMALLINT count = 0;
    m_returnCode = SQLNumResultCols(m_stmtHandle, &count);
    if (!succeeded(m_returnCode)) {
        ErrorText(ODBC_HANDLE_STMT);
        return false;
    }
    m_columnCount = std::max<SQLSMALLINT>(count, 0);
    if (m_columnCount == 0) {
        // Found without a failing call: the code says failure, so that no caller takes it for success.
        m_returnCode = -1;
        m_errorMessage = "No columns returned from query.";
        return false;
    }

    m_columnInfo.clear();
    m_rowValues.clear();
    m_columnDescs.resize(static_cast<size_t>(m_columnCount));
    m_valueBuffers.assign(static_cast<size_t>(m_columnCount), std::vector<char>(ValueBufferSize, '\0'));
    m_indicators.assign(static_cast<size_t>(m_columnCount), 0);
    for (size_t column = 0; column < m_columnDescs.size(); ++column) {
        TQDColumnDesc& desc = m_columnDescs[column];
        const auto number = static_cast<SQLUSMALLINT>(column + 1);
        SQLULEN size = 0;
        m_returnCode =
            SQLDescribeCol(m_stmtHandle, number, reinterpret_cast<SQLCHAR*>(desc.ColumnName), sizeof desc.ColumnName,
                           &desc.NameLength, &desc.DataType, &size, &desc.DecimalDigits, &desc.Nullable);
        if (!succeeded(m_returnCode)) {
            ErrorText(ODBC_HANDLE_STMT);
            return false;
        }
        desc.ColumnSize = clampColumnSize(size);
        m_returnCode = SQLBindCol(m_stmtHandle, number, SQL_C_CHAR, m_valueBuffers[column].data(),
                                  static_cast<SQLLEN>(ValueBufferSize), &m_indicators[column]);
        if (!succeeded(m_returnCode)) {
            ErrorText(ODBC_HANDLE_STMT);
            return false;
        }
    }
    return true;
}

bool QVRODBC::FetchRow()
{
    m_returnCode = SQLFetch(m_stmtHandle);
    if (m_returnCode == SQL_NO_DATA) {
        m_needExecute = true;
        FreeStatement();
        return true;
    }
    if (!succeeded(m_returnCode)) {
        m_needExecute = true;
        ErrorText(ODBC_HANDLE_STMT);
        return false;
    }
    for (size_t column = 0; column < m_valueBuffers.size(); ++column) {
        if (m_indicators[column] == SQL_NULL_DATA)
            m_valueBuffers[column][0] = '\0';
    }
    return true;
}

TQDEntry QVRODBC::valueEntry(size_t column) const
{
    std::string text = trimTrailingBlanksAndControls(bufferText(m_valueBuffers[column].data(), ValueBufferSize));
    const auto size = static_cast<int32_t>(text.size() + 1);
    return TQDEntry{static_cast<int32_t>(column + 1), m_columnDescs[column].DataType, size, std::move(text)};
}

// Diagnostics.

void QVRODBC::ErrorText(int handleType)
{
    SQLSMALLINT type = 0;
    SQLHANDLE handle = nullptr;
    switch (handleType) {
    case ODBC_HANDLE_ENV:
        type = SQL_HANDLE_ENV;
        handle = m_envHandle;
        break;
    case ODBC_HANDLE_DBC:
        type = SQL_HANDLE_DBC;
        handle = m_connHandle;
        break;
    case ODBC_HANDLE_STMT:
        type = SQL_HANDLE_STMT;
        handle = m_stmtHandle;
        break;
    default:
        m_errorMessage = "Unknown handle type encountered while processing ODBC error.";
        return;
    }

    DiagnosticText text(m_errorMessage);
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLCHAR message[255] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN code =
            SQLGetDiagRec(type, handle, record, state, &nativeError, message, sizeof message, &length);
        if (code == SQL_INVALID_HANDLE) {
            text.invalidHandle();
            break;
        }
        if (!succeeded(code))
            break;
        text.add(DiagnosticRecord{bufferText(reinterpret_cast<const char*>(state), sizeof state), nativeError,
                                  bufferText(reinterpret_cast<const char*>(message), sizeof message)});
    }
    m_errorMessage = text.finish(m_hostDNSName);
    // Busy stays set until the operation ends, so that a disconnect from another thread is still deferred.
    m_needExecute = true;
}

} // namespace hgserver
