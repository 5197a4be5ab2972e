// The table definition of the Create Table dialog without its widgets: the data types with their classes and
// limits, the column rows of its list, Add's checks, the LOB size and inline checks of the storage dialog, the
// texts the storage dialog gives back and reads again from a row, a cloned table's catalogue rows read into column
// rows, and the catalogue queries and the CREATE TABLE statement.
//
// Every name reaches the SQL text through the identifier helper and every compared value through the literal
// helper (SQLText.h); the statement is built only from rows that pass the name and default checks.
//
// No Qt; no state.
#pragma once

#include "admin/browser/CatalogueNames.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::database {

enum class TypeClass
{
    Unknown, //!< a type name not in the table (a cloned column of another type): written as it stands
    Length,  //!< the typed length between parentheses
    Fixed,   //!< a fixed byte count, written bare
    Lob,     //!< the LOB size text between parentheses
};

struct DataType
{
    std::string_view name;
    TypeClass kind = TypeClass::Unknown;
    int fixedLength = 0; //!< the Length column of a fixed type
    int maxLength = 0;   //!< the largest length of BINARY, CHARACTER (256), VARBINARY, VARCHAR (32705); 0 none
};

//! The type of the name; Unknown for any other name.
DataType dataType(std::string_view name);
//! The editor's list: the thirteen types, and BLOB and CLOB from QD 3.0; the older build's twelve (no DECIMAL).
std::vector<std::string> typeList(bool lobTypes, bool olderBuild = false);

//! One row of the column list.
struct ColumnRow
{
    std::string name;
    std::string type;
    std::string length; //!< the typed length, the fixed byte count or the LOB size text
    bool nullOK = true;
    std::string defaultValue;
    std::string lobStrategy; //!< "", "Default", "Inline", "Inline: <n>", "Inline: <n>KB", "In file"
    std::string lobStorage;  //!< "", "With table data", "With column: <c>", "In TS: <t>"
    bool operator==(const ColumnRow&) const = default;
};

//! What a check refused: the box text and the field it names.
struct Refusal
{
    std::string text;
    std::string field; //!< "name", "type", "length", "default", "lob"
};

//! The editor's values as Add reads them.
struct ColumnEntry
{
    std::string name; //!< the placeholder already read as empty
    std::string type;
    std::string length;
    bool nullOK = true;
    std::string defaultValue;
    std::string lobSize, lobStrategy, lobStorage;
};

//! Add's checks in their order, with the name and default checks of the fields; std::nullopt when all pass. The
//! older build has no LOB or DECIMAL types and checks the duplicate name after the type and length.
std::optional<Refusal> checkColumn(const ColumnEntry& entry, const std::vector<ColumnRow>& rows, bool lobTypes,
                                   bool olderBuild = false);
//! The row the entry gives (Add's step 9, and Replace).
ColumnRow rowOf(const ColumnEntry& entry, bool lobTypes);

//! Create's checks of the table name; std::nullopt when it passes.
std::optional<Refusal> checkTableName(std::string_view name);
//! The check of a row that Replace wrote without Add's checks; std::nullopt when it passes.
std::optional<Refusal> checkRow(const ColumnRow& row);

// The storage dialog.
enum class SizeUnit
{
    Bytes,
    KB,
    MB,
    GB,
};
enum class Strategy
{
    Default,
    InlineRowSize,
    InlineLimit,
    Outline,
};
enum class StoreIn
{
    TableData,
    Column,
    Tablespace,
};
struct LobOptions
{
    std::string size; //!< the number as typed
    SizeUnit sizeUnit = SizeUnit::Bytes;
    Strategy strategy = Strategy::Default;
    std::string inlineSize;
    bool inlineKB = false;
    StoreIn storeIn = StoreIn::TableData;
    std::string option; //!< the column or tablespace chosen
};
//! The size check by unit and, with the inline limit, the inline check; the box text, or std::nullopt.
std::optional<std::string> checkLobOptions(const LobOptions& options);
//! The three texts the dialog gives back: size, strategy, storage.
std::string lobSizeText(const LobOptions& options);
std::string lobStrategyText(const LobOptions& options);
std::string lobStorageText(const LobOptions& options);
//! The options a row's Length, LOB Strategy and LOB Storage texts give (LoadFromRow).
LobOptions lobOptionsOf(const ColumnRow& row);

// The catalogue.
std::string tablespacesQuery();
std::string tableNameQuery(std::string_view table, std::string_view owner);
std::string synonymNameQuery(std::string_view table, std::string_view owner);
std::string cloneColumnsQuery(std::string_view owner, std::string_view table);
//! The older build's catalogue: its tablespace table (TEMP included), and the five-column clone query.
std::string olderTablespacesQuery();
std::string olderCloneColumnsQuery(std::string_view owner, std::string_view table);
//! An older clone's source row (COL, COLTYPE, WIDTH, NULLFLAG, DFLT_VALUE): type and width as stored, Null OK only
//! for NULLFLAG "Y".
ColumnRow olderCloneRow(const std::vector<std::string>& values);

//! A clone's source row (COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX,
//! LOB_STORE_WITH, ID) as a column row. LOB texts from QD 3.0 only, the names looked up by id in the browser's
//! lists; an id not found leaves the storage text empty and says so in `note`.
ColumnRow cloneRow(const std::vector<std::string>& values, bool lobTypes, const std::string& tablespace,
                   const CatalogueNames& tablespaceNames, const CatalogueNames& columnNames, std::string& note);

//! The column clause of a row, led by one blank.
std::string columnClause(const ColumnRow& row, bool lobClauses);
//! CREATE TABLE "<owner>"."<table>" ( <columns>) TABLESPACE "<t>"[ STORAGE_MANAGER 'DICT']; the older build's
//! CREATE TABLE "<owner>"."<table>"( <columns>) TABLESPACE "<t>", never with LOB clauses or the DICT clause.
std::string createTableStatement(std::string_view owner, std::string_view table, std::string_view tablespace,
                                 const std::vector<ColumnRow>& rows, bool lobClauses, bool olderBuild = false);

} // namespace arkadmin::database
