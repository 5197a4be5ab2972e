/*
 * Writes each database of a CatalogModel as an SQLite file that holds the catalogue tables, and
 * extends a site fixture's text with the segment files the model names. checkDatabase comes before
 * any writing, because Writer dereferences its lookups of tablespaces, columns and indexes without
 * testing them. Writer then fills a new file in one transaction, and writeCatalogue renames it
 * over the target once it is closed. setSessionAccount is the one function here that changes a
 * finished file. Errors made here carry the code 0, as they belong to no single fixture line.
 */
#include "sim/qd/CatalogWriter.h"

#include "sim/qd/CatalogExtension.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace qdsim {

// It must create the tables of kCatalogTables, since catalogueTables reads their columns back from
// the database and fails on a table without any.
extern const char* const kSchemaSql; // sim/qd/schema.sql, built in

// The position gives the id: SYSCOLAUTH is 1, SYSDBAUTH is 4 and SYS_TBL_CONSTRS is 40. Moving or
// inserting a name shifts the ids after it. The length is also the highest id a fixture may not
// use, and an error text in checkDatabase spells it out as 40.
const std::array<std::string_view, 40> kCatalogTables = {
    "SYSCOLAUTH",
    "SYSCOLUMNS",
    "SYSDATATYPES",
    "SYSDBAUTH",
    "SYSDBLINKS",
    "SYSIDXSTAT",
    "SYSINDEXES",
    "SYSPACKAGE",
    "SYSPACKSTMT",
    "SYSRANGES_DATE",
    "SYSRANGES_DECIMAL",
    "SYSRANGES_DOUBLE",
    "SYSRANGES_INTEGER",
    "SYSRANGES_REAL",
    "SYSRANGES_SMALLINT",
    "SYSRANGES_TIME",
    "SYSRANGES_TIMESTAMP",
    "SYSRANGES_VARBINARY_LONG",
    "SYSRANGES_VARBINARY_SHORT",
    "SYSRANGES_VARCHAR_LONG",
    "SYSRANGES_VARCHAR_SHORT",
    "SYSQNUSERS",
    "SYSSTAT_COL",
    "SYSSTAT_HIST",
    "SYSSTAT_IDX",
    "SYSSTAT_SMATRIX",
    "SYSARKFILES",
    "SYSARKSEGMENTS",
    "SYSARKSPACES",
    "SYSSYNONYMS",
    "SYSTABAUTH",
    "SYSTABLES",
    "SYSTBLSPACES",
    "SYSTBLSTAT",
    "SYSVIEWS",
    "SYS_CHKCOL_USAGE",
    "SYS_CHK_CONSTRS",
    "SYS_KEYCOL_USAGE",
    "SYS_REF_CONSTRS",
    "SYS_TBL_CONSTRS",
};

namespace {

// Home of the catalogue's own tables, and of generated tables when there is no other place for
// them. tablespacesOf makes sure that it exists.
constexpr std::string_view kSystemTablespace = "SYSTEM";
// Owner and creator of the catalogue's own tables and of the generated ones.
constexpr std::string_view kCatalogOwner = "SYSADM";

// sqlite3_close refuses to close while statements are still open, so statements have to be
// finalized before the handle goes.
struct CloseDatabase
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

//! A bound value: a number, a text, or NULL (an empty optional text).
using Value = std::variant<int64_t, std::optional<std::string>>;

// Maps an empty text to NULL. Columns that must keep an empty text as it is are given a
// std::optional<std::string> directly instead of going through this function.
Value textOrNull(const std::string& text)
{
    return text.empty() ? std::optional<std::string>() : std::optional<std::string>(text);
}

// sqlite3_errmsg describes the latest call on the connection, so this has to be called right after
// the failure, before anything else uses the connection.
platform::Error sqliteError(sqlite3* db, std::string_view doing)
{
    return platform::Error{0, std::string(doing) + ": " + sqlite3_errmsg(db)};
}

// Runs a whole script, as the schema needs, and stops at the first statement that fails.
platform::Result<void> execute(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    // The message belongs to SQLite and is copied into the error before it is freed. The SQL is
    // cut to 80 characters, because the schema would otherwise fill the error text.
    platform::Error error{0, std::string(message ? message : "SQLite error") + " in " + sql.substr(0, 80)};
    sqlite3_free(message);
    return error;
}

//! One prepared INSERT run once per row.
class Inserter
{
public:
    //! Prepared at the first row, so that it may be made before the schema is.
    Inserter(sqlite3* db, std::string sql) : m_db(db), m_sql(std::move(sql)) {}

    // Values are bound by position, so their order and number must follow the question marks in
    // the SQL. Bindings survive sqlite3_reset: a list that is too short would silently repeat the
    // value of the row before.
    platform::Result<void> row(std::initializer_list<Value> values)
    {
        if (!m_statement) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(m_db, m_sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
                return sqliteError(m_db, "preparing " + m_sql);
            m_statement.reset(statement);
        }
        // A statement that has been stepped must be reset before SQLite accepts new bindings. On a
        // freshly prepared one this does nothing.
        sqlite3_reset(m_statement.get());
        // SQLite counts parameters from 1.
        int index = 1;
        for (const Value& value : values) {
            // SQLITE_TRANSIENT makes SQLite copy the text. The values live only for this call,
            // while the statement keeps its bindings until they are replaced.
            if (const auto* number = std::get_if<int64_t>(&value))
                sqlite3_bind_int64(m_statement.get(), index, *number);
            else if (const auto& text = std::get<std::optional<std::string>>(value))
                sqlite3_bind_text(m_statement.get(), index, text->c_str(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(m_statement.get(), index);
            ++index;
        }
        // A statement that returns no rows ends with SQLITE_DONE at its first step. One that
        // yields a row would be taken for a failure, so only INSERT, UPDATE and the like fit here.
        if (sqlite3_step(m_statement.get()) != SQLITE_DONE)
            return sqliteError(m_db, m_sql);
        return {};
    }

private:
    sqlite3* m_db;
    std::string m_sql;
    StatementHandle m_statement;
};

platform::Error modelError(std::string_view database, std::string text)
{
    return platform::Error{0, "database " + std::string(database) + ": " + std::move(text)};
}

// The database's tablespaces with SYSTEM (id 1) when the fixture has none of that name.
std::vector<Tablespace> tablespacesOf(const Database& database)
{
    // Works on a copy, and checkDatabase and Writer both call it, so they see the same list. If
    // the fixture gives id 1 to another tablespace and has no SYSTEM, the added entry clashes with
    // it and checkDatabase reports the id as given twice.
    std::vector<Tablespace> tablespaces = database.tablespaces;
    const bool hasSystem = std::any_of(tablespaces.begin(), tablespaces.end(),
                                       [](const Tablespace& t) { return t.name == kSystemTablespace; });
    if (!hasSystem)
        tablespaces.insert(tablespaces.begin(), Tablespace{1, std::string(kSystemTablespace), 1});
    return tablespaces;
}

// Names are compared exactly. checkDatabase and checkTable test the result; Writer dereferences it
// and depends on those tests.
std::optional<int64_t> idOfTablespace(const std::vector<Tablespace>& tablespaces, std::string_view name)
{
    for (const Tablespace& tablespace : tablespaces)
        if (tablespace.name == name)
            return tablespace.id;
    return std::nullopt;
}

// The id is the position counted from 1, the same number that userTable writes for the column:
// with columns A, B, C the name C gives 3.
std::optional<int64_t> idOfColumn(const Table& table, std::string_view name)
{
    for (size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].name == name)
            return static_cast<int64_t>(i + 1);
    return std::nullopt;
}

// Index names are unique only within their table, so the search needs the table. The pointer leads
// into table.indexes.
const Index* findIndex(const Table& table, std::string_view name)
{
    for (const Index& index : table.indexes)
        if (index.name == name)
            return &index;
    return nullptr;
}

// Checks what one table refers to, so that the writer's lookups cannot come back empty. The sets
// of seen names serve to find duplicates, and the set of segments is also what files and ranges
// are checked against, so it has to be filled first.
platform::Result<void> checkTable(const Database& database, const std::vector<Tablespace>& tablespaces,
                                  const Table& table)
{
    const std::string what = "table " + table.owner + "." + table.name;
    if (!idOfTablespace(tablespaces, table.tablespace))
        return modelError(database.name, what + " names the unknown tablespace " + table.tablespace);
    std::set<std::string> columns;
    for (const Column& column : table.columns) {
        if (!columns.insert(column.name).second)
            return modelError(database.name, what + " has the column " + column.name + " twice");
        if (!column.lobTablespace.empty() && !idOfTablespace(tablespaces, column.lobTablespace))
            return modelError(database.name, what + " stores a LOB in the unknown tablespace " + column.lobTablespace);
        // Searches the whole table and not just the columns seen so far, so a LOB may be stored
        // with a column that comes later.
        if (!column.lobStoreWith.empty() && !idOfColumn(table, column.lobStoreWith))
            return modelError(database.name, what + " stores a LOB with the unknown column " + column.lobStoreWith);
    }
    std::set<std::string> indexes;
    for (const Index& index : table.indexes) {
        if (!indexes.insert(index.name).second)
            return modelError(database.name, what + " has the index " + index.name + " twice");
        if (!index.tablespace.empty() && !idOfTablespace(tablespaces, index.tablespace))
            return modelError(database.name,
                              "index " + index.name + " names the unknown tablespace " + index.tablespace);
        for (const std::string& column : index.columns)
            if (!idOfColumn(table, column))
                return modelError(database.name, "index " + index.name + " names the unknown column " + column);
    }
    // Segment ids are unique within a table only; two tables may both have a segment 1.
    std::set<int64_t> segments;
    for (const Segment& segment : table.segments)
        if (!segments.insert(segment.id).second)
            return modelError(database.name, what + " has the segment " + std::to_string(segment.id) + " twice");
    for (const SegmentFile& file : table.files) {
        if (!segments.contains(file.segment))
            return modelError(database.name,
                              "file " + file.name + " names the unknown segment " + std::to_string(file.segment));
        if (!file.index.empty() && !findIndex(table, file.index))
            return modelError(database.name, "file " + file.name + " names the unknown index " + file.index);
    }
    for (const RangeRow& range : table.ranges) {
        // Range rows need an index of method R, so a B or H index of that name is refused like a
        // missing one.
        const Index* index = findIndex(table, range.index);
        if (!index || index->method != "R")
            return modelError(database.name, "a range row names " + range.index + ", which is no range index");
        if (!segments.contains(range.segment))
            return modelError(database.name, "a range row names the unknown segment " + std::to_string(range.segment));
    }
    return {};
}

// Checks one database by itself and reports the first problem found. The tablespaces come first,
// since checkTable and the loops at the end look names up in them.
platform::Result<void> checkDatabase(const Database& database)
{
    const std::vector<Tablespace> tablespaces = tablespacesOf(database);
    std::set<int64_t> tablespaceIds;
    std::set<std::string> tablespaceNames;
    for (const Tablespace& tablespace : tablespaces)
        if (!tablespaceIds.insert(tablespace.id).second || !tablespaceNames.insert(tablespace.name).second)
            return modelError(database.name, "tablespace " + tablespace.name + " or its id " +
                                                 std::to_string(tablespace.id) + " is given twice");
    // Tables and indexes share one id space: a SYSARKFILES row names either by its id. The catalogue's own
    // tables take the ids from 1 to 40.
    std::set<int64_t> objectIds;
    // Owner and name together make a table unique, so two owners may each have a table of the same
    // name.
    std::set<std::pair<std::string, std::string>> tableNames;
    for (const Table& table : database.tables) {
        // The bound is tested first, so ids up to 40 are refused and 41 is the lowest a fixture
        // can use. An index with the id of an earlier table or index fails in the same way, as
        // both kinds go into one set.
        if (table.id <= static_cast<int64_t>(kCatalogTables.size()) || !objectIds.insert(table.id).second)
            return modelError(database.name, "table " + table.name + " has an id (" + std::to_string(table.id) +
                                                 ") of another object or of the catalogue's own tables (1 to 40)");
        if (!tableNames.insert({table.owner, table.name}).second)
            return modelError(database.name, "table " + table.owner + "." + table.name + " is given twice");
        for (const Index& index : table.indexes)
            if (index.id <= static_cast<int64_t>(kCatalogTables.size()) || !objectIds.insert(index.id).second)
                return modelError(database.name, "index " + index.name + " has an id (" + std::to_string(index.id) +
                                                     ") of another object or of the catalogue's own tables");
        HG_TRY(checkTable(database, tablespaces, table));
    }
    for (const Subspace& row : database.subspaces)
        if (!idOfTablespace(tablespaces, row.tablespace))
            return modelError(database.name, "a subspace of the unknown tablespace " + row.tablespace);
    for (const AccountTablespace& row : database.accountTablespaces)
        if (!idOfTablespace(tablespaces, row.tablespace))
            return modelError(database.name,
                              "account " + row.account + " defaults to the unknown tablespace " + row.tablespace);
    return {};
}

// The manager's type of a catalogue column as SQLite declares it.
std::pair<std::string, std::string> catalogueColumnType(std::string_view declared)
{
    // The declared type is compared as an exact text. REAL becomes DOUBLE with width 8, and
    // whatever is not listed, such as TEXT, becomes VARCHAR with width 128.
    if (declared == "INTEGER")
        return {"INTEGER", "4"};
    if (declared == "REAL")
        return {"DOUBLE", "8"};
    if (declared == "BLOB")
        return {"VARBINARY", "254"};
    return {"VARCHAR", "128"};
}

// Writes one checked database into an open, empty SQLite file. It borrows the connection and the
// model, which both have to outlive it. The rows of SYSTABLES and SYSCOLUMNS come from three
// places (the catalogue itself, the fixture, the generated tables) and share the two member
// statements.
class Writer
{
public:
    Writer(sqlite3* db, const Database& database)
        : m_db(db), m_database(database), m_tablespaces(tablespacesOf(database))
    {
    }

    platform::Result<void> write()
    {
        // One transaction covers the schema and the rows; without it SQLite would commit after
        // each statement, which is far slower. On failure the method returns without COMMIT, and
        // closing the connection drops the work.
        HG_TRY(execute(m_db, "BEGIN"));
        // Has to come before the rows, as the INSERT statements are prepared against these tables
        // and catalogueTables reads their columns.
        HG_TRY(execute(m_db, kSchemaSql));
        HG_TRY(settings());
        HG_TRY(tablespaces());
        HG_TRY(subspaces());
        HG_TRY(catalogueTables());
        for (const Table& table : m_database.tables)
            HG_TRY(userTable(table));
        HG_TRY(scaledTables());
        HG_TRY(views());
        HG_TRY(synonyms());
        HG_TRY(authorities());
        return execute(m_db, "COMMIT");
    }

private:
    // Creates the single ACCOUNT row that setSessionAccount later updates; without it that
    // function fails.
    platform::Result<void> settings()
    {
        Inserter insert(m_db, "INSERT INTO QD_SETTINGS (NAME, VALUE) VALUES (?, ?)");
        return insert.row({std::optional<std::string>("ACCOUNT"), std::optional<std::string>(m_database.account)});
    }

    platform::Result<void> tablespaces()
    {
        Inserter insert(m_db, "INSERT INTO SYSTBLSPACES (ID, TSNAME, NUM_SUBSPACES) VALUES (?, ?, ?)");
        // Goes through the completed list and not the model's own, so an added SYSTEM gets its row
        // too.
        for (const Tablespace& tablespace : m_tablespaces)
            HG_TRY(insert.row({tablespace.id, std::optional<std::string>(tablespace.name), tablespace.subspaces}));
        return {};
    }

    platform::Result<void> subspaces()
    {
        Inserter insert(m_db, "INSERT INTO SYSARKSPACES (TSID, TSSUBSPACE_NUM, TSOBJECT_TYPE, TSVSET, TSFSET, TSVTF, "
                              "TSATF, TSEDC, TSGROUP, TSMAX_EXT_SIZE, TSHOLD, TSHOLD_SPECIAL) VALUES (?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?)");
        for (const Subspace& row : m_database.subspaces) {
            // Texts are stored as given here, so an empty one stays an empty text and does not
            // become NULL.
            const auto text = [](const std::string& value) { return std::optional<std::string>(value); };
            HG_TRY(insert.row({*idOfTablespace(m_tablespaces, row.tablespace), row.number, text(row.objectType),
                               text(row.vset), text(row.fset), text(row.vtf), text(row.atf), text(row.edc),
                               text(row.group), row.maxExtentSize, row.hold, row.holdSpecial}));
        }
        return {};
    }

    // The arguments come in another order than the columns: the statement takes name, creator,
    // owner. Swapping owner and creator would compile without a warning, as both are strings.
    platform::Result<void> tableRow(int64_t id, const std::string& owner, const std::string& name,
                                    const std::string& creator, int64_t tablespace)
    {
        return m_tables.row({textOrNull(name), textOrNull(creator), textOrNull(owner), std::optional<std::string>("T"),
                             tablespace, id});
    }

    // The LOB tablespace and the partner column come as separate arguments because the Column
    // holds their names, while the table stores ids. Empty texts, which stand for none, become
    // NULL.
    platform::Result<void> columnRow(int64_t tableId, const std::string& owner, const std::string& table,
                                     int64_t columnId, const Column& column, const std::string& lobTablespace,
                                     const std::string& storeWith)
    {
        return m_columns.row({textOrNull(column.name), textOrNull(table), textOrNull(owner), textOrNull(column.type),
                              textOrNull(column.scale), textOrNull(column.width), textOrNull(column.nullFlag),
                              textOrNull(column.defaultValue), textOrNull(lobTablespace),
                              textOrNull(column.lobInlineMax), textOrNull(storeWith), columnId, tableId});
    }

    // The catalogue's own tables, ids 1 to 40, with their columns as the schema declares them.
    platform::Result<void> catalogueTables()
    {
        // The dereference holds because tablespacesOf adds SYSTEM where the fixture lacks it. A
        // fixture may give SYSTEM another id than 1, so the id is looked up.
        const int64_t system = *idOfTablespace(m_tablespaces, kSystemTablespace);
        const std::string owner(kCatalogOwner);
        for (size_t i = 0; i < kCatalogTables.size(); ++i) {
            const std::string name(kCatalogTables[i]);
            const auto tableId = static_cast<int64_t>(i + 1);
            HG_TRY(tableRow(tableId, owner, name, owner, system));
            sqlite3_stmt* raw = nullptr;
            const std::string pragma = "PRAGMA table_info(" + name + ")";
            if (sqlite3_prepare_v2(m_db, pragma.c_str(), -1, &raw, nullptr) != SQLITE_OK)
                return sqliteError(m_db, pragma);
            StatementHandle info(raw);
            int64_t columnId = 0;
            while (sqlite3_step(info.get()) == SQLITE_ROW) {
                const auto text = [&](int at) {
                    // The pointer is valid only until the next step or conversion, so the text is
                    // copied at once; NULL gives an empty text.
                    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), at));
                    return std::string(value ? value : "");
                };
                const auto [type, width] = catalogueColumnType(text(2));
                Column column;
                column.name = text(1);
                column.type = type;
                column.width = width;
                column.scale = "0";
                column.nullFlag = sqlite3_column_int(info.get(), 3) ? "N" : "Y";
                HG_TRY(columnRow(tableId, owner, name, ++columnId, column, {}, {}));
            }
            if (columnId == 0)
                return modelError(m_database.name, "the schema has no table " + name);
        }
        return {};
    }

    // Writes a table with all that hangs on it. The dereferenced lookups here and in indexes and
    // segments rely on checkTable having accepted the table.
    platform::Result<void> userTable(const Table& table)
    {
        const int64_t tablespace = *idOfTablespace(m_tablespaces, table.tablespace);
        HG_TRY(tableRow(table.id, table.owner, table.name, table.creator, tablespace));
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const Column& column = table.columns[i];
            // columnRow takes a text, so the id is written in decimal: a LOB tablespace with id 7
            // becomes "7". No name gives an empty text and so NULL.
            const std::string lobTablespace =
                column.lobTablespace.empty() ? std::string()
                                             : std::to_string(*idOfTablespace(m_tablespaces, column.lobTablespace));
            const std::string storeWith =
                column.lobStoreWith.empty() ? std::string() : std::to_string(*idOfColumn(table, column.lobStoreWith));
            HG_TRY(columnRow(table.id, table.owner, table.name, static_cast<int64_t>(i + 1), column, lobTablespace,
                             storeWith));
        }
        HG_TRY(indexes(table, tablespace));
        return segments(table);
    }

    // An index takes one row per column, all with the same id: columns=A,B gives A with IDXSEQ 0
    // and B with IDXSEQ 1. The table's owner and tablespace step in where the index names none.
    platform::Result<void> indexes(const Table& table, int64_t tableTablespace)
    {
        Inserter insert(m_db,
                        "INSERT INTO SYSINDEXES (IDXNAME, IDXOWNER, IDXMETHOD, IDXTYPE, IDXCOMPRESS, TSID, "
                        "IDXORDER, COLNAME, IDXSEQ, TBL, TBLOWNER, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Index& index : table.indexes) {
            const int64_t tablespace =
                index.tablespace.empty() ? tableTablespace : *idOfTablespace(m_tablespaces, index.tablespace);
            const std::string owner = index.owner.empty() ? table.owner : index.owner;
            for (size_t seq = 0; seq < index.columns.size(); ++seq)
                HG_TRY(insert.row({textOrNull(index.name), textOrNull(owner), textOrNull(index.method),
                                   textOrNull(index.type), textOrNull(index.compress), tablespace,
                                   textOrNull(index.order), textOrNull(index.columns[seq]), static_cast<int64_t>(seq),
                                   textOrNull(table.name), textOrNull(table.owner), index.id}));
        }
        return {};
    }

    // Each segment goes into two tables, SYSARKSEGMENTS and SYSQNTSEGMENTS. They order their
    // columns differently and only the first has a load time, so a new segment field has to be
    // placed in both statements with care.
    platform::Result<void> segments(const Table& table)
    {
        Inserter segment(m_db, "INSERT INTO SYSARKSEGMENTS (SEGMENT_TAG, LOAD_CONF_TIME, ROW_COUNT, INVALID_FLAG, "
                               "INVALID_TIME, SEGID, TBLID) VALUES (?, ?, ?, ?, ?, ?, ?)");
        Inserter older(m_db, "INSERT INTO SYSQNTSEGMENTS (SEGID, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGMENT_TAG, "
                             "TBLID) VALUES (?, ?, ?, ?, ?, ?)");
        for (const Segment& row : table.segments) {
            const std::string flag = row.invalid ? "Y" : "N";
            HG_TRY(segment.row({textOrNull(row.tag), textOrNull(row.loaded), row.rows, textOrNull(flag),
                                textOrNull(row.invalidTime), row.id, table.id}));
            HG_TRY(older.row(
                {row.id, row.rows, textOrNull(flag), textOrNull(row.invalidTime), textOrNull(row.tag), table.id}));
        }
        Inserter file(m_db,
                      "INSERT INTO SYSARKFILES (FILENAME, GROUPID, ID, OBJECT_TYPE, SEGID) VALUES (?, ?, ?, ?, ?)");
        for (const SegmentFile& row : table.files) {
            // A file row points at either a table or an index through one ID column, which is why
            // checkDatabase keeps their ids apart. The file's size, vset and fset are not stored
            // here; siteWithSegmentFiles uses them.
            const int64_t id = row.index.empty() ? table.id : findIndex(table, row.index)->id;
            HG_TRY(
                file.row({textOrNull(row.name), textOrNull(row.group), id, textOrNull(row.objectType), row.segment}));
        }
        for (const RangeRow& row : table.ranges) {
            // A table name cannot be bound, so the type is joined to the SQL and each row gets its
            // own statement. The fixture parser admits only the twelve types for which
            // kCatalogTables has a table. COLSEQ is always 0.
            Inserter range(m_db, "INSERT INTO SYSRANGES_" + row.type +
                                     " (IDXID, SEGID, COLSEQ, LOWVAL, HIVAL) VALUES (?, ?, 0, ?, ?)");
            HG_TRY(
                range.row({findIndex(table, row.index)->id, row.segment, textOrNull(row.low), textOrNull(row.high)}));
        }
        return {};
    }

    // Tables SCALE_T<n> after the highest id of the fixture, in the first tablespace that is not SYSTEM.
    platform::Result<void> scaledTables()
    {
        if (m_database.scale.tables == 0 && m_database.scale.accounts == 0)
            return {};
        // Starts at the last id of the catalogue's own tables and rises to the highest of the
        // model. With a table 101 and an index 205 the first generated table gets 206; without any
        // tables it gets 41. Index ids have to count as well, since they share the id space.
        int64_t nextId = static_cast<int64_t>(kCatalogTables.size());
        for (const Table& table : m_database.tables) {
            nextId = std::max(nextId, table.id);
            for (const Index& index : table.indexes)
                nextId = std::max(nextId, index.id);
        }
        int64_t tablespace = *idOfTablespace(m_tablespaces, kSystemTablespace);
        // TEMP is passed over as well as SYSTEM. When nothing else exists, the generated tables
        // stay in SYSTEM.
        for (const Tablespace& candidate : m_tablespaces)
            if (candidate.name != kSystemTablespace && candidate.name != "TEMP") {
                tablespace = candidate.id;
                break;
            }
        const std::string owner(kCatalogOwner);
        for (int64_t n = 1; n <= m_database.scale.tables; ++n) {
            const std::string name = "SCALE_T" + std::to_string(n);
            const int64_t id = ++nextId;
            HG_TRY(tableRow(id, owner, name, owner, tablespace));
            // Each generated column is a nullable INTEGER, as the default nullFlag of Column is Y.
            // The parser has made sure that there is at least one.
            for (int64_t c = 1; c <= m_database.scale.columnsPerTable; ++c) {
                Column column;
                column.name = "C" + std::to_string(c);
                column.type = "INTEGER";
                column.width = "4";
                column.scale = "0";
                HG_TRY(columnRow(id, owner, name, c, column, {}, {}));
            }
        }
        Inserter authority(m_db,
                           "INSERT INTO QD_DBAUTH_ROWS (GRANTEE, DBA_ACC, RES_ACC, SCAN_ACC) VALUES (?, ' ', 'y', "
                           "' ')");
        // Accounts are counted apart from tables, so a scale line may ask for accounts alone. They
        // get the resource flag, but neither dba nor scan.
        for (int64_t n = 1; n <= m_database.scale.accounts; ++n)
            HG_TRY(authority.row({std::optional<std::string>("SCALE_A" + std::to_string(n))}));
        return {};
    }

    // The lines of a view are numbered from 0 in the order the parser joined them: three view
    // lines of one name give SEQ 0, 1 and 2.
    platform::Result<void> views()
    {
        Inserter insert(m_db, "INSERT INTO SYSVIEWS (VIEWNAME, OWNER, CREATOR, VIEWTEXT, SEQ) VALUES (?, ?, ?, ?, ?)");
        for (const View& view : m_database.views)
            for (size_t seq = 0; seq < view.texts.size(); ++seq)
                HG_TRY(insert.row({textOrNull(view.name), textOrNull(view.owner), textOrNull(view.creator),
                                   textOrNull(view.texts[seq]), static_cast<int64_t>(seq)}));
        return {};
    }

    platform::Result<void> synonyms()
    {
        Inserter insert(m_db, "INSERT INTO SYSSYNONYMS (SNAME, SOWNER, CREATOR, TBL, TBLOWNER, ISPUBLIC) VALUES (?, ?, "
                              "?, ?, ?, ?)");
        for (const Synonym& synonym : m_database.synonyms)
            HG_TRY(insert.row({textOrNull(synonym.name), textOrNull(synonym.owner), textOrNull(synonym.creator),
                               textOrNull(synonym.object), textOrNull(synonym.objectOwner),
                               std::optional<std::string>(synonym.isPublic ? "1" : "0")}));
        return {};
    }

    // Names go through textOrNull, but the flags are stored as they are: a blank means not held
    // and must not turn into NULL.
    platform::Result<void> authorities()
    {
        Inserter database(m_db, "INSERT INTO QD_DBAUTH_ROWS (GRANTEE, DBA_ACC, RES_ACC, SCAN_ACC) VALUES (?, ?, ?, ?)");
        for (const DatabaseAuthority& row : m_database.databaseAuthorities)
            HG_TRY(database.row({textOrNull(row.grantee), std::optional<std::string>(row.dba),
                                 std::optional<std::string>(row.resource), std::optional<std::string>(row.scan)}));
        Inserter object(m_db, "INSERT INTO SYSTABAUTH (GRANTEE, GRANTOR, TBL, TBLOWNER, DEL, NDX, INS, SEL, UPD) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const ObjectAuthority& row : m_database.objectAuthorities)
            HG_TRY(object.row({textOrNull(row.grantee), textOrNull(row.grantor), textOrNull(row.table),
                               textOrNull(row.owner), std::optional<std::string>(row.del),
                               std::optional<std::string>(row.ndx), std::optional<std::string>(row.ins),
                               std::optional<std::string>(row.sel), std::optional<std::string>(row.upd)}));
        Inserter users(m_db, "INSERT INTO SYSQNUSERS (ACCOUNTID, DEFAULT_TS) VALUES (?, ?)");
        // DEFAULT_TS keeps the tablespace's name and not its id, unlike the other tables.
        // checkDatabase has still made sure that the name exists.
        for (const AccountTablespace& row : m_database.accountTablespaces)
            HG_TRY(users.row({textOrNull(row.account), textOrNull(row.tablespace)}));
        return {};
    }

    // Borrowed from the caller, who closes it. It has to be declared before the two Inserters
    // below, whose initializers read it.
    sqlite3* m_db;
    const Database& m_database;
    std::vector<Tablespace> m_tablespaces;
    // These two are made before the schema exists. That works because Inserter prepares its SQL
    // only at the first row, which comes after write has run the schema.
    Inserter m_tables{m_db,
                      "INSERT INTO SYSTABLES (TBL, CREATOR, OWNER, TBLTYPE, TBLSPACEID, ID) VALUES (?, ?, ?, ?, ?, "
                      "?)"};
    Inserter m_columns{m_db, "INSERT INTO SYSCOLUMNS (COL, TBL, OWNER, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, "
                             "LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH, ID, TBLID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?, ?)"};
};

platform::Result<DatabaseHandle> openCatalogue(const std::filesystem::path& file, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // Owned before the result is looked at, because SQLite usually hands out a connection even
    // when opening fails, and that one has to be closed too. It is null only when there was no
    // memory for it.
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK)
        return platform::Error{0, "cannot open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "no memory")};
    // SQLite keeps added functions per connection and not in the file, so this is repeated at each
    // opening.
    if (registerCatalogueFunctions(db.get()) != SQLITE_OK)
        return sqliteError(db.get(), "registering the catalogue functions");
    return db;
}

} // namespace

// Checks without writing anything and stops at the first database with a problem.
platform::Result<void> checkCatalogModel(const CatalogModel& model)
{
    for (const Database& database : model.databases)
        HG_TRY(checkDatabase(database));
    return {};
}

platform::Result<void> writeCatalogue(const Database& database, const std::filesystem::path& file)
{
    // Checked again even when writeCatalogues has done so, as this function can be called by
    // itself and Writer depends on it.
    HG_TRY(checkDatabase(database));
    // Written beside the target and renamed over it, so that a failure leaves no partial catalogue.
    std::filesystem::path partial = file;
    // Appended to the whole name, so the file lies in the target's folder and the rename stays
    // within one file system.
    partial += ".partial";
    std::error_code ignored;
    // A leftover of an interrupted run would be opened with its old tables in it, as
    // SQLITE_OPEN_CREATE does not empty an existing file. A missing file is no error here.
    std::filesystem::remove(partial, ignored);
    // The lambda lets any failure leave early and still reach the removal below. The handle is
    // local to it, so the connection is closed by the time the file is renamed or removed.
    platform::Result<void> written = [&]() -> platform::Result<void> {
        auto db = openCatalogue(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!db)
            return db.error();
        // The Writer is a temporary, so its statements are finalized by the end of this line; open
        // ones would make the close below fail.
        HG_TRY(Writer(db->get(), database).write());
        // Closed by hand so that a failure is seen, which the deleter would drop. release gives up
        // ownership first, so that the handle does not close it a second time.
        if (sqlite3_close(db->release()) != SQLITE_OK)
            return platform::Error{0, "cannot close " + partial.string()};
        return {};
    }();
    if (written) {
        std::error_code renamed;
        std::filesystem::rename(partial, file, renamed);
        if (renamed)
            written = platform::Error{0, "cannot rename " + partial.string() + ": " + renamed.message()};
    }
    // Covers a failed write as well as a failed rename. The outcome of the removal is ignored, so
    // that the caller gets the first error.
    if (!written)
        std::filesystem::remove(partial, ignored);
    return written;
}

platform::Result<void> writeCatalogues(const CatalogModel& model, const std::filesystem::path& folder)
{
    // The whole model is checked before the first file is written, so a mistake in the second
    // database does not leave the first one replaced. A write error later on does leave the files
    // written before it.
    HG_TRY(checkCatalogModel(model));
    for (const Database& database : model.databases)
        HG_TRY(writeCatalogue(database, catalogueFileOf((folder / database.name).string())));
    return {};
}

platform::Result<void> setSessionAccount(const std::filesystem::path& catalogue, std::string_view account)
{
    // Opened without the create flag, so a missing file is an error and no empty database appears
    // in its place.
    auto db = openCatalogue(catalogue, SQLITE_OPEN_READWRITE);
    if (!db)
        return db.error();
    // Inserter runs any statement that returns no rows, so it serves for the UPDATE too. With no
    // transaction open, the change is committed as soon as the row is done.
    Inserter update(db->get(), "UPDATE QD_SETTINGS SET VALUE = ? WHERE NAME = 'ACCOUNT'");
    HG_TRY(update.row({std::optional<std::string>(std::string(account))}));
    // An UPDATE that matches nothing still succeeds in SQLite, so the number of changed rows tells
    // whether the setting was there. Setting the same account again counts as a change and passes.
    if (sqlite3_changes(db->get()) != 1)
        return platform::Error{0, catalogue.string() + " has no account setting"};
    return {};
}

// Returns the site text with a section added for each segment file of the model that the text does
// not have yet. The given text comes first and unchanged, apart from a newline at its end when it
// lacks one.
std::string siteWithSegmentFiles(std::string_view siteFixture, const CatalogModel& model)
{
    std::string site(siteFixture);
    if (!site.empty() && site.back() != '\n')
        site += '\n';
    // File ids of their own, clear of the sample's (which stay below 1000).
    int64_t fid = 1000;
    for (const Database& database : model.databases)
        for (const Table& table : database.tables)
            for (const SegmentFile& file : table.files) {
                // Quotes in the name are doubled for the header: a"b becomes a""b.
                std::string quoted;
                for (const char c : file.name)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                const std::string header = "[file \"" + quoted + "\"]";
                // Counted before the test, so a file that is skipped still uses up its id. Ids
                // thus depend only on the order in the model: the second file gets 1002 whether or
                // not the first was already in the site.
                ++fid;
                // Searches the sections added so far too, so a file name that occurs twice in the
                // model gets one section, from its first mention. The quotes and brackets belong
                // to the search text, so a longer name that contains this one does not match.
                if (site.find(header) != std::string::npos)
                    continue;
                // The size is written twice, for the version and for its single extent, and the
                // two have to agree. The times are fixed texts, so the same input gives the same
                // output.
                site += "\n" + header + "\nGROUP = " + file.group + "\nVSET = " + file.vset + "\nFSET = " + file.fset +
                        "\nFID = " + std::to_string(fid) + ".1\n\n[version]\nSIZE = " + std::to_string(file.size) +
                        "\nDATE = 10-NOV-2026 02:00:00\nMODIFIED_FILE = 10-NOV-2026 02:00:00\nRETENTION = 30\n"
                        "ORGANIZATION = ARKELON\nSTATUS = NORMAL\nDESCRIPTOR = (RESIDENT)\nLASTACCESS = none\n\n"
                        "[extent]\nEXTENT_NUMBER = 1\nEXTENT_DATE = 10-NOV-2026 02:00:00\nEXTENT_REVISION = 1\n"
                        "EXTENT_SIZE = " +
                        std::to_string(file.size) + "\nEXTENT_LOCATION = MIA001:B\nEXTENT_STATUS = (LAST)\n";
            }
    return site;
}

} // namespace qdsim
