/*
 * Builds the text of the catalogue queries and of two authority deletions; nothing is sent or
 * parsed here. Texts and masks enter through quoted, sqlQuoted or likeMask, and ids through
 * isCatalogueId. Replies are read by position, as ParseOwnPrivileges does, so the order of the
 * selected columns is part of each function's contract. The segment functions form a chain:
 * segmentsQuery finds the segments of a table, segmentTableFilesQuery the table's files, and
 * segmentIndexIdsQuery the ids that segmentIndexFilesQuery takes one at a time.
 */
#include "admin/browser/DatabaseStatements.h"

#include <algorithm>

namespace arkadmin {

namespace {

constexpr std::string_view kSegmentColumns = "SELECT SEGMENT_TAG, LOAD_CONF_TIME, ROW_COUNT, INVALID_FLAG, "
                                             "INVALID_TIME, SEGID FROM SYSADM.SYSARKSEGMENTS";
// Without LOAD_CONF_TIME the values after the tag move up one place, so SEGID is the fifth here
// and the sixth above.
constexpr std::string_view kOlderSegmentColumns =
    "SELECT SEGMENT_TAG, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID FROM SYSADM.SYSQNTSEGMENTS";

// Adds the outer quotes that sqlQuoted leaves to its caller.
std::string quoted(std::string_view text)
{
    return "'" + sqlQuoted(text) + "'";
}

} // namespace

// The text it's becomes it''s. The outer quotes are not added, so the result can also stand inside
// a longer literal.
std::string sqlQuoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

// AB* becomes AB%. A % or _ typed in the mask is not escaped and keeps its LIKE meaning.
std::string likeMask(std::string_view mask)
{
    std::string replaced(mask);
    std::replace(replaced.begin(), replaced.end(), '*', '%');
    return sqlQuoted(replaced);
}

bool isCatalogueId(std::string_view id)
{
    // The empty test is needed because all_of is true for an empty range. The plain character
    // comparison does not depend on the locale.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isAllMask(std::string_view mask)
{
    return mask.empty() || mask == "*";
}

std::string synonymsQuery(std::string_view mask)
{
    if (isAllMask(mask))
        return "SELECT * FROM SYSADM.SYSSYNONYMS ORDER BY SNAME";
    return "SELECT * FROM SYSADM.SYSSYNONYMS WHERE SNAME LIKE '" + likeMask(mask) + "' ORDER BY SNAME";
}

std::string tablesQuery(std::string_view category, std::string_view mask, bool forTree)
{
    // Owner and creator change places between the two forms, so a reader of one form would mix
    // them up in the other.
    const std::string columns = forTree ? "TBL, OWNER, CREATOR, TSNAME, SYSADM.SYSTABLES.ID"
                                        : "TBL, CREATOR, OWNER, TSNAME, SYSADM.SYSTABLES.ID";
    // Any category other than exactly SYSTEM lists the tables whose names do not start with SYS.
    // The text ends in AND because the join condition follows it.
    const std::string system = category == "SYSTEM" ? "TBL LIKE 'SYS%' AND " : "TBL NOT LIKE 'SYS%' AND ";
    // An empty mask is turned into * first; LIKE with an empty pattern would not select all
    // tables.
    return "SELECT " + columns + " FROM SYSADM.SYSTBLSPACES, SYSADM.SYSTABLES WHERE SYSADM.SYSTABLES.TBL LIKE '" +
           likeMask(isAllMask(mask) ? "*" : mask) + "' AND SYSADM.SYSTABLES.TBLTYPE ='T' AND " + system +
           "SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID ORDER BY TBL";
}

std::string tablespacesQuery()
{
    return "SELECT TSNAME, NUM_SUBSPACES FROM SYSADM.SYSTBLSPACES ORDER BY TSNAME";
}

std::string viewsQuery(std::string_view mask, bool forTree)
{
    const std::string select = "SELECT VIEWNAME, OWNER, CREATOR, VIEWTEXT FROM SYSADM.SYSVIEWS";
    // The tree form ignores the mask and takes just the rows with SEQ 0. The other forms have no
    // such condition, so a view stored with several SEQ values comes back once for each.
    if (forTree)
        return select + " WHERE SEQ=0 ORDER BY VIEWNAME";
    if (isAllMask(mask))
        return select + " ORDER BY VIEWNAME";
    return select + " WHERE VIEWNAME LIKE '" + likeMask(mask) + "' ORDER BY VIEWNAME";
}

std::string indexesQuery(std::string_view table, std::string_view owner, bool compressColumn)
{
    // The flag swaps the fourth column and leaves the other positions alone. There is a row for
    // each column of an index, and the sort puts them in IDXSEQ order under the index name.
    return std::string("SELECT IDXNAME, IDXOWNER, IDXMETHOD, ") + (compressColumn ? "IDXCOMPRESS" : "IDXTYPE") +
           ", TSID, IDXORDER, COLNAME, IDXSEQ, TSNAME FROM SYSADM.SYSTBLSPACES, SYSADM.SYSINDEXES WHERE TBL=" +
           quoted(table) + " AND TBLOWNER=" + quoted(owner) +
           " AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSINDEXES.TSID ORDER BY IDXNAME, IDXSEQ";
}

std::string tableColumnsQuery(std::string_view owner, std::string_view table)
{
    return "SELECT COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH, ID "
           "FROM SYSADM.SYSCOLUMNS WHERE OWNER = " +
           quoted(owner) + " AND TBL=" + quoted(table) + " ORDER BY ID";
}

std::string databaseColumnsQuery(std::string_view mask, bool excludeSystem)
{
    std::string query = "SELECT COL, TBL, OWNER, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, "
                        "LOB_INLINE_MAX, LOB_STORE_WITH FROM SYSADM.SYSCOLUMNS";
    // Remembers whether a WHERE has been written. With system tables excluded, the mask C* adds
    // AND COL LIKE 'C%'; without that, the same mask starts the WHERE itself.
    bool where = false;
    if (excludeSystem) {
        query += " WHERE TBL NOT LIKE 'SYS%'";
        where = true;
    }
    if (!isAllMask(mask))
        query += std::string(where ? " AND" : " WHERE") + " COL LIKE '" + likeMask(mask) + "'";
    return query + " ORDER BY COL";
}

std::string objectPrivilegesQuery(bool table, std::string_view name, std::string_view owner)
{
    // NDX is selected for a table alone, so INS, SEL and UPD stand one place further on than for a
    // view.
    return std::string("SELECT GRANTEE, GRANTOR, DEL, ") + (table ? "NDX, " : "") +
           "INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE TBL=" + quoted(name) + " AND TBLOWNER=" + quoted(owner);
}

std::string publicPrivilegesQuery(std::string_view name, std::string_view owner)
{
    return "SELECT DEL, NDX, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE TBL=" + quoted(name) +
           " AND GRANTEE='PUBLIC' AND TBLOWNER=" + quoted(owner);
}

std::string dbAuthDeletion(std::string_view grantee)
{
    return "DELETE FROM SYSADM.SYSDBAUTH WHERE GRANTEE=" + quoted(grantee);
}

std::string objectAuthorityDeletion(std::string_view grantee, std::string_view name, std::string_view owner)
{
    return "DELETE FROM SYSADM.SYSTABAUTH WHERE GRANTEE=" + quoted(grantee) + " AND TBL=" + quoted(name) +
           " AND TBLOWNER=" + quoted(owner);
}

std::string qnUsersQuery()
{
    return "SELECT * FROM SYSADM.SYSQNUSERS";
}

std::string dbAuthQuery()
{
    return "SELECT * FROM SYSADM.SYSDBAUTH";
}

std::string ownPrivilegesQuery()
{
    // USER is filled in by the server with the account of the session, so no name has to be quoted
    // here. ParseOwnPrivileges relies on the column order of this table.
    return "SELECT * FROM SYSADM.SYSDBAUTH WHERE GRANTEE=USER";
}

// A filter result is ALL, a query with a condition, or a query without one, and each form ends up
// limited to the given table. The id is checked before the form is chosen, so none of them can go
// out without a valid one.
std::optional<std::string> segmentsQuery(std::string_view filterResult, std::string_view tableId, bool olderCatalogue)
{
    if (filterResult.empty() || filterResult == "CANCEL" || !isCatalogueId(tableId))
        return std::nullopt;
    const std::string table = "TBLID = " + std::string(tableId);
    if (filterResult == "ALL")
        return std::string(olderCatalogue ? kOlderSegmentColumns : kSegmentColumns) + " WHERE " + table;
    constexpr std::string_view kWhere = " WHERE ";
    // Finds the first WHERE in capitals with a blank on each side.
    const size_t where = filterResult.find(kWhere);
    if (where == std::string_view::npos)
        return std::string(filterResult) + " WHERE " + table;
    const std::string_view condition = filterResult.substr(where + kWhere.size());
    // The parentheses are needed because AND binds tighter than OR. For table 7, A=1 OR B=2
    // becomes (A=1 OR B=2) AND TBLID = 7; without them, rows of other tables with A=1 would be
    // listed too. All the text after WHERE goes inside, so it must be a condition with no ORDER
    // BY.
    return std::string(filterResult.substr(0, where)) + " WHERE (" + std::string(condition) + ") AND " + table;
}

std::optional<std::string> segmentTableFilesQuery(std::string_view tableId, std::string_view segmentId)
{
    if (!isCatalogueId(tableId) || !isCatalogueId(segmentId))
        return std::nullopt;
    return "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = " + std::string(tableId) +
           " AND OBJECT_TYPE IN ('T', 'L') AND SEGID = " + std::string(segmentId);
}

std::string rangeIndexesQuery(std::string_view table, std::string_view owner)
{
    return "SELECT ID FROM SYSADM.SYSINDEXES WHERE TBL=" + quoted(table) + " AND TBLOWNER=" + quoted(owner) +
           " AND IDXMETHOD='R'";
}

std::string segmentIndexIdsQuery(std::string_view owner, std::string_view table)
{
    // DISTINCT is needed because SYSINDEXES holds a row for each column of an index; an index on
    // three columns would otherwise give its id three times. Range indexes are left to
    // rangeIndexesQuery.
    return "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBLOWNER=" + quoted(owner) + " AND TBL=" + quoted(table) +
           " AND IDXMETHOD<>'R'";
}

std::optional<std::string> segmentIndexFilesQuery(std::string_view segmentId, std::string_view indexId)
{
    if (!isCatalogueId(segmentId) || !isCatalogueId(indexId))
        return std::nullopt;
    // The OR stands in parentheses so that the segment and index conditions apply to both object
    // types.
    return "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE SEGID = " + std::string(segmentId) +
           " AND ID = " + std::string(indexId) + " AND (OBJECT_TYPE='H' OR OBJECT_TYPE='V')";
}

} // namespace arkadmin
