/*
 * Builds the texts and records the VSET reports send, and takes apart the answers they get back.
 * The two catalogue queries fix a column and sort order that the report's row loops depend on, and
 * the disconnect record is a connect record with two fields overwritten. The parsers take a whole
 * reply and give an empty or error result when the expected text or bytes are missing. The
 * functions share no state and can be called in any order.
 */
#include "admin/database/VSETRecords.h"

#include "admin/database/CatalogueMatch.h"
#include "admin/database/SQLText.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/TextRoutines.h"

namespace arkadmin::database {

// Sixteen characters pass unchanged; a name of 17 comes back as 19, its first 16 and the dots.
std::string statusName(std::string_view database)
{
    if (database.size() <= 16)
        return std::string(database);
    return std::string(database.substr(0, 16)) + "...";
}

// The report reads the columns by position, the file name being the third. Sorting by table and
// owner puts a table's file rows next to each other, which the report needs to recognise them by
// comparing with the previous row alone.
std::string vsetTablesQuery(std::string_view database)
{
    return "SELECT TBL, OWNER, FILENAME FROM SYSADM.SYSTABLES, SYSADM.SYSARKFILES WHERE SYSADM.SYSTABLES.ID = "
           "SYSADM.SYSARKFILES.ID AND FILENAME LIKE " +
           literal(foldedName(database) + ".%") + " AND OBJECT_TYPE IN ('T', 'L') ORDER BY TBL, OWNER";
}

// The caller reads five columns by position: index, its owner, table, its owner, file name. The
// sort keeps an index's rows together.
std::string vsetIndexesQuery(std::string_view database)
{
    return "SELECT DISTINCT IDXNAME, IDXOWNER, TBL, TBLOWNER, FILENAME FROM SYSADM.SYSINDEXES, SYSADM.SYSARKFILES "
           "WHERE SYSADM.SYSINDEXES.ID = SYSADM.SYSARKFILES.ID AND FILENAME LIKE " +
           literal(foldedName(database) + ".%") + " AND OBJECT_TYPE IN ('H', 'V') ORDER BY IDXNAME, IDXOWNER";
}

Bytes buildDisconnectRequest(uint16_t formId, int32_t token, std::string_view database)
{
    Bytes record = buildConnectRequest(formId, database);
    // Writes the low byte first whatever the host's byte order: 0x01020304 at offset 8 becomes 04
    // 03 02 01.
    const auto put = [&record](size_t offset, uint32_t value) {
        for (size_t byte = 0; byte < 4; ++byte)
            record[offset + byte] = uint8_t(value >> (8 * byte));
    };
    put(4, 1);
    put(8, uint32_t(token));
    return record;
}

ConnectAnswer readConnectAnswer(std::span<const uint8_t> message)
{
    const std::optional<int32_t> error = readInt32(message, 4);
    const std::optional<int32_t> token = readInt32(message, 8);
    // Success without a token is useless, so it yields the default error -1. A non-zero error is
    // kept even when the token is missing, which then reads 0.
    if (!error || (*error == 0 && !token))
        return {};
    return {*error, token.value_or(0)};
}

// Searches an upper-case copy but cuts from the original, so folding must keep positions
// unchanged. From `site_id = "qvs01"` the part after the equals sign is taken up to the line end,
// loses its quotes and becomes QVS01.
std::string siteIdOf(std::string_view reply)
{
    const size_t at = foldedName(reply).find("SITE_ID");
    if (at == std::string_view::npos)
        return {};
    const size_t equals = reply.find('=', at);
    if (equals == std::string_view::npos)
        return {};
    std::string_view value = GenFuncs::trimBlanks(reply.substr(equals + 1));
    value = value.substr(0, value.find_first_of("\r\n"));
    return foldedName(GenFuncs::RemoveChar('"', GenFuncs::trimBlanks(value)));
}

std::vector<std::string> plainFileNames(std::string_view reply)
{
    std::vector<std::string> names;
    // The search goes on from where the last name ended, so "FILE=" inside a quoted name is not
    // taken for a new entry.
    for (size_t at = reply.find("FILE="); at != std::string_view::npos; at = reply.find("FILE=", at)) {
        at += 5;
        std::string name;
        if (at < reply.size() && reply[at] == '"') {
            // A quoted name, "" standing for one quote.
            for (++at; at < reply.size(); ++at) {
                // A quote closes the name unless another follows it: `"A""B"` gives A"B. A name
                // with no closing quote runs to the end of the reply.
                if (reply[at] == '"' && (at + 1 >= reply.size() || reply[at + 1] != '"'))
                    break;
                if (reply[at] == '"')
                    ++at;
                name += reply[at];
            }
        } else {
            while (at < reply.size() && reply[at] != ' ' && reply[at] != '\r' && reply[at] != '\n')
                name += reply[at++];
        }
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

std::string olderComponentQuery(std::string_view file, bool* idReplaced)
{
    std::string_view rest = file;
    // Drops up to two leading parts: "DB.QVS01.123.T.1" leaves "123.T.1", whose first part, 123,
    // is the id.
    for (int part = 0; part < 2 && rest.find('.') != std::string_view::npos; ++part)
        rest = rest.substr(rest.find('.') + 1);
    const std::string_view part = rest.substr(0, rest.find('.'));
    std::string id = std::string(part);
    // The second test keeps a name without a dot from passing as an id, even if it is a number.
    const bool number = catalogueId(part).has_value() && rest != file;
    if (!number)
        id = "000000000";
    // The query is built either way; this flag is how the caller learns that the id is not the
    // file's own.
    if (idReplaced)
        *idReplaced = !number;
    if (file.find(".T.") != std::string_view::npos)
        return "SELECT DISTINCT TBL, OWNER FROM SYSADM.SYSTABLES WHERE ID=" + literal(id);
    return "SELECT DISTINCT IDXNAME, IDXOWNER FROM SYSADM.SYSINDEXES WHERE ID=" + literal(id);
}

} // namespace arkadmin::database
