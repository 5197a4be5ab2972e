// QVRODBC: the console server's thin class over the ODBC 3 driver manager, one per relational-database session.
// It holds the session's environment, connection and statement; finds the system data source and its driver,
// builds the connection string that suits the driver and connects; runs one SQL statement at a time; describes
// and binds the result columns as text and fetches rows into two lists of entries (the column descriptions and
// the values of the current row); and turns ODBC diagnostics into one error text.
//
// It never logs. A failure returns false and leaves a text in ErrorMessage and a code in ReturnCode.
//
// Threading: the session's own thread uses everything. Disconnect may also be called from another thread (a
// cancel): while an operation (Connect, ExecDirect, Fetch) runs it only marks the disconnect as pending, and the
// operation performs it at its next check (after the connection is made, after each column description, after
// each column value) or, at the latest, when it ends. The test of Busy in Disconnect, the marking, the start of
// an operation and every release of handles happen under one lock of the instance, so that handles are never
// freed under a running operation.
#pragma once

#include "server/links/odbc/StatementRetry.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

//! One result column as SQLDescribeCol reports it (the size clamped to 32 bits).
struct TQDColumnDesc
{
    char ColumnName[255] = {};
    int16_t NameLength = 0;
    int16_t DataType = 0;
    uint32_t ColumnSize = 0;
    int16_t DecimalDigits = 0;
    int16_t Nullable = 0;
};

//! One column description or one value of the current row.
struct TQDEntry
{
    int32_t ColumnNumber = 0; //!< 1 for the first column
    int32_t SQLType = 0;      //!< the column's ODBC SQL data type
    int32_t Size = 0;         //!< description: the column size; value: the text length plus 1
    std::string Text;         //!< the column name or the value, trailing characters with codes 0 to 32 removed
};

//! A column size as the driver reports it, kept in 32 bits: "no total" and anything larger count as the largest.
uint32_t clampColumnSize(uint64_t reportedSize);

// Handle types of ErrorText.
inline constexpr int ODBC_HANDLE_ENV = 1;
inline constexpr int ODBC_HANDLE_DBC = 2;
inline constexpr int ODBC_HANDLE_STMT = 3;

class QVRODBC
{
public:
    //! Bytes of one value buffer: a value arrives cut to 32766 characters and its NUL.
    static constexpr size_t ValueBufferSize = 32767;
    //! The extra connection attributes of every connection string that takes them.
    static constexpr std::string_view DefaultAttributes = "Settings=ReadOnly=0";

    //! stillExecutingRetry: the pause before a statement that the driver reports as still executing is run again;
    //! stillExecutingLimit: how long it is run again at most (the session's idle time-out) before it fails.
    explicit QVRODBC(std::chrono::milliseconds stillExecutingRetry = std::chrono::milliseconds(500),
                     std::chrono::milliseconds stillExecutingLimit = std::chrono::milliseconds(5000));
    //! Disconnects and frees every handle.
    ~QVRODBC();
    QVRODBC(const QVRODBC&) = delete;
    QVRODBC& operator=(const QVRODBC&) = delete;

    void SetHost(std::string host) { m_hostDNSName = std::move(host); }
    void SetDSN(std::string dsn) { m_dsn = std::move(dsn); }
    void SetAccount(std::string account) { m_account = std::move(account); }
    void SetPassword(std::string password) { m_password = std::move(password); }
    void SetDatabase(std::string database) { m_database = std::move(database); }
    const std::string& GetDatabase() const { return m_database; }
    const std::string& GetErrorMessage() const { return m_errorMessage; }
    int32_t GetReturnCode() const { return m_returnCode; }
    const std::string& GetSQL() const { return m_sqlText; }
    int32_t GetColumnCount() const { return m_columnCount; }
    bool IsConnected() const { return m_connected.load(); }
    //! True while an operation runs (for observers; the answer may be stale at once).
    bool IsBusy() const { return m_busy.load(); }

    //! Marks the statement for execution and replaces the text when it differs.
    void SetSQL(std::string_view text);

    //! Entry i (0-based) of the column descriptions or of the current row's values. Throws std::out_of_range for
    //! an index that the list does not hold (a list cut short by a disconnect, for example).
    const TQDEntry& GetColumnInfo(int32_t index) const;
    const TQDEntry& GetRowValue(int32_t index) const;

    //! Finds the data source, builds the connection string and connects. True at once when connected already.
    bool Connect();
    //! Closes the statement, the connection and the environment, or marks that for the running operation. Any
    //! thread; always true.
    bool Disconnect();
    //! Runs SQLText once as a statement without result rows.
    bool ExecDirect();
    //! The next row of SQLText, executing and describing it first when needed. True with ReturnCode 100 when the
    //! statement has no rows at all; false with ReturnCode 100 after the last row.
    bool Fetch();
    //! Closes and frees the statement; true when there was one.
    bool FreeStatement();
    //! Collects the diagnostics of a handle (ODBC_HANDLE_*) into ErrorMessage; the next Fetch executes again.
    void ErrorText(int handleType);

private:
    using Handle = void*;
    class ResetOnReturn;

    //! Sets Busy; a disconnect still pending from before is done first. True when it was.
    bool startOperation();
    //! Clears Busy, finishing a disconnect that arrived while the operation ran.
    void endOperation();
    //! A check inside an operation: performs a pending disconnect; true when it did.
    bool disconnectIfPending();
    void disconnectLocked();
    bool freeStatementLocked();
    void releaseConnectionLocked();

    bool connectSteps();
    bool executeAndDescribe();
    bool DescribeAndBind();
    bool FetchRow();
    TQDEntry valueEntry(size_t column) const;

    const StatementBounds m_stillExecuting;

    // Guards the handles against a disconnect from another thread, with m_busy and m_disconnectPending.
    mutable std::mutex m_lock;
    Handle m_envHandle = nullptr;
    Handle m_connHandle = nullptr;
    Handle m_stmtHandle = nullptr;
    std::atomic<bool> m_needExecute{true};
    std::atomic<bool> m_disconnectPending{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_connected{false};

    // The session thread's own.
    int16_t m_returnCode = 0;
    int32_t m_rowCount = 0;
    int32_t m_columnCount = 0;
    std::vector<TQDColumnDesc> m_columnDescs;
    std::vector<std::vector<char>> m_valueBuffers;
    std::vector<long> m_indicators; //!< one SQLLEN length indicator per column
    std::string m_hostDNSName;
    std::string m_dsn;
    std::string m_account;
    std::string m_password;
    std::string m_database;
    std::string m_errorMessage;
    std::string m_sqlText;
    std::vector<TQDEntry> m_columnInfo;
    std::vector<TQDEntry> m_rowValues;
    const std::string m_attributes{DefaultAttributes};
};

} // namespace hgserver
