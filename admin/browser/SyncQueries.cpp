/*
 * Builds the SQL and SHOW texts for the browser's lookups and reads the replies to them. Values
 * put between quotes go through quoted(), while those that have to stand bare (a column, a table
 * id, a VSET name) must first pass a test, and a refused one gives std::nullopt instead of a text.
 * On the reply side, existenceAnswer turns a header into yes or no, and plainFSETNames and
 * closeAtLastRecord rescue the usable part of a listing or document that was cut. No function
 * keeps state, so they can be called in any order.
 */
#include "admin/browser/SyncQueries.h"

#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/PlainListing.h"

#include <algorithm>
#include <array>

namespace arkadmin::sync {

namespace {

// Adds the outer quotes and doubles the inner ones in one step, so O'Neil becomes 'O''Neil'.
std::string quoted(std::string_view text)
{
    return "'" + sqlString(text) + "'";
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool bareName(std::string_view text)
{
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char ch) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x21; the
        // cast lets them pass.
        const auto code = static_cast<unsigned char>(ch);
        return code < 0x21 || code == 0x7F || ch == '/' || ch == '"' || ch == '~' || ch == '!';
    });
}

} // namespace

std::string sqlString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        out += ch;
        if (ch == '\'')
            out += '\'';
    }
    return out;
}

bool objectPrivilegeColumn(std::string_view column)
{
    // The match is exact, so "sel" is refused. A column added here may be written unquoted into
    // the query.
    static constexpr std::array<std::string_view, 5> columns = {"DEL", "NDX", "INS", "SEL", "UPD"};
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

bool databaseAuthorityColumn(std::string_view column)
{
    return column == "DBA_ACC" || column == "RES_ACC";
}

std::optional<std::string> objectPrivilegeQuery(std::string_view table, std::string_view owner,
                                                std::string_view account, std::string_view column)
{
    if (!objectPrivilegeColumn(column))
        return std::nullopt;
    return "SELECT GRANTEE FROM SYSADM.SYSTABAUTH WHERE TBL=" + quoted(table) + " AND TBLOWNER=" + quoted(owner) +
           " AND GRANTEE=" + quoted(account) + " AND " + std::string(column) + "<>' '";
}

std::optional<std::string> databaseAuthorityQuery(std::string_view account, std::string_view column)
{
    if (!databaseAuthorityColumn(column))
        return std::nullopt;
    return "SELECT GRANTEE FROM SYSADM.SYSDBAUTH WHERE GRANTEE=" + quoted(account) + " AND " + std::string(column) +
           "<>' '";
}

std::string indexOwnerQuery(std::string_view account, std::string_view index)
{
    return "SELECT IDXOWNER FROM SYSADM.SYSINDEXES WHERE IDXNAME=" + quoted(index) + " AND IDXOWNER=" + quoted(account);
}

std::string tableOwnerQuery(std::string_view account, std::string_view table)
{
    return "SELECT OWNER FROM SYSADM.SYSTABLES WHERE TBL=" + quoted(table) + " AND OWNER=" + quoted(account);
}

std::optional<std::string> tableDataQuery(std::string_view tableId)
{
    // The id is compared as a number and stands unquoted, so "12 OR 1=1" or an empty id must not
    // get through.
    if (!allDigits(tableId))
        return std::nullopt;
    return "SELECT DISTINCT SEGID FROM SYSADM.SYSARKFILES WHERE OBJECT_TYPE = 'T' AND ID = " + std::string(tableId);
}

std::string columnNamesQuery(std::string_view owner, std::string_view table)
{
    // Each name comes with its id (and for all tables with its table), since ids repeat from table to table.
    if (owner.empty() && table.empty())
        return "SELECT OWNER, TBL, ID, COL FROM SYSADM.SYSCOLUMNS ORDER BY OWNER, TBL, ID";
    // Reached when just one of the two is empty as well; that one is then compared with '' and
    // does not widen the search.
    return "SELECT ID, COL FROM SYSADM.SYSCOLUMNS WHERE OWNER = " + quoted(owner) + " AND TBL = " + quoted(table) +
           " ORDER BY ID";
}

std::string tablespaceNamesQuery()
{
    return "SELECT ID, TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY ID";
}

// Only the VSET name is tested. The format is appended as given, so it has to bring its own
// leading blank.
std::optional<std::string> fsetNamesCommand(std::string_view vset, std::string_view format)
{
    if (!bareName(vset))
        return std::nullopt;
    return "SHOW FSET * /VSET=" + std::string(vset) + std::string(format);
}

std::vector<std::string> plainFSETNames(std::string_view listing, bool cut)
{
    std::vector<PlainItems> records = readPlainListing(listing, "FSET");
    if (cut && !records.empty())
        records.pop_back();
    std::vector<std::string> names;
    for (const PlainItems& record : records)
        if (std::string name = plainText(record, "FSET"); !name.empty())
            names.push_back(std::move(name));
    return names;
}

// A reply with an error also answers false, so this result alone does not tell a failed query from
// a missing object.
bool existenceAnswer(std::span<const uint8_t> message)
{
    const SQLHeader header = readSQLHeader(message);
    return header.error == 0 && header.columnCount > 0;
}

std::string closeAtLastRecord(std::string_view text, std::string_view recordTag)
{
    const std::string close = "</" + std::string(recordTag) + ">";
    const size_t last = text.rfind(close);
    // The root is the first element that is no declaration or comment.
    size_t open = text.find('<');
    while (open != std::string_view::npos && open + 1 < text.size() && (text[open + 1] == '?' || text[open + 1] == '!'))
        open = text.find('<', open + 1);
    if (last == std::string_view::npos || open == std::string_view::npos)
        return {};
    const size_t nameEnd = text.find_first_of(" \t\r\n/>", open + 1);
    if (nameEnd == std::string_view::npos || nameEnd >= last)
        return {};
    const std::string_view root = text.substr(open + 1, nameEnd - open - 1);
    // A root that is itself the record is already closed by the kept text; closing it again would
    // break the document.
    if (root.empty() || root == recordTag)
        return {};
    // With root LIST and record ROW, a text cut inside the third ROW keeps two rows and gets
    // LIST's end tag. Only the root is closed again, so records must be its direct children.
    return std::string(text.substr(0, last + close.size())) + "</" + std::string(root) + ">";
}

} // namespace arkadmin::sync
