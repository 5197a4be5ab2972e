// Reading a generated activity-log file of 200,000 records to its end with the report plug-in's reader, against a
// plain sequential read of the same file in 64 KiB blocks, in paired rounds (bench/PairedRounds.h). Reported:
// records/s and MB/s of the reader, and its speed over the plain read's. First bar: at least 0.25.
#include "reports/actlog/TALog.h"
#include "sim/actlog/ActLogGenerator.h"

#include "bench/PairedRounds.h"
#include "platform/tests/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t Records = 200000;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The clock starts before the reader is constructed, so opening the file is part of the time.
// `count` is zeroed on each call, so after the rounds it holds the records of one pass, which main
// prints and divides by the median time.
double readWithReader(const std::filesystem::path& file, size_t& count)
{
    const auto start = Clock::now();
    actlog::TALog log(file);
    count = 0;
    while (!log.AtEnd()) {
        log.ReadDataRecord();
        ++count;
    }
    return seconds(start);
}

// If the open fails, read returns -1, the loop ends at once and the zero count leads to the
// message below.
double readPlain(const std::filesystem::path& file)
{
    const auto start = Clock::now();
    const int handle = ::open(file.c_str(), O_RDONLY);
    std::vector<char> block(64 * 1024);
    // Counting zero bytes makes the loop look at each byte and gives it a result that is used, so
    // the compiler can't drop it.
    size_t nuls = 0;
    for (ssize_t got; (got = ::read(handle, block.data(), block.size())) > 0;) {
        for (ssize_t i = 0; i < got; ++i)
            nuls += block[static_cast<size_t>(i)] == '\0';
    }
    ::close(handle);
    if (nuls == 0)
        std::fprintf(stderr, "empty file\n");
    return seconds(start);
}

} // namespace

int main()
{
    TempFolder folder;
    const std::filesystem::path file = folder / "bench2001060235959.LOG";
    const actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    actloggen::Generator generator(99, dictionary);
    std::vector<actloggen::Record> records;
    records.reserve(Records);
    for (size_t i = 0; i < Records; ++i)
        records.push_back(generator.next());
    actloggen::writeFile(file, dictionary, records);
    // The records are on disk by now, so their memory is given back before the timed rounds; the
    // vector keeps only its own block.
    records.clear();
    const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;

    size_t count = 0;
    // Times of the first function land in `library`, those of the second in `baseline`. A reader
    // taking 0.4 s against a plain read of 0.1 s has a speed ratio of 0.25, which just meets the
    // bar.
    const bench::PairedRuns runs = bench::runPairs(
        7, [&] { return readWithReader(file, count); }, [&] { return readPlain(file); });
    const bench::Spread reader = bench::spreadOf(runs.library);
    const bench::Spread plain = bench::spreadOf(runs.baseline);
    const bench::Spread ratio = bench::spreadOf(runs.speedRatios());
    std::printf("activity-log file: %zu records, %.1f MB\n", count, megabytes);
    std::printf("reader: %.0f records/s, %.1f MB/s (median of %zu rounds)\n", count / reader.median,
                megabytes / reader.median, runs.library.size());
    std::printf("plain read: %.1f MB/s\n", megabytes / plain.median);
    std::printf("reader / plain read speed: %.3f (low %.3f, high %.3f); first bar 0.25\n", ratio.median, ratio.low,
                ratio.high);
    // Only the median decides the exit code; the low and high ratios are printed for information.
    return ratio.median >= 0.25 ? 0 : 1;
}
