/*
 * Turns plain-text replies into lock rows and listing rows, and formats the counts shown with
 * them. Lock text is read in one call that keeps no state. FileListingReader works across calls:
 * start sets the totals, then each read joins the carried last record to the new piece, splits the
 * text at record starts and passes each record to readRecord, which adds a row and raises the
 * totals. Rows and totals have to change together, because a carried record is taken back from
 * both.
 */
#include "admin/legacy/ListingReaders.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/WorkstationFormats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace arkadmin::legacy {

namespace {

constexpr std::string_view s_deletedFile = "(deleted file)";
constexpr std::string_view s_recordStart = "FILE=";

// Empty text is refused, because std::all_of alone would accept it. The cast is needed because
// std::isdigit is undefined for negative char values.
bool allOf(std::string_view text, std::string_view allowed)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || allowed.find(c) != std::string_view::npos;
    });
}

//! Where a FILE item begins and ends in a line, and its value.
struct FileItem
{
    size_t begin = std::string_view::npos;
    size_t end = std::string_view::npos;
    std::string value;
};

// Without an item both positions stay npos. For FILE="A""B" the value is A"B and end lies just
// past the closing quote; if that quote is missing, the value runs to the end of the line.
FileItem fileItem(std::string_view line)
{
    FileItem item;
    item.begin = line.find(s_recordStart);
    if (item.begin == std::string_view::npos)
        return item;
    size_t at = item.begin + s_recordStart.size();
    if (at < line.size() && line[at] == '"') {
        // A quoted name runs to its closing quote; a doubled quote inside it is one quote of the name.
        for (++at; at < line.size(); ++at) {
            if (line[at] != '"') {
                item.value += line[at];
            } else if (at + 1 < line.size() && line[at + 1] == '"') {
                item.value += '"';
                ++at;
            } else {
                ++at;
                break;
            }
        }
    } else {
        const size_t blank = line.find(' ', at);
        const size_t stop = blank == std::string_view::npos ? line.size() : blank;
        item.value = std::string(line.substr(at, stop - at));
        at = stop;
    }
    item.end = at;
    return item;
}

// The character check keeps out forms that strtod would take, such as "1e5", "0x10", "inf" or
// leading blanks. The end check then refuses "1.2.3", where strtod stops early, and the finite
// check refuses a digit string too large for a double.
std::optional<double> number(const std::string& text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-';
        }))
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string shownDate(const std::string& text)
{
    try {
        return GenFuncs::QNDateToStr(text);
    } catch (const ConversionError&) {
        return text; // shown as the storage manager wrote it
    }
}

} // namespace

// --- locks ------------------------------------------------------------------------------------------------------

std::vector<LockRow> readLockLines(std::string_view text)
{
    std::vector<LockRow> rows;
    while (!text.empty()) {
        const size_t end = text.find('\\');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const FileItem file = fileItem(line);
        // The other values are read beside the name, never inside it.
        std::string rest(line);
        // With the item cut out, a file named "X GROUP=Z" cannot supply the group, and FID= inside
        // a name does not make the line a lock.
        if (file.begin != std::string_view::npos)
            rest.erase(file.begin, file.end - file.begin);
        if (rest.find("FID=") == std::string::npos)
            continue;
        LockRow row;
        row.fid = GenFuncs::GetKeywordValue("FID", rest);
        row.file = file.value.empty() ? std::string(s_deletedFile) : file.value;
        row.group = GenFuncs::GetKeywordValue("GROUP", rest);
        row.lockedBy = GenFuncs::GetKeywordValue("ACCOUNT_ID", rest);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string lockCountText(size_t count)
{
    return " " + groupedNumber(static_cast<long long>(count)) +
           (count == 1 ? " locked file found" : " locked files found");
}

bool isLockPattern(std::string_view text)
{
    return allOf(text, "*.");
}

bool isFileID(std::string_view text)
{
    return allOf(text, ".");
}

// --- listings ---------------------------------------------------------------------------------------------------

std::string formattedCount(double value)
{
    return groupedNumber(std::llround(value));
}

std::string FileListingReader::word() const
{
    return m_mode == ListingMode::Files ? " file" : " segment";
}

// The carry must be dropped with the old totals; otherwise the first read would remove a row that
// belongs to the previous listing.
void FileListingReader::start(ListingTotals from)
{
    m_totals = from;
    m_carried.clear();
    m_carriedRecord = {};
}

// A record cut inside a value is listed at once and corrected later. If a piece ends in "SIZE=20",
// the row counts as 1 KB; when the next begins with "48 ", that row and its 1 KB are taken back
// and the joined "SIZE=2048" adds 2 KB, so the count is still 1. This needs the carried row to be
// the model's last, so nothing else may add rows between pieces.
void FileListingReader::read(std::string_view text, ListingModel& model)
{
    std::string all;
    if (!m_carried.empty()) {
        // The last record so far is read again with what follows it; a piece that begins a record of its own
        // leaves it complete as it was.
        if (m_carriedRecord.listed) {
            model.removeLastRow();
            m_totals.count -= 1;
            m_totals.storageKB -= m_carriedRecord.sizeKB;
        }
        all = m_carried;
        // A start counts only at the beginning of the text or after a backslash, so without this
        // one the new record would be swallowed by the carried one.
        if (text.starts_with(s_recordStart))
            all += '\\';
    }
    all += text;
    m_carried.clear();
    m_carriedRecord = {};

    std::vector<size_t> starts;
    for (size_t at = all.find(s_recordStart); at != std::string::npos; at = all.find(s_recordStart, at + 1))
        if (at == 0 || all[at - 1] == '\\')
            starts.push_back(at);
    if (starts.empty()) {
        // No record has begun yet (a piece may end inside its first "FILE="): kept for the next piece.
        m_carried = std::move(all);
        return;
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        const bool last = i + 1 == starts.size();
        // The 1 taken off leaves out the backslash before the next record.
        const size_t end = last ? all.size() : starts[i + 1] - 1;
        const std::string_view record = std::string_view(all).substr(starts[i], end - starts[i]);
        const Record read = readRecord(record, model);
        if (last) {
            m_carried = std::string(record);
            m_carriedRecord = read;
        }
    }
}

FileListingReader::Record FileListingReader::readRecord(std::string_view record, ListingModel& model)
{
    if (m_mode == ListingMode::IndexSegments && record.find(".T.") != std::string_view::npos)
        return {};
    if (m_mode == ListingMode::TableSegments &&
        (record.find(".V.") != std::string_view::npos || record.find(".H.") != std::string_view::npos))
        return {};
    // The name: from after FILE= up to the blank before GROUP=, its quotes removed.
    const size_t groupAt = record.find("GROUP=");
    // The bound keeps the unsigned length below from wrapping. In "FILE=A GROUP=G" groupAt is 7,
    // so the name has 7 - 1 - 5 = 1 character. The empty Record returned here has listed false, so
    // a later piece removes no row for it.
    if (groupAt == std::string_view::npos || groupAt < s_recordStart.size() + 1)
        return {};
    std::string name(record.substr(s_recordStart.size(), groupAt - 1 - s_recordStart.size()));
    std::erase(name, '"');
    if (name.empty())
        return {};
    const std::string_view values = record.substr(groupAt);
    auto value = [&](std::string_view keyword) { return GenFuncs::GetKeywordValue(keyword, values); };

    Record read;
    std::string size = value("SIZE");
    if (const std::optional<double> bytes = number(size)) {
        // Storage sums the unrounded size, while the column shows it rounded: 1536 bytes add 1.5
        // KB and show as 2. Anything under 1 KB counts as 1, so no record lowers the total. A size
        // that is not a number is shown as received and adds nothing.
        read.sizeKB = std::max(*bytes / 1024.0, 1.0);
        size = formattedCount(read.sizeKB);
    }
    std::vector<std::string> columns{name, value("VERSION"), value("GROUP")};
    if (m_mode != ListingMode::Files) {
        columns.push_back(value("VSET"));
        columns.push_back(value("FSET"));
    }
    columns.push_back(shownDate(value("DATE")));
    columns.push_back(size);
    if (m_mode != ListingMode::Files) {
        // Seven values come before these three blanks, which puts FID at kFIDColumn.
        columns.insert(columns.end(), 3, std::string());
        columns.push_back(value("FID"));
    }
    const int image = m_mode == ListingMode::Files ? 16 : m_mode == ListingMode::TableSegments ? 3 : 23;
    model.addRow(image, columns);
    read.listed = true;
    m_totals.count += 1;
    m_totals.storageKB += read.sizeKB;
    return read;
}

std::string runningListingText(int32_t count, std::string_view word)
{
    return " " + groupedNumber(count) + std::string(word) + "s";
}

std::string finalListingText(const ListingTotals& totals, std::string_view word)
{
    if (totals.count == 0)
        return " 0" + std::string(word) + "s found";
    const std::string storage = ", using " + formattedCount(totals.storageKB) + " KB of storage";
    if (totals.count == 1)
        return " 1" + std::string(word) + " found" + storage;
    return " " + groupedNumber(totals.count) + std::string(word) + "s found" + storage;
}

} // namespace arkadmin::legacy
