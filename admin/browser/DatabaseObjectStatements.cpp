/*
 * Turns an action on a database object into the text of one SQL statement and leaves the sending
 * to the caller. Object names go through quotedName, accounts must pass plainIdentifier, and
 * catalogue ids must pass isCatalogueId, which the catalogue queries share. These checks run
 * before any text is built, so a refused value never yields half a statement. Clearing a segment
 * from the catalogue takes several statements: its own row, its file rows, and the range rows for
 * each range table and index.
 */
#include "admin/browser/DatabaseObjectStatements.h"

#include "admin/browser/DatabaseStatements.h"

#include <cctype>

namespace arkadmin {

namespace {

bool letter(char ch)
{
    // The cast is needed because std::isalpha is undefined for a negative char, which a byte above
    // 127 can be.
    return std::isalpha(static_cast<unsigned char>(ch)) != 0;
}

bool digit(char ch)
{
    return std::isdigit(static_cast<unsigned char>(ch)) != 0;
}

} // namespace

// The name a"b becomes "a""b", and an empty name becomes a bare pair of quotes.
std::string quotedName(std::string_view name)
{
    std::string text = "\"";
    for (char ch : name) {
        text += ch;
        if (ch == '"')
            text += '"';
    }
    return text + '"';
}

// Owner and name are quoted apart with the dot between them, so a dot inside a name does not split
// it: A.B and C give "A.B"."C".
std::string quotedObject(std::string_view owner, std::string_view name)
{
    return quotedName(owner) + "." + quotedName(name);
}

bool plainIdentifier(std::string_view name)
{
    // The empty test comes first because front() on an empty view is undefined.
    if (name.empty() || digit(name.front()))
        return false;
    for (char ch : name)
        if (!letter(ch) && !digit(ch) && ch != '_' && ch != '$' && ch != '#')
            return false;
    return true;
}

std::string dropStatement(DropKind kind, std::string_view owner, std::string_view name)
{
    switch (kind) {
    case DropKind::Index:
        return "DROP INDEX " + quotedName(name);
    case DropKind::Synonym:
        return "DROP SYNONYM " + quotedObject(owner, name);
    case DropKind::PublicSynonym:
        return "DROP PUBLIC SYNONYM " + quotedObject(owner, name);
    case DropKind::Table:
        return "DROP TABLE " + quotedObject(owner, name);
    case DropKind::Tablespace:
        return "DROP TABLESPACE " + quotedName(name);
    case DropKind::View:
        return "DROP VIEW " + quotedObject(owner, name);
    }
    // Each enumerator returns above, so just a value outside the enumeration gets here and gives
    // an empty text.
    return {};
}

std::optional<std::string> databasePrivilegeStatement(bool grant, std::string_view privilege, std::string_view account)
{
    if (!plainIdentifier(account))
        return std::nullopt;
    // SCAN for the account OPS gives GRANT SCAN TO OPS, or REVOKE SCAN FROM OPS. The privilege is
    // written as passed, so it must already be a valid SQL word.
    return (grant ? "GRANT " : "REVOKE ") + std::string(privilege) + (grant ? " TO " : " FROM ") + std::string(account);
}

std::optional<std::string> componentPrivilegeStatement(bool grant, bool withGrantOption, std::string_view privilege,
                                                       std::string_view owner, std::string_view name,
                                                       std::string_view account)
{
    if (!plainIdentifier(account))
        return std::nullopt;
    std::string text = (grant ? "GRANT " : "REVOKE ") + std::string(privilege) + " ON " + quotedObject(owner, name) +
                       (grant ? " TO " : " FROM ") + std::string(account);
    // The option belongs to GRANT alone; on a revoke the flag is ignored.
    if (grant && withGrantOption)
        text += " WITH GRANT OPTION";
    return text;
}

std::optional<std::string> segmentValidityUpdate(std::string_view tableId, std::string_view segmentId, bool invalidate,
                                                 std::string_view time)
{
    if (!isCatalogueId(tableId) || !isCatalogueId(segmentId))
        return std::nullopt;
    // Marking a segment valid again also clears the time, and the time argument is then not used.
    const std::string set = invalidate ? "INVALID_FLAG='Y', INVALID_TIME='" + sqlQuoted(time) + "'"
                                       : std::string("INVALID_FLAG='N', INVALID_TIME=NULL");
    return "UPDATE SYSADM.SYSARKSEGMENTS SET " + set + " WHERE TBLID=" + std::string(tableId) +
           " AND SEGID=" + std::string(segmentId);
}

const std::vector<std::string>& rangeTables()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> tables{
        "SYSADM.SYSRANGES_VARCHAR_SHORT",  "SYSADM.SYSRANGES_VARCHAR_LONG", "SYSADM.SYSRANGES_VARBINARY_SHORT",
        "SYSADM.SYSRANGES_VARBINARY_LONG", "SYSADM.SYSRANGES_SMALLINT",     "SYSADM.SYSRANGES_INTEGER",
        "SYSADM.SYSRANGES_DECIMAL",        "SYSADM.SYSRANGES_REAL",         "SYSADM.SYSRANGES_DOUBLE",
        "SYSADM.SYSRANGES_DATE",           "SYSADM.SYSRANGES_TIME",         "SYSADM.SYSRANGES_TIMESTAMP",
    };
    return tables;
}

// The flag changes the table name alone; both catalogues are matched on TBLID and SEGID.
std::optional<std::string> segmentRowDeletion(std::string_view tableId, std::string_view segmentId, bool olderCatalogue)
{
    if (!isCatalogueId(tableId) || !isCatalogueId(segmentId))
        return std::nullopt;
    return std::string("DELETE FROM SYSADM.") + (olderCatalogue ? "SYSQNTSEGMENTS" : "SYSARKSEGMENTS") +
           " WHERE TBLID=" + std::string(tableId) + " AND SEGID=" + std::string(segmentId);
}

// ID is compared with the table's id here, whereas segmentIndexFilesQuery looks in the same column
// for an index's id.
std::optional<std::string> segmentFilesDeletion(std::string_view tableId, std::string_view segmentId)
{
    if (!isCatalogueId(tableId) || !isCatalogueId(segmentId))
        return std::nullopt;
    return "DELETE FROM SYSADM.SYSARKFILES WHERE ID=" + std::string(tableId) + " AND SEGID=" + std::string(segmentId);
}

// Covers one index in one range table, so a segment needs a call for each pair. The table name is
// inserted as it stands and must include its schema, as the entries of rangeTables do.
std::optional<std::string> rangeRowsDeletion(std::string_view rangeTable, std::string_view indexId,
                                             std::string_view segmentId)
{
    if (!isCatalogueId(indexId) || !isCatalogueId(segmentId))
        return std::nullopt;
    return "DELETE FROM " + std::string(rangeTable) + " WHERE IDXID=" + std::string(indexId) +
           " AND SEGID=" + std::string(segmentId);
}

} // namespace arkadmin
