// The older build's readers of plain-text replies: the lock lines of SHOW LOCKS and the file and segment records
// of SHOW FILE, piece by piece, with the count and storage texts their dialogs show; and the checks that keep typed
// and received values out of a command line's syntax. No Qt: the dialogs put the rows into their list views
// through a ListingModel, and the fuzz target reads into a model of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::legacy {

// --- locks ------------------------------------------------------------------------------------------------------

struct LockRow
{
    std::string fid;
    std::string file; //!< "(deleted file)" when the line names none
    std::string group;
    std::string lockedBy;
};

//! The locks of a SHOW LOCKS reply text, one per line (lines end with "\"; the last may not). Each value is read
//! from its own line only; a FILE value that begins with a double quote runs to its closing quote; a line without
//! FID adds no lock.
std::vector<LockRow> readLockLines(std::string_view text);
//! " 0 locked files found", " 1 locked file found", " 1,234 locked files found".
std::string lockCountText(size_t count);
//! A lock pattern the user may send: digits, "*" and "." only, not empty.
bool isLockPattern(std::string_view text);
//! A file id that may go into an UNLOCK line: digits and "." only, not empty.
bool isFileID(std::string_view text);

// --- file and segment listings ----------------------------------------------------------------------------------

//! The listing's mode: what its lines are and which records it skips.
enum class ListingMode : int
{
    Files = 12,         //!< image 16; name, version, group, date, size
    IndexSegments = 15, //!< image 23; ".T." records skipped; as TableSegments
    TableSegments = 24, //!< image 3; ".V." and ".H." records skipped; name, version, group, VSET, FSET, date,
                        //!< size, three empty columns, FID
};

//! The column of the FID in the segment modes (the caption is column 0).
inline constexpr int kFIDColumn = 10;

//! Where the reader puts its lines. Column 0 is the caption.
class ListingModel
{
public:
    virtual ~ListingModel() = default;
    virtual size_t rowCount() const = 0;
    virtual void addRow(int image, const std::vector<std::string>& columns) = 0;
    //! Removes the last row (a record cut by the piece's end, read again whole with the next piece).
    virtual void removeLastRow() = 0;
};

//! The count and storage of a listing (mode 15 goes on from mode 24's).
struct ListingTotals
{
    int32_t count = 0;
    double storageKB = 0;
};

//! The records of a listing's reply pieces. A record runs from "FILE=" to the next "\FILE=" or the end of the
//! reply; the last record of a piece may be cut (at any byte): it is read again, whole, with the next piece,
//! its line taking the place of the one read from its first part.
class FileListingReader
{
public:
    explicit FileListingReader(ListingMode mode) : m_mode(mode) {}

    ListingMode mode() const { return m_mode; }
    //! " file" or " segment".
    std::string word() const;
    //! A first or only piece: the totals start from these, nothing is carried.
    void start(ListingTotals from);
    //! Reads the records of a piece's text (first pieces too).
    void read(std::string_view text, ListingModel& model);
    const ListingTotals& totals() const { return m_totals; }

private:
    struct Record
    {
        bool listed = false; //!< a line was added for it
        double sizeKB = 0;   //!< what it added to the storage
    };
    Record readRecord(std::string_view record, ListingModel& model);

    ListingMode m_mode;
    ListingTotals m_totals;
    std::string m_carried; //!< the last record of the pieces so far
    Record m_carriedRecord;
};

//! " 12 files": the running count of an unfinished listing (and " 0 files" for nothing found).
std::string runningListingText(int32_t count, std::string_view word);
//! " 0 files found", " 1 file found, using 3 KB of storage", " 12 files found, using 1,225 KB of storage".
std::string finalListingText(const ListingTotals& totals, std::string_view word);
//! A number as "###,###,##0" shows it: rounded, grouped in thousands.
std::string formattedCount(double value);

} // namespace arkadmin::legacy
