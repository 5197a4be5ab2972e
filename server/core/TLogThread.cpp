/*
 * Carries log lines from the calling threads to one writer thread. LogColorMsg tags a line and
 * queues it, an event wakes Execute, and ProcessMsg takes one line at a time to the file, the
 * console and the administration sessions. OpenLogFile picks the file by date and is called again
 * for each line and on idle ticks, so a new day is noticed either way. Stopping goes through an
 * event of its own, after which the queue is drained before further lines are refused.
 */
#include "server/core/TLogThread.h"

#include "platform/EventLog.h"
#include "platform/ThreadMessages.h"
#include "server/core/ConfigValues.h"
#include "server/core/HexDump.h"
#include "server/core/MessageBox.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace hgserver {

namespace {

constexpr mode_t LogFileMode = 0600;

std::string timeStamp(const LocalTime& time)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d-%02d:%02d:%02d ", time.month, time.day, time.year, time.hour,
                  time.minute, time.second);
    return text;
}

// Zero-padded fields in the order year, month, day make the names sort by date.
std::string dailyFileName(const LocalTime& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "HG_%04d%02d%02d.log", time.year, time.month, time.day);
    return text;
}

platform::EventType eventTypeOf(uint32_t eventId)
{
    // The top two bits of an id hold its severity: EVENT_ERROR (0xC000232C) gives 3, an error,
    // while EVENT_STATE (0x4000232B) gives 1 and falls to the default.
    switch (eventId >> 30) {
    case 3:
        return platform::EventType::Error;
    case 2:
        return platform::EventType::Warning;
    default:
        return platform::EventType::Information;
    }
}

// The event text as the server's message table words it.
std::string eventText(uint32_t eventId, std::string_view insert)
{
    if (eventId == EVENT_STATE)
        return "Quorvane's Helmgate Server has " + std::string(insert) + ".";
    return std::string(insert);
}

// Appends the whole line to the file, creating it readable by its owner only. Returns 0 or the errno.
int appendToFile(const std::string& fileName, std::string_view line)
{
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, LogFileMode);
    if (fd < 0)
        return errno;
    struct stat status = {};
    // The mode passed to open counts only when the file is created, so a file that already exists
    // with wider permissions is narrowed here.
    if (::fstat(fd, &status) == 0 && (status.st_mode & 0777) != LogFileMode)
        ::fchmod(fd, LogFileMode);
    int result = 0;
    while (!line.empty()) {
        const ssize_t written = ::write(fd, line.data(), line.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write may take only part of the line, and the loop then goes on with the rest. A
        // result of 0 counts as EIO, because retrying it could loop forever.
        if (written <= 0) {
            result = written < 0 ? errno : EIO;
            break;
        }
        line.remove_prefix(static_cast<size_t>(written));
    }
    // An earlier write error wins over one from close, since it is the first cause.
    if (::close(fd) != 0 && result == 0 && errno != EINTR)
        result = errno;
    return result;
}

} // namespace

LocalTime currentLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts = {};
    // The _r form fills the caller's own struct; plain localtime shares one buffer between
    // threads. Months count from 0 and years from 1900, hence the additions below.
    localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

TLogThread::TLogThread(Options options)
    : m_options(std::move(options)), m_flags(*m_options.flags), m_adminSink(m_options.adminSink)
{
    // The thread starts held, as a suspended thread would: its events are named after its id.
    std::promise<platform::ThreadId> started;
    // The future must be taken before the promise moves into the lambda. The new thread reports
    // its id through it, then waits on m_resume until both events exist, because Execute reads
    // their pointers at once.
    std::future<platform::ThreadId> threadId = started.get_future();
    m_thread = std::thread([this, started = std::move(started)]() mutable {
        started.set_value(platform::currentThreadId());
        m_resume.wait();
        Execute();
    });
    try {
        const std::string id = std::to_string(threadId.get());
        m_logMsgReadyEvent = std::make_unique<platform::Event>(platform::ResetMode::Auto, false, "LogMsgReady-" + id);
        m_stopLogEvent = std::make_unique<platform::Event>(platform::ResetMode::Auto, false, "StopLog-" + id);
        if (m_flags.isSet(SF_DEBUG))
            OpenLogFile();
    } catch (...) {
        // Set before the thread is released, so that Execute skips its loop and never waits on an
        // event that was not created. The join is needed because destroying a joinable std::thread
        // ends the process.
        m_terminated.store(true);
        m_resume.set();
        m_thread.join();
        throw;
    }
    m_resume.set();
}

TLogThread::~TLogThread()
{
    stop();
}

void TLogThread::stop()
{
    // After the first join the thread is no longer joinable, so a second call, such as the
    // destructor's after an explicit stop, does not wait again.
    if (m_thread.joinable()) {
        m_stopLogEvent->set();
        m_thread.join();
    }
    m_terminated.store(true);
}

void TLogThread::Execute()
{
    // The position in this array is the number that waitAny returns: 0 means stop, 1 means a line
    // is ready.
    platform::Event* const events[] = {m_stopLogEvent.get(), m_logMsgReadyEvent.get()};
    while (!m_terminated.load()) {
        const int which = platform::waitAny(events, m_options.idleTick);
        if (m_terminated.load() || which == 0)
            break;
        try {
            if (which == 1)
                ProcessMsg();
            else if (which == platform::WaitTimedOut && m_flags.isSet(SF_DEBUG))
                OpenLogFile(); // the day-switch check of an idle server
        } catch (const std::exception& failure) {
            // Sent straight to the sessions and the event log, not queued, so a failure that
            // repeats cannot feed the queue it came from.
            const std::string text =
                std::string("The following exception occured while processing a Log message: ") + failure.what();
            LogMsgToHGAminClient(LogColor::Red, text);
            LogEvent(EVENT_ERROR, text);
        }
    }
    // Lines are still accepted until m_terminated is set below, so those queued before the stop
    // request are written here.
    FlushQueue();
    m_terminated.store(true);
}

void TLogThread::LogColorMsg(uint32_t colour, std::string_view text)
{
    if (m_terminated.load())
        return;
    char prefix[16];
    // The caller's thread id has to be taken here, because the line is written on another thread.
    // An id of 4660 gives "001234: ".
    std::snprintf(prefix, sizeof prefix, "%06X: ", static_cast<unsigned>(platform::currentThreadId()));
    QueueMsg(colour, prefix + std::string(text));
}

void TLogThread::QueueMsg(uint32_t colour, std::string text)
{
    {
        std::lock_guard guard(m_queueLock);
        m_queue.push_back(QueuedLine{std::move(text), colour});
    }
    // Set after the queue lock is released, so the woken logger does not run straight into it.
    m_logMsgReadyEvent->set();
}

void TLogThread::FlushQueue()
{
    for (;;) {
        {
            // The lock may be dropped between this test and ProcessMsg, since only the logger
            // thread removes lines.
            std::lock_guard guard(m_queueLock);
            if (m_queue.empty())
                return;
        }
        try {
            ProcessMsg();
        } catch (...) {
            // The line is lost; the others still get written before the logger ends.
        }
    }
}

void TLogThread::ProcessMsg()
{
    if (m_flags.isSet(SF_DEBUG))
        OpenLogFile();
    QueuedLine line;
    bool more = false;
    {
        std::lock_guard guard(m_queueLock);
        if (m_queue.empty())
            return;
        line = std::move(m_queue.front());
        // Removed before it is written, so a line whose writing throws is not tried again.
        m_queue.pop_front();
        more = !m_queue.empty();
    }
    // The flag is tested when the line is taken, not when it was queued: lines still waiting when
    // it is cleared are dropped.
    if (m_flags.isSet(SF_DEBUG)) {
        WriteLogLine(line.text);
        if (m_options.console) {
            m_options.console(line.text);
        } else {
            const std::string echo = line.text + "\n";
            std::fwrite(echo.data(), 1, echo.size(), stdout);
            std::fflush(stdout);
        }
        if (line.colour != LogColor::FileOnly)
            LogMsgToHGAminClient(line.colour, line.text);
    }
    // An auto-reset event remembers one signal, however often it is set. If three lines arrive
    // before the logger wakes, it wakes once, takes the first and signals itself for the second,
    // and so on.
    if (more)
        m_logMsgReadyEvent->set();
}

void TLogThread::WriteLogLine(std::string_view text)
{
    if (m_logFileName.empty())
        OpenLogFile();
    const std::string line = timeStamp(m_options.clock()) + std::string(text) + "\r\n";
    // The name is still empty here if SF_DEBUG was cleared after ProcessMsg tested it, because
    // OpenLogFile then does nothing. The failure goes to the sessions only, as logging it would
    // fail the same way.
    const int error = m_logFileName.empty() ? ENOENT : appendToFile(m_logFileName, line);
    if (error != 0)
        LogMsgToHGAminClient(LogColor::Red, "Could not log to file.  Message was " + std::string(text) +
                                                ", reason was " + systemErrorText(error));
}

std::string TLogThread::logFolder()
{
    return m_options.logFolder ? m_options.logFolder() : ReadLogFileDirSetting();
}

void TLogThread::OpenLogFile()
{
    if (!m_flags.isSet(SF_DEBUG))
        return;
    // The folder is settled once and kept, so a later change of the setting does not move the log.
    // "/logs//" becomes "/logs/", and "/" stays "/".
    if (m_logFileDir.empty()) {
        std::string folder = trimText(logFolder());
        if (folder.empty())
            folder = m_options.programDir;
        m_logFileDir = StripTrailingSeparators(folder) + "/";
    }
    const std::string newName = m_logFileDir + dailyFileName(m_options.clock());
    if (newName == m_logFileName)
        return;
    // The date changed (or this is the first line): the old file gets a trailer, the new one a header. The first
    // file of a process gets neither; an existing file of the same day is appended to.
    const std::string oldName = m_logFileName;
    // The trailer must be written while m_logFileName still holds the old name, which sends it to
    // the old file. The name must not be cleared first: WriteLogLine would find it empty and call
    // back into this method.
    if (!oldName.empty()) {
        WriteLogLine(std::string(81, '*'));
        WriteLogLine("End of today's log file.  File switched to log file named " + newName + ".");
        WriteLogLine(std::string(81, '*'));
    }
    m_logFileName = newName;
    if (!oldName.empty()) {
        WriteLogLine(std::string(72, '*'));
        WriteLogLine("   Log file created.  Previous log file was named " + oldName);
        WriteLogLine("   HGServer version is " + (m_options.version ? m_options.version() : std::string()));
        WriteLogLine(std::string(72, '*'));
    }
}

void TLogThread::LogMsgToHGAminClient(uint32_t colour, std::string_view text)
{
    // Loaded once, so that a concurrent setAdminSink cannot change the pointer between the null
    // test and the call.
    AdminLogSink* sink = m_adminSink.load();
    if (!sink || m_flags.isSet(SF_STOPPING) || text.empty())
        return;
    if (colour == LogColor::Plain) {
        if (!m_flags.isSet(SF_DEBUG))
            return;
        colour = LogColor::WindowText;
    } else if (colour == LogColor::Grey) {
        colour = LogColor::WindowText;
    }
    try {
        sink->sendToAdminSessions(colour, text);
    } catch (const std::exception& failure) {
        // Shown in a message and not logged, since a logged line would be forwarded through the
        // same sink again.
        showServerMessage("Helmgate Server",
                          std::string("Exception occurred in LogMsgToHGAminClient\n\n#2 ") + failure.what());
    } catch (...) {
        showServerMessage("Helmgate Server", "Exception occurred in LogMsgToHGAminClient\n\n#2 unknown exception");
    }
}

void TLogThread::LogEvent(uint32_t eventId, std::string_view text)
{
    if (m_terminated.load() || !m_flags.isSet(SF_LOGEVENTS))
        return;
    reportEvent(eventId, text);
}

void TLogThread::reportEvent(uint32_t eventId, std::string_view text)
{
    try {
        if (m_options.eventSink)
            m_options.eventSink(eventId, text);
        else
            platform::reportEvent(EventSourceName, eventTypeOf(eventId), eventId, eventText(eventId, text));
    } catch (...) {
        // Event reports come from every thread; a failing event log must not end the caller's work.
    }
}

void TLogThread::HexDisplay(const void* buffer, int32_t length)
{
    if (m_terminated.load() || !buffer || !m_flags.isSet(SF_DEBUG))
        return;
    const int16_t limit =
        m_options.maxDisplayLength ? m_options.maxDisplayLength() : ServerSettings().MaxMsgDisplayLength.load();
    const int32_t count = hexDumpCount(length, limit);
    LogMsg("Begin HEX display (length = " + std::to_string(count) + ")");
    // The clamp keeps a negative count from turning into a huge size_t.
    const std::span bytes(static_cast<const std::uint8_t*>(buffer), static_cast<size_t>(std::max(count, 0)));
    formatHexDump(bytes, [this](std::string_view line) {
        if (m_terminated.load())
            return false;
        LogMsg(line);
        return true;
    });
    if (!m_terminated.load())
        LogMsg("End HEX display (length = " + std::to_string(count) + ")");
}

void TLogThread::LogAllocFailure(std::string_view where)
{
    if (m_terminated.load())
        return;
    // The base method builds the text and comes back through this class's LogColorMsg and
    // LogEvent, so the usual flags still apply.
    ServerLog::LogAllocFailure(where);
}

} // namespace hgserver
