#include "ControlFileRoute.h"

#include "admin/database/ControlFiles.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace arkadmin::database::fuzz {

namespace {

//! Every CR and LF of the text stands in a CR LF pair that ends one of `lines` lines.
void checkLines(const std::string& text, size_t lines)
{
    size_t ends = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            ++ends;
            ++at;
        } else if (text[at] == '\r' || text[at] == '\n') {
            std::abort();
        }
    }
    if (ends != lines || !text.ends_with(kCRLF))
        std::abort();
}

} // namespace

void useControlFileRow(const Row& row)
{
    const auto at = [&row](size_t index) { return index < row.size() ? row[index] : std::string(); };
    // The storage page's subspace entry and what the wizards write of it.
    const std::string subspace = subspaceOperand(subspaceEntry(at(0), at(1)));
    const std::vector<std::string> indexes = {at(2), at(3)};
    const std::vector<std::string> segments = {at(4)};
    if (!unwritableName(indexes, "index name") && !unwritableName(segments, "segment tag") &&
        !unwritableName({subspace}, "subspace"))
        checkLines(loadIndexText(indexes, subspace, segments), 3 + segments.size());

    MergeRequest merge{"T", subspace, "10", "MB", "", "", {at(4), at(5)}};
    if (!unwritableName({merge.table}, "table name") && !unwritableName(merge.tags, "segment tag", true) &&
        !unwritableName({merge.subspace}, "subspace")) {
        const std::string text = mergeText(merge);
        // "MERGE INTO TABLE", SUBSPACE, MAXINSIZE, "SEGMENTS TAGS", a line per tag and the empty line.
        checkLines(text, 5 + merge.tags.size());
        // Each tag stands in its own pair of quotes (the subspace line, which ends in a blank, is before them).
        const size_t tags = text.find("\r\nSEGMENTS TAGS\r\n");
        if (tags == std::string::npos)
            std::abort();
        if (size_t(std::count(text.begin() + long(tags), text.end(), '\'')) != 2 * merge.tags.size())
            std::abort();
    }
}

} // namespace arkadmin::database::fuzz
