// The serial port layer over a pseudo-terminal: which names open, how reads complete and abort, how writes time
// out, and the line rate read back.
#include "platform/SerialPort.h"
#include "sim/peers/ConsolePeer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using platform::SerialPort;

namespace {

// Drives the serial port layer against a pseudo-terminal whose far end is played by a console
// peer. The fixture makes a temporary folder with a link COM1 to the terminal, so tests open the
// port by name. A read is started, completes on its own and signals its event; only then is its
// result taken, as a byte count or an error. This constant limits waits that should succeed, so it
// costs time only when a test fails.
constexpr auto Patience = 10s;

class Folder
{
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "serialport-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why the pattern is a writable
        // string.
        m_path = ::mkdtemp(pattern.data());
    }
    ~Folder()
    {
        // With an error code remove_all reports failures without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::span<std::byte> bytesOf(std::vector<std::byte>& buffer)
{
    return std::span(buffer);
}

std::string textOf(const std::vector<std::byte>& buffer, size_t count)
{
    return std::string(reinterpret_cast<const char*>(buffer.data()), count);
}

std::span<const std::byte> bytesOf(std::string_view text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

class SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto created = simpeers::ConsolePeer::create();
        ASSERT_TRUE(created) << created.error().text;
        peer = std::move(created.value());
        // The terminal's path is chosen by the system and can differ from run to run; the link
        // gives it a fixed name.
        std::filesystem::create_symlink(peer->slavePath(), folder.path() / "COM1");
    }

    std::unique_ptr<SerialPort> openPort(const platform::SerialTimeouts& timeouts)
    {
        auto opened = SerialPort::open("COM1", folder.path().string());
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().text);
        // The fatal ASSERT macros work only in functions that return void, so a failure returns
        // null here and the caller's ASSERT_TRUE(port) ends the test.
        if (!opened)
            return nullptr;
        EXPECT_TRUE(opened.value()->setLine(9600));
        opened.value()->setTimeouts(timeouts);
        return std::move(opened.value());
    }

    //! Waits for the pending read and takes its result.
    platform::Result<size_t> finishRead(SerialPort& port)
    {
        EXPECT_TRUE(port.readEvent().wait(Patience)) << "the read did not complete";
        return port.readResult();
    }

    Folder folder;
    std::unique_ptr<simpeers::ConsolePeer> peer;
};

TEST_F(SerialPortTest, OpensOnlyATerminalThatTheNameLeadsToInTheDeviceFolder)
{
    const std::filesystem::path dir = folder.path();
    std::ofstream(dir / "FILE") << "not a device\n";
    std::filesystem::create_symlink("/etc/passwd", dir / "PASSWD");
    std::filesystem::create_symlink("/dev/null", dir / "NULLDEV");
    std::filesystem::create_directory(dir / "DIR");
    std::filesystem::create_symlink(dir / "COM1", dir / "AGAIN");

    struct Case
    {
        std::string name;
        std::string folder;
        bool opens;
    };
    // "DIR/../COM1" and "../COM1" would both lead to the real terminal if they were followed, so
    // these rows show that the name itself is refused. The two that open must report the
    // terminal's own path, with the links resolved.
    const Case cases[] = {
        {"COM1", dir.string(), true},
        {"AGAIN", dir.string(), true}, // a link to a link to the pseudo-terminal
        {"", dir.string(), false},
        {".", dir.string(), false},
        {"..", dir.string(), false},
        {"DIR/../COM1", dir.string(), false},
        {"../COM1", dir.string() + "/DIR", false},
        {"COM 1", dir.string(), false},
        {std::string(32, 'A'), dir.string(), false},
        {"COM9", dir.string(), false},    // missing
        {"FILE", dir.string(), false},    // a regular file
        {"DIR", dir.string(), false},     // a folder
        {"PASSWD", dir.string(), false},  // leads out of the folder
        {"NULLDEV", dir.string(), false}, // a character device out of the folder
        {"null", "/dev", false},          // a character device that is no terminal
        {"ptmx", "/dev/pts", false},      // the multiplexer, no line of its own
        {"COM1", dir.string() + "/missing", false},
    };
    for (const Case& c : cases) {
        auto opened = SerialPort::open(c.name, c.folder);
        EXPECT_EQ(opened.ok(), c.opens) << c.name << " in " << c.folder;
        if (opened)
            EXPECT_EQ(opened.value()->devicePath(), peer->slavePath());
        else
            EXPECT_EQ(opened.error().code, ENOENT) << c.name << ": a refused name reads as a missing port";
    }
}

TEST_F(SerialPortTest, AReadCompletesWithWhatCameOnceTheTotalTimeHasPassed)
{
    auto port = openPort({0, 0, 1, 0, 0});
    ASSERT_TRUE(port);
    std::vector<std::byte> buffer(100);
    ASSERT_TRUE(port->startRead(bytesOf(buffer)));
    // The refused second start must leave the pending read intact, for it still delivers "hello"
    // below.
    EXPECT_EQ(port->startRead(bytesOf(buffer)).error().code, EBUSY);
    // The total time set above is long over after this wait, yet with no byte received the read
    // stays pending.
    EXPECT_FALSE(port->readEvent().wait(100ms)) << "a read never completes empty";
    ASSERT_TRUE(peer->write("hello"));
    auto read = finishRead(*port);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(textOf(buffer, read.value()), "hello");
}

TEST_F(SerialPortTest, AReadNeverExceedsItsBuffer)
{
    auto port = openPort({0, 0, 1, 0, 0});
    ASSERT_TRUE(port);
    ASSERT_TRUE(peer->write("0123456789ABCDEFGHIJ"));
    // Without the pause the first read could find only part of the text, and the limit of eight
    // bytes would not be put to the test.
    std::this_thread::sleep_for(50ms); // all twenty bytes wait in the line
    std::string got;
    std::vector<std::byte> buffer(8);
    // The twenty bytes need at least three reads, such as 8, 8 and 4. A read may return fewer, so
    // only the limit and the joined text are checked.
    while (got.size() < 20) {
        ASSERT_TRUE(port->startRead(bytesOf(buffer)));
        auto read = finishRead(*port);
        ASSERT_TRUE(read) << read.error().text;
        ASSERT_LE(read.value(), 8u);
        got += textOf(buffer, read.value());
    }
    EXPECT_EQ(got, "0123456789ABCDEFGHIJ");
}

TEST_F(SerialPortTest, TheIntervalTimeEndsAReadAtAGapInTheOutput)
{
    auto port = openPort({50, 0, 0, 0, 0});
    ASSERT_TRUE(port);
    std::vector<std::byte> buffer(100);
    ASSERT_TRUE(port->startRead(bytesOf(buffer)));
    ASSERT_TRUE(peer->write("ab"));
    // The gap is far longer than the interval time of 50, so the read ends with two bytes although
    // its buffer has room for 98 more. "cd" is written before the result is taken, to show that
    // late bytes are not added to a finished read.
    std::this_thread::sleep_for(600ms);
    ASSERT_TRUE(peer->write("cd"));
    auto read = finishRead(*port);
    ASSERT_TRUE(read);
    EXPECT_EQ(textOf(buffer, read.value()), "ab");
}

TEST_F(SerialPortTest, AReceivePurgeAbortsThePendingReadAndReadingGoesOn)
{
    auto port = openPort({0, 0, 1, 0, 0});
    ASSERT_TRUE(port);
    std::vector<std::byte> buffer(100);
    ASSERT_TRUE(port->startRead(bytesOf(buffer)));
    // The purge has to complete the pending read, not just discard input; otherwise a thread
    // waiting on the read event would never wake.
    port->purge(platform::SerialPurge::Receive);
    auto aborted = finishRead(*port);
    ASSERT_FALSE(aborted);
    EXPECT_EQ(aborted.error().code, ECANCELED);

    // The aborted read's result has been taken, so a new read may start and no trace of the abort
    // is left in it.
    ASSERT_TRUE(port->startRead(bytesOf(buffer)));
    ASSERT_TRUE(peer->write("next"));
    auto read = finishRead(*port);
    ASSERT_TRUE(read);
    EXPECT_EQ(textOf(buffer, read.value()), "next");
}

TEST_F(SerialPortTest, CloseEndsThePendingReadAndRefusesWhatFollows)
{
    auto port = openPort({0, 0, 1, 0, 0});
    ASSERT_TRUE(port);
    std::vector<std::byte> buffer(100);
    ASSERT_TRUE(port->startRead(bytesOf(buffer)));
    // Closing also signals the read event, so a waiting reader learns of it through ECANCELED.
    port->close();
    auto read = finishRead(*port);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, ECANCELED);
    // The port object outlives the close, and later calls on it are answered with EBADF.
    EXPECT_EQ(port->startRead(bytesOf(buffer)).error().code, EBADF);
    EXPECT_EQ(port->write(bytesOf("x")).error().code, EBADF);
}

TEST_F(SerialPortTest, AConsoleThatHangsUpEndsTheReadWithAnError)
{
    auto port = openPort({0, 0, 1, 0, 0});
    ASSERT_TRUE(port);
    std::vector<std::byte> buffer(100);
    ASSERT_TRUE(port->startRead(bytesOf(buffer)));
    peer->hangUp();
    auto read = finishRead(*port);
    ASSERT_FALSE(read);
    // EIO sets a lost console apart from a read ended on this side, which gives ECANCELED.
    EXPECT_EQ(read.error().code, EIO);
}

TEST_F(SerialPortTest, WritesReachTheConsoleAndTimeOutWhenItTakesNothing)
{
    // The last value is the only one that differs from most other tests here: it limits how long a
    // write may wait.
    auto port = openPort({0, 0, 1, 0, 20});
    ASSERT_TRUE(port);
    auto written = port->write(bytesOf("dir\r"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written.value(), 4u);
    ASSERT_TRUE(peer->waitForReceived(4, Patience));
    EXPECT_EQ(peer->received(), "dir\r");

    // From here on nobody empties the line, so written bytes pile up until it is full.
    peer->setReading(false);
    const std::string lots(1 << 20, 'x');
    auto partial = port->write(bytesOf(lots));
    // A write that times out partway is no error: it succeeds and returns the count of bytes
    // taken.
    ASSERT_TRUE(partial);
    EXPECT_GT(partial.value(), 0u);
    EXPECT_LT(partial.value(), lots.size()) << "the line holds far less than a megabyte";
    // The line may still take a few bytes; once it is full a write takes nothing and times out.
    size_t taken = 4;
    // Starting at 4 lets the loop run at least once, and the bound keeps it from running forever.
    // A timed-out write that took nothing is a success with count 0, so callers must look at the
    // count to notice it.
    for (int attempt = 0; attempt < 10000 && taken != 0; ++attempt) {
        auto more = port->write(bytesOf("more"));
        ASSERT_TRUE(more);
        taken = more.value();
    }
    EXPECT_EQ(taken, 0u);
}

TEST_F(SerialPortTest, TheLineTakesTheStandardRateAtOrBelowTheOneAsked)
{
    auto port = openPort({0, 0, 1, 0, 0});
    ASSERT_TRUE(port);
    struct Case
    {
        uint32_t asked;
        uint32_t readBack; //!< 0: refused
    };
    // A rate between two standard ones goes down to the lower: 19199 is just short of 19200 and
    // gives 9600. Below 50 there is no lower rate to take, so 49 and 0 are refused. The row for
    // 9601 follows the one for 50, so its 9600 cannot be left over from the row before.
    const Case cases[] = {{9600, 9600}, {115200, 115200}, {50, 50}, {9601, 9600}, {19199, 9600}, {49, 0}, {0, 0}};
    for (const Case& c : cases) {
        auto set = port->setLine(c.asked);
        if (c.readBack == 0) {
            ASSERT_FALSE(set) << c.asked;
            EXPECT_EQ(set.error().code, EINVAL);
            continue;
        }
        ASSERT_TRUE(set) << c.asked << ": " << set.error().text;
        // The rate is read back from the port, since a successful setLine does not tell which rate
        // was chosen.
        auto rate = port->baudRate();
        ASSERT_TRUE(rate);
        EXPECT_EQ(rate.value(), c.readBack) << c.asked;
    }
}

} // namespace
