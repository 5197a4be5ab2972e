/*
 * Checks an index definition and builds the SQL text for it, without sending anything. Callers run
 * checkIndex first, because createIndexStatement does no checking of its own and would write an
 * empty column list as it stands.
 */
#include "admin/database/IndexDefinition.h"

#include "admin/database/SQLText.h"

#include <algorithm>
#include <cctype>

namespace arkadmin::database {

std::vector<std::string> indexTypes()
{
    return {"Hash", "Range", "Value"};
}

std::string indexColumnsQuery(std::string_view owner, std::string_view table)
{
    return "SELECT COL FROM SYSADM.SYSCOLUMNS WHERE OWNER=" + literal(owner) + " AND TBL=" + literal(table) +
           " ORDER BY ID";
}

std::optional<Refusal> checkIndex(const IndexDefinition& index)
{
    // Tested apart from validName so that an empty field gets its own message; the first failing
    // check decides the refusal.
    if (index.name.empty())
        return Refusal{"Please enter an index name.", "name"};
    if (!validName(index.name))
        return Refusal{"The Index Name must be 1 to 32 letters, digits or underscores.", "name"};
    const std::vector<std::string> types = indexTypes();
    if (std::find(types.begin(), types.end(), index.type) == types.end())
        return Refusal{"Please choose an index type.", "type"};
    if (index.columns.empty() || index.columns.size() > size_t(kMaxIndexColumns))
        return Refusal{"Please assign from 1 to 16 columns to the index.", "columns"};
    // The older build is exempt because its statement names no tablespace.
    if (index.tablespace.empty() && !index.olderBuild)
        return Refusal{"No tablespace is available for the new index. Please create a tablespace first.", "tablespace"};
    return std::nullopt;
}

std::string createIndexStatement(const IndexDefinition& index)
{
    std::string type = index.type;
    // The list shows "Value" while the statement says VALUE; the cast to unsigned char keeps
    // toupper defined for every byte.
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    std::string sql =
        "CREATE " + type + " INDEX " + identifier(index.name) + " ON " + qualified(index.owner, index.table) + "(";
    // Column order is kept: A then B gives ("A", "B").
    for (size_t i = 0; i < index.columns.size(); ++i)
        sql += (i ? ", " : "") + identifier(index.columns[i]);
    if (index.olderBuild)
        return sql + ")";
    sql += index.deferred ? ") DEFERRED TABLESPACE " : ") TABLESPACE ";
    return sql + identifier(index.tablespace);
}

} // namespace arkadmin::database
