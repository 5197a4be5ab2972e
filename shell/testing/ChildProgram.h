// A program of the build run as a child process of a plug-in's end-to-end test (the simulated storage manager, the
// console server): its output goes to a file, its listening TCP ports are read from /proc, and it is stopped with
// SIGTERM and a bounded wait (SIGKILL after that).
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace hgtesting {

inline std::filesystem::path buildProgram(const std::string& name)
{
    const char* bin = std::getenv("HELMGATE_BIN");
    return std::filesystem::path(bin ? bin : ".") / name;
}

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

//! Polls the condition (every 10 ms) until it holds or the time is up.
template <typename Condition> bool pollUntil(Condition condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class ChildProgram
{
public:
    //! Starts the program with HELMGATE_HOME and the extra variables in its environment, in the working folder
    //! (the test's own when empty).
    ChildProgram(const std::filesystem::path& program, const QStringList& arguments, const QString& home,
                 const std::filesystem::path& output, const QProcessEnvironment& extra = {},
                 const QString& workingFolder = {})
        : m_output(output)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HELMGATE_HOME"), home);
        environment.insert(extra);
        m_process.setProcessEnvironment(environment);
        if (!workingFolder.isEmpty())
            m_process.setWorkingDirectory(workingFolder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(QString::fromStdString(output.string()));
        m_process.start(QString::fromStdString(program.string()), arguments);
        m_process.waitForStarted(10000);
    }
    ~ChildProgram() { stop(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    std::string output() const { return fileText(m_output); }

    //! Waits for a program that ends by itself: its exit code, or -1 (and it is stopped) when it has not ended in
    //! the time.
    int waitForExit(std::chrono::milliseconds limit)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(int(limit.count()))) {
            stop();
            return -1;
        }
        return m_process.exitCode();
    }

    //! Ends the program: SIGTERM, then SIGKILL when it has not ended after the limit. Its exit code, -1 if killed.
    int stop(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitCode();
        m_process.terminate();
        if (m_process.waitForFinished(int(limit.count())))
            return m_process.exitCode();
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }

    //! The IPv4 TCP ports the program listens on.
    std::set<uint16_t> listeningPorts() const
    {
        const std::string pid = std::to_string(m_process.processId());
        std::set<std::string> sockets;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + pid + "/fd", error)) {
            std::error_code linkError;
            const std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
            if (target.rfind("socket:[", 0) == 0)
                sockets.insert(target.substr(8, target.size() - 9));
        }
        std::set<uint16_t> ports;
        std::ifstream table("/proc/" + pid + "/net/tcp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state == "0A" && sockets.count(inode) != 0)
                ports.insert(uint16_t(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
        }
        return ports;
    }

private:
    QProcess m_process;
    std::filesystem::path m_output;
};

} // namespace hgtesting
