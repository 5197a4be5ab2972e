/*
 * Runs the program as a systemd service: it reads the command-line option, writes or deletes the
 * unit file, reports the service state and waits for stop signals. Installing and removing drive
 * systemctl through the runner held in ServiceInstallation, and outcomes are shown as messages. At
 * run time the status reporter sends its states to systemd's notification socket, while
 * StopSignalWatcher hands SIGTERM and SIGINT to a handler on a thread of its own. The watcher has
 * to be built before other threads start, because they inherit its signal mask.
 */
#include "server/sessions/ServiceControl.h"

#include "server/core/ConfigValues.h"
#include "server/core/MessageBox.h"
#include "server/core/ServerUtilities.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hgserver {

namespace {

constexpr std::string_view Caption = ServiceDisplayName;
constexpr size_t MaxOptionLength = 99;
constexpr int WakeSignal = SIGUSR1; // ends the watcher's thread

std::string lowerAscii(std::string_view text)
{
    // Changes A to Z only, so the result does not depend on the locale.
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string unitName()
{
    return std::string(ServiceName) + ".service";
}

//! A path as one argument of a unit's command line: quoted, with the characters systemd expands escaped.
std::string quotedUnitArgument(const std::string& path)
{
    // The quotes keep a path with blanks in one argument, and systemd reads a doubled percent sign
    // as a plain one: /opt/50% becomes "/opt/50%%".
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        if (c == '$')
            quoted += '$';
        quoted += c;
    }
    return quoted + "\"";
}

bool systemctlAvailable(const ServiceInstallation& installation)
{
    // A harmless query used as a probe: a systemctl that cannot be started gives -1, which counts
    // as unavailable like any other nonzero result.
    return installation.run({"systemctl", "--version"}) == 0;
}

} // namespace

// Everything from the first dash on is the option and must match as a whole: "x -D" selects the
// foreground run, while "-d x" is unknown and shows the usage. Without a dash the program runs as
// a service.
int ParseCommandLine(std::string_view arguments)
{
    const size_t dash = arguments.find('-');
    if (dash == std::string_view::npos)
        return RunAsService;
    const std::string option = lowerAscii(arguments.substr(dash, MaxOptionLength));
    if (option == "-debug" || option == "-d")
        return RunInForeground;
    if (option == "-install" || option == "-i")
        return Install;
    if (option == "-remove" || option == "-r")
        return Remove;
    ShowUsage();
    return UnknownOption;
}

std::string commandLineArguments(int argc, char** argv)
{
    // Starts at 1 to leave out the program name.
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

void ShowUsage()
{
    showServerMessage(Caption, "Valid command line options:\n   i = install service\n   r = remove service\n   d = "
                               "debug\n");
}

ServiceStatusReporter::ServiceStatusReporter(Sink sink) : m_sink(std::move(sink))
{
    // Without a sink of the caller's, states go to systemd. Only running and stop pending have a
    // message; the others count as accepted without one.
    if (!m_sink) {
        m_sink = [](const ServiceStatus& status) {
            switch (status.currentState) {
            case SERVICE_RUNNING:
                return notifyServiceManager("READY=1");
            case SERVICE_STOP_PENDING:
                return notifyServiceManager("STOPPING=1");
            default:
                return true; // STOPPED is the end of the process
            }
        };
    }
}

// The status is changed and copied under the lock, but the sink is called after its release, so a
// slow sink does not block currentState and may call it itself.
bool ServiceStatusReporter::ReportServiceStatus(uint32_t state, uint32_t exitCode, uint32_t waitHint)
{
    ServiceStatus status;
    {
        std::lock_guard guard(m_lock);
        // No stop is accepted while the service is still starting.
        m_status.controlsAccepted = state == SERVICE_START_PENDING ? 0 : SERVICE_ACCEPT_STOP;
        m_status.currentState = state;
        m_status.win32ExitCode = exitCode;
        m_status.waitHint = waitHint;
        // Pending states take the next number, so that repeated reports show progress. Running and
        // stopped report 0 without resetting the counter.
        if (state == SERVICE_RUNNING || state == SERVICE_STOPPED)
            m_status.checkPoint = 0;
        else
            m_status.checkPoint = m_checkPoint++;
        status = m_status;
    }
    const bool accepted = m_sink(status);
    if (!accepted)
        showServerMessage(Caption, "Unable to SetServiceStatus");
    return accepted;
}

uint32_t ServiceStatusReporter::currentState() const
{
    std::lock_guard guard(m_lock);
    return m_status.currentState;
}

bool startedByServiceManager()
{
    const char* socket = std::getenv("NOTIFY_SOCKET");
    return socket != nullptr && *socket != '\0';
}

// Sends one datagram to the socket named in NOTIFY_SOCKET. False covers a missing variable, a path
// that is too long and a failed send alike.
bool notifyServiceManager(std::string_view state)
{
    const char* path = std::getenv("NOTIFY_SOCKET");
    if (path == nullptr || *path == '\0')
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t length = std::strlen(path);
    // A path must leave at least one byte of sun_path free; the zeroed address then supplies its
    // NUL.
    if (length >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path, length);
    if (path[0] == '@')
        address.sun_path[0] = '\0'; // an abstract socket
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Counts only the bytes of the path. For an abstract socket each counted byte belongs to the
    // name, so "@ab" must add exactly 3; the full structure size would name another socket.
    const auto addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    ssize_t sent = -1;
    // A signal may interrupt the send before anything has gone out, so it is repeated.
    do {
        sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                        addressLength);
    } while (sent < 0 && errno == EINTR);
    ::close(fd);
    return sent == static_cast<ssize_t>(state.size());
}

// The runner waits for the child and returns its exit status. It gives -1 for an empty command, a
// failed start or wait, and a child ended by a signal. No shell is involved, so arguments need no
// quoting.
CommandRunner systemCommandRunner()
{
    return [](const std::vector<std::string>& arguments) -> int {
        if (arguments.empty())
            return -1;
        std::vector<char*> argv;
        // The pointers borrow the strings of the arguments, which outlive the spawn call; the
        // closing null pointer marks the end of the list.
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The service manager's chatter stays out of the outcome boxes.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int started = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0)
            return -1;
        int status = 0;
        // Waiting also reaps the child, which would otherwise remain as a zombie. An interrupted
        // wait is resumed.
        while (::waitpid(child, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
}

std::filesystem::path serviceUnitPath(const ServiceInstallation& installation)
{
    return installation.unitFolder / unitName();
}

std::string serviceUnitText(const std::filesystem::path& program, const std::filesystem::path& installationFolder)
{
    // The service runs under an account of its own that systemd makes for it, with its state folder private to
    // that account; it may use the serial ports of the dialout group.
    std::string text;
    text += "[Unit]\n";
    text += "Description=" + std::string(ServiceDisplayName) + "\n";
    text += "After=network-online.target\n";
    text += "Wants=network-online.target\n\n";
    text += "[Service]\n";
    // With this type systemd counts the service as started only when READY=1 arrives, which the
    // default sink sends on SERVICE_RUNNING.
    text += "Type=notify\n";
    text += "NotifyAccess=main\n";
    text += "ExecStart=" + quotedUnitArgument(program.string()) + "\n";
    text += "Environment=" + quotedUnitArgument("HELMGATE_HOME=" + installationFolder.string()) + "\n";
    text += "DynamicUser=yes\n";
    // Takes only the last part of the folder, and systemd places it under /var/lib. For
    // /var/lib/abc this gives abc, the same folder as HELMGATE_HOME; a folder elsewhere would not
    // match.
    text += "StateDirectory=" + installationFolder.filename().string() + "\n";
    text += "StateDirectoryMode=0700\n";
    text += "SupplementaryGroups=dialout\n";
    text += "TimeoutStopSec=60\n\n";
    text += "[Install]\n";
    text += "WantedBy=multi-user.target\n";
    return text;
}

// Nothing is written until the program path and systemctl have been checked. From then on a
// failure takes the unit file away again.
void InstallService(const ServiceInstallation& installation)
{
    std::filesystem::path program = installation.program;
    if (program.empty())
        program = programFilePath();
    if (program.empty() || program.string().size() >= 512) {
        showServerMessage(Caption, "Unable to install HG Server service - couldn't find module.");
        return;
    }
    if (!systemctlAvailable(installation)) {
        showServerMessage(Caption, "OpenSCManager failed!");
        return;
    }
    const std::filesystem::path unit = serviceUnitPath(installation);
    // O_EXCL makes the test for an existing unit and its creation one step, so an earlier
    // installation is never overwritten.
    const int fd = ::open(unit.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        showServerMessage(Caption, "CreateService failed - it may already exist.");
        return;
    }
    const std::string text = serviceUnitText(program, installation.installationFolder);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Closed whether or not the write succeeded. A failed close counts as a failed write, since
    // some errors are reported only then.
    const bool closed = ::close(fd) == 0;
    // The steps run in order and stop at the first failure, so the unit is enabled only after
    // systemd has loaded it. The cleanup may delete the file because this call created it, and the
    // second reload makes systemd forget it.
    if (!written || !closed || installation.run({"systemctl", "daemon-reload"}) != 0 ||
        installation.run({"systemctl", "enable", unitName()}) != 0) {
        std::error_code ignored;
        std::filesystem::remove(unit, ignored);
        installation.run({"systemctl", "daemon-reload"});
        showServerMessage(Caption, "CreateService failed - it may already exist.");
        return;
    }
    showServerMessage(Caption, "Helmgate Service installed.");
}

// The order is stop, disable, delete, reload. A service that does not stop is reported, but the
// removal still goes on.
void RemoveService(const ServiceInstallation& installation)
{
    if (!systemctlAvailable(installation)) {
        showServerMessage(Caption, "OpenSCManager Failed!");
        return;
    }
    const std::filesystem::path unit = serviceUnitPath(installation);
    std::error_code error;
    if (!std::filesystem::exists(unit, error)) {
        showServerMessage(Caption, "OpenService failed.");
        return;
    }
    const std::string name = unitName();
    if (installation.run({"systemctl", "is-active", "--quiet", name}) == 0) {
        // With --no-block the stop is only queued and the call returns at once; the loop below
        // does the waiting.
        if (installation.run({"systemctl", "--no-block", "stop", name}) == 0) {
            // "is-active" answers 0 for active and deactivating alike; give the stop its time.
            int looks = 0;
            // At most 120 pauses of pollInterval. The query comes first, so a service that has
            // already stopped costs no pause.
            while (installation.run({"systemctl", "is-active", "--quiet", name}) == 0 && ++looks <= 120)
                std::this_thread::sleep_for(installation.pollInterval);
            if (installation.run({"systemctl", "is-active", "--quiet", name}) != 0)
                showServerMessage(Caption, "Helmgate service stopped.");
            else
                showServerMessage(Caption, "Helmgate service failed to stop!");
        }
    }
    // Done while the unit file still exists, because systemctl reads its Install section to find
    // the links to take away.
    installation.run({"systemctl", "disable", name});
    const bool removed = std::filesystem::remove(unit, error);
    installation.run({"systemctl", "daemon-reload"});
    showServerMessage(Caption, removed ? "Helmgate service removed." : "Helmgate service could not be removed.");
}

StopSignalWatcher::StopSignalWatcher()
{
    // A program started in the background by a shell inherits SIGINT ignored; an ignored signal never reaches
    // sigwait, so the stop signals get their default disposition back (they stay blocked, so it never acts).
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGTERM);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, WakeSignal);
    // Blocking keeps these signals pending for sigwait. The mask applies to this thread and to
    // those it starts later, so a thread that was already running could still be hit by a stop
    // signal.
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
    // Started last, so that the thread finds the signal set filled and inherits the mask.
    m_thread = std::thread([this] { watch(); });
}

StopSignalWatcher::~StopSignalWatcher()
{
    // Aimed at the watcher's thread alone; being blocked there, the signal stays pending until the
    // next sigwait. The join also waits for a running handler, so a handler must not destroy the
    // watcher.
    pthread_kill(m_thread.native_handle(), WakeSignal);
    m_thread.join();
}

// May be called at any time, but a stop signal that arrives while no handler is set is consumed
// and not delivered later.
void StopSignalWatcher::setHandler(std::function<void(int signal)> handler)
{
    std::lock_guard guard(m_lock);
    m_handler = std::move(handler);
}

void StopSignalWatcher::watch()
{
    for (;;) {
        int received = 0;
        if (sigwait(&m_signals, &received) != 0)
            continue;
        if (received == WakeSignal)
            return;
        std::function<void(int)> handler;
        {
            std::lock_guard guard(m_lock);
            // Called from a copy, outside the lock, so that a handler may itself call setHandler.
            // One that was just replaced can therefore still be running.
            handler = m_handler;
        }
        if (handler)
            handler(received);
    }
}

} // namespace hgserver
