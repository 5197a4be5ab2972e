// TLogThread: the server's logger, one thread per process. Every thread queues coloured lines through it and
// returns at once; the logger thread stamps each line with the local date and time and, while the log file is on
// (SF_DEBUG), appends it to the day's file HG_yyyymmdd.log, echoes it to the console and forwards it to the
// administration sessions that receive the server's log. It also makes the event-log reports and formats hex dumps
// (both on the caller's thread).
//
// The clock, the administration sessions, the event log and the console are given to it, so that it runs without
// the rest of the server in tests.
//
// Threading: the logging members may be called from any thread. The file, the console and the forwarded lines are
// written only by the logger thread, in the order in which the lines were queued. The queue lock is held for one
// append or one removal only; forwarding runs with no lock of the logger held, so a thread that holds the client
// list lock and logs takes the queue lock after it, which is the lock order.
#pragma once

#include "platform/Event.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace hgserver {

//! A local date and time, as the log lines and file names show it.
struct LocalTime
{
    int year = 1970;
    int month = 1; //!< 1 to 12
    int day = 1;   //!< 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};
using LogClock = std::function<LocalTime()>;
//! The local time now.
LocalTime currentLocalTime();

//! The administration sessions that receive the server's log. The client-session code implements it: it sends the
//! line to every session that is connected and has asked for the log, under the client list lock.
class AdminLogSink
{
public:
    virtual ~AdminLogSink() = default;
    //! Sends one line; the colour rules have been applied. Called on the logger thread only.
    virtual void sendToAdminSessions(uint32_t colour, std::string_view text) = 0;
};

class TLogThread final : public ServerLog
{
public:
    struct Options
    {
        ServerFlagWord* flags = &ServerFlags;
        LogClock clock = currentLocalTime;
        //! Where forwarded lines go; null forwards nothing (can be set later with setAdminSink).
        AdminLogSink* adminSink = nullptr;
        //! Receives the event-log reports; empty reports to the system event log.
        std::function<void(uint32_t eventId, std::string_view text)> eventSink;
        //! Receives the console echo of each written line; empty writes to the standard output.
        std::function<void(std::string_view line)> console;
        //! The LogFileDir setting; empty reads it from the registry.
        std::function<std::string()> logFolder;
        //! The folder taken when LogFileDir is empty: the folder of the server program.
        std::string programDir;
        //! The server's version for the header of a new day's file.
        std::function<std::string()> version;
        //! The MaxMsgDisplayLength setting; empty reads ServerSettings().
        std::function<int16_t()> maxDisplayLength;
        //! How long the idle logger waits before it checks for a new day.
        std::chrono::milliseconds idleTick{60000};
    };

    //! Starts the logger thread.
    explicit TLogThread(Options options);
    //! Stops the thread after it has written every queued line.
    ~TLogThread() override;
    TLogThread(const TLogThread&) = delete;
    TLogThread& operator=(const TLogThread&) = delete;

    void LogColorMsg(uint32_t colour, std::string_view text) override;
    void LogEvent(uint32_t eventId, std::string_view text) override;
    void HexDisplay(const void* buffer, int32_t length) override;
    void LogAllocFailure(std::string_view where) override;

    //! Sets StopLogEvent and waits until the logger thread has written what is queued and ended.
    void stop();
    //! True once the logger has been told to end or its thread has ended: further lines are dropped.
    bool terminated() const { return m_terminated.load(); }
    //! Replaces where forwarded lines go (null: nowhere).
    void setAdminSink(AdminLogSink* sink) { m_adminSink.store(sink); }

    //! The full path of the current log file (empty until the first file is decided). Logger thread only,
    //! or after stop().
    const std::string& LogFileName() const { return m_logFileName; }

private:
    struct QueuedLine
    {
        std::string text;
        uint32_t colour;
    };

    void Execute();
    void QueueMsg(uint32_t colour, std::string text);
    void ProcessMsg();
    void FlushQueue();
    void WriteLogLine(std::string_view text);
    void OpenLogFile();
    void LogMsgToHGAminClient(uint32_t colour, std::string_view text);
    void reportEvent(uint32_t eventId, std::string_view text);
    std::string logFolder();

    Options m_options;
    ServerFlagWord& m_flags;
    std::atomic<AdminLogSink*> m_adminSink;
    std::atomic<bool> m_terminated{false};

    std::mutex m_queueLock; // QueueLock
    std::deque<QueuedLine> m_queue;
    std::unique_ptr<platform::Event> m_logMsgReadyEvent;
    std::unique_ptr<platform::Event> m_stopLogEvent;
    platform::Event m_resume{platform::ResetMode::Manual};

    // Logger thread only (and the constructor, before the thread runs).
    std::string m_logFileDir;
    std::string m_logFileName;

    std::thread m_thread;
};

} // namespace hgserver
