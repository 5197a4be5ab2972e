// The server program's entry as a service: its command line, the service's installation and removal as a systemd
// unit, the status reports to the service manager, and the stop control (SIGTERM and SIGINT).
//
// On this system the service manager is systemd: the installed unit runs the program without options, a run that
// was not started by systemd (no NOTIFY_SOCKET) cannot serve as the service, RUNNING and STOP_PENDING are reported
// as the READY and STOPPING notifications, and STOPPED is the end of the process.
//
// Threading: the command line and installation run on the program's first thread; the status reporter may be
// called from any thread; the stop watcher's handler runs on its own thread.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hgserver {

inline constexpr std::string_view ServiceName = "HGServer";
inline constexpr std::string_view ServiceHandlerName = "hgserver";
inline constexpr std::string_view ServiceDisplayName = "Helmgate Server v2.1";

enum CommandLineChoice : int
{
    RunAsService = 0,
    Install = 1,
    Remove = 2,
    RunInForeground = 3,
    UnknownOption = -1,
};

//! The options of the program: the arguments' text (what follows the program's own path on its command line).
//! An unknown option shows the usage box.
int ParseCommandLine(std::string_view arguments);
//! The arguments' text of argv: the arguments joined by single blanks.
std::string commandLineArguments(int argc, char** argv);
void ShowUsage();

// Service states and controls.
inline constexpr uint32_t SERVICE_STOPPED = 1;
inline constexpr uint32_t SERVICE_START_PENDING = 2;
inline constexpr uint32_t SERVICE_STOP_PENDING = 3;
inline constexpr uint32_t SERVICE_RUNNING = 4;
inline constexpr uint32_t SERVICE_ACCEPT_STOP = 1;
inline constexpr uint32_t SERVICE_CONTROL_STOP = 1;
inline constexpr uint32_t SERVICE_TYPE_OWN_INTERACTIVE = 0x110;

struct ServiceStatus
{
    uint32_t serviceType = SERVICE_TYPE_OWN_INTERACTIVE;
    uint32_t currentState = SERVICE_STOPPED;
    uint32_t controlsAccepted = 0;
    uint32_t win32ExitCode = 0;
    uint32_t serviceSpecificExitCode = 0;
    uint32_t checkPoint = 0;
    uint32_t waitHint = 0;
};

//! Tells the service manager the service's state and keeps the checkpoint counter.
class ServiceStatusReporter
{
public:
    using Sink = std::function<bool(const ServiceStatus&)>;
    //! An empty sink notifies systemd.
    explicit ServiceStatusReporter(Sink sink = {});

    //! True when the status was accepted; otherwise shows "Unable to SetServiceStatus".
    bool ReportServiceStatus(uint32_t state, uint32_t exitCode, uint32_t waitHint);
    uint32_t currentState() const;

private:
    Sink m_sink;
    mutable std::mutex m_lock;
    ServiceStatus m_status;
    uint32_t m_checkPoint = 1;
};

//! True when systemd started the program as a service that reports its state (NOTIFY_SOCKET is set).
bool startedByServiceManager();
//! Sends one notification ("READY=1", "STOPPING=1") to systemd; false without a notification socket.
bool notifyServiceManager(std::string_view state);

//! Runs a program with arguments (no shell) and returns its exit status, or -1 when it could not run.
using CommandRunner = std::function<int(const std::vector<std::string>& arguments)>;
CommandRunner systemCommandRunner();

struct ServiceInstallation
{
    std::filesystem::path unitFolder = "/etc/systemd/system";
    std::filesystem::path program; //!< empty: the running program
    std::filesystem::path installationFolder = "/var/lib/helmgate";
    CommandRunner run = systemCommandRunner();
    //! Pause between two looks at a stopping service.
    std::chrono::milliseconds pollInterval{1000};
};

//! The unit file's path for the installation.
std::filesystem::path serviceUnitPath(const ServiceInstallation& installation);
//! The unit file's text for a program.
std::string serviceUnitText(const std::filesystem::path& program, const std::filesystem::path& installationFolder);
//! Installs and enables the service; reports the outcome in message boxes.
void InstallService(const ServiceInstallation& installation = {});
//! Stops (when it runs), disables and removes the service; reports the outcome in message boxes.
void RemoveService(const ServiceInstallation& installation = {});

//! The stop control: from construction on, SIGTERM and SIGINT are blocked in the calling thread and every thread
//! it starts later, and a thread of the watcher's own waits for them and calls the handler for each.
class StopSignalWatcher
{
public:
    StopSignalWatcher();
    ~StopSignalWatcher();
    StopSignalWatcher(const StopSignalWatcher&) = delete;
    StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

    //! The handler for each stop signal (replaces the previous one; empty: signals are ignored).
    void setHandler(std::function<void(int signal)> handler);

private:
    void watch();

    sigset_t m_signals;
    std::mutex m_lock;
    std::function<void(int)> m_handler; // guarded by m_lock
    std::thread m_thread;
};

} // namespace hgserver
