// The older build's plain-text readers on arbitrary replies: the input's first bytes say where to cut the rest into
// one to four pieces, which go to the lock-line reader (piece by piece, as the dialog reads them) and to the file
// listing reader in each mode, on a list model of plain rows. The listing's count must equal the rows it added, and
// a file id the unlock check lets through must hold nothing that changes a command line.
#include "admin/legacy/ListingReaders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

class RowsModel : public arkadmin::legacy::ListingModel
{
public:
    size_t rowCount() const override { return rows; }
    void addRow(int, const std::vector<std::string>& columns) override
    {
        if (columns.empty() || columns.front().empty())
            std::abort(); // a line without its name
        ++rows;
    }
    void removeLastRow() override
    {
        if (rows == 0)
            std::abort(); // removes a row that was never added
        --rows;
    }
    size_t rows = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace arkadmin::legacy;
    if (size < 4)
        return 0;
    const size_t pieces = 1 + data[0] % 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
    std::vector<size_t> cuts;
    for (size_t i = 1; i < pieces; ++i)
        cuts.push_back(text.empty() ? 0 : data[i] * text.size() / 256);
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (size_t cut : cuts) {
        parts.push_back(text.substr(from, cut - from));
        from = cut;
    }
    parts.push_back(text.substr(from));

    for (std::string_view part : parts)
        for (const LockRow& lock : readLockLines(part))
            if (isFileID(lock.fid) && lock.fid.find_first_of(" /~\"") != std::string::npos)
                std::abort();
    for (ListingMode mode : {ListingMode::Files, ListingMode::TableSegments, ListingMode::IndexSegments}) {
        FileListingReader reader(mode);
        RowsModel model;
        reader.start({});
        for (std::string_view part : parts)
            reader.read(part, model);
        if (reader.totals().count < 0 || size_t(reader.totals().count) != model.rows || reader.totals().storageKB < 0)
            std::abort();
        (void)finalListingText(reader.totals(), reader.word());
    }
    return 0;
}
