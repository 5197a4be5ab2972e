// hgserver2: the console server.
//
//   hgserver2             run as the service (started by systemd)
//   hgserver2 -install    install the service (-i)
//   hgserver2 -remove     remove the service (-r)
//   hgserver2 -debug      run in the foreground, logging to the console as well (-d)
//   hgserver2 -set NAME VALUE   write one text value of the server's root key and exit
//
// In every mode SIGTERM and SIGINT ask the server to stop; the process ends when the server has shut down, with
// exit status 0.
#include "platform/InstallFolder.h"
#include "platform/Registry.h"
#include "platform/ThreadMessages.h"
#include "server/core/MessageBox.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerUtilities.h"
#include "server/hgserver2/SetRootValue.h"
#include "server/sessions/CallHome.h"
#include "server/sessions/ServiceControl.h"
#include "server/sessions/THGServer.h"

#if HGSERVER_WITH_QN
#include "server/qnbinding/QnLibraryApi.h"
#endif

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace hgserver;

namespace {

constexpr std::string_view StartErrorText = "There was an error starting the Helmgate Server.\nThis program is a "
                                            "Windows Service, and must\nbe started from the Service Control "
                                            "Manager.\n\nFurther execution is not possible.";

std::shared_ptr<QnApi> storageManagerLibrary()
{
#if HGSERVER_WITH_QN
    return makeQnLibraryApi();
#else
    return makeUnavailableQnApi();
#endif
}

std::unique_ptr<THGServer> createServer(std::shared_ptr<platform::Event> serviceStopEvent)
{
    auto context = std::make_shared<ServerContext>(Timing{}, platform::Registry::machine(), storageManagerLibrary(),
                                                   makeTransportNetApi());
    context->startQNThread = callHomeThreadStarter(std::make_shared<CallHome>());
    THGServer::Options options;
    options.startup.Version = std::string(buildFileVersion());
    // On this system the installation folder holds the logs, next to the configuration.
    options.startup.ProgramDir = platform::installationFolder().string();
    options.startup.installNetDebugProc = [net = context->net] { net->SetDebugProc(QvrnetDebugProc); };
    options.serviceStopEvent = std::move(serviceStopEvent);
    return std::make_unique<THGServer>(std::move(context), std::move(options));
}

//! Ends the process once the server has shut down. A worker that did not end in time must not meet the static
//! destructors, so the process then ends at once.
int finish(std::unique_ptr<THGServer> server)
{
    const bool clean = !server || server->workersJoined();
    if (!clean) {
        std::fflush(nullptr);
        ::_exit(0);
    }
    server.reset();
    return 0;
}

int runInForeground(StopSignalWatcher& watcher, const std::shared_ptr<platform::Event>& serviceStopEvent)
{
    auto server = createServer(serviceStopEvent);
    THGServer* running = server.get();
    watcher.setHandler([running](int) { running->StopEvent.set(); });
    ServerFlags.set(SF_DEBUG);
    ServerFlags.clear(SF_SERVICE);
    server->StartEvent.set();
    server->resume();
    serviceStopEvent->wait();
    watcher.setHandler({});
    return finish(std::move(server));
}

int runAsService(StopSignalWatcher& watcher, const std::shared_ptr<platform::Event>& serviceStopEvent)
{
    auto server = createServer(serviceStopEvent);
    if (!startedByServiceManager()) {
        showServerMessage(ServiceDisplayName, StartErrorText);
        return 0;
    }
    // ServiceMain: the stop control is the handler; RUNNING is reported before the server starts.
    ServiceStatusReporter reporter;
    THGServer* running = server.get();
    watcher.setHandler([running, &reporter](int) {
        running->StopEvent.set();
        reporter.ReportServiceStatus(SERVICE_STOP_PENDING, 0, 0);
    });
    if (reporter.ReportServiceStatus(SERVICE_RUNNING, 0, 3000)) {
        ServerFlags.set(SF_SERVICE);
        server->StartEvent.set();
        server->resume();
        serviceStopEvent->wait();
    }
    watcher.setHandler({});
    reporter.ReportServiceStatus(SERVICE_STOPPED, 0, 0);
    return finish(std::move(server));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "-set") {
        const std::vector<std::string> arguments(argv + 2, argv + argc);
        return SetRootValue(arguments, platform::Registry::machine(), std::cerr);
    }
    const std::string stopEventName = "ServiceStop-" + std::to_string(platform::currentThreadId());
    const int choice = ParseCommandLine(commandLineArguments(argc, argv));
    if (choice == Install) {
        InstallService();
        return 0;
    }
    if (choice == Remove) {
        RemoveService();
        return 0;
    }

    std::signal(SIGPIPE, SIG_IGN);
    StopSignalWatcher watcher; // before any other thread, so that every thread leaves the stop signals to it
    auto serviceStopEvent = std::make_shared<platform::Event>(platform::ResetMode::Auto, false, stopEventName);
    if (choice == RunInForeground)
        return runInForeground(watcher, serviceStopEvent);
    return runAsService(watcher, serviceStopEvent);
}
