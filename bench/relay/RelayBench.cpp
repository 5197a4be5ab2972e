// Command-output lines per second through the console server, against the same commands sent to the simulated
// storage manager directly through the storage-manager client library, measured in the same run for 1, 10, 50 and
// 200 concurrent clients, with the latency of each command (from its sending to its last line). First bar: at least
// 0.7 of the direct rate at 50 clients; goal: at least 0.8 of it at 50 and at 200 clients.
//
// Both sides run in this process against one simulated storage manager on 127.0.0.1. Direct: each client thread
// has its own session and reads every line of the command's output with LQNSCI. Through the server: each client
// is a console client of the server, signed on through it, and reads the reply pieces of every command; the
// clients read the transport's frames with blocking sockets, so that their own cost stays small beside the
// server's. Every client signs on first; the time runs from the common start of the commands until the last client
// is done, and the processor time and context switches of the whole process are counted over the same span. Rounds
// through the server are paired with direct rounds (bench/PairedRounds.h): the ratio is the median and spread of
// the per-pair ratios, the other figures medians over the rounds of their side.
#include "bench/InProcessServer.h"
#include "bench/PairedRounds.h"
#include "platform/InstallFolder.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Socket.h"
#include "qn/Lqn.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/links/QNMonitorThread.h"
#include "server/qnbinding/QnLibraryApi.h"
#include "server/sessions/THGServer.h"
#include "sim/qnsim/Server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace hgserver;

constexpr size_t LinesPerCommand = 2000;
constexpr int CommandsPerClient = 6;
constexpr int Pairs = 5;
constexpr const char* Command = "SHOW FILE * /FULL";

qnsim::Site benchSite()
{
    qnsim::Site site;
    site.accounts.push_back({"MONITOR", "monpw", "SYSTEM", "SYSFS", "PRIMARY1", ""});
    site.accounts.push_back({"ADMIN", "secret", "SYSTEM", "SYSFS", "PRIMARY1", ""});
    qnsim::ScriptedCommand command;
    command.line = Command;
    for (size_t i = 0; i < LinesPerCommand; ++i) {
        std::string line = "FILE" + std::to_string(i) + " SIZE=" + std::to_string(i * 37) + " ";
        line.resize(80, char('A' + i % 26));
        command.steps.push_back({qnsim::StepKind::Line, line, false, 0ms});
    }
    site.commands.push_back(std::move(command));
    return site;
}

//! What one round of one side measured.
struct Figures
{
    double linesPerSecond = 0;
    double cpuMicrosPerLine = 0;      //!< the whole process's processor time (user and system) per line
    double switchesPerLine = 0;       //!< the process's context switches per line
    std::vector<double> commandTimes; //!< of every command of every client, in seconds
};

struct Usage
{
    double cpuSeconds;
    double switches;
};

Usage processUsage()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_nvcsw + usage.ru_nivcsw)};
}

//! One client of a side: it signs on, runs its commands (counting their output lines) and signs off.
class BenchClient
{
public:
    virtual ~BenchClient() = default;
    virtual bool open() = 0;
    //! The output lines of every command, with each command's time added to commandTimes; 0 when something failed.
    virtual size_t run(std::vector<double>& commandTimes) = 0;
};

//! Runs that many clients at once: all sign on first, then all start their commands together; the time is taken
//! from that start until the last one is done.
Figures measureRound(int clients, const std::function<std::unique_ptr<BenchClient>()>& makeClient)
{
    std::atomic<size_t> lines{0};
    std::atomic<bool> failed{false};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::vector<double>> commandTimes(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            auto client = makeClient();
            const bool opened = client->open();
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            const size_t count = opened ? client->run(commandTimes[size_t(i)]) : 0;
            if (count == 0)
                failed = true;
            lines += count;
        });
    }
    while (ready.load() < clients)
        std::this_thread::sleep_for(1ms);
    const auto start = Clock::now();
    const Usage before = processUsage();
    go = true;
    for (auto& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Usage after = processUsage();
    if (failed) {
        std::fprintf(stderr, "relay_bench: a client failed\n");
        std::exit(1);
    }
    Figures figures;
    figures.linesPerSecond = double(lines.load()) / seconds;
    figures.cpuMicrosPerLine = (after.cpuSeconds - before.cpuSeconds) * 1e6 / double(lines.load());
    figures.switchesPerLine = (after.switches - before.switches) / double(lines.load());
    for (const auto& times : commandTimes)
        figures.commandTimes.insert(figures.commandTimes.end(), times.begin(), times.end());
    return figures;
}

//! The medians of a side's rounds, with the command times of all its rounds.
Figures medians(const std::vector<Figures>& rounds)
{
    auto medianOf = [&](double Figures::*field) {
        std::vector<double> values;
        for (const Figures& round : rounds)
            values.push_back(round.*field);
        return bench::spreadOf(values).median;
    };
    Figures result{medianOf(&Figures::linesPerSecond),
                   medianOf(&Figures::cpuMicrosPerLine),
                   medianOf(&Figures::switchesPerLine),
                   {}};
    for (const Figures& round : rounds)
        result.commandTimes.insert(result.commandTimes.end(), round.commandTimes.begin(), round.commandTimes.end());
    return result;
}

//! A client of the storage manager itself, through the client library.
class DirectClient final : public BenchClient
{
public:
    ~DirectClient() override
    {
        if (m_handle.Block != nullptr)
            LQNDIS(&m_handle);
    }
    bool open() override { return LQNCON(&m_handle, 0, "ADMIN", "secret", "QN1") == 0; }
    size_t run(std::vector<double>& commandTimes) override
    {
        size_t lines = 0;
        char buffer[256];
        for (int i = 0; i < CommandsPerClient; ++i) {
            const auto sent = Clock::now();
            LQNSCIREPLY reply{};
            reply.Slots[LQNSCI_SLOTS] = 6;
            int32_t status = LQNSCI(&m_handle, Command, buffer, 255, &reply);
            while (status == 0) {
                if (reply.Slots[LQNSCI_LINE_LENGTH] > 0)
                    ++lines;
                if (reply.Slots[LQNSCI_END] != 0)
                    break;
                status = LQNSCI(&m_handle, "", buffer, 255, &reply);
            }
            if (status != 0)
                return 0;
            commandTimes.push_back(std::chrono::duration<double>(Clock::now() - sent).count());
        }
        return lines;
    }

private:
    LQNHANDLE m_handle{};
};

//! A console client on a blocking socket: one frame is '*', the body's length (its low half first, each half
//! high byte first) and the body.
class FrameClient
{
public:
    bool connect(uint16_t port)
    {
        auto socket = platform::connectTcp("127.0.0.1", port);
        if (!socket.ok())
            return false;
        m_socket = std::move(socket.value());
        return true;
    }
    bool send(const std::vector<std::byte>& body)
    {
        const auto length = static_cast<uint32_t>(body.size());
        std::vector<std::byte> frame{std::byte{'*'}, std::byte(length >> 8), std::byte(length), std::byte(length >> 24),
                                     std::byte(length >> 16)};
        frame.insert(frame.end(), body.begin(), body.end());
        return platform::sendAll(m_socket.fd(), frame).ok();
    }
    std::optional<std::vector<std::byte>> receive()
    {
        std::byte header[5];
        if (!platform::waitReadable(m_socket.fd(), 60000).valueOr(false) ||
            !platform::receiveExact(m_socket.fd(), header).ok() || header[0] != std::byte{'*'})
            return std::nullopt;
        auto at = [&](int i) { return std::to_integer<uint32_t>(header[i]); };
        std::vector<std::byte> body((at(1) << 8) | at(2) | (at(3) << 24) | (at(4) << 16));
        if (!platform::receiveExact(m_socket.fd(), body).ok())
            return std::nullopt;
        return body;
    }

private:
    platform::Socket m_socket;
};

//! A console client of the server.
class ServerClient final : public BenchClient
{
public:
    explicit ServerClient(uint16_t port) : m_port(port) {}
    ~ServerClient() override { m_client.send(buildSignonRequest(99, {}, {}, SO_SIGNOFF, {})); }
    bool open() override
    {
        if (!m_client.connect(m_port) || !m_client.send(buildSignonRequest(1, "ADMIN", "secret", SO_SIGNON, "QN1")))
            return false;
        auto signon = m_client.receive();
        return signon && readRecord<TSignonRec>(*signon).Op == SIGNON_OK;
    }
    size_t run(std::vector<double>& commandTimes) override
    {
        size_t lines = 0;
        for (int i = 0; i < CommandsPerClient; ++i) {
            const auto sent = Clock::now();
            if (!m_client.send(buildCommandRequest(static_cast<uint16_t>(10 + i), 0, Command)))
                return 0;
            for (;;) {
                auto piece = m_client.receive();
                if (!piece || readHeader(*piece).MsgType != MT_COMMAND)
                    return 0;
                lines += splitReplyLines(commandReplyText(*piece)).size();
                const uint8_t sequence = readHeader(*piece).Sequence;
                if (sequence == SEQ_ONLY || sequence == SEQ_LAST)
                    break;
            }
            commandTimes.push_back(std::chrono::duration<double>(Clock::now() - sent).count());
        }
        return lines;
    }

private:
    uint16_t m_port;
    FrameClient m_client;
};

} // namespace

int main()
{
    // A private installation folder: the server's configuration and the client library's [QNList] live there.
    std::string pattern = (std::filesystem::temp_directory_path() / "relay-bench-XXXXXX").string();
    const std::filesystem::path home = ::mkdtemp(pattern.data());
    ::setenv("HELMGATE_HOME", home.c_str(), 1);

    qnsim::Server simulator(benchSite());
    if (!simulator.start()) {
        std::fprintf(stderr, "relay_bench: the simulator did not start\n");
        return 1;
    }
    auto started = bench::startInProcessServer(home, simulator.port());
    if (!started)
        return 1;
    hgserver::THGServer& server = *started->server;
    const uint16_t port = started->port;

    std::printf("relay: %zu lines of 80 characters per command, %d commands per client, %d paired rounds\n",
                LinesPerCommand, CommandsPerClient, Pairs);
    std::printf("%7s %12s %12s %-20s %-17s %-17s %-13s %-13s\n", "clients", "direct l/s", "server l/s",
                "ratio med (lo-hi)", "cmd ms dir p50/90", "cmd ms srv p50/90", "cpu us/l d/s", "switch/l d/s");
    std::vector<double> ratioAt;
    const int clientCounts[] = {1, 10, 50, 200};
    for (const int clients : clientCounts) {
        std::vector<Figures> directRounds, relayedRounds;
        // A round's figure for the pairing is its time per line, so that the speed ratio is relayed over direct.
        const bench::PairedRuns runs = bench::runPairs(
            Pairs,
            [&] {
                relayedRounds.push_back(measureRound(clients, [port] { return std::make_unique<ServerClient>(port); }));
                return 1 / relayedRounds.back().linesPerSecond;
            },
            [&] {
                directRounds.push_back(measureRound(clients, [] { return std::make_unique<DirectClient>(); }));
                return 1 / directRounds.back().linesPerSecond;
            });
        const bench::Spread ratio = bench::spreadOf(runs.speedRatios());
        ratioAt.push_back(ratio.median);
        const Figures direct = medians(directRounds);
        const Figures relayed = medians(relayedRounds);
        auto milliseconds = [](const Figures& figures, double fraction) {
            return bench::percentile(figures.commandTimes, fraction) * 1e3;
        };
        std::printf("%7d %12.0f %12.0f %-20s %7.1f / %-7.1f %7.1f / %-7.1f %5.2f / %-5.2f %5.3f / %-5.3f\n", clients,
                    direct.linesPerSecond, relayed.linesPerSecond, bench::describe(ratio).c_str(),
                    milliseconds(direct, 0.5), milliseconds(direct, 0.9), milliseconds(relayed, 0.5),
                    milliseconds(relayed, 0.9), direct.cpuMicrosPerLine, relayed.cpuMicrosPerLine,
                    direct.switchesPerLine, relayed.switchesPerLine);
        std::fflush(stdout);
    }
    const double at50 = ratioAt[2];
    const double at200 = ratioAt[3];
    bench::printBars({{"first bar", "ratio at 50 clients >= 0.70", at50 >= 0.7},
                      {"goal", "ratio at 50 and at 200 clients >= 0.80", at50 >= 0.8 && at200 >= 0.8}});

    server.StopEvent.set();
    server.waitEnded(60s);
    simulator.stop();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
