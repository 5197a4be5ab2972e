// File transfer throughput of the plug-in's transfer engine through the console server against the server's test
// client copying the same file directly, in the same run: a 64 MB PC file is written to the simulated storage
// manager and read back to the workstation, once by the engine (as the Copy/Move File dialog runs it: one written
// record in flight, reads of ten records, the PC file written to a partial file and flushed) and once by the test
// client (the same requests, the bytes kept in memory), for maximum record lengths of 512 and 31744 bytes. Every
// copy checks that the bytes read back equal the bytes written. Each round pairs an engine copy with a direct one,
// the engine first in the even rounds (bench/PairedRounds.h); a ratio is the median and spread of the rounds' engine
// rates against the same round's direct rate. First bar: 0.5 of the direct client at 31744 in each direction.
//
// Everything runs in this process: the simulated storage manager, the server on the real transport, the clients.
//
// Usage: file_xfer_bench [--megabytes N] [--rounds N]
#include "admin/frame/FileXferRecords.h"
#include "admin/storage/FileXferEngine.h"
#include "bench/InProcessServer.h"
#include "bench/PairedRounds.h"
#include "qn/Lqn.h"
#include "server/core/FileXferRecords.h"
#include "server/testclient/ConsoleTestClient.h"
#include "sim/qnsim/Server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Wait = 60s;
constexpr int32_t Batch = 10; // the records of one read request, as the engine asks

struct Options
{
    size_t megabytes = 64;
    int rounds = 5;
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

bool fail(const std::string& what, long status)
{
    std::fprintf(stderr, "file_xfer_bench: %s failed: %ld\n", what.c_str(), status);
    return false;
}

std::vector<std::byte> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::byte> result(bytes.size());
    std::memcpy(result.data(), bytes.data(), bytes.size());
    return result;
}

// ---- The engine ---------------------------------------------------------------------------------------------------

class ClientPeer final : public arkadmin::storage::XferPeer
{
public:
    explicit ClientPeer(hgconsole::ConsoleTestClient& client) : m_client(client) {}
    uint16_t nextTag() override { return ++m_tag == 0 ? ++m_tag : m_tag; }
    bool send(std::span<const uint8_t> record) override { return m_client.send(std::as_bytes(record)) == 0; }
    void log(std::string_view) override {}

private:
    hgconsole::ConsoleTestClient& m_client;
    uint16_t m_tag = 0;
};

//! One transfer by the engine, run to its end; false (after a line) when it did not end whole.
bool runEngine(hgconsole::ConsoleTestClient& client, const arkadmin::storage::XferJob& job, double& seconds)
{
    using namespace arkadmin::storage;
    ClientPeer peer(client);
    std::unique_ptr<XferPCSide> pc = workstationFiles();
    FileXferEngine engine(peer, *pc);
    const auto start = Clock::now();
    if (!engine.start(job))
        return fail("the engine's open", 0);
    for (;;) {
        auto record = client.receiveRecord(Wait);
        if (!record)
            return fail("the engine's transfer (no answer)", -1);
        const XferEvent event =
            engine.receive(std::span(reinterpret_cast<const uint8_t*>(record->data()), record->size()));
        if (event.outcome == XferOutcome::Ended)
            break;
        if (event.outcome != XferOutcome::Nothing && event.outcome != XferOutcome::Progress)
            return fail("the engine's transfer", event.code != 0 ? event.code : long(event.outcome));
    }
    seconds = secondsSince(start);
    // A copy to the workstation has ended once its file is safe; the close's answer is still to come.
    if (job.direction == XferDirection::FromStorageManager) {
        auto record = client.receiveRecord(Wait);
        auto status = record ? hgserver::parseFileXferStatus(*record) : std::nullopt;
        if (!status || status->code != 0)
            return fail("the engine's close", status ? status->code : -1);
    }
    return true;
}

arkadmin::storage::XferJob engineJob(bool upload, const std::filesystem::path& pcFile, int32_t recordLength,
                                     size_t bytes)
{
    using namespace arkadmin::storage;
    XferJob job;
    job.direction = upload ? XferDirection::ToStorageManager : XferDirection::FromStorageManager;
    job.pcFile = pcFile;
    job.maxRecordLength = recordLength;
    job.open.fileName = "ENGINE.DAT";
    if (upload) {
        job.open.maxRecordLength = recordLength;
        job.open.sizeEstimate = int32_t(std::min<size_t>(bytes / 1024 * 1124 + 1124, 2147483647));
    }
    return job;
}

// ---- The baseline: the test client's own requests -----------------------------------------------------------------

bool statusOk(hgconsole::ConsoleTestClient& client, const char* what)
{
    auto record = client.receiveRecord(Wait);
    auto status = record ? hgserver::parseFileXferStatus(*record) : std::nullopt;
    if (!status)
        return fail(what, -1);
    return status->code == 0 || fail(what, status->code);
}

bool putDirect(hgconsole::ConsoleTestClient& client, const std::vector<std::byte>& data, size_t recordLength,
               double& seconds)
{
    const auto start = Clock::now();
    hgserver::FileXferOpenValues values;
    values.access = hgserver::FX_ACCESS_WRITE;
    values.fileName = "DIRECT.DAT";
    values.seqOptionsA[1] = int32_t(recordLength);
    values.createOptions[2] = int32_t(data.size());
    client.sendFileXferOpen(7, values);
    if (!statusOk(client, "the direct open for writing"))
        return false;
    for (size_t at = 0; at < data.size(); at += recordLength) {
        client.sendFileXferWrite(9, std::span(data).subspan(at, std::min(recordLength, data.size() - at)));
        if (!statusOk(client, "a direct write"))
            return false;
    }
    client.sendFileXferControl(hgserver::MT_FXCLOSE, 10);
    const bool closed = statusOk(client, "the direct close after writing");
    seconds = secondsSince(start);
    return closed;
}

bool getDirect(hgconsole::ConsoleTestClient& client, const std::vector<std::byte>& expected,
               std::vector<std::byte>& back, double& seconds)
{
    const auto start = Clock::now();
    hgserver::FileXferOpenValues values;
    values.access = hgserver::FX_ACCESS_READ;
    values.fileName = "DIRECT.DAT";
    client.sendFileXferOpen(7, values);
    if (!statusOk(client, "the direct open for reading"))
        return false;
    size_t at = 0;
    int32_t received = 0;
    client.sendFileXferRead(8, Batch);
    for (;;) {
        auto record = client.receiveRecord(Wait);
        auto piece = record ? hgserver::parseFileXferData(*record) : std::nullopt;
        if (!piece)
            return fail("a direct read", -1);
        if (piece->count == 0)
            break;
        if (at + piece->data.size() > back.size())
            return fail("a direct read (too much data)", 0);
        std::memcpy(back.data() + at, piece->data.data(), piece->data.size());
        at += piece->data.size();
        if ((piece->header.Sequence == hgserver::SEQ_ONLY || piece->header.Sequence == hgserver::SEQ_LAST) &&
            ++received == Batch) {
            received = 0;
            client.sendFileXferRead(8, Batch);
        }
    }
    client.sendFileXferControl(hgserver::MT_FXCLOSE, 10);
    const bool closed = statusOk(client, "the direct close after reading");
    seconds = secondsSince(start);
    if (at != expected.size() || std::memcmp(back.data(), expected.data(), at) != 0)
        return fail("the comparison of the bytes read back directly", 0);
    return closed;
}

struct Figures
{
    std::vector<double> engineUp, engineDown, directUp, directDown;
};

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    const std::vector<std::byte> data = pattern(options.megabytes * 1024 * 1024);

    std::string folderPattern = (std::filesystem::temp_directory_path() / "file-xfer-bench-XXXXXX").string();
    const std::filesystem::path home = ::mkdtemp(folderPattern.data());
    ::setenv("HELMGATE_HOME", home.c_str(), 1);
    const std::filesystem::path source = home / "source.dat";
    const std::filesystem::path target = home / "target.dat";
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));

    auto site = qnsim::parseSite("account MONITOR monpw SYSGRP FSET1 VSET1\naccount BENCH SECRET SYSGRP FSET1 VSET1\n");
    if (!site)
        return fail("the site", 0), 1;
    qnsim::Server simulator(std::move(*site));
    if (!simulator.start())
        return fail("the simulator's start", 0), 1;
    auto started = bench::startInProcessServer(home, simulator.port());
    if (!started)
        return 1;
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

    std::vector<std::byte> back(data.size() + 65536, std::byte{0});
    const int32_t sizes[] = {512, arkadmin::kXferWriteMaxBytes};
    Figures figures[2];
    bool good = true;
    for (int round = 0; round < options.rounds && good; ++round) {
        for (size_t s = 0; s < 2 && good; ++s) {
            const int32_t size = sizes[s];
            double eUp = 0, eDown = 0, dUp = 0, dDown = 0;
            const auto engine = [&] {
                if (!runEngine(client, engineJob(true, source, size, data.size()), eUp) ||
                    !runEngine(client, engineJob(false, target, size, 0), eDown))
                    return false;
                if (readFile(target) != data)
                    return fail("the comparison of the bytes the engine read back", 0);
                std::filesystem::remove(target);
                return true;
            };
            const auto direct = [&] {
                return putDirect(client, data, size_t(size), dUp) && getDirect(client, data, back, dDown);
            };
            good = round % 2 == 0 ? engine() && direct() : direct() && engine();
            // The older versions go, so that every round stores the same (the simulator keeps its files in memory).
            LQNDF(&session, "ENGINE.DAT", -1, nullptr, nullptr, nullptr, 0);
            LQNDF(&session, "DIRECT.DAT", -1, nullptr, nullptr, nullptr, 0);
            figures[s].engineUp.push_back(eUp);
            figures[s].engineDown.push_back(eDown);
            figures[s].directUp.push_back(dUp);
            figures[s].directDown.push_back(dDown);
        }
    }
    LQNDIS(&session);
    started->server->StopEvent.set();
    started->server->waitEnded(30s);
    simulator.stop();
    std::filesystem::remove_all(home);
    if (!good)
        return 1;

    const double megabytes = double(data.size()) / (1024.0 * 1024.0);
    const auto median = [](const std::vector<double>& values) { return bench::spreadOf(values).median; };
    const auto ratios = [](const std::vector<double>& engine, const std::vector<double>& direct) {
        std::vector<double> result;
        for (size_t i = 0; i < engine.size(); ++i)
            result.push_back(direct[i] / engine[i]);
        return bench::spreadOf(result);
    };
    std::printf("file transfer by the plug-in's engine through the server against the server's test client, %.0f MB, "
                "reads of %d records, one request in flight, %d paired rounds\n",
                megabytes, int(Batch), options.rounds);
    bench::Spread upAtLargest{}, downAtLargest{};
    for (size_t s = 0; s < 2; ++s) {
        const Figures& f = figures[s];
        const bench::Spread up = ratios(f.engineUp, f.directUp);
        const bench::Spread down = ratios(f.engineDown, f.directDown);
        std::printf("  records of %5d bytes\n", int(sizes[s]));
        std::printf("    upload   direct %8.1f MB/s   engine %8.1f MB/s   ratio %s\n", megabytes / median(f.directUp),
                    megabytes / median(f.engineUp), bench::describe(up).c_str());
        std::printf("    download direct %8.1f MB/s   engine %8.1f MB/s   ratio %s\n", megabytes / median(f.directDown),
                    megabytes / median(f.engineDown), bench::describe(down).c_str());
        if (s == 1) {
            upAtLargest = up;
            downAtLargest = down;
        }
    }
    std::printf("  rates are medians of the rounds; a ratio is the median (lowest-highest) of the rounds' ratios; the "
                "engine's download includes writing and flushing the PC file\n");
    bench::printBars({{"first bar", "upload and download by the engine each >= 0.50 x the direct client at 31744",
                       upAtLargest.median >= 0.5 && downAtLargest.median >= 0.5}});
    return 0;
}
