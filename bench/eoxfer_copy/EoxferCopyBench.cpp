// The copy path of the file copy program against the library used directly, in the same run: a 64 MB file of the
// simulated storage manager's store is read (1) through the session and file components, their worker thread and
// events, into a CopyTarget renamed into place at the end, as the program copies; (2) by a direct LQNR loop on the
// calling thread into a file; and (3) as a baseline of the machine, the same bytes through a loopback socket into a
// file. The components' rounds are paired with the direct loop's (bench/PairedRounds.h); the figure is the median
// of the per-pair speed ratios with their spread. Bar: at least 0.9 of the direct loop. The socket ratio is shown.
// Every round checks the local file against the bytes stored.
//
// Usage: eoxfer_copy_bench [--megabytes N] [--rounds N]
#include "bench/PairedRounds.h"
#include "filecopy/Arkelon.h"
#include "filecopy/ArkelonCodes.h"
#include "filecopy/ArkelonFile.h"
#include "filecopy/CopyTarget.h"
#include "qn/Lqn.h"
#include "sim/qnsim/Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Length of each record that store() writes and of the record length it declares at the open; the
// copies read without referring to it.
constexpr size_t Record = 16384;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fills the data from a generator with a fixed start value, so each run stores the same bytes. The
// multiplication wraps modulo 2^32, where the low bits repeat after a short period, so the top
// byte is taken.
std::vector<char> pattern(size_t bytes)
{
    std::vector<char> data(bytes);
    uint32_t value = 0x2468ace0;
    for (char& c : data) {
        value = value * 1103515245u + 12345u;
        c = char(value >> 24);
    }
    return data;
}

// Reads the whole file back into memory and compares length and content. A file that can't be
// opened reads as empty and so differs from the stored data. Callers run it after the clock has
// stopped.
bool sameAs(const std::filesystem::path& file, const std::vector<char>& data)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return back == data;
}

// Writes the one file that both measured paths read later. It signs on under the name SIM, so main
// writes QUORVANE.INI and sets HELMGATE_HOME before calling it.
bool store(const std::vector<char>& data)
{
    LQNHANDLE session{};
    if (LQNCON(&session, 0, "BENCH", "SECRET", "SIM") != 0)
        return false;
    LQNHANDLE file{};
    int32_t optionsA[] = {2, int32_t(data.size()), int32_t(Record)};
    bool good = LQNOS(&session, 0, &file, "WRITE", "PDF0404", 0, nullptr, "", nullptr, nullptr, optionsA, nullptr) == 0;
    // Stops at the first failed write. The minimum shortens the last record when the size is no
    // multiple of Record; whole megabytes divide evenly, so 64 MB goes out as 4096 full records.
    for (size_t at = 0; good && at < data.size(); at += Record) {
        int32_t number = 0;
        good = LQNW(&file, data.data() + at, int32_t(std::min(Record, data.size() - at)), &number) == 0;
    }
    // The close stands left of && so that it runs after a failed write too, and its own failure
    // also makes the result false.
    good = LQNCLO(&file, 0) == 0 && good;
    LQNDIS(&session);
    return good;
}

//! (1) The program's path: open, read on every status and block on the worker, finish at the end, close.
double componentCopy(eoxfer::TArkelon& arkelon, const std::filesystem::path& destination, bool& good)
{
    eoxfer::TArkelonFile file(&arkelon);
    eoxfer::CopyTarget target(destination);
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool complete = false;
    // One block is asked for at a time: the next read is requested once this block is in the
    // target. When the append fails, the close ends the copy with `complete` still false, so it
    // counts as failed.
    file.SetOnRead([&](eoxfer::TArkelonThread*, intptr_t, const void* buffer, int32_t length) {
        if (target.append(buffer, size_t(length)))
            file.ReadNext();
        else
            file.Close();
    });
    file.SetOnFileStatus([&](eoxfer::TArkelonThread*, intptr_t, int status) {
        if (status == eoxfer::StatusOpened) {
            file.ReadNext();
        } else if (status == eoxfer::StatusEndOfFile) {
            // Set before Close(), and so before `done` is set under the lock; the waiting thread
            // can then read it after its wait without a race.
            complete = target.finish();
            file.Close();
        } else if (status == eoxfer::StatusClosed || status == eoxfer::StatusOpenFailed) {
            // Notifying with the lock held keeps the waiter from returning, and destroying
            // `ended`, while notify_all is still running.
            std::lock_guard guard(lock);
            done = true;
            ended.notify_all();
        }
    });
    const auto start = Clock::now();
    // The comma expression clears `good` and returns 1 as the time; main leaves before printing
    // any figures once a copy has failed.
    if (!target.create())
        return good = false, 1;
    file.Open("PDF0404", 0);
    std::unique_lock guard(lock);
    // The events may have ended the copy before this wait begins; the predicate then sees `done`
    // and returns at once, so no wake-up is lost.
    ended.wait(guard, [&] { return done; });
    const double seconds = secondsSince(start);
    good = complete;
    return seconds;
}

//! (2) The library directly on this thread into a file.
double directCopy(LQNHANDLE& session, const std::filesystem::path& destination, bool& good)
{
    // Allocated before the clock starts, so its cost stays out of the measured time.
    std::vector<char> buffer(320000);
    const auto start = Clock::now();
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    LQNHANDLE file{};
    good = fd >= 0 &&
           LQNOS(&session, 0, &file, "READ", "PDF0404", 0, nullptr, "", nullptr, nullptr, nullptr, nullptr) == 0;
    int32_t status = 0;
    // Left in two ways: a nonzero status, which is the end of the file or an error, or a short
    // write, which clears `good` and leaves the status at 0. The check after the loop accepts only
    // the end of the file.
    while (good) {
        int32_t length = 0;
        status = LQNR(&file, buffer.data(), int32_t(buffer.size()), &length);
        if (status != 0)
            break;
        good = ::write(fd, buffer.data(), size_t(length)) == length;
    }
    good = good && status == LQNRC_END_OF_FILE && LQNCLO(&file, 0) == 0;
    // The flush belongs to the measured time. It stands left of && so that it runs after a failure
    // as well.
    good = ::fsync(fd) == 0 && good;
    ::close(fd);
    return secondsSince(start);
}

//! (3) The machine's baseline: the bytes through a loopback socket into a file.
double socketCopy(const std::vector<char>& data, const std::filesystem::path& destination)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in `address` is still 0, so bind picks a free one and getsockname writes it back
    // for the sender to connect to. Listening starts before the sender thread, so its connection
    // finds the socket ready.
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, SOMAXCONN);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const auto start = Clock::now();
    std::thread sender([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // send may take fewer bytes than offered, so the position advances by what was really
        // sent. MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE
        // that would end the process.
        for (size_t at = 0; at < data.size();) {
            const ssize_t sent = ::send(fd, data.data() + at, std::min<size_t>(32768, data.size() - at), MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            at += size_t(sent);
        }
        ::close(fd);
    });
    const int fd = ::accept(listener, nullptr, nullptr);
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> buffer(32768);
    for (;;) {
        // Returns 0 once the sender has closed its end and all bytes are read, which ends the
        // loop.
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0 || ::write(out, buffer.data(), size_t(got)) != got)
            break;
    }
    ::fsync(out);
    ::close(out);
    const double seconds = secondsSince(start);
    sender.join();
    ::close(fd);
    ::close(listener);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    size_t megabytes = 64;
    int rounds = 7;
    // Arguments are taken in pairs: an unknown name is skipped with its value, and a last name
    // without a value is ignored. Text that is no number parses as 0 and is raised to 1, so
    // "--rounds x" runs one round.
    for (int i = 1; i + 1 < argc; i += 2) {
        const long value = std::max(std::strtol(argv[i + 1], nullptr, 10), 1L);
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = size_t(value);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = int(value);
    }
    const std::vector<char> data = pattern(megabytes * 1024 * 1024);
    auto site = qnsim::parseSite("account BENCH SECRET SYSGRP FSET1 VSET1\n");
    if (!site)
        return 1;
    qnsim::Server server(std::move(*site));
    if (!server.start())
        return 1;
    // A writable array, because mkdtemp replaces the X's in place.
    char folderTemplate[] = "/tmp/eoxfer_copy_bench.XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr)
        return 1;
    const std::filesystem::path folder = folderTemplate;
    // The port is known only after the server's start. The temporary stream closes at the end of
    // this statement, so the file is complete before the first sign-on looks up SIM.
    std::ofstream(folder / "QUORVANE.INI") << "[QNList]\nSIM=127.0.0.1," << server.port() << "\n";
    ::setenv("HELMGATE_HOME", folder.c_str(), 1);
    if (!store(data)) {
        std::fprintf(stderr, "storing the file failed\n");
        return 1;
    }

    eoxfer::TArkelon arkelon;
    if (arkelon.Connect("SIM", "BENCH", "SECRET", 0, true) != eoxfer::StatusSignedOn) {
        std::fprintf(stderr, "the component did not sign on\n");
        return 1;
    }
    // Both sessions are opened once and kept for all rounds, so no copy's time includes a sign-on.
    LQNHANDLE session{};
    if (LQNCON(&session, 0, "BENCH", "SECRET", "SIM") != 0)
        return 1;

    bool good = true;
    std::vector<double> socketTimes;
    const bench::PairedRuns runs = bench::runPairs(
        rounds,
        [&] {
            bool ok = false;
            const double seconds = componentCopy(arkelon, folder / "components.PDF", ok);
            good = good && ok && sameAs(folder / "components.PDF", data);
            return seconds;
        },
        [&] {
            bool ok = false;
            const double seconds = directCopy(session, folder / "direct.PDF", ok);
            good = good && ok && sameAs(folder / "direct.PDF", data);
            // Runs after `seconds` is taken, so it doesn't add to the direct loop's time. Each
            // call adds one entry, which the ratios below match by index with the components'
            // times.
            socketTimes.push_back(socketCopy(data, folder / "socket.PDF"));
            return seconds;
        });
    LQNDIS(&session);
    arkelon.Disconnect(0, true);
    server.stop();
    // The cleanup comes before the check of `good`, so the folder also goes when a copy failed.
    std::filesystem::remove_all(folder);
    if (!good) {
        std::fprintf(stderr, "a copy differed from the stored bytes\n");
        return 1;
    }

    // Both times are for the same bytes, so socket time over component time is the components'
    // speed relative to the socket: 0.20 s against 0.25 s gives 0.8.
    std::vector<double> socketRatios;
    for (size_t i = 0; i < runs.library.size(); ++i)
        socketRatios.push_back(socketTimes[i] / runs.library[i]);
    const bench::Spread direct = bench::spreadOf(runs.speedRatios());
    const bench::Spread socket = bench::spreadOf(socketRatios);
    const double size = double(data.size()) / (1024.0 * 1024.0);
    std::printf("EOXfer copy path, %.0f MB store file into a local file, %d paired rounds\n", size, rounds);
    // Speeds come from median times, while the ratios are medians over the pairs, so a printed
    // ratio can differ slightly from the quotient of two printed speeds.
    std::printf("  components      %8.1f MB/s\n", size / bench::spreadOf(runs.library).median);
    std::printf("  direct LQNR     %8.1f MB/s   components' ratio %s\n", size / bench::spreadOf(runs.baseline).median,
                bench::describe(direct).c_str());
    std::printf("  socket to file  %8.1f MB/s   components' ratio %s\n", size / bench::spreadOf(socketTimes).median,
                bench::describe(socket).c_str());
    // A missed bar doesn't change the exit status; only failed setup or a failed copy returns 1.
    bench::printBars({{"bar", "components >= 0.90 x the direct LQNR loop", direct.median >= 0.9}});
    return 0;
}
