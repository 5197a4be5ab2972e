// The statement texts that create a table and its indexes again from their catalogue rows: the DDL export's file
// text and the table copy's statements. Names between double quotes have their inner `"` doubled, a default its
// `'`; a column type from the catalogue must be letters, digits, blanks and "_", a width, scale or inline size
// digits, else the column is refused (std::nullopt) and nothing is written or sent for the table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! One row of a table's column query: COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX,
//! LOB_STORE_WITH (and ID, unused).
struct ColumnDefinition
{
    std::string name, type, scale, width, nullFlag, defaultValue, lobTablespaceId, lobInlineMax, lobStoreWith;
    static ColumnDefinition fromRow(const std::vector<std::string>& row);
};

//! How the LOB clauses are written: none in the older build or below relational-manager release 3.0; the names
//! the LOB columns refer to by id, looked up by the caller.
struct LobClauses
{
    bool written = false;
    std::string tableTablespace;
    //! The tablespace name of the column's LOB_TSID and the column name of its LOB_STORE_WITH (empty: none).
    std::string tablespaceName, storeWithName;
};

//! The column's text: the quoted name, the type and size, NOT NULL, DEFAULT and the LOB clauses; std::nullopt when
//! the type, width, scale or inline size is outside the rules.
std::optional<std::string> columnClause(const ColumnDefinition& column, const LobClauses& lob);

//! The DDL file's beginning up to the first column: the comment line with the date and time, an empty line, the
//! CREATE TABLE line and the opening parenthesis.
std::string ddlTableStart(std::string_view owner, std::string_view table, std::string_view dateTime);
//! A column of the DDL file: a tab, the clause, ", " and the line end.
std::string ddlColumnLine(const std::string& clause);
//! The DDL file's end: the text cut before its last "," and the tablespace clause; STORAGE_MANAGER for SYSTEM unless
//! the older build writes none.
std::string ddlTableEnd(std::string text, std::string_view tablespace, bool storageManager);

//! The copy's CREATE TABLE from its columns' clauses, the owner written bare (std::nullopt unless it is a plain
//! identifier).
std::optional<std::string> copyTableStatement(std::string_view owner, std::string_view table,
                                              const std::vector<std::string>& clauses, std::string_view tablespace);

//! The CREATE ... INDEX head of an index of method "B" (value), "H" (hash) or another (range).
std::string indexHead(std::string_view method, std::string_view index);

//! The index statements of the DDL export, built from the rows IDXNAME, TBL, COLNAME, IDXMETHOD, IDXSEQ, TSID,
//! TSNAME in index and sequence order, over any number of pieces: every row whose index differs from the last row's
//! starts a statement.
class IndexDDLBuilder
{
public:
    explicit IndexDDLBuilder(std::string owner) : m_owner(std::move(owner)) {}
    //! Adds a row; a statement it completes goes to `done`.
    void add(const std::vector<std::string>& row, std::vector<std::string>& done);
    //! The pending statement completed (none when no row came).
    std::optional<std::string> finish();

private:
    std::string m_owner;
    std::optional<std::string> m_index;
    std::string m_text, m_tablespace;
};

//! The copy's CREATE INDEX from the source index's column rows (COLNAME first), the owner written bare.
std::optional<std::string> copyIndexStatement(std::string_view method, std::string_view newName, std::string_view owner,
                                              std::string_view table, const std::vector<std::string>& columns,
                                              std::string_view tablespace);

//! A table name that may name a file in the chosen folder: not "." or "..", without "/", NUL or control characters.
bool safeFileStem(std::string_view name);

} // namespace arkadmin
