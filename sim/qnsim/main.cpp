// qnsim: the simulated storage manager as a program, for scripts and the demo.
//
//   qnsim --port N [--site FILE] [--model FILE] [--log FILE] [--ready-file FILE]
//
// Listens on 127.0.0.1 port N (0: any free port) with the accounts, scripts and file store of the site fixture FILE,
// and answers every other command line from the site model of the --model fixture (accounts, devices, sets, files...).
// Once the port is bound it prints it on a line of its own, or, with --ready-file, writes it to that file (which
// appears whole); with the fixture's listen-delay, connections are refused until the delay has passed. --log appends a
// line for every message received and every session event. A fixture with actlog-server also starts the activity-log
// server, whose bound port is then printed as "actlog-port N" on standard output and, with --ready-file, written as
// that second line of the file (the port stays its first line); the model's raised operator messages go out through
// it. SIGTERM or SIGINT stops it; the exit status is then 0.
#include "sim/engine/CommandSession.h"
#include "sim/qnsim/ActLogServer.h"
#include "sim/qnsim/Server.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {

struct Options
{
    uint16_t port = 0;
    std::string sitePath;
    std::string modelPath;
    std::string logPath;
    std::string readyPath;
};

constexpr const char* Usage = "usage: qnsim --port N [--site FILE] [--model FILE] [--log FILE] [--ready-file FILE]\n";

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << Usage;
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::cerr << "qnsim: " << option << " needs a value\n";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (option == "--port") {
            char* end = nullptr;
            const unsigned long port = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port > 65535) {
                std::cerr << "qnsim: bad port \"" << value << "\"\n";
                return std::nullopt;
            }
            options.port = uint16_t(port);
            havePort = true;
        } else if (option == "--site") {
            options.sitePath = value;
        } else if (option == "--model") {
            options.modelPath = value;
        } else if (option == "--log") {
            options.logPath = value;
        } else if (option == "--ready-file") {
            options.readyPath = value;
        } else {
            std::cerr << "qnsim: unknown option " << option << "\n";
            return std::nullopt;
        }
    }
    if (!havePort || (options.sitePath.empty() && options.modelPath.empty())) {
        std::cerr << "qnsim: --port and --site or --model are needed\n";
        return std::nullopt;
    }
    return options;
}

// The port goes to a temporary beside the ready file and then takes its name, so a reader never sees half of it.
bool writeReadyFile(const std::string& path, uint16_t port, std::optional<uint16_t> actLogPort)
{
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << port << "\n";
        if (actLogPort)
            file << "actlog-port " << *actLogPort << "\n";
        if (!file.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << Usage;
        return 2;
    }
    auto site =
        options->sitePath.empty() ? platform::Result<qnsim::Site>(qnsim::Site{}) : qnsim::loadSite(options->sitePath);
    if (!site) {
        std::cerr << "qnsim: " << site.error().text << "\n";
        return 2;
    }
    std::unique_ptr<qnsim::CommandEngine> engine;
    if (!options->modelPath.empty()) {
        auto opened = qnsim::openCommandEngine(options->modelPath);
        if (!opened) {
            std::cerr << "qnsim: " << opened.error().text << "\n";
            return 2;
        }
        engine = std::move(opened.value());
    }

    // The stop signals are taken by sigwait below; every thread started from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::optional<qnsim::ActLogServer> actLog;
    if (site->actLog) {
        actLog.emplace(qnsim::ActLogServer::Options{site->actLog->port, "127.0.0.1"});
        for (const std::string& answer : site->actLog->answers)
            actLog->queueAnswer(answer);
        if (auto started = actLog->start(); !started) {
            std::cerr << "qnsim: activity-log server: " << started.error().text << "\n";
            return 1;
        }
        std::cout << "actlog-port " << actLog->port() << std::endl;
        // The engine's raised operator messages reach the console server as activity-log records.
        if (engine)
            engine->setOperatorMessageSink([&actLog](const std::string& text) {
                actLog->queueAnswer(qnsim::actLogOperatorMessage("", "0", text));
            });
    }

    std::ofstream logFile;
    qnsim::Server server(std::move(*site), qnsim::ServerOptions{options->port, "127.0.0.1", engine.get()});
    if (!options->logPath.empty()) {
        logFile.open(options->logPath, std::ios::app);
        if (!logFile) {
            std::cerr << "qnsim: cannot open log " << options->logPath << ": " << std::strerror(errno) << "\n";
            return 2;
        }
        server.log().setSink([&logFile](std::string_view line) { logFile << line << std::endl; });
    }
    auto started = server.start();
    if (!started) {
        std::cerr << "qnsim: " << started.error().text << "\n";
        return 1;
    }
    if (options->readyPath.empty()) {
        std::cout << server.port() << std::endl;
    } else if (!writeReadyFile(options->readyPath, server.port(),
                               actLog ? std::optional<uint16_t>(actLog->port()) : std::nullopt)) {
        std::cerr << "qnsim: cannot write " << options->readyPath << ": " << std::strerror(errno) << "\n";
        return 1;
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    if (engine)
        engine->setOperatorMessageSink({});
    if (actLog)
        actLog->stop();
    return 0;
}
