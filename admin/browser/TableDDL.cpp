/*
 * Turns catalogue rows into CREATE TABLE and CREATE INDEX texts, in one form for the export file
 * and another for the table copy. For a table, a row becomes a ColumnDefinition and then a clause;
 * the export strings clauses together with ddlTableStart, ddlColumnLine and ddlTableEnd in that
 * order, while the copy hands them all to copyTableStatement. Index rows for the export are
 * grouped by IndexDDLBuilder, which holds one unfinished statement between calls and needs
 * finish() after the last row. The copy's statements write the owner bare and end without the
 * semicolon that the export's have.
 */
#include "admin/browser/TableDDL.h"

#include "admin/browser/DatabaseObjectStatements.h"
#include "admin/browser/DatabaseStatements.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace arkadmin {

namespace {

constexpr const char* kLineEnd = "\r\n";

//! The types written without a size.
constexpr std::array<std::string_view, 6> kSizelessTypes = {"DATE", "INTEGER", "SMALLINT", "REAL", "TIME", "TIMESTAMP"};

bool digits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
}

bool typeText(std::string_view type)
{
    return !type.empty() && std::all_of(type.begin(), type.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == ' ' || ch == '_';
    });
}

// A short row reads as empty fields, which columnClause mostly takes as "not given"; an empty type
// is refused.
std::string at(const std::vector<std::string>& row, size_t index)
{
    return index < row.size() ? row[index] : std::string();
}

} // namespace

ColumnDefinition ColumnDefinition::fromRow(const std::vector<std::string>& row)
{
    return {at(row, 0), at(row, 1), at(row, 2), at(row, 3), at(row, 4), at(row, 5), at(row, 6), at(row, 7), at(row, 8)};
}

std::optional<std::string> columnClause(const ColumnDefinition& column, const LobClauses& lob)
{
    // Replaced before the tests below, so FLOAT is what gets checked, written and given a size.
    const std::string type = column.type == "DOUBLE" ? std::string("FLOAT") : column.type;
    if (!typeText(type) || (!column.width.empty() && !digits(column.width)) ||
        (!column.scale.empty() && !digits(column.scale)))
        return std::nullopt;
    std::string text = quotedName(column.name) + " " + type;
    if (std::find(kSizelessTypes.begin(), kSizelessTypes.end(), type) == kSizelessTypes.end()) {
        std::string width = column.width;
        // Width 10 with scale 2 gives (10,2), with scale 0 just (10). Without a width no size is
        // written, whatever the scale.
        if (!column.scale.empty() && column.scale != "0")
            width += "," + column.scale;
        if (!column.width.empty())
            text += "(" + width + ")";
    }
    if (column.nullFlag == "N")
        text += " NOT NULL";
    std::string defaultValue = column.defaultValue;
    // Double quotes are dropped before the emptiness test, so a default made up only of them gives
    // no DEFAULT clause.
    defaultValue.erase(std::remove(defaultValue.begin(), defaultValue.end(), '"'), defaultValue.end());
    if (!defaultValue.empty())
        text += " DEFAULT '" + sqlQuoted(defaultValue) + "'";
    if (lob.written && (type == "BLOB" || type == "CLOB")) {
        if (column.lobInlineMax.empty())
            text += " NOT INLINE";
        else if (column.lobInlineMax == "0" || column.lobInlineMax == "32705")
            text += " INLINE";
        else if (digits(column.lobInlineMax))
            text += " INLINE(" + column.lobInlineMax + ")";
        else
            return std::nullopt;
        std::string storage;
        if (!column.lobTablespaceId.empty() && lob.tablespaceName != lob.tableTablespace)
            storage = " TABLESPACE " + quotedName(lob.tablespaceName);
        // Assigns rather than appends: a column with STORE WITH gets no TABLESPACE clause of its
        // own.
        if (!column.lobStoreWith.empty())
            storage = " STORE WITH " + quotedName(lob.storeWithName);
        text += storage;
    }
    return text;
}

std::string ddlTableStart(std::string_view owner, std::string_view table, std::string_view dateTime)
{
    return "/* " + std::string(table) + ".ddl   " + std::string(dateTime) + " */" + kLineEnd + kLineEnd +
           "CREATE TABLE " + quotedObject(owner, table) + kLineEnd + "(" + kLineEnd + "\t";
}

// The closing tab indents the next column; the first column's tab comes from ddlTableStart.
std::string ddlColumnLine(const std::string& clause)
{
    return clause + ", " + kLineEnd + "\t";
}

std::string ddlTableEnd(std::string text, std::string_view tablespace, bool storageManager)
{
    // The last comma is the one ddlColumnLine put after the final clause, so the cut also takes
    // the line end and tab behind it. Commas inside a clause, as in (10,2), lie further left. This
    // relies on at least one column having been added.
    const size_t comma = text.rfind(',');
    if (comma != std::string::npos)
        text.erase(comma);
    text += std::string(kLineEnd) + ")" + kLineEnd + "TABLE SPACE " + quotedName(tablespace);
    if (storageManager && tablespace == "SYSTEM")
        text += " STORAGE_MANAGER 'DICT'";
    return text + ";";
}

std::optional<std::string> copyTableStatement(std::string_view owner, std::string_view table,
                                              const std::vector<std::string>& clauses, std::string_view tablespace)
{
    if (!plainIdentifier(owner))
        return std::nullopt;
    std::string text = "CREATE TABLE " + std::string(owner) + "." + quotedName(table) + "(";
    for (const std::string& clause : clauses)
        text += " " + clause + ", ";
    // Without clauses the last comma could only come from the quoted table name, so nothing is cut
    // then.
    const size_t comma = text.rfind(',');
    if (!clauses.empty() && comma != std::string::npos)
        text.erase(comma);
    return text + ") TABLE SPACE " + quotedName(tablespace);
}

std::string indexHead(std::string_view method, std::string_view index)
{
    const char* kind = method == "B" ? "VALUE" : method == "H" ? "HASH" : "RANGE";
    return "CREATE " + std::string(kind) + " INDEX " + quotedName(index);
}

// Rows of one index must follow each other, since only the name of the pending index is compared.
// For rows IX1/A, IX1/B, IX2/C, the second adds B to the open column list, and the third completes
// IX1 into done and opens IX2. Table, method and tablespace are taken from an index's first row.
void IndexDDLBuilder::add(const std::vector<std::string>& row, std::vector<std::string>& done)
{
    const std::string index = at(row, 0);
    if (m_index && *m_index == index) {
        m_text += ", " + quotedName(at(row, 2));
        return;
    }
    if (std::optional<std::string> pending = finish())
        done.push_back(std::move(*pending));
    m_index = index;
    m_tablespace = at(row, 6);
    m_text = indexHead(at(row, 3), index) + kLineEnd + "\tON " + quotedObject(m_owner, at(row, 1)) + "(" +
             quotedName(at(row, 2));
}

// Resetting m_index leaves the builder empty, so a second call gives nothing and the next row
// starts a new statement, even for the same index name.
std::optional<std::string> IndexDDLBuilder::finish()
{
    if (!m_index)
        return std::nullopt;
    std::string text = m_text + ") TABLE SPACE " + quotedName(m_tablespace) + ";";
    m_index.reset();
    m_text.clear();
    return text;
}

std::optional<std::string> copyIndexStatement(std::string_view method, std::string_view newName, std::string_view owner,
                                              std::string_view table, const std::vector<std::string>& columns,
                                              std::string_view tablespace)
{
    // The owner is written outside quotes and so must be a plain identifier; an empty column list
    // would leave empty parentheses.
    if (!plainIdentifier(owner) || columns.empty())
        return std::nullopt;
    std::string text = indexHead(method, newName) + " ON " + std::string(owner) + "." + quotedName(table) + "(";
    for (size_t i = 0; i < columns.size(); ++i)
        text += (i ? ", " : "") + quotedName(columns[i]);
    return text + ") TABLE SPACE " + quotedName(tablespace);
}

bool safeFileStem(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char ch) { return ch == '/' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; });
}

} // namespace arkadmin
