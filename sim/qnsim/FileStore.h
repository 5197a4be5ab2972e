// The simulated storage manager's files: each name has versions numbered from 1, each version its attributes and
// its records (a keyed file's records carry their keys; a deleted record keeps its place, so record numbers stay).
// Versions are immutable once stored: a transfer works on a snapshot, and a change is stored as a new snapshot of
// the same version.
//
// The store lives in memory, or is also kept in a folder: one file per version, named after the file name (bytes
// other than letters, digits and ". _ - $" written as %XX) and ";" and the version number. Such a file holds the
// line "qnsim file store 1", the attributes as "name=value" lines (values %XX-escaped like the names), an empty line,
// and the records, each: a flag byte (0x01 deleted, 0x02 keyed), for a keyed record a 16-bit key length and the
// key, a 32-bit data length and the data (lengths little-endian). Writes go to a temporary file that then takes the
// version's name.
//
// Threading: every member may be called from any thread; snapshots may be read without the store's lock.
#pragma once

#include "platform/Result.h"
#include "sim/qnsim/CheckCode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

struct StoredRecord
{
    std::string data;
    std::optional<std::string> key; //!< set for the records of a keyed file that were written with a key
    bool deleted = false;
};

//! What the store knows of a file version beside its records; SHOW FILE lists most of it. Dates are texts in the
//! storage manager's form DD-MON-YYYY:HH:MM:SS, or "none".
struct FileAttributes
{
    std::string name;
    std::string group;
    std::string volumeSet;
    std::string fileSet;
    bool text = false;                       //!< file system 65 (text) rather than 66 (binary)
    std::string organization = "SEQUENTIAL"; //!< KEYED and KEYSEQUENTIAL make the file keyed
    int keyLength = 8;                       //!< of a keyed file: given to the client as the negative MinRec
    int minimumLength = 0;
    int maximumLength = 0;                  //!< 0: the longest record
    int recordAttributes = 0;               //!< ATTRIBUTES, the record-format bits
    std::optional<CheckCodeType> checkCode; //!< none: the site's
    int revision = 1;
    uint32_t checkpoint = 0;
    int limit = 0;
    int atf = 0;
    int accesses = 0;
    int directRecords = 0;
    std::string vtf;        //!< NOW, NEXT, DIRECT or empty
    std::string protection; //!< the letters R, W and D
    std::string created = "none";
    std::string lastAccess = "none";
    std::string modified = "none";
    std::string backup = "none";
    std::string location; //!< the volume of the file's one extent; empty: no extent
    char level = 'F';     //!< the extent's level: F, L, S or R
    std::string descriptor = "NONE";
    std::string extentStatus = "OK";
    std::string extentMf = "none";

    bool keyed() const { return organization == "KEYED" || organization == "KEYSEQUENTIAL"; }
};

//! Sets one attribute by the name a fixture and the store's files use ("group", "last-access", ...); the text
//! says what is wrong.
std::string setFileAttribute(FileAttributes& attributes, std::string_view name, std::string_view value);

//! Whether a text is a date in the storage manager's form, or "none".
bool isStoreDate(std::string_view text);
//! The host's current time in that form.
std::string currentStoreDate();

struct FileVersion
{
    FileAttributes attributes;
    int version = 0; //!< given by the store
    std::vector<StoredRecord> records;

    uint64_t byteCount() const;
    size_t liveRecordCount() const;
    //! The attribute, or the longest record when it is 0.
    int maximumRecordLength() const;
};

using FileSnapshot = std::shared_ptr<const FileVersion>;

class FileStore
{
public:
    //! An empty folder name keeps the store in memory only.
    explicit FileStore(std::string folder = {});

    const std::string& folder() const { return m_folder; }

    //! Reads every version kept in the folder (created when missing).
    platform::Result<void> load();
    //! Puts the versions in, numbered from 1 in their order per name; every version of those names that the store
    //! held before is dropped (from the folder too).
    platform::Result<void> replaceFiles(std::vector<FileVersion> versions);

    //! A version: 0 the newest, a negative number that many versions before the newest, else the version number.
    FileSnapshot find(std::string_view name, int version = 0) const;
    //! Stores a new version of the file (the next number, taken from the newest) and returns its number.
    platform::Result<int> add(FileVersion version);
    //! Replaces the version of the same name and number, when it is still there.
    platform::Result<void> update(FileVersion version);
    //! Removes a version (as find() names it); false when there is none.
    platform::Result<bool> remove(std::string_view name, int version);

    //! Every version, by name and then by version number.
    std::vector<FileSnapshot> all() const;
    std::vector<std::string> names() const;

private:
    using Versions = std::vector<FileSnapshot>;
    static FileSnapshot pick(const Versions& versions, int version);
    platform::Result<void> save(const FileVersion& version) const;
    void unlink(const FileVersion& version) const;
    std::string pathOf(std::string_view name, int version) const;

    const std::string m_folder;
    mutable std::mutex m_lock;
    std::map<std::string, Versions, std::less<>> m_files; // guarded by m_lock; versions in ascending order
};

} // namespace qnsim
