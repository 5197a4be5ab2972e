// Shared pieces of the writer's tests: a log window that records every text it is sent, a recording database
// seam, and waits with a bound.
#pragma once

#include "actlog/Database.h"
#include "actlog/actlog2.h"
#include "sim/actlog/ActLogGenerator.h"

#include "platform/ThreadMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace actlog2::testing {

inline constexpr uint32_t LogMessageNumber = platform::WM_USER + 77;
inline constexpr std::chrono::seconds WaitBound{120};

//! A log window: a plain delivery function, so each text is recorded in the sender's thread during the call.
class LogWindow
{
public:
    LogWindow()
    {
        m_handle = platform::registerWindow([this](const platform::Message& message) {
            EXPECT_EQ(message.message, LogMessageNumber);
            EXPECT_EQ(message.wParam, 0u);
            std::lock_guard guard(m_lock);
            m_texts.emplace_back(reinterpret_cast<const char*>(message.lParam));
            m_changed.notify_all();
        });
    }
    ~LogWindow() { platform::unregisterWindow(m_handle); }
    LogWindow(const LogWindow&) = delete;
    LogWindow& operator=(const LogWindow&) = delete;

    platform::WindowHandle handle() const { return m_handle; }
    std::vector<std::string> texts() const
    {
        std::lock_guard guard(m_lock);
        return m_texts;
    }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_texts.clear();
    }
    //! Waits (bounded) until a text equal to `text` has come; the texts so far.
    bool waitFor(const std::string& text)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, WaitBound,
                                  [&] { return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end(); });
    }
    //! Waits (bounded) until that many texts equal to `text` have come.
    bool waitForCount(const std::string& text, size_t count)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, WaitBound, [&] {
            return static_cast<size_t>(std::count(m_texts.begin(), m_texts.end(), text)) >= count;
        });
    }
    bool contains(const std::string& text) const
    {
        std::lock_guard guard(m_lock);
        return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end();
    }

private:
    platform::WindowHandle m_handle = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts;
};

//! What a recording database was asked, shared by the test and every connection it made.
struct Recording
{
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> statements; //!< executed and committed, in order
    std::vector<std::string> calls;      //!< connect, execute, commit, rollback, tables, disconnect
    std::string connectString;
    std::vector<std::string> tables; //!< what the catalogue lists
    std::string dbmsName = "Microsoft SQL Server";
    std::string connectError;                                //!< non-empty: connect fails with it
    std::function<std::string(const std::string&)> failWith; //!< a driver error text for a statement, or empty
    bool rollbackFails = false;

    std::vector<std::string> committed() const
    {
        std::lock_guard guard(lock);
        return statements;
    }
    bool waitForStatements(size_t count)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, WaitBound, [&] { return statements.size() >= count; });
    }
};

class RecordingDatabase final : public Database
{
public:
    explicit RecordingDatabase(std::shared_ptr<Recording> recording) : m_recording(std::move(recording)) {}

    void connect(const ConnectSettings& settings) override
    {
        std::lock_guard guard(m_recording->lock);
        m_recording->calls.push_back("connect");
        m_recording->connectString = connectionString(settings);
        if (!m_recording->connectError.empty())
            throw DriverError(m_recording->connectError);
    }
    std::string dbmsName() override
    {
        std::lock_guard guard(m_recording->lock);
        return m_recording->dbmsName;
    }
    void execute(const std::string& sql) override
    {
        std::lock_guard guard(m_recording->lock);
        m_recording->calls.push_back("execute");
        if (m_recording->failWith) {
            const std::string error = m_recording->failWith(sql);
            if (!error.empty())
                throw DriverError(error);
        }
        m_pending = sql;
    }
    void commit() override
    {
        std::lock_guard guard(m_recording->lock);
        m_recording->calls.push_back("commit");
        m_recording->statements.push_back(m_pending);
        m_recording->changed.notify_all();
    }
    void rollback() override
    {
        std::lock_guard guard(m_recording->lock);
        m_recording->calls.push_back("rollback");
        if (m_recording->rollbackFails)
            throw DriverError("rollback refused");
    }
    std::vector<std::string> tableNames() override
    {
        std::lock_guard guard(m_recording->lock);
        m_recording->calls.push_back("tables");
        return m_recording->tables;
    }
    void disconnect() noexcept override
    {
        std::lock_guard guard(m_recording->lock);
        m_recording->calls.push_back("disconnect");
    }

private:
    std::shared_ptr<Recording> m_recording;
    std::string m_pending;
};

//! Every worker attached while it lives connects to its recording.
class RecordingSeam
{
public:
    RecordingSeam() : recording(std::make_shared<Recording>())
    {
        setDatabaseFactory([recording = recording] { return std::make_unique<RecordingDatabase>(recording); });
    }
    ~RecordingSeam() { setDatabaseFactory({}); }

    std::shared_ptr<Recording> recording;
};

inline bool queue(uintptr_t key, const std::string& message)
{
    return ALogDLLQueueMessage(key, message.data(), static_cast<int32_t>(message.size()));
}

//! The dictionary, then every record, as messages of the key.
inline bool queueDictionaryAndRecords(uintptr_t key, const actloggen::Dictionary& dictionary,
                                      const std::vector<actloggen::Record>& records)
{
    bool queued = queue(key, actloggen::dictionaryMessage(dictionary));
    for (const actloggen::Record& record : records)
        queued = queue(key, actloggen::recordMessage(record)) && queued;
    return queued;
}

struct AttachArguments
{
    platform::WindowHandle window = 0;
    uintptr_t key = 1;
    std::string database = "QVS";
    std::string dns = "qnhost";
    std::string user = "writer";
    std::string password = "secret";
    std::string server = "dbhost";
    std::string flags = std::string(30, '1');
    int32_t level = 3;
};

inline bool attach(const AttachArguments& a)
{
    char version[44];
    return ALogDLLAttach(a.window, a.key, LogMessageNumber, a.database.c_str(), a.dns.c_str(), a.user.c_str(),
                         a.password.c_str(), a.server.c_str(), a.flags.c_str(), version, a.level);
}

} // namespace actlog2::testing
