// Running a program of the build as a child process in a test: its output goes to files, its listening TCP ports
// are read from /proc, and its end is waited for with a bound.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Starts a program with posix_spawn and lets a test watch it from outside through its output
// files, its entries in /proc and its exit status. The constructor starts the child and keeps its
// pid, on which the signalling, waiting and port lookup all work. The exit status is stored once
// the child has been reaped, and both the wait and the destructor look at it first, so a child is
// not waited for twice. A test that leaves early still ends its child, because the destructor
// kills and reaps one that has no stored status.
extern char** environ;

namespace hgserver::testing {

inline std::filesystem::path programPath(const std::string& name)
{
    const char* bin = std::getenv("HELMGATE_BIN");
    return std::filesystem::path(bin != nullptr ? bin : ".") / name;
}

inline std::string readWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ChildProcess
{
public:
    //! Starts the program with the arguments and the extra environment entries ("NAME=value"); its standard
    //! output and error go to files in folder.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::filesystem::path& folder)
        : m_stdout(folder / "stdout.txt"), m_stderr(folder / "stderr.txt")
    {
        std::vector<std::string> argv{program.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // These pointers refer into the strings of argv, so argv must stay unchanged from here
        // until the spawn; envp depends on env in the same way.
        std::vector<char*> args;
        for (auto& argument : argv)
            args.push_back(argument.data());
        args.push_back(nullptr);
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            // An inherited NOTIFY_SOCKET would let the child report to the service manager of the
            // test run. A test can still pass its own, as the extra entries are added after this
            // filter.
            if (text.rfind("NOTIFY_SOCKET=", 0) != 0)
                env.push_back(text);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_stdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child must see the stop signals: the test's own threads may block them.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        // posix_spawn returns an error number and may leave the pid unspecified on failure, so it
        // is set back to -1, the value that started() and the destructor test for.
        if (posix_spawn(&m_pid, program.c_str(), &actions, &attributes, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess()
    {
        // Once the child is reaped the system may give its pid to another process, which must not
        // be killed here.
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    void signal(int number) { ::kill(m_pid, number); }

    //! The exit status once the child has ended within the timeout.
    std::optional<int> waitExit(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The child is polled before the deadline is checked, so a zero timeout still notices a
        // child that has already ended.
        while (!m_status) {
            int status = 0;
            const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
            if (ended == m_pid) {
                // An end by signal is reported as a shell does: SIGKILL, signal 9, gives 137.
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_status;
    }

    std::string standardOutput() const { return readWholeFile(m_stdout); }
    std::string standardError() const { return readWholeFile(m_stderr); }

    //! The TCP ports the child listens on (IPv4).
    std::set<uint16_t> listeningPorts() const
    {
        std::set<std::string> sockets;
        const std::string fdFolder = "/proc/" + std::to_string(m_pid) + "/fd";
        std::error_code error;
        // With the error code passed in, a folder that can't be opened gives an empty loop instead
        // of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(fdFolder, error)) {
            std::error_code linkError;
            const std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
            if (target.rfind("socket:[", 0) == 0)
                sockets.insert(target.substr(8, target.size() - 9));
        }
        std::set<uint16_t> ports;
        // This table covers the child's whole network namespace, other processes included, hence
        // the match against the inodes collected above.
        std::ifstream table("/proc/" + std::to_string(m_pid) + "/net/tcp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            // State 0A is LISTEN. The local address is hexadecimal, so "0100007F:1F90" gives port
            // 8080.
            if (state == "0A" && sockets.count(inode) != 0)
                ports.insert(static_cast<uint16_t>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
        }
        return ports;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::filesystem::path m_stdout;
    std::filesystem::path m_stderr;
};

} // namespace hgserver::testing
