// Shared pieces of the relational-database tests: ODBC data sources in a temporary folder over the SQLite driver,
// SQLite database files, a fake client session that records what it is sent, owned request records, a thread
// starter that joins its threads, and a decoder of reply pieces.
//
// The driver manager reads its system data sources from $ODBCSYSINI and the user's from $ODBCINI; the SQLite
// driver takes DATABASE= as a file path, so the tests run in a temporary working folder.
#pragma once

#include "server/core/tests/ServerTestSupport.h"
#include "server/links/odbc/QDClient.h"
#include "server/links/odbc/QDRecords.h"
#include "server/links/odbc/tests/OdbcDrivers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hgserver::testing {

//! Data sources named like storage managers' DNS names: one per connection-string form, one in upper case, and
//! a user data source that the server must not find.
inline constexpr const char* OtherDSN = "qnhost.test";      //!< driver "SQLite3 test"
inline constexpr const char* ArkelonDSN = "ARKHOST.TEST";   //!< driver "Arkelon QD test"
inline constexpr const char* SQLServerDSN = "sqlhost.test"; //!< driver "SQL Server test"
inline constexpr const char* UserOnlyDSN = "useronly.test"; //!< a user data source only

//! Writes the driver manager's files and moves into the folder, once for the test program.
class OdbcEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const std::filesystem::path& folder = m_folder.path();
        std::ofstream(folder / "odbcinst.ini") << "[SQLite3 test]\nDriver=" << SQLiteDriverPath << "\nDontDLClose=1\n"
                                               << "[Arkelon QD test]\nDriver=" << SQLiteDriverPath << "\n"
                                               << "[SQL Server test]\nDriver=" << SQLiteDriverPath << "\n";
        std::ofstream(folder / "odbc.ini") << "[" << OtherDSN << "]\nDriver=SQLite3 test\nStepAPI=1\n"
                                           << "[" << ArkelonDSN << "]\nDriver=Arkelon QD test\nStepAPI=1\n"
                                           << "[" << SQLServerDSN << "]\nDriver=SQL Server test\nStepAPI=1\n";
        std::ofstream(folder / "user-odbc.ini") << "[" << UserOnlyDSN << "]\nDriver=SQLite3 test\nStepAPI=1\n";
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "user-odbc.ini").c_str(), 1);
        std::filesystem::current_path(folder);
    }
    void TearDown() override { std::filesystem::current_path(std::filesystem::temp_directory_path()); }

private:
    TempFolder m_folder;
};

//! A SQLite database file in the working folder, filled by SQL run directly (not through ODBC).
class SQLiteFile
{
public:
    explicit SQLiteFile(std::string name) : m_name(std::move(name))
    {
        std::filesystem::remove(m_name);
        EXPECT_EQ(sqlite3_open(m_name.c_str(), &m_db), SQLITE_OK);
    }
    ~SQLiteFile()
    {
        sqlite3_close(m_db);
        std::filesystem::remove(m_name);
    }
    SQLiteFile(const SQLiteFile&) = delete;
    SQLiteFile& operator=(const SQLiteFile&) = delete;

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }
    //! Holds the database's exclusive lock: every statement of another connection waits until release.
    void lockExclusive() { exec("BEGIN EXCLUSIVE"); }
    void release() { exec("COMMIT"); }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    sqlite3* m_db = nullptr;
};

//! A request record as the transport hands it over, owned by the test.
struct OwnedRecord
{
    explicit OwnedRecord(std::vector<std::byte> data) : bytes(std::move(data))
    {
        record.Length = static_cast<int32_t>(bytes.size());
        record.Data = reinterpret_cast<char*>(bytes.data());
    }
    TNetRecvRecord record{};
    std::vector<std::byte> bytes;
};

//! The client session: records what it is sent and which records it got back.
class FakeClient final : public QDClient
{
public:
    FakeClient(int16_t netId, std::string account, std::string password)
        : m_netId(netId), m_account(std::move(account)), m_password(std::move(password))
    {
    }

    int16_t NetId() const override { return m_netId; }
    std::string Account() const override { return m_account; }
    std::string Password() const override { return m_password; }
    bool isConnected() const override { return m_connected.load(); }
    void markDisconnected() override { m_connected = false; }
    int16_t SendNetworkMsg(const void* data, int32_t length) override
    {
        std::lock_guard guard(m_lock);
        ++m_sendCalls;
        if (m_sendResult != 0)
            return m_sendResult;
        const auto* first = static_cast<const std::byte*>(data);
        m_sent.emplace_back(first, first + length);
        m_changed.notify_all();
        return 0;
    }
    void FreeRecv(TNetRecvRecord* record) override
    {
        std::lock_guard guard(m_lock);
        EXPECT_TRUE(m_freed.insert(record).second) << "a record was returned twice";
        m_changed.notify_all();
    }

    //! The record to hand to a session; the client keeps it until the end of the test.
    TNetRecvRecord* record(std::vector<std::byte> bytes)
    {
        std::lock_guard guard(m_lock);
        return &m_records.emplace_back(std::move(bytes)).record;
    }
    //! Waits until that many records have been sent (bounded); the records sent so far.
    std::vector<std::vector<std::byte>> waitForSent(size_t count,
                                                    std::chrono::milliseconds bound = std::chrono::milliseconds(10000))
    {
        std::unique_lock guard(m_lock);
        m_changed.wait_for(guard, bound, [&] { return m_sent.size() >= count; });
        return m_sent;
    }
    std::vector<std::vector<std::byte>> sent() const
    {
        std::lock_guard guard(m_lock);
        return m_sent;
    }
    bool waitForFreed(const TNetRecvRecord* record, std::chrono::milliseconds bound = std::chrono::milliseconds(10000))
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, bound, [&] { return m_freed.count(const_cast<TNetRecvRecord*>(record)) > 0; });
    }
    size_t freedCount() const
    {
        std::lock_guard guard(m_lock);
        return m_freed.size();
    }
    size_t sendCalls() const
    {
        std::lock_guard guard(m_lock);
        return m_sendCalls;
    }
    void setSendResult(int16_t result)
    {
        std::lock_guard guard(m_lock);
        m_sendResult = result;
    }
    void clearSent()
    {
        std::lock_guard guard(m_lock);
        m_sent.clear();
    }

private:
    const int16_t m_netId;
    const std::string m_account;
    const std::string m_password;
    std::atomic<bool> m_connected{true};
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::vector<std::byte>> m_sent;
    std::set<TNetRecvRecord*> m_freed;
    std::list<OwnedRecord> m_records;
    size_t m_sendCalls = 0;
    int16_t m_sendResult = 0;
};

// Records the tests send.

template <typename Record> std::vector<std::byte> asBytes(const Record& record)
{
    const auto* first = reinterpret_cast<const std::byte*>(&record);
    return std::vector<std::byte>(first, first + sizeof record);
}

inline std::vector<std::byte> connectRequest(uint16_t formId, int32_t operation, int32_t token,
                                             std::string_view database)
{
    TQDConnectRec request{};
    request.Header = TMsgHeader{MT_QDCONNECT, 0, formId};
    request.Operation = operation;
    request.Token = token;
    setFieldText(request.Database, database);
    return asBytes(request);
}

inline std::vector<std::byte> sqlRequest(uint16_t formId, int32_t kind, int32_t token, int32_t rowLimit,
                                         std::string_view sql)
{
    TQDRequestRec head{TMsgHeader{MT_QDREQUEST, 0, formId}, kind, token, rowLimit};
    std::vector<std::byte> bytes = asBytes(head);
    const size_t headSize = bytes.size();
    bytes.resize(headSize + sql.size() + 1); // the text and its NUL
    if (!sql.empty())
        std::memcpy(bytes.data() + headSize, sql.data(), sql.size());
    return bytes;
}

// Replies the tests read.

struct DecodedEntry
{
    int32_t ColumnNumber;
    int32_t SQLType;
    int32_t Size;
    std::string Text;
};

struct DecodedPiece
{
    TQDReplyRec head{};
    std::vector<DecodedEntry> entries;
    size_t length = 0;
};

//! A reply piece of type 66; every entry must end exactly at the end of the piece.
inline DecodedPiece decodePiece(const std::vector<std::byte>& bytes)
{
    DecodedPiece piece;
    piece.length = bytes.size();
    EXPECT_GE(bytes.size(), sizeof(TQDReplyRec));
    if (bytes.size() < sizeof(TQDReplyRec))
        return piece;
    std::memcpy(&piece.head, bytes.data(), sizeof piece.head);
    size_t at = sizeof(TQDReplyRec);
    while (at < bytes.size()) {
        TQDEntryHeader entry{};
        EXPECT_LE(at + sizeof entry, bytes.size());
        if (at + sizeof entry > bytes.size())
            break;
        std::memcpy(&entry, bytes.data() + at, sizeof entry);
        at += sizeof entry;
        const auto* text = reinterpret_cast<const char*>(bytes.data() + at);
        const size_t length = ::strnlen(text, bytes.size() - at);
        EXPECT_LT(at + length, bytes.size()) << "an entry's text has no NUL";
        piece.entries.push_back(DecodedEntry{entry.ColumnNumber, entry.SQLType, entry.Size, std::string(text, length)});
        at += length + 1;
    }
    return piece;
}

struct DecodedError
{
    TMsgHeader header{};
    int32_t code = 0;
    std::string text;
};

inline DecodedError decodeError(const std::vector<std::byte>& bytes)
{
    DecodedError error;
    EXPECT_GT(bytes.size(), sizeof(TQDErrorRec));
    if (bytes.size() <= sizeof(TQDErrorRec))
        return error;
    std::memcpy(&error.header, bytes.data(), sizeof error.header);
    std::memcpy(&error.code, bytes.data() + 4, sizeof error.code);
    error.text.assign(reinterpret_cast<const char*>(bytes.data()) + 8, bytes.size() - 9);
    EXPECT_EQ(bytes.back(), std::byte{0});
    EXPECT_EQ(error.text.size() + 9, bytes.size());
    return error;
}

//! True when the bytes look like an error reply rather than a reply piece: piece heads carry error 0.
inline bool isErrorReply(const std::vector<std::byte>& bytes)
{
    int32_t code = 0;
    if (bytes.size() < 8)
        return false;
    std::memcpy(&code, bytes.data() + 4, sizeof code);
    return code != 0;
}

} // namespace hgserver::testing
