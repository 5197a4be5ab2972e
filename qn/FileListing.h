// The file listing of the file-information query: the storage manager's SHOW FILE/FULL/EXTENT output parsed into
// entries, the entries kept front-coded in 32-kilobyte blocks, and the records in which an entry is handed to the
// caller. The store's state lives in the caller's LQNFISTATE.
//
// A listing line is a run of KEYWORD=value items separated by blanks and commas; the parser expects the keywords
// in the storage manager's order and, on a keyword it did not expect, searches for it among the others. Texts from
// the listing are cut to the fields of the records they end in.
//
// Threading: a query belongs to one caller.
#pragma once

#include "qn/Lqn.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qn {

// Field widths of the entry records.
inline constexpr size_t ListingNameWidth = 56;
inline constexpr size_t ListingGroupWidth = 8;
inline constexpr size_t ListingSetWidth = 8;
inline constexpr size_t ListingLocationWidth = 24;
inline constexpr size_t ListingDateTextWidth = 20;

// Entry flags.
namespace entryflag {
inline constexpr uint8_t ReadProtected = 0x01;
inline constexpr uint8_t WriteProtected = 0x02;
inline constexpr uint8_t DeleteProtected = 0x04;
inline constexpr uint8_t VtfDirect = 0x08;
inline constexpr uint8_t Disabled = 0x10;
inline constexpr uint8_t Always = 0x20;
inline constexpr uint8_t NewExtent = 0x40;
inline constexpr uint8_t Keyed = 0x80;
} // namespace entryflag

//! A date of the listing packed into 32 bits: 0 none, 1 not representable, 2 a year after 2047.
int32_t packDate(std::string_view text);
//! The text of a packed date: "DD-MON-YYYY:HH:MM:SS", or the texts of the values 0, 1 and 2.
std::string dateText(int32_t packed);

//! One file of the listing.
struct ListingEntry
{
    std::string name;
    std::string group;
    std::string volumeSet;
    std::string fileSet;
    std::string location; //!< of the first extent
    int32_t maximumLength = 0;
    int32_t size = 0; //!< thousands of bytes, rounded up
    int32_t version = 0;
    int32_t accesses = 0;
    int32_t limit = 0;
    int32_t extentMf = 0; //!< the lowest that is not 0
    int32_t revision = 0;
    int32_t recordCount = 0;
    int32_t directRecords = 0;
    int32_t date = 0;
    int32_t lastAccess = 0;
    int32_t modified = 0;
    int32_t backup = 0;
    uint8_t fileSystem = 0;
    uint8_t attributes = 0;
    uint8_t vtf = 0; //!< 0 none, 1 NOW, 2 NEXT, 3 DIRECT
    uint8_t atf = 0;
    uint8_t edc = 0;
    uint8_t organisationKnown = 0;
    uint8_t extentLevel = 0; //!< the highest: 1 F, 2 L, 3 S, 4 R
    uint8_t flags = entryflag::Always;
};

//! Parses listing lines one at a time, keeping its place from line to line.
class ListingParser
{
public:
    using EntryDone = std::function<void(const ListingEntry& entry)>;
    //! log may be null: the query's debug log.
    ListingParser(EntryDone done, std::FILE* log, bool& firstExtentTaken);

    void parseLine(std::string_view line);
    //! The entry in hand, if its file name was seen, goes to done.
    void finish();
    //! The number of a "Total files displayed=" line, when one was parsed.
    std::optional<int32_t> total() const { return m_total; }

private:
    bool parseAt(std::string_view line, size_t& position);
    bool take(int keyword, std::string_view line, size_t& position);
    bool search(std::string_view line, size_t& position);
    void startEntry();
    void listItem(int keyword, std::string_view item);
    void log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    EntryDone m_done;
    std::FILE* m_log;
    bool& m_firstExtentTaken;
    int m_expected = 0;
    int m_parenDepth = 0;
    bool m_named = false;
    bool m_ended = false;
    ListingEntry m_entry;
    std::optional<int32_t> m_total;
};

//! The entry store of a query, in the caller's state.
class EntryStore
{
public:
    explicit EntryStore(LQNFISTATE& state) : m_state(state) {}

    //! Starts the store with a limit in bytes (0 or less, or the largest 32-bit value: none).
    void start(int32_t memoryLimit, std::FILE* log);
    //! Stores an entry front-coded against the previous one (the state's previous values).
    void store(const ListingEntry& entry, std::FILE* log);
    int32_t stored() const { return m_stored; }
    //! Kilobytes the listing needs when the limit was reached, else 0.
    int32_t kilobytesNeeded() const;
    //! The entries are handed out from empty previous values, as they were stored.
    void startHandingOut();
    //! The next entry, decoded against the previous values (which then become its own); none at the end.
    std::optional<ListingEntry> next(std::FILE* log);
    //! Frees every block.
    void release(std::FILE* log, const char* message);

private:
    LQNFISTATE& m_state;
    int32_t m_stored = 0;
};

//! Writes the entry text record (175 bytes), the set-names record (18 bytes) and the first count attributes.
void writeEntryRecords(const ListingEntry& entry, char* text, char* sets, int32_t* attributes, int32_t count);

} // namespace qn
