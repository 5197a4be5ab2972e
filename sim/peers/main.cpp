// consolepeer: a simulated serial operator console on a pseudo-terminal, for scripts and the demo.
//
//   consolepeer [--link PATH] [--script FILE] [--record FILE] [--exit-after-script]
//
// Opens a pseudo-terminal pair and prints the slave side's device path on a line of its own; with --link, PATH
// becomes a symbolic link to it (a port name in the server's device folder). Then it plays the script (the steps
// of ConsoleScript.h) and, with --record, appends every byte received to FILE as it comes. It runs on after the
// script until SIGTERM or SIGINT (exit status 0), or ends when the script is done with --exit-after-script. A
// script that fails ends it with status 1.
#include "sim/peers/ConsolePeer.h"
#include "sim/peers/ConsoleScript.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct Options
{
    std::string linkPath;
    std::string scriptPath;
    std::string recordPath;
    bool exitAfterScript = false;
};

constexpr const char* Usage =
    "usage: consolepeer [--link PATH] [--script FILE] [--record FILE] [--exit-after-script]\n";

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--exit-after-script") {
            options.exitAfterScript = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "consolepeer: " << option << " needs a value\n";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (option == "--link") {
            options.linkPath = value;
        } else if (option == "--script") {
            options.scriptPath = value;
        } else if (option == "--record") {
            options.recordPath = value;
        } else {
            std::cerr << "consolepeer: unknown option " << option << "\n";
            return std::nullopt;
        }
    }
    return options;
}

// Replaces an earlier link of that name (a left-over of a killed run), never any other file.
bool makeLink(const std::string& path, const std::string& target)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        ::unlink(path.c_str());
    return ::symlink(target.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << Usage;
        return 2;
    }
    std::vector<simpeers::ScriptStep> steps;
    if (!options->scriptPath.empty()) {
        std::ifstream file(options->scriptPath);
        if (!file) {
            std::cerr << "consolepeer: cannot read " << options->scriptPath << "\n";
            return 2;
        }
        std::ostringstream text;
        text << file.rdbuf();
        auto parsed = simpeers::parseConsoleScript(text.str());
        if (!parsed) {
            std::cerr << "consolepeer: " << parsed.error().text << "\n";
            return 2;
        }
        steps = std::move(parsed.value());
    }

    // The stop signals (and the script's end) are taken by sigwait below; every later thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto peer = simpeers::ConsolePeer::create();
    if (!peer) {
        std::cerr << "consolepeer: " << peer.error().text << "\n";
        return 1;
    }
    std::ofstream record;
    if (!options->recordPath.empty()) {
        record.open(options->recordPath, std::ios::app | std::ios::binary);
        if (!record) {
            std::cerr << "consolepeer: cannot open " << options->recordPath << "\n";
            return 2;
        }
        peer.value()->setReceiveHook([&record](std::string_view piece) {
            record.write(piece.data(), std::streamsize(piece.size()));
            record.flush();
        });
    }
    if (!options->linkPath.empty() && !makeLink(options->linkPath, peer.value()->slavePath())) {
        std::cerr << "consolepeer: cannot link " << options->linkPath << "\n";
        return 1;
    }
    std::cout << peer.value()->slavePath() << std::endl;

    std::atomic<bool> stopping{false};
    std::atomic<int> status{0};
    const pthread_t mainThread = ::pthread_self();
    std::thread script([&] {
        auto played = simpeers::runConsoleScript(*peer.value(), steps, [&] { return stopping.load(); });
        if (!played) {
            std::cerr << "consolepeer: " << played.error().text << "\n";
            status = 1;
        }
        if (!played || options->exitAfterScript)
            ::pthread_kill(mainThread, SIGUSR1);
    });
    int signal = 0;
    sigwait(&signals, &signal);
    stopping = true;
    script.join();
    peer.value()->setReceiveHook({});
    if (!options->linkPath.empty())
        ::unlink(options->linkPath.c_str());
    return status.load();
}
