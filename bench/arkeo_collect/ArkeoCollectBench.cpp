// The report data collection over a year of generated files: version 1 (six libraries of six drives) and version 3
// with 16 libraries of 16 drives. Reports timed: a per-drive report (Drive Soft Errors), the user-defined report
// with 21 per-library measures, Daily Profile's collection at level 0 (a point per quarter hour, 35,040 in a
// year), and Volume Set Activity (R/W) over 10^6 accesses a month. Each round pairs the collection with a plain
// buffered read of the same files (64 KiB reads, every byte summed), the collection first in the even rounds; the
// ratio is the median and spread over the rounds of the collection's time against the same round's read
// (bench/PairedRounds.h). Above 3 the reader re-reads records or allocates per record.
//
// Usage: arkeo_collect [--months N] [--rounds N] [--accesses-per-month N] [--keep DIR]
#include "bench/PairedRounds.h"
#include "reports/Collection.h"
#include "reports/DataFiles.h"
#include "reports/PointCount.h"
#include "reports/tools/PerfGen.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono;

struct Options
{
    int months = 12;
    int rounds = 5;
    int accessesPerMonth = 1'000'000;
};

double secondsSince(Clock::time_point start)
{
    return duration<double>(Clock::now() - start).count();
}

//! Reads every file of the folder's month files with plain buffered reads; the sum keeps the reads.
double plainRead(const std::vector<std::filesystem::path>& files, uint64_t& sum)
{
    const auto start = Clock::now();
    std::vector<unsigned char> buffer(64 * 1024);
    for (const auto& file : files) {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in)
            continue;
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            for (size_t i = 0; i < got; ++i)
                sum += buffer[i];
        std::fclose(in);
    }
    return secondsSince(start);
}

struct Case
{
    std::string name;
    arkeo::TChartDef def;
    int32_t libraries;
    std::vector<std::filesystem::path> files; //!< what the collection reads
};

arkeo::TChartDef yearReport(const std::filesystem::path& folder, int months, int32_t report, int32_t level,
                            int32_t series)
{
    arkeo::TChartDef def;
    def.DataPath = folder.string() + "/";
    def.Prefix = "qn";
    def.StartYear = 2001;
    def.StartMonth = 1;
    def.StartDay = 1;
    const year_month end = 2001y / January + std::chrono::months{months - 1};
    def.EndYear = int16_t(int(end.year()));
    def.EndMonth = int16_t(unsigned(end.month()));
    def.EndDay = int16_t(unsigned(year_month_day_last{end.year(), month_day_last{end.month()}}.day()));
    def.ReportNumber = report;
    def.SummaryLevel = level;
    def.Summary = arkeo::SummaryTotal;
    def.SeriesCount = series;
    arkeo::CountPoints(def, 2100y / January / 1);
    return def;
}

std::vector<std::filesystem::path> monthFiles(const std::filesystem::path& folder, int months, const char* extension)
{
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < months; ++i) {
        const std::string name = arkeo::perfFileName("qn", 2001 + i / 12, 1 + i % 12);
        files.push_back(folder / (name.substr(0, name.size() - 4) + extension));
    }
    return files;
}

void runCase(const Case& c, const Options& options)
{
    uint64_t sum = 0;
    int64_t records = 0;
    double collectSeconds = 0;
    const auto collect = [&] {
        arkeo::TChartDef def = c.def;
        arkeo::TReportCollector collector(def, c.libraries, {});
        const auto start = Clock::now();
        const bool vsets = def.ReportNumber == 12 || def.ReportNumber == 23;
        if (vsets)
            collector.CollectVSETData();
        else
            collector.CollectPerformanceData();
        const double seconds = secondsSince(start);
        records = collector.RecordsRead;
        collectSeconds += seconds;
        return seconds;
    };
    const bench::PairedRuns runs = bench::runPairs(options.rounds, collect, [&] { return plainRead(c.files, sum); });
    const bench::Spread times = bench::spreadOf(runs.library);
    const bench::Spread ratios = bench::spreadOf(runs.timeRatios());
    std::printf("%-44s %9lld records  %6.3f s  %10.0f records/s  ratio %s\n", c.name.c_str(), (long long)records,
                times.median, times.median > 0 ? double(records) / times.median : 0.0, bench::describe(ratios).c_str());
    bench::printBars({{"bar", "collection <= 3 x plain reads", ratios.median <= 3.0}});
    if (sum == 1)
        std::printf("\n"); // keeps the reads
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::filesystem::path keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--months") == 0)
            options.months = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            options.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--accesses-per-month") == 0)
            options.accessesPerMonth = std::max(0, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = argv[i + 1];
    }
    const std::filesystem::path root =
        keep.empty() ? std::filesystem::temp_directory_path() / ("arkeo-collect-" + std::to_string(::getpid())) : keep;

    std::vector<Case> cases;
    for (const int version : {1, 3}) {
        arkeo::perfgen::Options generate;
        generate.Folder = root / ("v" + std::to_string(version));
        generate.Version = version;
        generate.Libraries = generate.Devices = version == 1 ? 6 : 16;
        generate.StartYear = 2001;
        generate.StartMonth = 1;
        generate.Months = options.months;
        generate.VSETs = 100;
        generate.AccessesPerDay = options.accessesPerMonth / 30;
        std::printf("generating %d months of version %d in %s\n", options.months, version,
                    generate.Folder.string().c_str());
        if (!arkeo::perfgen::generate(generate)) {
            std::fprintf(stderr, "arkeo_collect: cannot write the files\n");
            return 1;
        }
        const int32_t libraries = generate.Libraries;
        const auto pdfs = monthFiles(generate.Folder, options.months, ".PDF");
        const std::string tag = " (v" + std::to_string(version) + ")";

        arkeo::TChartDef drives = yearReport(generate.Folder, options.months, 21, arkeo::LevelHourly, libraries);
        cases.push_back({"Drive Soft Errors, hourly" + tag, drives, libraries, pdfs});

        arkeo::TChartDef user = yearReport(generate.Folder, options.months, 14, arkeo::LevelDaily, 21 * libraries);
        for (int k = 0; k < 21; ++k)
            user.Measures[size_t(k)] = 17 + k % 16;
        cases.push_back({"User defined, 21 per-library measures" + tag, user, libraries, pdfs});

        arkeo::TChartDef profile = yearReport(generate.Folder, options.months, 4, arkeo::LevelNone, 1);
        cases.push_back({"Daily Profile data at level 0" + tag, profile, libraries, pdfs});

        arkeo::TChartDef vsets = yearReport(generate.Folder, options.months, 23, arkeo::LevelHourly, 200);
        for (int32_t i = 0; i < 100; ++i)
            vsets.VSETList.push_back({arkeo::perfgen::vsetName(i), i + 1});
        auto vdfs = monthFiles(generate.Folder, options.months, ".VDF");
        cases.push_back({"Volume Set Activity (R/W), hourly" + tag, vsets, libraries, vdfs});
    }
    for (const Case& c : cases)
        runCase(c, options);
    if (keep.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    return 0;
}
