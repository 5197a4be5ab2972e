// The relational-database records the browser sends and reads beside the SQL request: the 4-byte cancel record
// and database-names request, the 45-byte connect request, and bounded readers of the names reply and of an SQL
// reply's column header and values. Every reader stays within the delivered bytes; what runs past the end is cut
// at its last whole entry and said so in `note` (for the diagnostics window).
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arkadmin {

//! Status of a names reply: the console server has no working relational-database support.
inline constexpr int32_t QDNAMES_NO_DATABASES = 3;
inline constexpr size_t kNamesEntrySize = 37;
inline constexpr size_t kDatabaseNameSize = 33;
inline constexpr size_t kConnectRequestSize = 45;

//! The cancel record (type 0, 4 bytes) under the new tag.
Bytes buildCancelRecord(uint16_t formId);
//! The database-names request (type 64, 4 bytes).
Bytes buildNamesRequest(uint16_t formId);
//! The connect request (type 65, 45 bytes): operation 0, token 0, the name cut to 32 characters.
Bytes buildConnectRequest(uint16_t formId, std::string_view database);

struct DatabaseNames
{
    int32_t status = 0;
    std::vector<std::string> names;
    std::string note; //!< why fewer names were read than claimed; empty when all were read
};
//! A names reply. A count past the end is read to the last whole entry; a name without its zero ends at its field.
DatabaseNames readDatabaseNames(std::span<const uint8_t> message);

//! One column of an SQL reply's header.
struct SQLColumn
{
    int32_t number = 0;
    int32_t type = 0;
    int32_t size = 0;
    std::string name;
};

struct SQLHeader
{
    int32_t error = 0;
    int32_t columnCount = 0;
    std::vector<SQLColumn> columns;
    size_t firstValue = kSQLTextOffset; //!< offset of the first value behind the header (16 + 13 + name length each)
    std::string note;
};
//! The column header of a first or only piece; a header cut short is read to its last whole column.
SQLHeader readSQLHeader(std::span<const uint8_t> message);

//! The values of an SQL reply, read row by row across its pieces: the column position carries over from one piece
//! to the next, so that a row that spans two pieces is read whole.
class SQLValueWalker
{
public:
    //! Starts a reply with this column count (from its first piece).
    void start(int32_t columnCount);
    //! Reads the values of one piece from the offset; every completed row goes to `rows`. A value whose length runs
    //! past the end ends the piece (noted).
    void read(std::span<const uint8_t> message, size_t offset);
    //! Rows completed so far, taken by the caller.
    std::vector<std::vector<std::string>> takeRows();
    const std::string& note() const { return m_note; }

private:
    int32_t m_columns = 0;
    std::vector<std::string> m_row;
    std::vector<std::vector<std::string>> m_rows;
    std::string m_note;
};

} // namespace arkadmin
