// The qnsim program as scripts and the demo use it: started on port 0, it reports its port on standard output or
// in the ready file, serves, logs what it receives, and stops cleanly on SIGTERM or SIGINT.
#include "sim/qnsim/tests/RawClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

// Runs the qnsim binary as a child process and judges it from outside, by its ready file, standard
// output and error, log, sessions on its port and exit status. A test calls start(), learns the
// port from the ready file or the returned pipe, holds a session with signOnAndOff(), then signals
// the child and collects it with waitForExit(). The fixture object carries the child's pid between
// these steps: start() sets it, waitForExit() resets it to -1 once the child is reaped, and
// TearDown() kills whatever is still running. Everything written on disk goes into one temporary
// folder per test.
extern char** environ;

using namespace std::chrono_literals;
using qnsim::test::RawClient;
using qnsim::test::wire;

namespace {

constexpr auto Patience = 10s;

// A file that does not exist yet gives an empty string, just as an empty one does, so the loops
// that wait for the ready file need no separate existence check.
std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("HELMGATE_BIN");
        ASSERT_NE(bin, nullptr);
        m_program = std::string(bin) + "/qnsim";
        // mkdtemp overwrites the six X's in place, so the path must be a mutable string. m_folder
        // is assigned only after success; after a failed SetUp, TearDown still runs, and its rm
        // gets an empty name.
        std::string folder = ::testing::TempDir() + "qnsim_program_XXXXXX";
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_site = m_folder + "/site.fixture";
        // The stream is a temporary, destroyed at the end of the statement, so the fixture is
        // flushed and closed before any test starts the program.
        std::ofstream(m_site) << "account OPER SECRET SYSGRP - - Hello.\n";
    }

    void TearDown() override
    {
        // The guard matters because kill() with pid -1 would signal every process this user may
        // signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    //! Starts the program; its standard output goes to a pipe whose read end is returned, standard error to a file.
    int start(const std::vector<std::string>& arguments)
    {
        int output[2];
        // O_CLOEXEC keeps both pipe ends out of the child except for the copy that dup2 puts on
        // descriptor 1, which does not inherit the flag. With the parent's write end closed as
        // well after the spawn, the child's exit shows up as end of file on the returned
        // descriptor.
        EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        // O_TRUNC gives each start a fresh file, which a test that starts the program several
        // times in one folder relies on.
        posix_spawn_file_actions_addopen(&actions, 2, (m_folder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<std::string> words{m_program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // argv points into the strings of words, so words must be complete before the pointers are
        // taken and must outlive the spawn call.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&m_pid, m_program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        return output[0];
    }

    //! The exit status, or -1 when the program did not end in time (it is then killed).
    int waitForExit()
    {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // With WNOHANG, waitpid returns 0 while the child is still running, and the loop tries
            // again after 10 ms.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // Once reaped, the pid may be given to another process, so it is forgotten before
                // TearDown could signal it.
                m_pid = -1;
                // Death by a signal is reported as shells do it: an unhandled SIGTERM (15) gives
                // 143, which cannot pass for the clean exit status 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        // m_pid keeps its value here, which is what lets TearDown kill and reap the child.
        return -1;
    }

    // Reads one byte at a time so that nothing after the newline is taken from the pipe. End of
    // file, an error or a timeout also ends the line, so an empty result can mean an empty line or
    // no output at all. The time limit applies to each byte, not to the whole line.
    static std::string readLine(int fd)
    {
        std::string line;
        char c = 0;
        pollfd entry{fd, POLLIN, 0};
        while (::poll(&entry, 1, int(std::chrono::milliseconds(Patience).count())) > 0 && ::read(fd, &c, 1) == 1 &&
               c != '\n')
            line.push_back(c);
        return line;
    }

    // The expected reply repeats the group and greeting of the fixture's account line, so any site
    // used with this helper needs that same account. The last message gets no answer, only a
    // closed link, hence writeBlock() instead of exchange().
    void signOnAndOff(uint16_t port)
    {
        auto client = RawClient::connect(port);
        ASSERT_TRUE(client);
        EXPECT_EQ(client->exchange(wire("2033|222|250|OPER|SECRET|0|1|0|4|H|")),
                  wire("2033|222|1|1|SYSGRP|||0|Hello.|"));
        EXPECT_EQ(client->exchange(wire("2034|SIGN|")), wire("2034|0000013825|0|0|1|Signed off.|"));
        ASSERT_TRUE(client->writeBlock(wire("2032|0|")));
        EXPECT_TRUE(client->closedByServer());
    }

    std::string m_program;
    std::string m_folder;
    std::string m_site;
    pid_t m_pid = -1;
};

TEST_F(ProgramTest, WritesTheReadyFileLogsAndStopsOnSigterm)
{
    const std::string ready = m_folder + "/ready";
    const std::string log = m_folder + "/qnsim.log";
    const int output = start({"--port", "0", "--site", m_site, "--ready-file", ready, "--log", log});
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (readFile(ready).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // atoi gives 0 for empty or non-numeric text, so the check below catches both a timeout and a
    // malformed file, and shows the program's standard error.
    const int port = std::atoi(readFile(ready).c_str());
    ASSERT_GT(port, 0) << readFile(m_folder + "/stderr");

    signOnAndOff(uint16_t(port));
    ASSERT_EQ(::kill(m_pid, SIGTERM), 0);
    EXPECT_EQ(waitForExit(), 0);
    // The child has already exited, so its end of the pipe is closed and this returns at once
    // instead of waiting for Patience to run out.
    EXPECT_EQ(readLine(output), ""); // nothing on standard output when there is a ready file
    ::close(output);

    // Read only after the exit, when the program can write nothing more to it.
    const std::string logged = readFile(log);
    EXPECT_NE(logged.find(R"(session 1 received 2033 "222" "250" "OPER" "suppressed" "0" "1" "0" "4" "H")"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find(R"(session 1 received 2034 "SIGN")"), std::string::npos);
    EXPECT_NE(logged.find(R"(session 1 received 2032 "0")"), std::string::npos);
    EXPECT_EQ(logged.find("SECRET"), std::string::npos);
}

// The ready file of a site that also serves its activity log names both ports: the storage manager's on the first
// line, as every reader of the file takes it, and the activity-log server's on a line of its own.
TEST_F(ProgramTest, TheReadyFileNamesTheActivityLogPort)
{
    const std::string site = m_folder + "/actlog.fixture";
    std::ofstream(site) << "account OPER SECRET SYSGRP - - Hello.\nactlog-server 0\n";
    const std::string ready = m_folder + "/ready";
    const int output = start({"--port", "0", "--site", site, "--ready-file", ready});
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (readFile(ready).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // One snapshot of the file is split into lines, so all the checks below see the same content.
    std::istringstream lines(readFile(ready));
    std::string first, second, rest;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, rest);
    const int port = std::atoi(first.c_str());
    ASSERT_GT(port, 0) << readFile(m_folder + "/stderr");
    signOnAndOff(uint16_t(port));

    const std::string marker = "actlog-port ";
    ASSERT_TRUE(second.starts_with(marker)) << second;
    const int actLogPort = std::atoi(second.substr(marker.size()).c_str());
    ASSERT_GT(actLogPort, 0);
    EXPECT_NE(actLogPort, port);
    // eof() tells a missing third line from an empty one, which would also leave rest empty.
    EXPECT_TRUE(rest.empty() && lines.eof());
    // The activity-log server listens where the file says, and standard output still names it as before.
    EXPECT_TRUE(RawClient::connect(uint16_t(actLogPort)));
    // The storage manager's port must not come first on standard output here, because the first
    // line read has to be the activity-log line.
    EXPECT_EQ(readLine(output), second);
    ::close(output);
    ASSERT_EQ(::kill(m_pid, SIGTERM), 0);
    EXPECT_EQ(waitForExit(), 0);
}

TEST_F(ProgramTest, PrintsThePortAndStopsOnSigint)
{
    const int output = start({"--site", m_site, "--port", "0"});
    // No polling is needed: readLine() blocks until the port line arrives or the time is up.
    const int port = std::atoi(readLine(output).c_str());
    ::close(output);
    ASSERT_GT(port, 0) << readFile(m_folder + "/stderr");
    signOnAndOff(uint16_t(port));
    ASSERT_EQ(::kill(m_pid, SIGINT), 0);
    EXPECT_EQ(waitForExit(), 0);
}

TEST_F(ProgramTest, RefusesBadOptionsAndFixtures)
{
    const std::string badSite = m_folder + "/bad.fixture";
    // The first line is valid and the second is not, so the expected message also proves that the
    // parser counts lines from 1.
    std::ofstream(badSite) << "account OPER SECRET - - -\nfrobnicate\n";
    struct Case
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{}, "--port and --site or --model are needed"},
        {{"--port", "0"}, "--port and --site or --model are needed"},
        {{"--port", "70000", "--site", m_site}, "bad port"},
        {{"--port", "0", "--site"}, "--site needs a value"},
        {{"--port", "0", "--site", m_site, "--verbose", "1"}, "unknown option --verbose"},
        {{"--port", "0", "--site", m_folder + "/missing"}, "No such file"},
        {{"--port", "0", "--site", badSite}, "line 2: unknown directive"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        ::close(start(test.arguments));
        // Waiting for the exit first ensures that the standard error file is complete when it is
        // searched.
        EXPECT_EQ(waitForExit(), 2);
        EXPECT_NE(readFile(m_folder + "/stderr").find(test.message), std::string::npos)
            << readFile(m_folder + "/stderr");
    }
}

} // namespace
