// The worker of one attachment: it connects, then takes the queued messages one by one in their order, reads each
// dictionary into record-type definitions and writes each record as a row of its type's table, one statement
// committed at a time.
//
// Threading: the exports append to the queue and change the record-type flags from the callers' threads, under
// the worker's lock; everything else runs on the worker's own thread. No log text is sent while the lock is held.
// The object outlives its thread: the library's lists keep it after the body has ended, so that a late call finds
// its state instead of a freed worker.
#pragma once

#include "actlog/Database.h"
#include "actlog/SqlDialect.h"
#include "actlog/TRecItem.h"

#include "platform/Event.h"

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace actlog2 {

class TMsgPtrs;

struct AttachSettings
{
    std::string UserName;
    std::string Password;
    std::string DnsName;
    std::string DatabaseName;
    std::string ServerName;
};

class TALogThrd : public std::enable_shared_from_this<TALogThrd>
{
public:
    static constexpr size_t LongestFlags = 255;

    enum class State
    {
        Created,
        Connecting,
        Serving,
        Ended,
    };

    enum class AddResult
    {
        Queued,
        Dropped, //!< the worker was told to end
        Ended,   //!< the worker ended by itself
        NoMemory,
    };

    TALogThrd(AttachSettings settings, std::unique_ptr<Database> database);
    ~TALogThrd();
    TALogThrd(const TALogThrd&) = delete;
    TALogThrd& operator=(const TALogThrd&) = delete;

    //! Starts the thread, which keeps the object alive until its body ends; the thread is detached.
    void start();
    //! Sets the terminated flag and wakes the worker.
    void terminate();
    bool terminated() const { return m_terminated.load(); }
    State state() const { return m_state.load(); }
    //! True while the worker takes messages (connecting or serving, not told to end).
    bool serving() const;

    //! Appends a copy of the message (callers' threads).
    AddResult AddMessage(const void* bytes, size_t length);
    //! Replaces the flags, cut to 255 characters (callers' threads).
    void setRecordTypeFlags(std::string_view flags);

    // What the tests look at after the worker has ended.
    int32_t StatementCount() const { return m_statementCount.load(); }

    // Operations of the worker's thread (public for the tests that drive a worker without its thread).
    void Execute();
    bool Connect();
    void Disconnect() noexcept;
    //! Processes one message as the body does.
    void processMessage(const std::vector<char>& message);
    bool ParseDictionary();
    bool CreateTable();
    bool InsertRecord();
    bool ExecSQL();
    void ClearRecordTypes();

    int32_t RecordTypeCount() const { return m_recordTypeCount; }
    const std::string& DictVersion() const { return m_dictVersion; }
    //! Entry 0 the common header definition, entry n the n-th record type; absent without a usable dictionary.
    const std::optional<std::vector<TRecItem>>& RecordTypes() const { return m_recordTypes; }
    int32_t FieldCount(int32_t n) const;
    std::string FieldName(int32_t n, int32_t i) const;
    int32_t FieldType(int32_t n, int32_t i) const;
    int32_t FieldLength(int32_t n, int32_t i) const;
    const std::string& SQLText() const { return m_sqlText; }
    Dialect dialect() const { return m_dialect; }

private:
    void runBody();
    std::optional<std::vector<char>> takeHead();
    std::string recordTypeFlags();
    //! Decides Enabled and NeedsCreate of a definition just read.
    void decideStorage(TRecItem& definition, const std::string& flags);
    const std::vector<std::string>& existingTables();
    TRecItem* definitionOfRecord();
    TableShape shapeOf(const TRecItem& definition) const;
    void dropInvalidMessage();

    const AttachSettings m_settings;
    std::unique_ptr<Database> m_connection; //!< the statement runs on it once connected
    bool m_connected = false;
    Dialect m_dialect = Dialect::SQLServer;

    std::atomic<bool> m_terminated{false};
    std::atomic<State> m_state{State::Created};
    platform::Event m_msgEvent{platform::ResetMode::Auto};

    mutable std::mutex m_lock;
    std::deque<std::vector<char>> m_msgQueue;               // guarded by m_lock
    std::array<char, LongestFlags + 1> m_recordTypeFlags{}; // guarded by m_lock

    // The worker's own thread only.
    std::string m_dictVersion;
    int32_t m_recordTypeCount = 0;
    std::optional<std::vector<TRecItem>> m_recordTypes;
    std::optional<std::vector<std::string>> m_tables; //!< the catalogue's names, asked once per dictionary
    TMsgPtrs* m_currentMsg = nullptr;
    std::string m_sqlText;
    std::atomic<int32_t> m_statementCount{0};
};

} // namespace actlog2
