// The consolepeer program as a script uses it: it links its line into a device folder, plays its script once
// the server has typed, records the keystrokes, and ends cleanly on SIGTERM.
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn below, so that the program runs with the test's own environment.
extern char** environ;

using namespace std::chrono_literals;

namespace {

constexpr auto Patience = 10s;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Runs the real program as a child process in a temporary folder. A test calls start, reads the
// slave path with firstLine and ends the child with terminate. m_pid stays above zero until the
// child is reaped, so TearDown can kill one that a failed assertion left running.
class ConsolePeerProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("HELMGATE_BIN");
        ASSERT_NE(bin, nullptr);
        m_program = std::string(bin) + "/consolepeer";
        // mkdtemp replaces the X's in place, so it needs a writable string, and m_folder can take
        // the name only afterwards.
        std::string folder = (std::filesystem::temp_directory_path() / "consolepeer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }

    void TearDown() override
    {
        // The check matters: kill with -1 would signal every process the user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    //! Starts the program with its standard output on a pipe; returns the pipe's read end.
    int start(std::vector<std::string> arguments)
    {
        int output[2];
        // Both ends close in the child at exec, but its copy on descriptor 1 lacks the flag and
        // stays open. With the write end closed here too, firstLine sees end of file if the child
        // dies early.
        EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        // The program name goes in before the pointers are taken, since inserting moves the
        // strings.
        arguments.insert(arguments.begin(), m_program);
        std::vector<char*> argv;
        for (std::string& word : arguments)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&m_pid, m_program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        return output[0];
    }

    //! The first line of output, waiting for it at most the patience.
    static std::string firstLine(int fd)
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        char c = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            // One byte at a time, so that nothing after the newline is consumed; end of file or an
            // error returns what came so far.
            if (::read(fd, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }

    //! The exit status after SIGTERM, or -1 when the program did not end in time.
    int terminate()
    {
        ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG keeps the deadline in force. A child killed by a signal gives -1, the same
            // as one that ran out of time.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    std::filesystem::path m_folder;
    std::string m_program;
    pid_t m_pid = -1;
};

TEST_F(ConsolePeerProgramTest, PlaysItsScriptAfterTheKeystrokesAndRecordsThem)
{
    // The temporary stream closes at the end of the statement, so the script is on disk before the
    // program starts.
    std::ofstream(m_folder / "script") << "expect 4 10000\n"
                                          "write hello \\xC1\\r\\n\n"
                                          "opermsg 9 Mount VOL001\n";
    const int output = start({"--link", (m_folder / "COM1").string(), "--script", (m_folder / "script").string(),
                              "--record", (m_folder / "record").string()});
    // The program prints its path after it has blocked the stop signals and made the link, so from
    // here COM1 can be opened and SIGTERM leads to an orderly exit.
    const std::string slave = firstLine(output);
    ::close(output);
    ASSERT_TRUE(slave.starts_with("/dev/pts/")) << slave;

    auto port = platform::SerialPort::open("COM1", m_folder.string());
    ASSERT_TRUE(port) << port.error().text;
    ASSERT_TRUE(port.value()->setLine(9600));
    port.value()->setTimeouts({0, 0, 1, 0, 1000});
    // Four bytes, just what "expect 4" waits for before the script goes on to write.
    const std::string keys = "dir\r";
    ASSERT_TRUE(port.value()->write(std::as_bytes(std::span(keys.data(), keys.size()))));

    const std::string expected = "hello \xC1\r\n*****  QN OPERATOR MESSAGE\r\r\nMount VOL001\r";
    std::string got;
    std::vector<std::byte> buffer(256);
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (got.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(port.value()->startRead(buffer));
        ASSERT_TRUE(port.value()->readEvent().wait(Patience));
        auto read = port.value()->readResult();
        ASSERT_TRUE(read) << read.error().text;
        got.append(reinterpret_cast<const char*>(buffer.data()), read.value());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(readFile(m_folder / "record"), keys);
    EXPECT_EQ(terminate(), 0);
    // symlink_status looks at the link itself; following it would report a dangling link as
    // missing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_folder / "COM1")))
        << "the link goes with the program";
}

} // namespace
