// Sorting a list of 20,000 rows by a date column ("Modified") and by "Size KB" as a column click does (sortList:
// each row's key read once, then a stable sort of the list view's rows by the keys), against, in the same run, the
// baseline: the same keys read once into a vector and sorted with std::sort. A third figure sorts the rows with
// CompareListItems alone, which reads both texts at every comparison. The figures are medians of paired rounds
// (bench/PairedRounds.h); the bar is a column click within 10 times the baseline.
#include "bench/PairedRounds.h"

#include "admin/browser/ListSort.h"
#include "admin/frame/Conversions.h"

#include <QApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rows = 20000;
constexpr int Pairs = 5;
constexpr int DateCode = 101; // "Modified" in sub-item 0
constexpr int SizeCode = 202; // "Size KB" in sub-item 1

const char* const Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

//! Rows as a file list shows them: a name, a workstation date (one in fifty "never") and a grouped size.
void fill(ui::TListView& list)
{
    list.addColumn("File Name", 184);
    list.addColumn("Modified", 122);
    list.addColumn("Size KB", 85, Qt::AlignRight);
    std::mt19937 random(26);
    list.beginUpdate();
    for (int index = 0; index < Rows; ++index) {
        ui::TListItem* row = list.add(QStringLiteral("FILE%1.DAT").arg(index));
        char qnDate[32];
        std::snprintf(qnDate, sizeof qnDate, "%02u-%s-%u %02u:%02u:%02u", unsigned(1 + random() % 28),
                      Months[random() % 12], unsigned(2000 + random() % 27), unsigned(random() % 24),
                      unsigned(random() % 60), unsigned(random() % 60));
        row->setSubItem(0, random() % 50 == 0 ? QStringLiteral("never")
                                              : QString::fromStdString(arkadmin::GenFuncs::QNDateToStr(qnDate)));
        row->setSubItem(
            1, QString::fromStdString(arkadmin::GenFuncs::groupedNumberText(std::to_string(random() % 5000000))));
    }
    list.endUpdate();
}

std::vector<ui::TListItem*> rowsOf(const ui::TListView& list)
{
    std::vector<ui::TListItem*> rows;
    for (int index = 0; index < list.count(); ++index)
        rows.push_back(list.item(index));
    return rows;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

//! Puts the rows back into the order they were filled in (not timed), so that every round sorts the same input.
void restore(ui::TListView& list, const std::unordered_map<const ui::TListItem*, int>& filled)
{
    list.customSort(
        [&filled](const ui::TListItem& a, const ui::TListItem& b) { return filled.at(&a) - filled.at(&b); });
}

//! A column click's sort of the list view.
double columnClick(ui::TListView& list, const std::unordered_map<const ui::TListItem*, int>& filled, int code)
{
    restore(list, filled);
    const Clock::time_point start = Clock::now();
    arkadmin::sortList(list, code, true);
    return seconds(start);
}

//! The rows sorted with CompareListItems, which reads the texts at every comparison.
double perComparison(const std::vector<ui::TListItem*>& rows, int code)
{
    std::vector<ui::TListItem*> order = rows;
    const Clock::time_point start = Clock::now();
    std::stable_sort(order.begin(), order.end(), [code](const ui::TListItem* a, const ui::TListItem* b) {
        return arkadmin::CompareListItems(*a, *b, code) < 0;
    });
    return seconds(start);
}

//! The baseline: the keys read once into a vector and sorted.
double keysOnce(const std::vector<ui::TListItem*>& rows, int code)
{
    const Clock::time_point start = Clock::now();
    std::vector<arkadmin::SortKey> keys;
    keys.reserve(rows.size());
    for (const ui::TListItem* row : rows)
        keys.push_back(arkadmin::sortKey(*row, code));
    std::sort(keys.begin(), keys.end(),
              [](const arkadmin::SortKey& a, const arkadmin::SortKey& b) { return arkadmin::compareKeys(a, b) < 0; });
    return seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::TListView list;
    fill(list);
    const std::vector<ui::TListItem*> rows = rowsOf(list);
    std::unordered_map<const ui::TListItem*, int> filled;
    for (size_t index = 0; index < rows.size(); ++index)
        filled.emplace(rows[index], int(index));

    bool withinBar = true;
    for (const auto& column : {std::pair{"Modified (dates)", DateCode}, {"Size KB (whole numbers)", SizeCode}}) {
        // Named apart, not bound: the lambdas below use the code, and not every compiler captures a binding.
        const char* const name = column.first;
        const int code = column.second;
        const bench::PairedRuns clicks = bench::runPairs(
            Pairs, [&] { return columnClick(list, filled, code); }, [&] { return keysOnce(rows, code); });
        const bench::PairedRuns compares = bench::runPairs(
            Pairs, [&] { return perComparison(rows, code); }, [&] { return keysOnce(rows, code); });
        const bench::Spread ratio = bench::spreadOf(clicks.timeRatios());
        withinBar = withinBar && ratio.median <= 10;
        std::printf("%d rows by %s: column click %.4f s, keys read once and sorted %.4f s; "
                    "column click / baseline %s; CompareListItems at every comparison / baseline %s\n",
                    Rows, name, bench::spreadOf(clicks.library).median, bench::spreadOf(clicks.baseline).median,
                    bench::describe(ratio).c_str(), bench::describe(bench::spreadOf(compares.timeRatios())).c_str());
    }
    bench::printBars({{"first bar", "column click <= 10 x baseline for both columns", withinBar}});
    return 0;
}
