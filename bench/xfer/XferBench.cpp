// File transfer throughput through the console server against the storage-manager library's direct copy, in the
// same run: a 64 MB file is written to the simulated storage manager and read back, once by a console client
// through the server's transfer session (open, writes of one record each, close; open, reads of several records,
// close) and once by the library called directly (LQNOS WRITE, LQNW, LQNCLO; LQNOS READ, LQNR to the end), both in
// records of 16384 bytes. Every copy checks that the bytes read back equal the bytes written. Each round pairs a
// copy through the server with a direct one, the server first in the even rounds (bench/PairedRounds.h); a ratio is
// the median and spread of the rounds' rates through the server against the same round's direct rate. First bar:
// 0.5 of the direct copy in each direction.
//
// Everything runs in this process: the simulated storage manager, the server on the real transport, and the client.
//
// Usage: xfer_bench [--megabytes N] [--rounds N] [--batch N] [--window N]
#include "bench/InProcessServer.h"
#include "bench/PairedRounds.h"
#include "bench/QnFileCopy.h"
#include "platform/InstallFolder.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "qn/Lqn.h"
#include "server/core/FileXferRecords.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerContext.h"
#include "server/links/QNMonitorThread.h"
#include "server/qnbinding/QnLibraryApi.h"
#include "server/sessions/THGServer.h"
#include "server/testclient/ConsoleTestClient.h"
#include "sim/qnsim/Server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace hgserver;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t Record = 16384;
constexpr auto Wait = 60s;

struct Options
{
    size_t megabytes = 64;
    int rounds = 5;
    int32_t batch = 16; //!< records asked for by each read request through the server
    int window = 1;     //!< writes, and read requests, in flight through the server
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--megabytes")
            options.megabytes = size_t(std::max(value, 1L));
        else if (name == "--rounds")
            options.rounds = int(std::max(value, 1L));
        else if (name == "--batch")
            options.batch = int32_t(std::clamp(value, 1L, 1000L));
        else if (name == "--window")
            options.window = int(std::clamp(value, 1L, 64L));
    }
    return options;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::byte> pattern(size_t bytes)
{
    std::vector<std::byte> data(bytes);
    uint32_t value = 0x12345678;
    for (std::byte& b : data) {
        value = value * 1103515245u + 12345u;
        b = std::byte(value >> 24);
    }
    return data;
}

bool fail(const char* what, long status)
{
    std::fprintf(stderr, "xfer_bench: %s failed: %ld\n", what, status);
    return false;
}

// ---- Through the server ------------------------------------------------------------------------------------------

bool statusOk(hgconsole::ConsoleTestClient& client, const char* what)
{
    auto record = client.receiveRecord(Wait);
    auto status = record ? parseFileXferStatus(*record) : std::nullopt;
    if (!status)
        return fail(what, -1);
    return status->code == 0 || fail(what, status->code);
}

bool open(hgconsole::ConsoleTestClient& client, int32_t access, const std::string& name, size_t bytes)
{
    FileXferOpenValues values;
    values.access = access;
    values.fileName = name;
    values.seqOptionsA[1] = int32_t(Record);
    values.createOptions[2] = int32_t(bytes);
    client.sendFileXferOpen(7, values);
    return statusOk(client, "open through the server");
}

// With a window above 1 the client keeps that many writes in flight: every write still gets its own status, in
// order, and the server carries them out one at a time as they come.
bool putThroughServer(hgconsole::ConsoleTestClient& client, const std::vector<std::byte>& data, int window,
                      double& seconds)
{
    const auto start = Clock::now();
    if (!open(client, FX_ACCESS_WRITE, "BENCH.DAT", data.size()))
        return false;
    int inFlight = 0;
    for (size_t at = 0; at < data.size(); at += Record) {
        client.sendFileXferWrite(9, std::span(data).subspan(at, std::min(Record, data.size() - at)));
        if (++inFlight < window)
            continue;
        if (!statusOk(client, "write through the server"))
            return false;
        --inFlight;
    }
    for (; inFlight > 0; --inFlight) {
        if (!statusOk(client, "write through the server"))
            return false;
    }
    client.sendFileXferControl(MT_FXCLOSE, 10);
    const bool closed = statusOk(client, "close through the server");
    seconds = secondsSince(start);
    return closed;
}

// With a window above 1 the client keeps that many read requests in flight. The requests sent after the one that
// met the end of the file are answered too (an empty piece, or a status), and are taken before the close.
bool getThroughServer(hgconsole::ConsoleTestClient& client, const std::vector<std::byte>& expected,
                      std::vector<std::byte>& back, int32_t batch, int window, double& seconds)
{
    const auto start = Clock::now();
    if (!open(client, FX_ACCESS_READ, "BENCH.DAT", 0))
        return false;
    size_t at = 0;
    bool ended = false;
    int inFlight = 0;
    int32_t received = 0; // records of the oldest request in flight
    while (!ended || inFlight > 0) {
        for (; !ended && inFlight < window; ++inFlight)
            client.sendFileXferRead(8, batch);
        auto record = client.receiveRecord(Wait);
        if (!record)
            return fail("read through the server", -1);
        if (readHeader(*record).MsgType == MT_STATUS) {
            if (!ended)
                return fail("read through the server", parseFileXferStatus(*record).value_or(FileXferStatus{}).code);
            --inFlight;
            continue;
        }
        auto piece = parseFileXferData(*record);
        if (!piece)
            return fail("read through the server", -1);
        if (piece->count == 0) {
            ended = true;
            --inFlight;
            received = 0;
            continue;
        }
        if (ended || at + piece->data.size() > back.size())
            return fail("read through the server (too much data)", 0);
        std::memcpy(back.data() + at, piece->data.data(), piece->data.size());
        at += piece->data.size();
        if (piece->header.Sequence == SEQ_ONLY || piece->header.Sequence == SEQ_LAST) {
            if (++received == batch) {
                received = 0;
                --inFlight;
            }
        }
    }
    client.sendFileXferControl(MT_FXCLOSE, 10);
    const bool closed = statusOk(client, "close of the read through the server");
    seconds = secondsSince(start);
    if (at != expected.size() || std::memcmp(back.data(), expected.data(), at) != 0)
        return fail("comparison of the bytes read back through the server", 0);
    return closed;
}

// ---- The baseline: the library called directly --------------------------------------------------------------------

bool putDirect(LQNHANDLE& session, const std::vector<std::byte>& data, double& seconds)
{
    bench::CopyTimes times;
    const bool good =
        bench::putFile(session, "DIRECT.DAT", reinterpret_cast<const char*>(data.data()), data.size(), Record, times);
    seconds = times.seconds;
    return good;
}

bool getDirect(LQNHANDLE& session, const std::vector<std::byte>& expected, std::vector<std::byte>& back,
               double& seconds)
{
    bench::CopyTimes times;
    const bool good = bench::getFile(session, "DIRECT.DAT", reinterpret_cast<const char*>(expected.data()),
                                     expected.size(), reinterpret_cast<char*>(back.data()), Record, times);
    seconds = times.seconds;
    return good;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    const std::vector<std::byte> data = pattern(options.megabytes * 1024 * 1024);

    // A private installation folder: the server's configuration and the client library's [QNList] live there.
    std::string folderPattern = (std::filesystem::temp_directory_path() / "xfer-bench-XXXXXX").string();
    const std::filesystem::path home = ::mkdtemp(folderPattern.data());
    ::setenv("HELMGATE_HOME", home.c_str(), 1);

    auto site = qnsim::parseSite("account MONITOR monpw SYSGRP FSET1 VSET1\naccount BENCH SECRET SYSGRP FSET1 VSET1\n");
    if (!site)
        return fail("the site", 0), 1;
    qnsim::Server simulator(std::move(*site));
    if (!simulator.start())
        return fail("the simulator's start", 0), 1;
    auto started = bench::startInProcessServer(home, simulator.port());
    if (!started)
        return 1;
    THGServer& server = *started->server;

    auto connected = hgconsole::ConsoleTestClient::connect("127.0.0.1", started->port);
    if (!connected)
        return fail("the client's connection", 0), 1;
    auto& client = *connected.value();
    client.sendSignon(1, "BENCH", "SECRET", "QN1");
    if (!client.receiveReply(1, Wait))
        return fail("the client's sign-on", 0), 1;
    LQNHANDLE session{};
    if (const int32_t status = LQNCON(&session, 0, "BENCH", "SECRET", "QN1"); status != 0)
        return fail("LQNCON", status), 1;

    // The buffer that receives the bytes is allocated and touched once, outside the measurements.
    std::vector<std::byte> back(data.size() + Record, std::byte{0});
    std::vector<double> putRatios, getRatios, putServer, getServer, putLibrary, getLibrary;
    bool good = true;
    for (int round = 0; round < options.rounds && good; ++round) {
        double sPut = 0, sGet = 0, dPut = 0, dGet = 0;
        const auto direct = [&] { return putDirect(session, data, dPut) && getDirect(session, data, back, dGet); };
        const auto relayed = [&] {
            return putThroughServer(client, data, options.window, sPut) &&
                   getThroughServer(client, data, back, options.batch, options.window, sGet);
        };
        good = round % 2 == 0 ? relayed() && direct() : direct() && relayed();
        // The older versions go, so that every round stores the same (the simulator keeps its files in memory).
        LQNDF(&session, "BENCH.DAT", -1, nullptr, nullptr, nullptr, 0);
        LQNDF(&session, "DIRECT.DAT", -1, nullptr, nullptr, nullptr, 0);
        putServer.push_back(sPut);
        getServer.push_back(sGet);
        putLibrary.push_back(dPut);
        getLibrary.push_back(dGet);
        putRatios.push_back(dPut / sPut);
        getRatios.push_back(dGet / sGet);
    }
    LQNDIS(&session);
    server.StopEvent.set();
    server.waitEnded(30s);
    simulator.stop();
    std::filesystem::remove_all(home);
    if (!good)
        return 1;

    const auto median = [](const std::vector<double>& values) { return bench::spreadOf(values).median; };
    const bench::Spread putRatio = bench::spreadOf(putRatios);
    const bench::Spread getRatio = bench::spreadOf(getRatios);
    const double megabytes = double(data.size()) / (1024.0 * 1024.0);
    std::printf("file transfer through the server, %.0f MB in records of %zu bytes, reads of %d records, %d request(s) "
                "in flight, %d paired rounds\n",
                megabytes, Record, int(options.batch), options.window, options.rounds);
    std::printf("  direct PUT          %8.1f MB/s\n", megabytes / median(putLibrary));
    std::printf("  PUT through server  %8.1f MB/s   ratio %s\n", megabytes / median(putServer),
                bench::describe(putRatio).c_str());
    std::printf("  direct GET          %8.1f MB/s\n", megabytes / median(getLibrary));
    std::printf("  GET through server  %8.1f MB/s   ratio %s\n", megabytes / median(getServer),
                bench::describe(getRatio).c_str());
    std::printf("  rates are medians of the rounds; a ratio is the median (lowest-highest) of the rounds' ratios\n");
    bench::printBars({{"first bar", "PUT and GET through the server each >= 0.50 x the direct copy",
                       putRatio.median >= 0.5 && getRatio.median >= 0.5}});
    return 0;
}
