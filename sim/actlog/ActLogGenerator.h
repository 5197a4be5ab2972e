// Made-up activity-log data for the tests and benchmarks: a record-type dictionary and records drawn from a seed,
// written either as an activity-log file (the dictionary, then each record as a header part and a body part) or
// as the writer's messages ('4' with the dictionary, then '5' with one record each).
//
// The same seed and dictionary always give the same records, so a test can write a file and messages of the same
// records and compare what the reader and the writer make of them. No Qt: the writer's tests link it too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace actloggen {

enum class FieldKind : int32_t
{
    Text = 0,
    Integer = 1,
    DateTime = 2,
};

struct FieldDef
{
    std::string name;
    int32_t type = 0; //!< kept as a number: tests write types the reader does not know
    int32_t length = 0;
};

struct TypeDef
{
    int32_t typeNumber = 0;
    std::string name;
    int32_t integer = 0; //!< the definition's third field, carried and not used
    std::vector<FieldDef> fields;
};

struct Dictionary
{
    std::string version = "2.0";
    std::vector<TypeDef> types; //!< type n is types[n - 1]
    TypeDef header;             //!< the common header: type number, SYSTEM_ID, account, user and three times
};

//! The sample dictionary: 30 record types and a header of seven fields.
Dictionary sampleDictionary();

struct Record
{
    int32_t type = 0;
    std::vector<std::string> header; //!< one value per header field; header[0] is the type number
    std::vector<std::string> body;   //!< one value per field of the type
};

//! Draws records of the dictionary's types, with log times rising from a fixed start.
class Generator
{
public:
    Generator(uint64_t seed, const Dictionary& dictionary);

    //! A record of any type of the dictionary (or of `onlyTypes` when it is not empty).
    Record next();
    //! A record of that type.
    Record next(int32_t type);
    void restrictTo(std::vector<int32_t> types) { m_onlyTypes = std::move(types); }

private:
    std::string value(const FieldDef& field);
    std::string logTime(int64_t secondsFromStart) const;

    const Dictionary& m_dictionary;
    std::mt19937_64 m_random;
    std::vector<int32_t> m_onlyTypes;
    int64_t m_clock = 0; //!< seconds since the start of the log
};

//! The text of a log time `dd-MON-yyyy hh:mm:ss`, seconds counted from 1 January 2001 00:00:00.
std::string logTimeText(int64_t secondsFrom2001);

struct FileOptions
{
    bool lineEnds = false;        //!< a CR LF run after every NUL of the records (and "\r\n\r\r\n" now and then)
    bool oversizePart = false;    //!< the body of the first record runs past 1024 bytes
    bool cutLastPart = false;     //!< the file ends in the middle of the last record's body
    bool emptyDictionary = false; //!< N = 0: the dictionary holds only the common header definition
};

//! The bytes of a dictionary as the file and the dictionary message hold them (without the message's kind byte).
std::string dictionaryFields(const Dictionary& dictionary, bool emptyDictionary = false);
//! The header part's fields, then the body part's, each run ending in NULs (and line ends when asked).
std::string recordParts(const Record& record, bool lineEnds, std::string* bodyOnly = nullptr);

//! Writes the file; returns for each record the file position of its body part.
std::vector<uint64_t> writeFile(const std::filesystem::path& path, const Dictionary& dictionary,
                                const std::vector<Record>& records, const FileOptions& options = {});

//! A file name `<prefix><yyyy><ddd><hh><mm><ss>.LOG`, or `<prefix>.LOG` when unstamped.
std::string fileName(const std::string& prefix, int year, int dayOfYear, int hour, int minute, int second,
                     bool stamped = true);

//! The writer's messages.
std::string dictionaryMessage(const Dictionary& dictionary);
std::string recordMessage(const Record& record);

//! The text of an oversized value used by the oversize option (its first field crosses the window's end).
inline constexpr size_t OversizeValueLength = 1100;

} // namespace actloggen
