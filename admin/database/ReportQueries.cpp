/*
 * Builds the SELECT text of each report's catalogue query and turns raw answer cells into display
 * text or typed records. A caller's own number is first mapped to a report, and that report
 * decides which queries are built. The range-value report takes the longest path: the rows of
 * rangeColumnsQuery become records in rangeColumnOf, and each record goes to rangeValuesQuery,
 * which asks rangeTable where the values are stored. Functions share nothing but the kind table,
 * so they can be called in any order.
 */
#include "admin/database/ReportQueries.h"

#include "admin/database/SQLText.h"

#include <array>
#include <utility>

namespace arkadmin::database {

namespace {

//! The older build's kind of each report, in the order of ReportKind.
constexpr std::array<std::pair<int, int>, 6> kOlderKinds = {{
    {ReportKind::ComponentPrivileges, 6},
    {ReportKind::ComponentsOwned, 9},
    {ReportKind::IndexNames, 16},
    {ReportKind::RangeValues, 24},
    {ReportKind::TablespaceContents, 29},
    {ReportKind::VSETContents, 33},
}};

} // namespace

// The flag decides which half of each pair is compared, while the result is in either case the
// current number. It must match the caller's numbering, because numbers overlap: 33 means
// TablespaceContents in the current build, but 33 in the older one gives 37, VSETContents.
int reportOfKind(int kind, bool olderBuild)
{
    for (const auto& [report, older] : kOlderKinds)
        if (kind == (olderBuild ? older : report))
            return report;
    return 0;
}

// The inverse of reportOfKind for the same flag: IndexNames (18) gives 16 in the older build and
// 18 otherwise. An unknown report gives 0, which reportOfKind in turn maps to 0.
int kindOfReport(int report, bool olderBuild)
{
    for (const auto& [current, older] : kOlderKinds)
        if (report == current)
            return olderBuild ? older : current;
    return 0;
}

std::string privilegeFlag(std::string_view flag)
{
    // The match is exact and case-sensitive, so an empty cell or a capital "Y" falls through to
    // "No".
    if (flag == "y")
        return "Yes";
    if (flag == "g")
        return "Yes/Grant";
    if (flag == "*")
        return "Partial";
    return "No";
}

// Commas go in from the right so that earlier insertions do not shift the positions still to come.
// 1234567 has 7 digits: a comma at 4 gives "1234,567", one at 1 gives "1,234,567", and the next
// position, -2, ends the loop.
std::string grouped(long long count)
{
    // The sign is set aside first, since it would count as a digit: "-123" would otherwise become
    // "-,123".
    const bool negative = count < 0;
    std::string digits = std::to_string(negative ? -count : count);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return negative ? "-" + digits : digits;
}

std::string countText(long long count, std::string_view singular, std::string_view plural)
{
    // The singular text is returned whole, without a number, so it has to carry its own "1" if one
    // is to be shown. The plural follows the count directly and has to bring its own blank.
    if (count == 1)
        return std::string(singular);
    return " " + grouped(count) + std::string(plural);
}

std::string componentPrivilegesQuery(std::string_view grantee)
{
    return "SELECT TBL, DEL, NDX, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE GRANTEE=" + literal(grantee) +
           " ORDER BY TBL";
}

std::string ownedTablesQuery(std::string_view owner)
{
    // TBLTYPE separates tables from views in the same catalogue table; ownedViewsQuery asks for
    // 'V', so no row appears in both answers.
    return "SELECT TBL FROM SYSADM.SYSTABLES WHERE TBLTYPE='T' AND OWNER=" + literal(owner) + " ORDER BY TBL";
}

std::string ownedIndexesQuery(std::string_view owner)
{
    // SYSINDEXES holds a row for each column of an index, so without DISTINCT an index over three
    // columns would be listed three times.
    return "SELECT DISTINCT IDXNAME, IDXOWNER, TBL, TBLOWNER FROM SYSADM.SYSINDEXES WHERE IDXOWNER = " +
           literal(owner) + " ORDER BY IDXNAME";
}

std::string ownedSynonymsQuery(std::string_view owner)
{
    return "SELECT SNAME FROM SYSADM.SYSSYNONYMS WHERE SOWNER=" + literal(owner) + " ORDER BY SNAME";
}

std::string ownedViewsQuery(std::string_view owner)
{
    return "SELECT TBL FROM SYSADM.SYSTABLES WHERE TBLTYPE='V' AND OWNER=" + literal(owner) + " ORDER BY TBL";
}

std::string indexNamesQuery()
{
    return "SELECT DISTINCT IDXNAME, TBL, IDXOWNER FROM SYSADM.SYSINDEXES ORDER BY IDXNAME";
}

std::string tablespaceTablesQuery(std::string_view tablespace)
{
    // SYSTABLES knows its tablespace only by id, so the name is resolved through SYSTBLSPACES.
    return "SELECT TBL, OWNER FROM SYSADM.SYSTBLSPACES, SYSADM.SYSTABLES WHERE SYSADM.SYSTBLSPACES.TSNAME = " +
           literal(tablespace) + " AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID ORDER BY TBL";
}

std::string tablespaceIndexesQuery(std::string_view tablespace)
{
    // The join uses the index's own TSID, not that of its table, so an index can be listed here
    // although its table is missing from the tablespace's table list.
    return "SELECT DISTINCT IDXNAME, IDXOWNER, TBL, TBLOWNER FROM SYSADM.SYSTBLSPACES, SYSADM.SYSINDEXES WHERE "
           "SYSADM.SYSTBLSPACES.TSNAME = " +
           literal(tablespace) + " AND SYSADM.SYSINDEXES.TSID = SYSADM.SYSTBLSPACES.ID ORDER BY IDXNAME";
}

std::string rangeColumnsQuery(std::string_view table, std::string_view owner)
{
    // rangeColumnOf reads these six cells by position, so the order of the select list is fixed.
    // Sorting by ID and then IDXSEQ keeps the columns of one index together and in key order.
    return "SELECT DISTINCT COL, COLTYPE, WIDTH, IDXSEQ, IDXNAME, SYSADM.SYSINDEXES.ID FROM SYSADM.SYSCOLUMNS, "
           "SYSADM.SYSINDEXES WHERE SYSADM.SYSCOLUMNS.COL = SYSADM.SYSINDEXES.COLNAME AND SYSADM.SYSINDEXES.TBL=" +
           literal(table) + "AND SYSADM.SYSINDEXES.TBLOWNER=" + literal(owner) +
           "AND SYSADM.SYSINDEXES.IDXMETHOD='R' ORDER BY SYSADM.SYSINDEXES.ID, SYSADM.SYSINDEXES.IDXSEQ";
}

std::string olderOwnedIndexesQuery(std::string_view owner)
{
    return "SELECT IDXNAME FROM SYSADM.SYSINDEXES WHERE IDXOWNER=" + literal(owner) + " ORDER BY IDXNAME";
}

std::string olderIndexNamesQuery()
{
    return "SELECT DISTINCT IDXNAME FROM SYSADM.SYSINDEXES ORDER BY IDXNAME";
}

std::string olderTablespaceTablesQuery(std::string_view tablespace)
{
    return "SELECT TBL, OWNER FROM SYSADM.SYSTABLES, SYSADM.SYSTBLSPACES WHERE SYSADM.SYSTBLSPACES.TSNAME = " +
           literal(tablespace) + " AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID ORDER BY TBL";
}

TRIdxColInfo rangeColumnOf(const std::vector<std::string>& row)
{
    // A cell beyond the end of a short row reads as empty, which wholeNumber rejects, so the
    // number fields fall back to 0 instead of reading past the row.
    const auto at = [&row](size_t index) { return index < row.size() ? row[index] : std::string(); };
    TRIdxColInfo column;
    column.ColName = at(0);
    column.ColType = at(1);
    column.Width = wholeNumber(at(2)).value_or(0);
    column.IdxSeq = wholeNumber(at(3)).value_or(0);
    column.IdxName = at(4);
    column.IdxID = wholeNumber(at(5)).value_or(0);
    return column;
}

// Width matters only for the binary and character types: 32 still selects the SHORT table, 33 the
// LONG one. Type names must match exactly, in upper case.
std::optional<std::string> rangeTable(std::string_view colType, int width)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> fixed = {{
        {"DATE", "SYSRANGES_DATE"},
        {"FLOAT", "SYSRANGES_DOUBLE"},
        {"INTEGER", "SYSRANGES_INTEGER"},
        {"NUMERIC", "SYSRANGES_DECIMAL"},
        {"DECIMAL", "SYSRANGES_DECIMAL"},
        {"REAL", "SYSRANGES_REAL"},
        {"SMALLINT", "SYSRANGES_SMALLINT"},
        {"TIME", "SYSRANGES_TIME"},
        {"TIMESTAMP", "SYSRANGES_TIMESTAMP"},
        {"", ""},
    }};
    if (colType == "BINARY" || colType == "VARBINARY")
        return width > 32 ? "SYSRANGES_VARBINARY_LONG" : "SYSRANGES_VARBINARY_SHORT";
    if (colType == "CHARACTER" || colType == "VARCHAR")
        return width > 32 ? "SYSRANGES_VARCHAR_LONG" : "SYSRANGES_VARCHAR_SHORT";
    // The empty closing pair is skipped, otherwise an empty type would match it and return an
    // empty table name.
    for (const auto& [type, table] : fixed)
        if (!type.empty() && type == colType)
            return std::string(table);
    return std::nullopt;
}

std::optional<std::string> rangeValuesQuery(const TRIdxColInfo& column, std::string_view segmentId)
{
    const std::optional<int> segment = wholeNumber(segmentId);
    const std::optional<std::string> table = rangeTable(column.ColType, column.Width);
    // A column type without a range table ends here too, so a caller must be ready to skip the
    // column and not only to reject the segment.
    if (!segment || !table)
        return std::nullopt;
    // An INTEGER column with IdxID 12 and IdxSeq 1 in segment "007" reads SYSRANGES_INTEGER with
    // IDXID = 12, COLSEQ = 1 and SEGID = 7.
    return "SELECT LOWVAL, HIVAL FROM SYSADM." + *table + " WHERE IDXID = " + std::to_string(column.IdxID) +
           " AND COLSEQ = " + std::to_string(column.IdxSeq) + " AND SEGID = " + std::to_string(*segment) +
           " ORDER BY COLSEQ";
}

} // namespace arkadmin::database
