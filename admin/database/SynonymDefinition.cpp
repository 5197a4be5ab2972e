/*
 * Composes the SQL text for the synonym dialog and checks its input before the statement is sent.
 * The dialog reads result rows by position, so the column order in each SELECT is part of the
 * contract: name first, owner second and, for tables, the type third.
 */
#include "admin/database/SynonymDefinition.h"

#include "admin/database/SQLText.h"

#include <algorithm>

namespace arkadmin::database {

std::string synonymTablesQuery(bool olderBuild)
{
    const std::string from =
        olderBuild ? "SYSADM.SYSTABLES, SYSADM.SYSTBLSPACES" : "SYSADM.SYSTBLSPACES, SYSADM.SYSTABLES";
    return "SELECT TBL, OWNER,TBLTYPE FROM " + from +
           " WHERE SYSADM.SYSTABLES.TBLTYPE ='T' "
           "AND SYSADM.SYSTBLSPACES.TSNAME <> 'SYSTEM' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID "
           "ORDER BY TBL";
}

std::string synonymSynonymsQuery()
{
    return "SELECT SNAME, SOWNER FROM SYSADM.SYSSYNONYMS";
}

std::string synonymViewsQuery(bool olderBuild)
{
    if (olderBuild)
        return "SELECT VIEWNAME, OWNER FROM SYSADM.SYSVIEWS ORDER BY VIEWNAME";
    return "SELECT VIEWNAME, OWNER FROM SYSADM.SYSVIEWS WHERE SEQ=0 ORDER BY VIEWNAME";
}

// The order decides which message the user sees when several things are wrong: the name's form,
// then a clash, then the selection. The second string of each Refusal is a key the dialog
// registers with addField.
std::optional<Refusal> checkSynonym(std::string_view name, std::string_view account,
                                    const std::vector<SynonymTarget>& targets, const SynonymTarget* selected)
{
    if (name.empty())
        return Refusal{"Please enter a name for the new synonym.", "name"};
    if (!validName(name))
        return Refusal{"The Synonym Name must be 1 to 32 letters, digits or underscores.", "name"};
    // Name and owner must both match exactly: for account U1 and name T1, a listed U2.T1 passes
    // and U1.T1 is refused.
    if (std::any_of(targets.begin(), targets.end(),
                    [&](const SynonymTarget& target) { return target.name == name && target.owner == account; }))
        return Refusal{"Duplicate name not allowed: the name chosen for the new synonym is the same as an existing "
                       "table, view, or synonym name owned by this account. These names must be unique across the "
                       "database for this owner. Please choose another name for the new synonym.",
                       "name"};
    if (!selected)
        return Refusal{"Please select a table, view, or synonym for the new synonym to represent.", "list"};
    return std::nullopt;
}

// A public S1 for the table T1 of U1 gives CREATE PUBLIC SYNONYM "S1" FOR "U1"."T1".
std::string createSynonymStatement(bool isPublic, std::string_view name, const SynonymTarget& target)
{
    return std::string(isPublic ? "CREATE PUBLIC SYNONYM " : "CREATE SYNONYM ") + identifier(name) + " FOR " +
           qualified(target.owner, target.name);
}

} // namespace arkadmin::database
