/*
 * Runs a real TLogThread against a settable clock and recording sinks for the console, the
 * administration sessions and the event log, then compares what reached each of them and the day
 * files. start() wires the sinks into the logger's options; tests log from their own threads and
 * the logger hands the lines on later. A test therefore calls stop(), which flushes the queue, or
 * waitForConsole() before it checks results. Settings such as logFolder and maxDisplayLength are
 * plain members to be set before start(); the clock is what may change while a logger runs.
 */
#include "ServerTestSupport.h"

#include "platform/ThreadMessages.h"
#include "server/core/TLogThread.h"

#include <condition_variable>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as empty text, so fileLines then returns no lines instead of
// failing.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> fileLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::string text = readFile(file);
    // Each round takes the text up to the next CR LF and erases it together with that
    // two-character ending. Whatever stays behind is an unfinished line, which the check below
    // reports.
    for (size_t end; (end = text.find("\r\n")) != std::string::npos; text.erase(0, end + 2))
        lines.push_back(text.substr(0, end));
    EXPECT_TRUE(text.empty()) << "every line ends with CR LF";
    return lines;
}

// Builds the prefix the logger gives a line: the calling thread's id in at least six hex digits,
// so 0x1A2B becomes "001A2B: ". It matches only when called on the thread that logged the line.
std::string threadPrefix()
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%06X: ", static_cast<unsigned>(platform::currentThreadId()));
    return prefix;
}

// The logger's idle tick can read the time while a test sets it, so both sides take the lock.
class TestClock
{
public:
    LocalTime now() const
    {
        std::lock_guard guard(m_lock);
        return m_time;
    }
    void set(LocalTime time)
    {
        std::lock_guard guard(m_lock);
        m_time = time;
    }

private:
    mutable std::mutex m_lock;
    LocalTime m_time{2024, 2, 29, 13, 5, 9};
};

class RecordingAdminSink final : public AdminLogSink
{
public:
    void sendToAdminSessions(uint32_t colour, std::string_view text) override
    {
        std::lock_guard guard(m_lock);
        // Throws before recording, so a refused line does not show up in lines().
        if (m_throw)
            throw std::runtime_error("session gone");
        m_lines.push_back(LoggedLine{colour, std::string(text)});
    }
    std::vector<LoggedLine> lines() const
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    // Call it while no logger is running, as m_throw is set without the lock.
    void throwOnSend() { m_throw = true; }

private:
    mutable std::mutex m_lock;
    std::vector<LoggedLine> m_lines;
    bool m_throw = false;
};

class TLogThreadTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The logger does not create a missing log folder, so without this step no day file could
        // be opened.
        std::filesystem::create_directory(logs());
    }

    std::filesystem::path logs() const { return home() / "logs"; }
    std::filesystem::path dayFile(std::string_view day) const { return logs() / ("HG_" + std::string(day) + ".log"); }

    // Starts a logger whose sinks point back into this fixture, so it must be gone before the
    // fixture is. The flag word is shared too: a second start() replaces the flags an earlier
    // logger sees, so stop that one first. The default tick of 60 s outlasts the 10 s waits, which
    // keeps idle ticks out of tests that do not ask for them.
    std::unique_ptr<TLogThread> start(uint32_t flags, std::chrono::milliseconds idleTick = 60s)
    {
        m_flags.store(flags);
        TLogThread::Options options;
        options.flags = &m_flags;
        options.clock = [this] { return clock.now(); };
        options.adminSink = &admin;
        options.eventSink = [this](uint32_t id, std::string_view text) {
            std::lock_guard guard(m_lock);
            events.emplace_back(id, std::string(text));
        };
        options.console = [this](std::string_view line) {
            std::lock_guard guard(m_lock);
            console.emplace_back(line);
            m_consoleChanged.notify_all();
        };
        // Returns the member's value at the time of the call, so a test can change the setting
        // between two loggers.
        options.logFolder = [this] { return logFolder; };
        // Only named here, not created; a test that wants to log into this folder has to make it.
        options.programDir = (home() / "program").string();
        options.version = [] { return std::string("2.1.0.0"); };
        options.maxDisplayLength = [this] { return maxDisplayLength; };
        options.idleTick = idleTick;
        return std::make_unique<TLogThread>(std::move(options));
    }

    //! Waits (at most 10 s) until the console has seen count lines.
    bool waitForConsole(size_t count)
    {
        std::unique_lock guard(m_lock);
        // The condition is tested before the first wait, so lines that arrived earlier count. The
        // console changes under the same lock, so no wake-up is lost.
        return m_consoleChanged.wait_for(guard, 10s, [&] { return console.size() >= count; });
    }

    std::vector<std::string> consoleLines()
    {
        std::lock_guard guard(m_lock);
        return console;
    }

    TestClock clock;
    RecordingAdminSink admin;
    // The base class is built before this member, so home() already has its folder here.
    std::string logFolder = logs().string();
    int16_t maxDisplayLength = 0;
    std::vector<std::pair<uint32_t, std::string>> events; // guarded by m_lock
    std::vector<std::string> console;                     // guarded by m_lock

private:
    ServerFlagWord m_flags;
    std::mutex m_lock;
    std::condition_variable m_consoleChanged;
};

} // namespace

TEST_F(TLogThreadTest, WritesStampedLinesAndForwardsThemByColour)
{
    auto logger = start(SF_DEBUG);
    logger->LogMsg("plain");
    logger->LogColorMsg(LogColor::Grey, "grey");
    logger->LogColorMsg(LogColor::Red, "red");
    logger->LogColorMsg(LogColor::Yellow, "yellow");
    logger->LogColorMsg(LogColor::Green, "green");
    logger->LogColorMsg(LogColor::Blue, "blue");
    logger->LogColorMsg(LogColor::FileOnly, "file only");
    logger->stop();

    // The prefix names the thread that called the logger, here the test's own, not the one that
    // writes the file.
    const std::string prefix = threadPrefix();
    const std::string stamp = "02/29/2024-13:05:09 ";
    const std::vector<std::string> texts = {"plain", "grey", "red", "yellow", "green", "blue", "file only"};
    std::vector<std::string> expectedFile;
    std::vector<std::string> expectedConsole;
    for (const std::string& text : texts) {
        expectedFile.push_back(stamp + prefix + text);
        // The console gets no time stamp and, unlike the sessions, does get the file-only line.
        expectedConsole.push_back(prefix + text);
    }
    EXPECT_EQ(fileLines(dayFile("20240229")), expectedFile);
    EXPECT_EQ(consoleLines(), expectedConsole);
    EXPECT_EQ(logger->LogFileName(), dayFile("20240229").string());

    const auto forwarded = admin.lines();
    // Plain and grey lines both arrive as WindowText; the other forwarded colours are unchanged.
    const std::vector<std::pair<uint32_t, std::string>> expectedForward = {
        {LogColor::WindowText, "plain"}, {LogColor::WindowText, "grey"}, {LogColor::Red, "red"},
        {LogColor::Yellow, "yellow"},    {LogColor::Green, "green"},     {LogColor::Blue, "blue"},
    };
    ASSERT_EQ(forwarded.size(), expectedForward.size()) << "a file-only line is never forwarded";
    for (size_t i = 0; i < forwarded.size(); ++i) {
        EXPECT_EQ(forwarded[i].colour, expectedForward[i].first) << expectedForward[i].second;
        EXPECT_EQ(forwarded[i].text, prefix + expectedForward[i].second);
    }

    struct stat status = {};
    ASSERT_EQ(::stat(dayFile("20240229").c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner and
    // nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(TLogThreadTest, WithoutTheLogFileLinesAreDroppedButEventsAreReported)
{
    auto logger = start(SF_LOGEVENTS);
    logger->LogMsg("dropped");
    logger->LogColorMsg(LogColor::Red, "dropped too");
    logger->HexDisplay("abc", 3);
    logger->LogEvent(EVENT_ERROR, "reported");
    logger->LogAllocFailure("Test7");
    logger->stop();
    EXPECT_TRUE(std::filesystem::is_empty(logs()));
    EXPECT_TRUE(consoleLines().empty());
    EXPECT_TRUE(admin.lines().empty());
    const std::string allocation = "Buffer memory allocation failed in Test7, further processing may be unpredictable.";
    // LogAllocFailure puts the place it is given into the text and reports an event as well, so
    // the failure shows even with no log file.
    EXPECT_EQ(events,
              (std::vector<std::pair<uint32_t, std::string>>{{EVENT_ERROR, "reported"}, {EVENT_ERROR, allocation}}));

    auto silent = start(0);
    silent->LogEvent(EVENT_ERROR, "not reported");
    silent->stop();
    // The list belongs to the fixture, so it still holds the two entries of the first logger.
    EXPECT_EQ(events.size(), 2u) << "event logging off";
}

TEST_F(TLogThreadTest, SwitchesTheFileWhenTheDateChanges)
{
    clock.set({2024, 2, 28, 23, 59, 58});
    auto logger = start(SF_DEBUG);
    logger->LogMsg("before");
    // Makes sure "before" has been handled; otherwise the clock could move on while the line is
    // still queued, and it could end up under the new date.
    ASSERT_TRUE(waitForConsole(1));
    clock.set({2024, 2, 29, 10, 15, 0}); // any change of date switches, not only at midnight
    logger->LogMsg("after");
    ASSERT_TRUE(waitForConsole(2));
    logger->LogMsg("same day");
    logger->stop();

    const std::string oldFile = dayFile("20240228").string();
    const std::string newFile = dayFile("20240229").string();
    const std::string prefix = threadPrefix();
    const std::string stamp = "02/29/2024-10:15:00 ";
    // The switch happens when "after" is handled, so the closing lines of the old file already
    // carry the new date. Lines the logger adds itself have no thread prefix.
    EXPECT_EQ(fileLines(oldFile),
              (std::vector<std::string>{
                  "02/28/2024-23:59:58 " + prefix + "before",
                  stamp + std::string(81, '*'),
                  stamp + "End of today's log file.  File switched to log file named " + newFile + ".",
                  stamp + std::string(81, '*'),
              }));
    EXPECT_EQ(fileLines(newFile), (std::vector<std::string>{
                                      stamp + std::string(72, '*'),
                                      stamp + "   Log file created.  Previous log file was named " + oldFile,
                                      stamp + "   HGServer version is 2.1.0.0",
                                      stamp + std::string(72, '*'),
                                      stamp + prefix + "after",
                                      stamp + prefix + "same day",
                                  }));
}

TEST_F(TLogThreadTest, IdleLoggerSwitchesOnItsTickAndTheFirstFileIsAppendedTo)
{
    std::ofstream(dayFile("20240229"), std::ios::binary) << "earlier run\r\n";
    auto logger = start(SF_DEBUG, 20ms);
    logger->LogMsg("first");
    ASSERT_TRUE(waitForConsole(1));
    EXPECT_EQ(fileLines(dayFile("20240229")).front(), "earlier run") << "no header for the first file of a process";

    clock.set({2024, 3, 1, 0, 0, 30});
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Once the file exists, the tick has switched without any line being logged. Its header may
    // still be on the way, so the lines are read only after stop().
    while (!std::filesystem::exists(dayFile("20240301")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    logger->stop();
    const auto lines = fileLines(dayFile("20240301"));
    // Just the four header lines, as nothing was logged after the switch.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1],
              "03/01/2024-00:00:30    Log file created.  Previous log file was named " + dayFile("20240229").string());
}

TEST_F(TLogThreadTest, FolderSettingEndingInABackslashAndTheProgramFolderFallback)
{
    // The blanks around the setting and its closing backslash must both go for the file name to
    // match.
    logFolder = "  " + logs().string() + "\\  ";
    auto logger = start(SF_DEBUG);
    logger->LogMsg("x");
    logger->stop();
    EXPECT_EQ(logger->LogFileName(), dayFile("20240229").string());

    logFolder.clear();
    // An empty setting makes the logger use programDir, which has to exist before the file can be
    // opened.
    std::filesystem::create_directory(home() / "program");
    auto fallback = start(SF_DEBUG);
    fallback->LogMsg("y");
    fallback->stop();
    EXPECT_EQ(fallback->LogFileName(), (home() / "program" / "HG_20240229.log").string());
}

TEST_F(TLogThreadTest, FlushesEveryQueuedLineAtStopInQueueOrder)
{
    auto logger = start(SF_DEBUG);
    constexpr int Threads = 4;
    constexpr int Lines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([&logger, t] {
            for (int i = 0; i < Lines; ++i)
                logger->LogMsg("writer " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& writer : writers)
        writer.join();
    logger->LogColorMsg(LogColor::Grey, "Helmgate Server shut down is complete.");
    logger->stop();

    const auto lines = fileLines(dayFile("20240229"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(Threads * Lines + 1));
    EXPECT_TRUE(lines.back().ends_with("Helmgate Server shut down is complete."));
    // Writers may interleave freely, but each one's own lines must keep their order, so this holds
    // the line number expected next from each writer.
    std::vector<int> next(Threads, 0);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const size_t at = lines[i].find("writer ");
        ASSERT_NE(at, std::string::npos);
        // "writer " is seven characters long and the number after it is read as one digit, so
        // Threads must not exceed 10.
        const int writer = lines[i][at + 7] - '0';
        EXPECT_TRUE(lines[i].ends_with(" line " + std::to_string(next[writer]++))) << lines[i];
    }
    logger->LogMsg("after the end");
    EXPECT_EQ(fileLines(dayFile("20240229")).size(), lines.size()) << "a stopped logger drops lines";
}

TEST_F(TLogThreadTest, HexDisplayQueuesItsFramedLinesCutToTheLimit)
{
    maxDisplayLength = 20;
    auto logger = start(SF_DEBUG);
    // 100 bytes cut to 20 make one row of 16 and one of 4, padded so that the text columns line
    // up. The frame lines give the cut length, not 100.
    std::vector<std::uint8_t> bytes(100, 0x41);
    logger->HexDisplay(bytes.data(), static_cast<int32_t>(bytes.size()));
    // A null pointer adds no lines at all, not even the frame.
    logger->HexDisplay(nullptr, 5);
    logger->stop();
    const std::string prefix = threadPrefix();
    EXPECT_EQ(consoleLines(), (std::vector<std::string>{
                                  prefix + "Begin HEX display (length = 20)",
                                  prefix + "(0000) 41414141 41414141 41414141 41414141 |AAAAAAAAAAAAAAAA|",
                                  prefix + "(0016) 41414141                            |AAAA|",
                                  prefix + "End HEX display (length = 20)",
                              }));
}

TEST_F(TLogThreadTest, UnwritableFileIsReportedToTheAdministrationSessions)
{
    logFolder = (home() / "no-such-folder").string();
    auto logger = start(SF_DEBUG);
    logger->LogMsg("hello");
    logger->stop();
    const auto forwarded = admin.lines();
    ASSERT_EQ(forwarded.size(), 2u);
    EXPECT_EQ(forwarded[0].colour, LogColor::Red);
    // The notice quotes the line with its thread prefix but without a time stamp, and goes out
    // ahead of the line itself.
    EXPECT_EQ(forwarded[0].text,
              "Could not log to file.  Message was " + threadPrefix() + "hello, reason was No such file or directory");
    EXPECT_EQ(forwarded[1].text, threadPrefix() + "hello") << "the line still reaches the sessions";
}

TEST_F(TLogThreadTest, ForwardingStopsWhileStoppingAndAFailingSinkIsShownOnly)
{
    // SF_STOPPING holds back only the forwarding; the console still gets the line.
    auto logger = start(SF_DEBUG | SF_STOPPING);
    logger->LogMsg("not forwarded");
    logger->stop();
    EXPECT_TRUE(admin.lines().empty());
    EXPECT_EQ(consoleLines().size(), 1u);

    admin.throwOnSend();
    // start() stores SF_DEBUG alone, which clears the stopping flag, so forwarding is tried again.
    auto failing = start(SF_DEBUG);
    failing->LogMsg("one");
    failing->LogMsg("two");
    failing->stop();
    // One line from the first logger and two from this one.
    EXPECT_EQ(consoleLines().size(), 3u) << "the logger goes on";
    const auto boxes = messageBoxes();
    // One box for each line: a failed send does not keep the next line from being tried.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Helmgate Server: Exception occurred in LogMsgToHGAminClient\n\n#2 session gone");
}
