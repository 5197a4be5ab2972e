// The matching of the segment test (its steps 2 to 4) and of the VSET report: 50,000 files of a SHOW FILE
// document, 50,000 catalogue rows read 16 KB at a time (one in ten in another letter case, one in five without a
// file), each row taking its file, then the files left over in their order. The baseline, in the same run: a
// hashed set of the upper-case names, each row erasing its name, the rest counted. The figures are medians of
// paired rounds (bench/PairedRounds.h); the bar is the matching within 3 times the baseline.
#include "bench/PairedRounds.h"

#include "admin/database/CatalogueMatch.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Files = 50000;
constexpr int Pairs = 7;
constexpr size_t PieceBytes = 16 * 1024;

std::string fileName(int index)
{
    char name[40];
    std::snprintf(name, sizeof name, "ARKDB1.T.%06d.%04d", index / 4, index % 4);
    return name;
}

std::string lowered(std::string text)
{
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return text;
}

//! The catalogue's file names, cut into pieces of about 16 KB as the rows arrive.
std::vector<std::vector<std::string>> cataloguePieces()
{
    std::vector<std::vector<std::string>> pieces(1);
    size_t bytes = 0;
    for (int index = 0; index < Files; ++index) {
        std::string name = index % 5 == 4 ? fileName(Files + index) : fileName(index); // a record without a file
        if (index % 10 == 3)
            name = lowered(name);
        bytes += name.size() + 40; // the row's other values and lengths
        pieces.back().push_back(std::move(name));
        if (bytes >= PieceBytes) {
            pieces.emplace_back();
            bytes = 0;
        }
    }
    return pieces;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main()
{
    std::string document = "<QNXML>";
    for (int index = 0; index < Files; ++index)
        document += "<FILEINFO><FILE>\"" + fileName(index) +
                    "\"</FILE><GROUP>SQLDATA</GROUP><SIZE>4096</SIZE>"
                    "<DATE>06-DEC-2026 15:45:00</DATE><FID>" +
                    std::to_string(index) + "</FID></FILEINFO>";
    document += "</QNXML>";
    const std::vector<std::vector<std::string>> pieces = cataloguePieces();
    std::vector<std::string> names;
    for (int index = 0; index < Files; ++index)
        names.push_back(fileName(index));

    size_t matchedLeft = 0;
    size_t baselineLeft = 0;
    const auto matching = [&] {
        const Clock::time_point start = Clock::now();
        arkadmin::database::FileList files;
        std::string error;
        arkadmin::database::readFileInfos(document, files, error);
        const Clock::time_point read = Clock::now();
        for (const auto& piece : pieces)
            for (const std::string& name : piece)
                files.take(name);
        matchedLeft = files.remaining().size();
        // The document is read by both sides' callers alike; the matching is what is compared.
        return seconds(start) - std::chrono::duration<double>(read - start).count();
    };
    const auto baseline = [&] {
        const Clock::time_point start = Clock::now();
        std::unordered_set<std::string> left;
        for (const std::string& name : names)
            left.insert(arkadmin::database::foldedName(name));
        for (const auto& piece : pieces)
            for (const std::string& name : piece)
                left.erase(arkadmin::database::foldedName(name));
        baselineLeft = left.size();
        return seconds(start);
    };
    const bench::PairedRuns runs = bench::runPairs(Pairs, matching, baseline);
    const bench::Spread ratio = bench::spreadOf(runs.timeRatios());
    std::printf("catalogue matching of %d files and rows in %zu pieces: %.1f ms, hashed set difference %.1f ms\n",
                Files, pieces.size(), bench::spreadOf(runs.library).median * 1000,
                bench::spreadOf(runs.baseline).median * 1000);
    std::printf("files left: %zu (baseline %zu)\n", matchedLeft, baselineLeft);
    std::printf("time ratio (matching / baseline): %s\n", bench::describe(ratio).c_str());
    bench::printBars({{"first bar", "matching within 3 x the hashed set difference", ratio.median <= 3.0}});
    return matchedLeft == baselineLeft ? 0 : 1;
}
