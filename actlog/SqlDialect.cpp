/*
 * Builds the SQL texts that create a log table and its unique index and insert rows, in the form
 * SQL Server, PostgreSQL or SQLite expects. It runs nothing itself: dialectOf() picks the dialect
 * from the driver's name, and the text builders combine the quoting, type and value helpers
 * accordingly. Inserts name no columns, so insertText() must give its values in exactly the column
 * order createTableText() lays down. The unique index and the insert's ignore clause belong
 * together too: a row whose key already exists is discarded without an error. A header that is too
 * short or a malformed integer raises StatementError.
 */
#include "actlog/SqlDialect.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace actlog2 {

namespace {

// The position plus one is the month number.
constexpr std::array<std::string_view, 12> MonthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Strings declared longer than this become text columns.
constexpr int32_t LongestVarchar = 255;

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool equalWithoutCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && upper(a) == upper(b);
}

// Doubles the closing quote character inside a name or literal so that it cannot end it early:
// O'Brien becomes O''Brien, and a]b becomes a]]b with ']'. The caller adds the outer quotes.
std::string doubled(std::string_view text, char quote)
{
    std::string result;
    result.reserve(text.size() + 2);
    for (const char c : text) {
        result += c;
        if (c == quote)
            result += c;
    }
    return result;
}

// Tells whether a database name can stand without brackets: a letter or underscore first, then
// letters, digits, _, @, # or $. An empty name is refused before its first character is read.
bool isRegularIdentifier(std::string_view name)
{
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (name.empty() || !(letter(name.front()) || name.front() == '_'))
        return false;
    return std::all_of(name.begin() + 1, name.end(), [&](char c) {
        return letter(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' || c == '$';
    });
}

// The parts of a log time as the conversion takes them: the day before the first '-', the month name up to the
// second, four characters of year, then the time after one separator.
struct DateParts
{
    std::string day;
    // Stays 12 when the month name matches none of the list.
    int month = 12;
    std::string year;
    std::string time;
};

// For "05-MAR-2024 10:15:00" the dashes are at 2 and 6, giving day 05, month 3, year 2024 from
// position 7 and time 10:15:00 from position 12.
DateParts dateParts(std::string_view logTime)
{
    DateParts parts;
    const size_t first = logTime.find('-');
    parts.day = std::string(logTime.substr(0, first));
    // Without any dash the whole text is the day, and the year and time stay empty.
    if (first == std::string_view::npos)
        return parts;
    const size_t second = logTime.find('-', first + 1);
    const std::string_view month =
        logTime.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    for (size_t i = 0; i < MonthNames.size(); ++i) {
        if (equalWithoutCase(month, MonthNames[i]))
            parts.month = static_cast<int>(i) + 1;
    }
    if (second == std::string_view::npos)
        return parts;
    parts.year = std::string(logTime.substr(second + 1, 4));
    // Skips the dash, four year characters and one separator. The check is needed because substr
    // throws when it starts beyond the end.
    if (second + 6 <= logTime.size())
        parts.time = std::string(logTime.substr(second + 6));
    return parts;
}

// A whole number: optional blanks, an optional sign, digits, optional blanks. The sign and digits come back.
std::optional<std::string> wholeNumber(std::string_view text)
{
    // " +42 " gives 42 and "-7" stays as it is, while "+", "1 2" and blanks alone give nothing.
    // The digits stay text, so a long number cannot overflow here.
    size_t from = text.find_first_not_of(' ');
    const size_t to = text.find_last_not_of(' ');
    if (from == std::string_view::npos)
        return std::nullopt;
    std::string_view number = text.substr(from, to - from + 1);
    std::string_view digits = number;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::string(number.front() == '+' ? digits : number);
}

// The word none is matched in lower case only.
bool isNoTime(std::string_view value)
{
    return value.empty() || value == "none";
}

// SQL Server reads double-quoted text as a name only while QUOTED_IDENTIFIER is on, and
// columnName() uses double quotes. The setting is switched off again in the same batch.
std::string quotedWrap(Dialect dialect, const std::string& statement)
{
    if (dialect != Dialect::SQLServer)
        return statement;
    return "SET QUOTED_IDENTIFIER ON;" + statement + ";SET QUOTED_IDENTIFIER OFF";
}

std::string fieldName(const std::vector<ColumnField>& fields, size_t i)
{
    return i < fields.size() ? fields[i].name : std::string();
}

} // namespace

// The names must match exactly; whatever is neither SQLite nor PostgreSQL is treated as SQL
// Server.
Dialect dialectOf(std::string_view dbmsName)
{
    if (dbmsName == "SQLite")
        return Dialect::SQLite;
    if (dbmsName == "PostgreSQL")
        return Dialect::PostgreSQL;
    return Dialect::SQLServer;
}

// PostgreSQL keeps the case of quoted names, so Alarm and alarm are two tables there; for the
// other dialects they are the same one.
bool tableNamesMatch(Dialect dialect, std::string_view existing, std::string_view wanted)
{
    if (dialect == Dialect::PostgreSQL)
        return existing == wanted;
    return equalWithoutCase(existing, wanted);
}

std::string columnName(std::string_view name)
{
    return "\"" + doubled(name, '"') + "\"";
}

std::string stringLiteral(std::string_view text)
{
    return "'" + doubled(text, '\'') + "'";
}

// Brackets work on SQL Server whatever the QUOTED_IDENTIFIER setting, which matters for the index
// text, as that is not wrapped.
std::string tableName(Dialect dialect, std::string_view name)
{
    if (dialect == Dialect::SQLServer)
        return "[" + doubled(name, ']') + "]";
    return columnName(name);
}

// The two dots leave the schema out, so SQL Server takes the default one: ActLog gives ActLog..
// and my-db gives [my-db].. instead.
std::string databasePrefix(Dialect dialect, std::string_view databaseName)
{
    if (dialect != Dialect::SQLServer)
        return {};
    if (isRegularIdentifier(databaseName))
        return std::string(databaseName) + "..";
    return "[" + doubled(databaseName, ']') + "]..";
}

// This range must stay in step with the cases of ColumnType().
bool knownColumnType(int32_t fieldType)
{
    return fieldType >= 0 && fieldType <= 2;
}

// The length matters for type 0 only: 255 gives varchar(255) and 256 gives text.
std::string ColumnType(Dialect dialect, int32_t fieldType, int32_t length)
{
    switch (fieldType) {
    case 0:
        return length <= LongestVarchar ? "varchar(" + std::to_string(length) + ")" : "text";
    case 1:
        return "integer";
    case 2:
        return dialect == Dialect::PostgreSQL ? "timestamp" : "datetime";
    default:
        return "unknown";
    }
}

// Writes month/day/year for SQL Server: "05-MAR-2024 10:15:00" becomes "3/05/2024 10:15:00".
std::string ConvertDate(std::string_view logTime)
{
    const DateParts parts = dateParts(logTime);
    return std::to_string(parts.month) + "/" + parts.day + "/" + parts.year + " " + parts.time;
}

// Writes the year first for the other dialects, with the month padded to two digits: "05-MAR-2024
// 10:15:00" becomes "2024-03-05 10:15:00".
std::string ConvertDateIso(std::string_view logTime)
{
    const DateParts parts = dateParts(logTime);
    const std::string month = (parts.month < 10 ? "0" : "") + std::to_string(parts.month);
    return parts.year + "-" + month + "-" + parts.day + " " + parts.time;
}

// Turns a field's text into an SQL value. Integers go out without quotes, so they must pass
// wholeNumber() first; an empty one becomes 0 and a missing time becomes NULL. Other types are
// quoted as strings.
std::string rowValue(Dialect dialect, int32_t fieldType, std::string_view value)
{
    switch (fieldType) {
    case 1: {
        if (value.empty())
            return "0";
        if (std::optional<std::string> number = wholeNumber(value))
            return *number;
        // Raised while the statement is still being built, so no part of the row is sent.
        throw StatementError("'" + std::string(value) + "' is not a valid integer value");
    }
    case 2:
        if (isNoTime(value))
            return "NULL";
        return stringLiteral(dialect == Dialect::SQLServer ? ConvertDate(value) : ConvertDateIso(value));
    default:
        return stringLiteral(value);
    }
}

// The column order is seqno, header field 1, dnsname, header fields from 2 on, then the table's
// own fields. Header field 0 is not used, as seqno takes its place. A change here needs the same
// change in insertText().
std::string createTableText(Dialect dialect, const TableShape& table)
{
    if (table.header.size() < 2)
        throw StatementError("The common header has no system id field.");
    std::string sql = "create table " + databasePrefix(dialect, table.databaseName) + tableName(dialect, table.name) +
                      " ( " + columnName("seqno") + " integer, ";
    const ColumnField& systemId = table.header[1];
    sql += columnName(systemId.name) + " " + ColumnType(dialect, systemId.type, systemId.length) + ", " +
           columnName("dnsname") + " varchar(40)";
    for (size_t i = 2; i < table.header.size(); ++i)
        sql += ", " + columnName(table.header[i].name) + " " +
               ColumnType(dialect, table.header[i].type, table.header[i].length);
    for (const ColumnField& field : table.fields)
        sql += ", " + columnName(field.name) + " " + ColumnType(dialect, field.type, field.length);
    return quotedWrap(dialect, sql + ")");
}

// Makes the unique index that lets repeated rows be discarded. On SQL Server the index itself
// carries that rule as IGNORE_DUP_KEY; elsewhere the insert has to ask for it.
std::string createIndexText(Dialect dialect, const TableShape& table)
{
    if (dialect == Dialect::SQLServer)
        return "create unique clustered index time_index on " + databasePrefix(dialect, table.databaseName) +
               tableName(dialect, table.name) + "( seqno, system_id, log_time, start_time, end_time ) with " +
               "IGNORE_DUP_KEY";
    // Index names belong to the whole database there: one per table.
    std::string columns = columnName("seqno");
    // The column is written as the header spells it, since a quoted name is case-sensitive on
    // PostgreSQL. Keys missing from the header are left out of the index.
    for (const std::string_view key : {"SYSTEM_ID", "LOG_TIME", "START_TIME", "END_TIME"}) {
        const auto found = std::find_if(table.header.begin(), table.header.end(),
                                        [&](const ColumnField& field) { return equalWithoutCase(field.name, key); });
        if (found != table.header.end())
            columns += ", " + columnName(found->name);
    }
    // A table named alarm gets the index alarm_time_index.
    return "create unique index " + columnName(table.name + "_time_index") + " on " + tableName(dialect, table.name) +
           "(" + columns + ")";
}

// Builds one row's insert. Missing header or field values count as empty, so they become 0, NULL
// or an empty string according to the field's type, and the number of values still fits the table.
std::string insertText(Dialect dialect, const TableShape& table, int32_t seqNo, std::string_view dnsName,
                       const std::vector<std::string>& headerValues, const std::vector<std::string>& values)
{
    if (table.header.size() < 2)
        throw StatementError("The common header has no system id field.");
    std::string sql = std::string(dialect == Dialect::SQLite ? "INSERT OR IGNORE INTO " : "INSERT INTO ") +
                      databasePrefix(dialect, table.databaseName) + tableName(dialect, table.name) + " values(" +
                      std::to_string(seqNo) + ", ";
    // Starts at 1 because seqNo has already filled the place of header field 0.
    for (size_t i = 1; i < table.header.size(); ++i) {
        const std::string_view value = i < headerValues.size() ? std::string_view(headerValues[i]) : "";
        if (i > 1)
            sql += ", ";
        // The system id is quoted as a string whatever type its field declares.
        if (upper(fieldName(table.header, i)) == "SYSTEM_ID")
            sql += stringLiteral(value);
        else
            sql += rowValue(dialect, table.header[i].type, value);
        // The dnsname column follows header field 1 in the table, whatever that field is named.
        if (i == 1)
            sql += ", " + stringLiteral(dnsName);
    }
    for (size_t i = 0; i < table.fields.size(); ++i) {
        const std::string_view value = i < values.size() ? std::string_view(values[i]) : "";
        sql += ", " + rowValue(dialect, table.fields[i].type, value);
    }
    sql += ")";
    // PostgreSQL takes its ignore clause after the values, where SQLite has OR IGNORE at the
    // front.
    if (dialect == Dialect::PostgreSQL)
        sql += " ON CONFLICT DO NOTHING";
    return quotedWrap(dialect, sql);
}

} // namespace actlog2
