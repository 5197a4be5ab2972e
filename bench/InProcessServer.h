// The console server in a benchmark's process, for the benchmarks that measure something through it: the server's
// configuration for storage manager QN1 (the monitoring account MONITOR/monpw) on the simulated storage manager's
// port, the client library's [QNList] entry for it, and the whole server on the real transport, started and
// waited for until it listens and QN1 is signed on. HELMGATE_HOME must name the installation folder already.
#pragma once

#include "platform/InstallFolder.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerContext.h"
#include "server/links/QNMonitorThread.h"
#include "server/qnbinding/QnLibraryApi.h"
#include "server/sessions/THGServer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace bench {

struct InProcessServer
{
    std::shared_ptr<hgserver::ServerContext> context;
    std::unique_ptr<hgserver::THGServer> server;
    uint16_t port = 0; //!< where it listens for clients
};

//! The server on the simulator at simulatorPort, or none (after a line on stderr) when it did not come up.
inline std::optional<InProcessServer> startInProcessServer(const std::filesystem::path& home, uint16_t simulatorPort)
{
    using namespace hgserver;
    using namespace std::chrono_literals;
    auto& registry = platform::Registry::machine();
    const std::string qn1 = serverKey("QNList\\QN1");
    registry.writeString(serverKey(), "ListenPort", "0");
    registry.writeString(serverKey("Debug"), "Debug", "No");
    registry.writeString(qn1, "DNSName", "127.0.0.1");
    registry.writeString(qn1, "DAZEVPort", std::to_string(simulatorPort));
    registry.writeString(qn1, "Account", "MONITOR");
    registry.writeString(qn1, "Password", "monpw");
    platform::writeProfileString(platform::installationFolder() / "QUORVANE.INI", "QNLIST", "QN1",
                                 "127.0.0.1," + std::to_string(simulatorPort));

    Timing timing;
    timing.startupSettle = 0ms;
    timing.qnThreadSpacing = 0ms;
    InProcessServer started;
    started.context = std::make_shared<ServerContext>(timing, registry, makeQnLibraryApi(), makeTransportNetApi());
    started.context->startQNThread = qnMonitorThreadStarter();
    THGServer::Options options;
    options.ownLogger = false; // the figures are the benchmark's, not the log file's
    options.startup.Version = "bench";
    options.startup.ProgramDir = home.string();
    started.server = std::make_unique<THGServer>(started.context, options);
    started.server->StartEvent.set();
    started.server->resume();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    const auto up = [&] {
        auto thread = started.context->QNThreadList.findByName("QN1");
        return started.server->listenPort() && thread && thread->hasFlags(QNF_CONNECTED);
    };
    while (!up()) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the server did not come up\n");
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
    started.port = *started.server->listenPort();
    return started;
}

} // namespace bench
