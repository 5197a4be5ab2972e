// The statement texts of the writer and the literal rules inside them, for the database the worker is connected
// to. SQL Server (and any database that names itself otherwise) gets the T-SQL texts; SQLite and PostgreSQL get
// the same statements in their own syntax: no QUOTED_IDENTIFIER wrappers and no database prefix, the table name
// in double quotes, an index named per table, duplicates skipped by the insert itself, ISO date values.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace actlog2 {

enum class Dialect
{
    SQLServer,
    SQLite,
    PostgreSQL,
};

//! By the name the driver reports for the database system.
Dialect dialectOf(std::string_view dbmsName);

//! Whether the database compares table names with letter case (PostgreSQL's quoted names) or without.
bool tableNamesMatch(Dialect dialect, std::string_view existing, std::string_view wanted);

// Literals.
std::string columnName(std::string_view name);    //!< "name", '"' doubled
std::string stringLiteral(std::string_view text); //!< 'text', '\'' doubled
std::string tableName(Dialect dialect, std::string_view name);
//! "<db>.." for SQL Server (a regular identifier bare, any other name in [ ] with ']' doubled); empty otherwise.
std::string databasePrefix(Dialect dialect, std::string_view databaseName);

//! The column type of a field.
std::string ColumnType(Dialect dialect, int32_t fieldType, int32_t length);
//! True when the database would take a column of that type (SQLite takes any type name, so the writer checks).
bool knownColumnType(int32_t fieldType);

//! A log time dd-MON-yyyy hh:mm:ss as SQL Server reads it, month/day/year: 08-SEP-1999 14:33:25 gives
//! 9/08/1999 14:33:25. An unknown month name gives 12.
std::string ConvertDate(std::string_view logTime);
//! The same parts as yyyy-mm-dd time for SQLite and PostgreSQL: 1999-09-08 14:33:25.
std::string ConvertDateIso(std::string_view logTime);

//! One field of a definition, as the statements need it.
struct ColumnField
{
    std::string name;
    int32_t type = 0;
    int32_t length = 0;
};

//! A value that cannot go into a statement (an integer field whose text is not a whole number).
class StatementError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! A row value by its field type: text quoted, a whole number bare (empty as 0), a date-time converted and quoted
//! or NULL for no time, any other type quoted.
std::string rowValue(Dialect dialect, int32_t fieldType, std::string_view value);

struct TableShape
{
    std::string databaseName;
    std::string name;
    std::vector<ColumnField> header; //!< the common header definition's fields, record-type number first
    std::vector<ColumnField> fields; //!< the record type's fields
};

std::string createTableText(Dialect dialect, const TableShape& table);
std::string createIndexText(Dialect dialect, const TableShape& table);
//! `headerValues` and `values` line up with the shape's fields.
std::string insertText(Dialect dialect, const TableShape& table, int32_t seqNo, std::string_view dnsName,
                       const std::vector<std::string>& headerValues, const std::vector<std::string>& values);

} // namespace actlog2
