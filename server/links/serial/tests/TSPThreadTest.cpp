// The serial console port thread over a pseudo-terminal that plays the console: set-up failures, output to the
// attached windows, the replay on attach, keystrokes, the port log and operator messages.
#include "server/links/serial/TSPThread.h"

#include "server/core/RegistryValues.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerSettings.h"
#include "server/links/serial/tests/SerialTestSupport.h"
#include "sim/peers/ConsoleScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// The fixed time that start() hands to each port as its clock, so that log text such as "01/02/24
// at 03:04:05" can be compared exactly.
const LocalTime Now{2024, 1, 2, 3, 4, 5};

// Values copied out of a list entry during the walk, so a test can compare them after the walk has
// ended.
struct Listed
{
    uint32_t flags;
    bool hasThread;
};

//! The definition as SPParmsList shows it, or nothing when it is not listed.
std::optional<Listed> listed(const TSPParms* parms)
{
    std::optional<Listed> result;
    SPParmsList().forEach([&](const std::string&, TSPParms& entry) {
        // Entries are matched by address, not by port name: a test may start COM1 several times,
        // and each start lists a TSPParms of its own.
        if (&entry == parms)
            result = Listed{entry.Flags.load(), !entry.Thread.expired()};
    });
    return result;
}

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps the difference between "\r\n" and "\n", which the port log test compares.
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

//! What arrived for one window: the data of its port records, in order.
std::string windowOutput(const std::vector<SentRecord>& records, uint16_t netId, uint16_t formId)
{
    std::string output;
    for (const SentRecord& record : records) {
        // Attach replies carry the same NetId and FormId as the window's output, so the type byte
        // is needed to leave them out. A replay has FormId 0 and is therefore not counted for a
        // window with another FormId.
        if (record.netId == netId && record.formId() == formId && uint8_t(record.bytes[0]) == MT_COMMAND)
            output += record.data();
    }
    return output;
}

// A test defines its ports in the registry, starts them against the simulated console, and then
// compares what the port threads put into sent, pushes and the log. Those threads run beside the
// test, so their effects are waited for unless the thread has been joined or the work was done in
// the calling thread.
class TSPThreadTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        TServerSettings& settings = ServerSettings();
        // These values are in place before a test starts a port. A test that needs other time-outs
        // overwrites them before its own call of start().
        settings.ReadIntervalTimeout = 0;
        settings.ReadTimeoutMultiplier = 0;
        settings.ReadTimeoutConstant = 1;
        settings.WriteTimeoutMultiplier = 1;
        settings.WriteTimeoutConstant = 0;
        ASSERT_TRUE(writeTextValue(*registry, serverKey(), "PortLogDir", logFolder.path().string()));
        definePort("COM1", "Console,9600");
    }

    void TearDown() override
    {
        // All stop events are set before the join, because joining waits for the threads and a
        // port that was not told to stop would keep it waiting. The threads use sent, pushes and
        // the console through the captured fixture pointer, so they must be over before the
        // fixture is destroyed.
        for (const auto& port : m_ports)
            port->StopEvent->set();
        threads.joinAll();
        // A port that has ended normally stays in the list, so the entries are taken out here and
        // do not reach the next test. The call is also made for entries that a port removed itself
        // while the server was stopping.
        for (const auto& parms : m_parms)
            SPParmsList().remove(parms.get());
        m_ports.clear();
        ServerTest::TearDown();
    }

    // The value is a comma-separated list: a description, the speed and, if the traffic is to be
    // logged, "logged". It must be written before start(), which names the same QN1; a second call
    // for the same port replaces the definition.
    void definePort(const std::string& name, const std::string& value)
    {
        ASSERT_TRUE(writeTextValue(*registry, serverKey("QNList\\QN1\\SerialPorts"), name, value));
    }

    // Creates the port and keeps both it and its definition until TearDown. A port whose set-up
    // failed is returned too, so the caller can look at its flags.
    std::shared_ptr<TSPThread> start(const std::string& portName = "COM1", int release = 4)
    {
        auto parms = std::make_shared<TSPParms>();
        m_parms.push_back(parms);
        TSPThread::Options options;
        // Called for output to attached windows, on the port's thread while the test may be
        // reading; RecordLog does the locking. The bytes are copied, so the record need not
        // outlive the call.
        options.sendToSession = [this](uint16_t netId, std::span<std::byte> record) { sent.add(netId, record); };
        options.pushToViewers = [this](std::span<std::byte> record) { pushes.add(0, record); };
        // The release is captured by value because the function is called after start() has
        // returned and its parameter is gone.
        options.qnRelease = [release] { return release; };
        options.qnDnsName = "qn1.example";
        options.deviceFolder = console.folder();
        options.registry = registry.get();
        options.clock = [] { return Now; };
        options.startThread = [this](std::function<void()> body) { return threads.start(std::move(body)); };
        auto port = TSPThread::create(parms, portName, "QN1", {}, std::move(options));
        m_ports.push_back(port);
        return port;
    }

    //! Stops the port and waits until its thread has ended.
    void stop(TSPThread& port)
    {
        // The join covers the threads of all ports of the test, so any other port still running
        // must have been told to stop first.
        port.StopEvent->set();
        threads.joinAll();
    }

    //! What the session code does for an attach request: take a slot, write a pending log banner, reply, replay.
    void attachWindow(TSPThread& port, uint16_t netId, uint16_t formId)
    {
        ASSERT_TRUE(port.attach(netId, formId));
        port.LogPortData("");
        TPortAttachRec reply{TMsgHeader{MT_PORTATTACH, 0, formId}, port.PortHandle, PA_ATTACHED};
        // The reply is recorded directly, ahead of the replay that SendHoldBuffer sends, so a test
        // finds the reply as record 0 and the replay as record 1.
        sent.add(netId, std::as_bytes(std::span(&reply, 1)));
        port.SendHoldBuffer(netId);
    }

    //! Waits until the window has received exactly the text (in any number of records).
    ::testing::AssertionResult windowReceives(uint16_t netId, uint16_t formId, const std::string& text)
    {
        // The wait is for the length, not for equal text, so wrong output of sufficient length
        // fails at once instead of after the full patience. Output counts from the last
        // sent.clear(): after "abc" and then "def", the text to pass is "abcdef".
        if (sent.waitFor(
                [&](const auto& records) { return windowOutput(records, netId, formId).size() >= text.size(); }))
            return windowOutput(sent.records(), netId, formId) == text
                       ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure()
                             << "received \"" << windowOutput(sent.records(), netId, formId) << "\"";
        return ::testing::AssertionFailure()
               << "received only \"" << windowOutput(sent.records(), netId, formId) << "\"";
    }

    LinkedConsole console;
    TempFolder logFolder;
    RecordLog sent;
    RecordLog pushes;
    JoiningThreads threads;

private:
    std::vector<std::shared_ptr<TSPParms>> m_parms;
    std::vector<std::shared_ptr<TSPThread>> m_ports;
};

TEST_F(TSPThreadTest, APortThatCannotBeSetUpEndsAtOnceAndStaysListedAsEnded)
{
    definePort("COM9", "Console,9600"); // no such device in the folder
    definePort("COM2", "Console,9601");
    definePort("COM3", "Console");
    // Both names link to the slave side that COM1 uses, so the device opens and the failure comes
    // from the definition: 9601 is not a usable speed, and COM3 names no speed at all.
    std::filesystem::create_symlink(console.peer().slavePath(), console.folder() + "/COM2");
    std::filesystem::create_symlink(console.peer().slavePath(), console.folder() + "/COM3");
    struct Case
    {
        std::string port;
        std::vector<std::pair<uint32_t, std::string>> lines;
        std::string event;
    };
    // The error numbers are those of Linux: 2 for a missing file and 22 for an invalid argument.
    // COM7 has no definition in the registry, so it fails before any device is opened.
    const Case cases[] = {
        {"COM9",
         {{LogColor::Red, "         Unable to OpenHandle for COM9, last error = 2"},
          {LogColor::Red, "Serial port COM9 (Console on Arkelon QN1), could not be opened."},
          {LogColor::Grey, "         The hardware port could not be located."}},
         "Serial port COM9 (Console on Arkelon QN1), could not be opened."},
        {"COM2",
         {{LogColor::Red, "         Unable to SetBaudRate for COM2, last error = 0"}},
         "Unable to SetBaudRate for COM2, last error = 0"},
        {"COM3",
         {{LogColor::Red, "         Unable to SetCommState for COM3, last error = 22"}},
         "Unable to SetCommState for COM3, last error = 22"},
        {"COM7",
         {{LogColor::Red, "Not enough parameters specified for serial port COM7, definition ignored."}},
         "Not enough parameters specified for serial port COM7, definition ignored."},
    };
    for (const Case& c : cases) {
        log.clear();
        // Nothing is waited for after this call: a failed set-up must have been logged, and the
        // port marked as ended, by the time create() returns.
        auto port = start(c.port);
        for (const auto& [colour, text] : c.lines)
            EXPECT_TRUE(log.has(colour, text)) << c.port << ": " << text;
        const auto events = log.events();
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.second == c.event; }))
            << c.port;
        EXPECT_TRUE(log.hasText("SerialThread ended for port " + c.port + " on QN1")) << c.port;
        EXPECT_NE(port->Flags.load() & SPF_ENDED, 0u) << c.port;
        const auto entry = listed(port->Parms.get());
        ASSERT_TRUE(entry) << c.port;
        EXPECT_NE(entry->flags & SPF_ENDED, 0u) << c.port;
        EXPECT_FALSE(entry->hasThread) << c.port;
    }
}

TEST_F(TSPThreadTest, OutputReachesEveryAttachedWindowOnceWithBit7Cleared)
{
    auto port = start();
    ASSERT_EQ(port->Flags.load() & SPF_ENDED, 0u);
    ASSERT_TRUE(port->attach(1, 100));
    ASSERT_TRUE(port->attach(1, 101)); // a second window of the same session
    ASSERT_TRUE(port->attach(2, 200));
    // 0xC1 is 'A' (0x41) with bit 7 set, so the windows must receive "hiA".
    ASSERT_TRUE(console.peer().write("hi\xC1\r\n"));
    EXPECT_TRUE(windowReceives(1, 100, "hiA\r\n"));
    EXPECT_TRUE(windowReceives(1, 101, "hiA\r\n"));
    EXPECT_TRUE(windowReceives(2, 200, "hiA\r\n"));
    // Checks the header of a port record: a zero byte after the type, the port handle at offset 4,
    // the data length at offset 8, and the data from offset 12. "hiA\r\n" in a single record has
    // length 5 and takes 17 bytes.
    for (const SentRecord& record : sent.records()) {
        EXPECT_EQ(uint8_t(record.bytes[1]), 0);
        EXPECT_EQ(record.int32At(4), port->PortHandle);
        EXPECT_EQ(size_t(record.int32At(8)) + 12, record.bytes.size());
    }
    EXPECT_TRUE(eventually([&] { return port->BytesRead.load() == 5; }));

    // A session that ends gives up its slots at once: nothing more reaches its NetId.
    EXPECT_EQ(port->releaseSession(1), 2);
    EXPECT_FALSE(port->isAttached(1));
    EXPECT_TRUE(port->isAttached(2));
    EXPECT_EQ(port->UserCount(), 1);
    sent.clear();
    ASSERT_TRUE(console.peer().write("more"));
    EXPECT_TRUE(windowReceives(2, 200, "more"));
    // A detach needs the matching NetId and FormId; session 2 holds a slot only for 200.
    EXPECT_FALSE(port->detach(2, 201));
    EXPECT_TRUE(port->detach(2, 200));
    ASSERT_TRUE(console.peer().write("unseen"));
    // 5 bytes from the first write, 4 from "more" and 6 from "unseen" make 15. Bytes are counted
    // even when no window is attached, which lets the test know that "unseen" was read.
    EXPECT_TRUE(eventually([&] { return port->BytesRead.load() == 15; }));
    for (const SentRecord& record : sent.records())
        EXPECT_EQ(record.netId, 2) << "only an attached window receives output";
    EXPECT_EQ(windowOutput(sent.records(), 2, 200), "more");
}

TEST_F(TSPThreadTest, AnAttachGetsItsReplyThenTheLastHeldOutputAsRead)
{
    auto port = start();
    std::string output = simpeers::burstBytes(20000);
    // Every seventh byte gets bit 7, which output to a window would lose, so the comparison below
    // shows whether the replay holds the bytes as they were read.
    for (size_t i = 0; i < output.size(); i += 7)
        output[i] = char(output[i] | 0x80);
    ASSERT_TRUE(console.peer().write(output));
    // No window is attached during the burst, so sent stays empty and later holds just the reply
    // and the replay.
    ASSERT_TRUE(eventually([&] { return port->BytesRead.load() == 20000; }));
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LoggedLine& line) {
        return line.text.starts_with("HoldBuffer re-adjusted, iLen = ");
    }));

    attachWindow(*port, 5, 77);
    const auto records = sent.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes.size(), sizeof(TPortAttachRec));
    EXPECT_EQ(uint8_t(records[0].bytes[8]), PA_ATTACHED);
    const SentRecord& replay = records[1];
    EXPECT_EQ(replay.netId, 5);
    // A 12-byte header and 16371 bytes of data. Of the 20000 bytes read, the replay starts at
    // offset 3629 and drops what came before.
    ASSERT_EQ(replay.bytes.size(), 16383u);
    EXPECT_EQ(uint8_t(replay.bytes[0]), MT_COMMAND);
    EXPECT_EQ(replay.formId(), 0) << "the session fills in its current request tag";
    EXPECT_EQ(replay.int32At(4), port->PortHandle);
    EXPECT_EQ(replay.int32At(8), 16371);
    EXPECT_EQ(replay.data(), output.substr(20000 - 16371)) << "the replay keeps bit 7";
}

TEST_F(TSPThreadTest, KeystrokesReachTheConsole)
{
    auto port = start();
    EXPECT_TRUE(port->WriteToSerialPort("dir\r", 4));
    // A write of no bytes succeeds and leaves the count of written bytes at 4.
    EXPECT_TRUE(port->WriteToSerialPort("", 0));
    // The console takes the bytes in its own time, so they are waited for before they are
    // compared.
    ASSERT_TRUE(console.peer().waitForReceived(4, Patience));
    EXPECT_EQ(console.peer().received(), "dir\r");
    EXPECT_EQ(port->BytesWritten.load(), 4u);
    EXPECT_TRUE(log.has(LogColor::Grey, "WriteToSerialPort COM1: Wrote 4 bytes."));
}

TEST_F(TSPThreadTest, AWriteTheConsoleDoesNotTakeTimesOutPurgesAndReadingGoesOn)
{
    // Replaces the pair from SetUp before the port starts, for a write that is meant to run into
    // its time limit.
    ServerSettings().WriteTimeoutMultiplier = 0;
    ServerSettings().WriteTimeoutConstant = 20;
    auto port = start();
    ASSERT_TRUE(port->attach(1, 10));
    console.peer().setReading(false);
    // 1048576 bytes are far more than the pseudo-terminal buffers, so the write cannot complete
    // while the console is not reading.
    const std::string lots(1 << 20, 'k');
    // A write that times out still returns true, and BytesWritten grows by the full length however
    // much the console took. The time-out shows only in the log, with 110, the Linux number for
    // it.
    EXPECT_TRUE(port->WriteToSerialPort(lots.data(), int32_t(lots.size())));
    EXPECT_EQ(port->BytesWritten.load(), lots.size());
    EXPECT_TRUE(log.has(LogColor::Red, "Write Timeout on port COM1.  GetLastError returned 110(0x0000006E)"));
    // The purge also ends the read that the port thread has pending. That line comes from the
    // other thread and so has to be waited for.
    EXPECT_TRUE(eventually([&] { return log.has(LogColor::Red, "Read aborted."); }));

    console.peer().setReading(true);
    // Arrives only if the port thread survived the aborted read and went on reading.
    ASSERT_TRUE(console.peer().write("alive"));
    EXPECT_TRUE(windowReceives(1, 10, "alive"));
}

TEST_F(TSPThreadTest, ThePortLogHoldsTheTrafficInItsFormat)
{
    definePort("COM1", "Console,9600,logged");
    const auto file = logFolder.path() / "Console on QN1";
    // The file has to exist, because the port does not create it, and its old content must be
    // kept. The temporary stream closes at the end of the statement, so the text is on disk before
    // the port starts.
    std::ofstream(file) << "kept\n";
    auto port = start();
    EXPECT_TRUE(log.hasText("Port COM1 (Console on Arkelon QN1), is being logged to file " + file.string()));
    attachWindow(*port, 1, 10);
    // Ends in the middle of a line. Waiting for this output before sending "gh" makes the rest
    // come in a later read, and the log must still show "defgh" as one line with one time stamp.
    ASSERT_TRUE(console.peer().write("abc\r\ndef"));
    ASSERT_TRUE(windowReceives(1, 10, "abc\r\ndef"));
    ASSERT_TRUE(console.peer().write("gh\r\n"));
    ASSERT_TRUE(windowReceives(1, 10, "abc\r\ndefgh\r\n"));

    const std::string rule(71, '-');
    // The banner's lines end in "\r\n", those of the traffic in "\n" alone. The console's own
    // "\r\n" is not copied into the log.
    const std::string expected = "kept\n\r\n" + rule + "\r\n" +
                                 "Logging started for port COM1 (Console - QN1) on 01/02/24 at 03:04:05\r\n" + rule +
                                 "\r\n\r\n" + "01/02/24 03:04:05: abc\n01/02/24 03:04:05: defgh\n";
    // The log is written after the windows are served.
    EXPECT_TRUE(eventually([&] { return readFile(file) == expected; })) << readFile(file);
}

TEST_F(TSPThreadTest, AMissingPortLogCostsAYellowLineAndIsNotCreated)
{
    definePort("COM1", "Console,9600,logged");
    auto port = start();
    ASSERT_TRUE(port->attach(1, 10));
    ASSERT_TRUE(console.peer().write("text\r\n"));
    // Output to the window must not suffer from the log that cannot be opened.
    ASSERT_TRUE(windowReceives(1, 10, "text\r\n"));
    const std::string name = (logFolder.path() / "Console on QN1").string();
    EXPECT_TRUE(eventually(
        [&] { return log.has(LogColor::Yellow, "The Log File " + name + " could not be opened. (lasterr = 2)"); }));
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(TSPThreadTest, AnOperatorMessageSplitAnywhereIsPushedOnceForReleasesOneToFour)
{
    ServerFlags.set(SF_DETAILEDDEBUG);
    const std::string message = simpeers::operatorMessage("Mount VOL001");
    // The pieces are sent with pauses of 30 ms between them, so the port gets the message over
    // several reads and has to recognise it across their borders.
    const size_t cuts[] = {3, 6, 12, 25, 27, 28, 33};
    struct Case
    {
        int release;
        size_t pushes;
    };
    // Releases 1 and 4 are the ends of the range that pushes; 0 and 5 lie just outside it.
    const Case cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 0}};
    for (const Case& c : cases) {
        pushes.clear();
        sent.clear();
        log.clear();
        auto port = start("COM1", c.release);
        ASSERT_TRUE(port->attach(1, 10));
        ASSERT_TRUE(console.peer().writeInPieces(message + "done\r\n", cuts, 30ms));
        // The window gets the message unchanged whether or not it is also pushed to the viewers.
        ASSERT_TRUE(windowReceives(1, 10, message + "done\r\n")) << c.release;
        stop(*port); // the scan of the last read is over once the thread has ended
        const auto pushed = pushes.records();
        ASSERT_EQ(pushed.size(), c.pushes) << "release " << c.release;
        if (c.pushes == 0)
            continue;
        const std::string text = "Mount VOL001";
        // The length is given because the literal contains zero bytes and would otherwise end
        // after the first one. The whole record is 5 bytes of header, 12 of text and a closing
        // zero, 18 in all.
        std::string expected("\x0D\0\0\0\x03", 5);
        expected += text;
        expected += '\0';
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pushed[0].bytes.data()), pushed[0].bytes.size()), expected);
        EXPECT_TRUE(log.has(LogColor::Grey, "Operator msg from port COM1 (Console) on QN1 (qn1.example):"));
        EXPECT_TRUE(log.has(LogColor::Grey, "   'Mount VOL001'"));
        EXPECT_TRUE(log.has(LogColor::Grey, "Processing serial operator message for all clients..."));
    }
}

TEST_F(TSPThreadTest, TenWindowsMayAttachAndAFreedSlotIsTakenAgain)
{
    auto port = start();
    // Session 1 gets FormIds 0, 3, 6 and 9, session 2 gets 1, 4 and 7, and session 3 gets 2, 5 and
    // 8. Each slot's index equals its FormId.
    for (uint16_t i = 0; i < 10; ++i)
        ASSERT_TRUE(port->attach(uint16_t(i % 3 + 1), i)) << i; // FormId 0 holds a slot too
    EXPECT_FALSE(port->attach(9, 99));
    EXPECT_EQ(port->UserCount(), 10);
    EXPECT_FALSE(port->detach(2, 0)) << "a detach never frees a slot of another session";
    // Frees slot 3, the only free one, so the next attach must land there.
    EXPECT_TRUE(port->detach(1, 3));
    ASSERT_TRUE(port->attach(9, 99));
    const auto slots = port->Attached();
    EXPECT_EQ(slots[3].NetId, 9);
    EXPECT_EQ(slots[3].FormId, 99);
    EXPECT_EQ(slots[0].NetId, 1);
    EXPECT_EQ(slots[0].FormId, 0);
    // Session 1 had four slots and gave up one, so three are left to free, and 10 - 3 = 7 remain
    // in use.
    EXPECT_EQ(port->releaseSession(1), 3);
    EXPECT_EQ(port->UserCount(), 7);
}

TEST_F(TSPThreadTest, AnEndedPortStaysListedAsEndedOrIsRemovedWhileTheServerStops)
{
    for (const bool stopping : {false, true}) {
        ServerFlags.store(stopping ? SF_STOPPING : 0);
        auto port = start();
        ASSERT_TRUE(listed(port->Parms.get()));
        EXPECT_TRUE(listed(port->Parms.get())->hasThread);
        // The port is listed with its thread as soon as start() returns, but the running flag may
        // come later and is waited for.
        EXPECT_TRUE(eventually([&] { return (port->Flags.load() & SPF_RUNNING) != 0; }));
        stop(*port);
        const auto entry = listed(port->Parms.get());
        if (stopping) {
            EXPECT_FALSE(entry) << "removed while the server stops";
            continue;
        }
        ASSERT_TRUE(entry);
        // Masking with both flags checks in one step that ended is set and running is cleared.
        EXPECT_EQ(entry->flags & (SPF_ENDED | SPF_RUNNING), SPF_ENDED);
        EXPECT_FALSE(entry->hasThread);
        EXPECT_FALSE(port->WriteToSerialPort("x", 1)) << "the port is closed";
    }
}

TEST_F(TSPThreadTest, AConsoleThatGoesAwayEndsThePortThread)
{
    auto port = start();
    console.peer().hangUp();
    // No stop event is set, so this join returns only if the thread ends by itself after the
    // hang-up. The read then fails with 5, the Linux number for an input/output error.
    threads.joinAll();
    EXPECT_TRUE(log.has(LogColor::Red, "GetOverlappedResult failed in SerialRead, lasterror = 5"));
    EXPECT_NE(port->Flags.load() & SPF_ENDED, 0u);
}

} // namespace
