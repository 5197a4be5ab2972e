// One batch of the activity-log browser whose From lies near the end of a generated file of 200,000 records (so
// that it reads nearly every record, skipping those before From, and shows the last 150), against the reader's
// bare scan of the same file to its end, in paired rounds (bench/PairedRounds.h). Reported: the batch's
// records/s and its speed over the bare scan's. First bar: at least 0.5.
#include "reports/ALog.h"
#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"
#include "sim/actlog/ActLogGenerator.h"
#include "ui/ListView.h"

#include "bench/PairedRounds.h"
#include "platform/tests/TempFolder.h"

#include <QApplication>
#include <QLocale>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t Records = 200000;
constexpr size_t Shown = 150; // records at or after From

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double bareScan(const std::filesystem::path& file)
{
    const auto start = Clock::now();
    actlog::TALog log(file);
    size_t count = 0;
    while (!log.AtEnd()) {
        log.ReadDataRecord();
        ++count;
    }
    if (count != Records)
        std::fprintf(stderr, "scan read %zu records\n", count);
    return seconds(start);
}

double browseBatch(arkeo::TfrmALog& browser)
{
    browser.setReadFrom(arkeo::ReadFrom::Beginning);
    const auto start = Clock::now();
    browser.btnReadClick();
    const double taken = seconds(start);
    if (browser.lvRecs->count() != int(Shown))
        std::fprintf(stderr, "batch showed %d rows\n", browser.lvRecs->count());
    return taken;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    TempFolder folder;
    const actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    actloggen::Generator generator(99, dictionary);
    std::vector<actloggen::Record> records;
    records.reserve(Records);
    for (size_t i = 0; i < Records; ++i)
        records.push_back(generator.next());
    // Stamped a year after the last record, so that To lets every record through.
    const int lastYear = std::stoi(records.back().header[4].substr(7, 4));
    const std::filesystem::path file = folder / actloggen::fileName("ACT", lastYear + 1, 1, 0, 0, 0);
    actloggen::writeFile(file, dictionary, records);
    const QString from = QString::fromStdString(records[Records - Shown].header[4]);
    records.clear();

    QWidget area;
    arkeo::TfrmALog browser(&area);
    if (!browser.OpenFile(QString::fromStdString(file.string()))) {
        std::fprintf(stderr, "the browser did not open the file\n");
        return 2;
    }
    browser.StartTime = actlog::LogTimeToDateTime(from);

    const bench::PairedRuns runs = bench::runPairs(
        7, [&] { return browseBatch(browser); }, [&] { return bareScan(file); });
    const bench::Spread batch = bench::spreadOf(runs.library);
    const bench::Spread ratio = bench::spreadOf(runs.speedRatios());
    std::printf("activity-log file: %zu records, %.1f MB\n", Records,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6);
    std::printf("browser batch: %.0f records/s (median of %zu rounds, %zu rows shown)\n", Records / batch.median,
                runs.library.size(), Shown);
    std::printf("bare scan: %.0f records/s\n", Records / bench::spreadOf(runs.baseline).median);
    std::printf("batch / bare scan speed: %s\n", bench::describe(ratio).c_str());
    bench::printBars({{"first bar", "batch speed >= 0.50 x the reader's bare scan", ratio.median >= 0.5}});
    return ratio.median >= 0.5 ? 0 : 1;
}
