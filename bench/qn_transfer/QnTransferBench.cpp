// File transfer throughput of the storage-manager client library against a plain socket copy, in the same run: a
// 64 MB file is written to the simulated storage manager (LQNOS WRITE, LQNW, LQNCLO) and read back (LQNOS READ,
// LQNR to the end), with the check code the site gives (type 1 by default; "--edc N" chooses another), and the same
// bytes are copied once through a loopback socket by two threads with blocking sends and receives of 32 KB.
// Every round checks that the bytes read back equal the bytes written. Each round pairs the library's PUT and GET
// with a socket copy, the library first in the even rounds and the copy first in the odd ones; a ratio is the
// median and spread over the rounds of the round's rate against the same round's socket copy (bench/PairedRounds.h),
// and rates are the medians of the rounds. First bar: a ratio of at least 0.5 in each direction; goal: at least 0.8
// in each direction. Beside the rates the bench shows what the
// calling thread spent in CPU time per megabyte (the library's own work, as the simulator runs on threads of its
// own), against the receiving thread of the socket copy.
//
// Usage: qn_transfer_bench [--megabytes N] [--record BYTES] [--rounds N] [--edc 0|1|2]
#include "bench/PairedRounds.h"
#include "bench/QnFileCopy.h"
#include "qn/Lqn.h"

#include "sim/qnsim/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options
{
    size_t megabytes = 64;
    size_t record = 16384;
    int rounds = 7;
    int edc = 1;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using bench::threadSeconds;

std::vector<char> pattern(size_t bytes)
{
    std::vector<char> data(bytes);
    uint32_t value = 0x12345678;
    for (char& c : data) {
        value = value * 1103515245u + 12345u;
        c = char(value >> 24);
    }
    return data;
}

// ---- The library's transfers -------------------------------------------------------------------------------------

bool put(LQNHANDLE& session, const std::vector<char>& data, size_t record, double& seconds, double& cpu)
{
    bench::CopyTimes times;
    const bool good = bench::putFile(session, "BENCH.DAT", data.data(), data.size(), record, times);
    seconds = times.seconds;
    cpu = times.cpu;
    return good;
}

bool get(LQNHANDLE& session, const std::vector<char>& expected, std::vector<char>& back, size_t record, double& seconds,
         double& cpu)
{
    bench::CopyTimes times;
    const bool good =
        bench::getFile(session, "BENCH.DAT", expected.data(), expected.size(), back.data(), record, times);
    seconds = times.seconds;
    cpu = times.cpu;
    return good;
}

// ---- The baseline: a plain socket copy -------------------------------------------------------------------------

double socketCopy(const std::vector<char>& data, std::vector<char>& received, double& cpu)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, SOMAXCONN);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    constexpr size_t Chunk = 32768;
    const double cpuStart = threadSeconds();
    const auto start = Clock::now();
    std::thread sender([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        for (size_t at = 0; at < data.size();) {
            const ssize_t sent = ::send(fd, data.data() + at, std::min(Chunk, data.size() - at), MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            at += size_t(sent);
        }
        ::close(fd);
    });
    const int fd = ::accept(listener, nullptr, nullptr);
    size_t at = 0;
    while (at < received.size()) {
        const ssize_t got = ::recv(fd, received.data() + at, std::min(Chunk, received.size() - at), 0);
        if (got <= 0)
            break;
        at += size_t(got);
    }
    const double seconds = secondsSince(start);
    cpu = threadSeconds() - cpuStart;
    sender.join();
    ::close(fd);
    ::close(listener);
    if (at != data.size() || std::memcmp(received.data(), data.data(), at) != 0)
        std::fprintf(stderr, "socket copy incomplete\n");
    return seconds;
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--megabytes")
            options.megabytes = size_t(std::max(value, 1L));
        else if (name == "--record")
            options.record = size_t(std::clamp(value, 1L, 32000L));
        else if (name == "--rounds")
            options.rounds = int(std::max(value, 1L));
        else if (name == "--edc")
            options.edc = int(std::clamp(value, 0L, 2L));
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    const std::vector<char> data = pattern(options.megabytes * 1024 * 1024);

    auto site =
        qnsim::parseSite("account BENCH SECRET SYSGRP FSET1 VSET1\nedc-type " + std::to_string(options.edc) + "\n");
    if (!site) {
        std::fprintf(stderr, "site: %s\n", site.error().text.c_str());
        return 1;
    }
    qnsim::Server server(std::move(*site));
    if (!server.start()) {
        std::fprintf(stderr, "qnsim did not start\n");
        return 1;
    }
    char folderTemplate[] = "/tmp/qn_transfer_bench.XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr)
        return 1;
    const std::filesystem::path folder = folderTemplate;
    std::ofstream(folder / "QUORVANE.INI") << "[QNList]\nSIM=127.0.0.1," << server.port() << "\n";
    ::setenv("HELMGATE_HOME", folder.c_str(), 1);

    LQNHANDLE session{};
    if (const int32_t status = LQNCON(&session, 0, "BENCH", "SECRET", "SIM"); status != 0) {
        std::fprintf(stderr, "LQNCON failed: %d\n", int(status));
        return 1;
    }
    // The buffers that receive the bytes are allocated and touched once, outside the measurements.
    std::vector<char> back(data.size() + options.record, '\0');
    std::vector<double> putTimes, getTimes, socketTimes;
    double putCpu = 1e9, getCpu = 1e9, socketCpu = 1e9;
    std::vector<double> putRatios, getRatios;
    bool good = true;
    for (int round = 0; round < options.rounds && good; ++round) {
        double putSeconds = 0, getSeconds = 0, socketSeconds = 0, cpu = 0;
        auto copy = [&] {
            socketSeconds = socketCopy(data, back, cpu);
            socketCpu = std::min(socketCpu, cpu);
        };
        if (round % 2 != 0)
            copy();
        good = put(session, data, options.record, putSeconds, cpu);
        putCpu = std::min(putCpu, cpu);
        good = good && get(session, data, back, options.record, getSeconds, cpu);
        getCpu = std::min(getCpu, cpu);
        // The version before the newest is deleted once the newest is stored (none in the first round), so that
        // every round stores the same. The simulator keeps its files in memory: deleting the newest would hand
        // its 64 MB back to the system and have the next round fault in fresh pages on the simulator's thread, a
        // cost of the simulator that bounded the PUT rate, not one of the library.
        LQNDF(&session, "BENCH.DAT", -1, nullptr, nullptr, nullptr, 0);
        if (round % 2 == 0)
            copy();
        putTimes.push_back(putSeconds);
        getTimes.push_back(getSeconds);
        socketTimes.push_back(socketSeconds);
        putRatios.push_back(socketSeconds / putSeconds);
        getRatios.push_back(socketSeconds / getSeconds);
    }
    LQNDIS(&session);
    server.stop();
    std::filesystem::remove_all(folder);
    if (!good)
        return 1;

    const auto median = [](const std::vector<double>& values) { return bench::spreadOf(values).median; };
    const bench::Spread putRatio = bench::spreadOf(putRatios);
    const bench::Spread getRatio = bench::spreadOf(getRatios);
    const double megabytes = double(data.size()) / (1024.0 * 1024.0);
    std::printf("qn file transfer, %.0f MB in records of %zu bytes, check code type %d, %d paired rounds\n", megabytes,
                options.record, options.edc, options.rounds);
    std::printf("  socket copy      %8.1f MB/s\n", megabytes / median(socketTimes));
    std::printf("  PUT (to qnsim)   %8.1f MB/s   ratio %s\n", megabytes / median(putTimes),
                bench::describe(putRatio).c_str());
    std::printf("  GET (from qnsim) %8.1f MB/s   ratio %s\n", megabytes / median(getTimes),
                bench::describe(getRatio).c_str());
    std::printf("  CPU of the calling thread: socket copy %.0f MB/s, PUT %.0f MB/s, GET %.0f MB/s\n",
                megabytes / socketCpu, megabytes / putCpu, megabytes / getCpu);
    std::printf("  rates are medians of the rounds; a ratio is the median (lowest-highest) of the rounds' ratios\n");
    bench::printBars(
        {{"first bar", "PUT and GET each >= 0.50 x the socket copy", putRatio.median >= 0.5 && getRatio.median >= 0.5},
         {"goal", "PUT and GET each >= 0.80 x the socket copy", putRatio.median >= 0.8 && getRatio.median >= 0.8}});
    return 0;
}
