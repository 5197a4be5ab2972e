// Arbitrary SQL reply pieces read into result rows as the SQL console reads them: the input is cut into pieces at
// every 0xFF byte; the first is read as the first piece (its column header, then its values), the others as later
// pieces. The reader stays within each piece, and every row it gives has one cell per column of the header, each
// no longer than the longest piece read so far (a row may begin in one piece and complete in a later one).
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/SQLResultRows.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void check(const std::vector<arkadmin::ResultRow>& rows, size_t columns, size_t pieceSize)
{
    for (const arkadmin::ResultRow& row : rows) {
        if (row.size() != columns || columns == 0)
            std::abort();
        for (const std::string& cell : row)
            if (cell.size() > pieceSize || cell.find('\0') != std::string::npos)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    std::vector<std::vector<uint8_t>> pieces;
    auto begin = input.begin();
    while (true) {
        const auto end = std::find(begin, input.end(), uint8_t(0xFF));
        pieces.emplace_back(begin, end); // each piece its own allocation, so a read past it is caught
        if (end == input.end())
            break;
        begin = end + 1;
    }
    arkadmin::SQLResultReader reader;
    // A piece before any header reads nothing.
    reader.read(pieces.back(), arkadmin::kSQLTextOffset);
    if (!reader.takeRows().empty())
        std::abort();
    const arkadmin::SQLHeader header = arkadmin::readSQLHeader(pieces.front());
    if (header.firstValue > std::max(pieces.front().size(), arkadmin::kSQLTextOffset))
        std::abort();
    reader.start(header.columns.size());
    size_t longestPiece = 0;
    for (size_t index = 0; index < pieces.size(); ++index) {
        reader.read(pieces[index], index == 0 ? header.firstValue : arkadmin::kSQLTextOffset);
        longestPiece = std::max(longestPiece, pieces[index].size());
        check(reader.takeRows(), header.columns.size(), longestPiece);
    }
    reader.finish();
    check(reader.takeRows(), header.columns.size(), longestPiece);
    return 0;
}
