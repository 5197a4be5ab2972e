// Each of the eight activity-log reports generated over 200,000 records in five files (1,000,000 with --large),
// against the reader's bare scan of the same files, in paired rounds (bench/PairedRounds.h); then the sorting of
// a report-1 list of more than 100,000 rows by a numeric and by a text column. Reported: each report's records/s
// and its speed over the bare scan's, and the sorting times. First bar: every report at least 0.3 x the scan.
#include "reports/AlogGenerator.h"
#include "reports/AlogReportList.h"
#include "reports/actlog/TALog.h"
#include "reports/tests/AlogReportFiles.h"
#include "sim/actlog/ActLogGenerator.h"

#include "bench/PairedRounds.h"
#include "platform/tests/TempFolder.h"

#include <QCoreApplication>
#include <QLocale>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Files = 5;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

//! Writes `files` files of `perFile` records of the reports' types, one file at a time.
QStringList writeFiles(const std::filesystem::path& folder, const char* prefix, int files, size_t perFile,
                       std::vector<int32_t> types)
{
    const actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    actloggen::Generator generator(17, dictionary);
    generator.restrictTo(std::move(types));
    std::mt19937_64 random(17);
    QStringList paths;
    for (int f = 0; f < files; ++f) {
        std::vector<actloggen::Record> records;
        records.reserve(perFile);
        for (size_t i = 0; i < perFile; ++i) {
            records.push_back(generator.next());
            arkeo::testing::poolValues(records.back(), random);
        }
        const std::filesystem::path path = folder / actloggen::fileName(prefix, 2001, 45 + f, 0, 0, 0);
        actloggen::writeFile(path, dictionary, records);
        paths << QString::fromStdString(path.string());
    }
    return paths;
}

double bareScan(const QStringList& files)
{
    const auto start = Clock::now();
    for (const QString& file : files) {
        actlog::TALog log(file.toStdString());
        while (!log.AtEnd())
            log.ReadDataRecord();
    }
    return seconds(start);
}

arkeo::TReportList generate(int report, const QStringList& files)
{
    arkeo::TGenerationProgress quiet;
    arkeo::TRecordFeed feed(files, quiet);
    arkeo::TAlogGenerator generator(*arkeo::reportTable(report), arkeo::BuildRules(report, {}),
                                    std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    arkeo::TReportList list;
    generator.Run(feed, list);
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // --large: 1,000,000 records; --only N: report N alone (for a profile).
    bool large = false;
    int only = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = std::atoi(argv[++i]);
    }
    const size_t records = large ? 1'000'000 : 200'000;

    TempFolder folder;
    const QStringList files =
        writeFiles(folder.path(), "ACT", Files, records / Files, {11, 12, 13, 17, 20, 22, 28, 28, 29, 29, 1, 5});
    std::printf("activity-log files: %d, %zu records\n", Files, records);

    bool met = true;
    for (int report = 1; report <= arkeo::AlogReportCount; ++report) {
        if (only != 0 && report != only)
            continue;
        size_t rows = 0;
        const bench::PairedRuns runs = bench::runPairs(
            5,
            [&] {
                const auto start = Clock::now();
                const arkeo::TReportList list = generate(report, files);
                const double taken = seconds(start); // the report as generated, before it is freed
                rows = size_t(list.rowCount());
                return taken;
            },
            [&] { return bareScan(files); });
        const bench::Spread ratio = bench::spreadOf(runs.speedRatios());
        met = met && ratio.median >= 0.3;
        std::printf("report %d (%s): %.0f records/s, %zu rows; / bare scan speed: %s\n", report,
                    arkeo::reportName(report).toStdString().c_str(), records / bench::spreadOf(runs.library).median,
                    rows, bench::describe(ratio).c_str());
    }

    if (only != 0)
        return met ? 0 : 1;
    // A report-1 list of a row per committed type-29 record.
    const QStringList sqlFiles = writeFiles(folder.path(), "SQL", 1, 140'000, {29});
    arkeo::TReportList list = generate(1, sqlFiles);
    for (const auto& [column, what] : {std::pair{6, "# Rows (numbers)"}, std::pair{3, "DBName (texts)"}}) {
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            const auto start = Clock::now();
            list.columnClick(column);
            times.push_back(seconds(start));
        }
        std::printf("sorting %d rows by %s: %.3f s (median of %zu)\n", list.rowCount(), what,
                    bench::spreadOf(times).median, times.size());
    }
    bench::printBars({{"first bar", "every report's speed >= 0.30 x the reader's bare scan", met}});
    return met ? 0 : 1;
}
