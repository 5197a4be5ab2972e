// The queries and the statement of the Create Synonym dialog without its widgets: the three lists of what a
// synonym can represent (tables outside the SYSTEM tablespace, synonyms, views), the check of a new synonym
// against them, and CREATE [PUBLIC] SYNONYM with every name through the identifier helper (SQLText.h).
//
// No Qt; no state.
#pragma once

#include "admin/database/TableDefinition.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::database {

std::string synonymTablesQuery(bool olderBuild = false);
std::string synonymSynonymsQuery();
//! The older build's lists every view-text row, not only the first of each view.
std::string synonymViewsQuery(bool olderBuild = false);

//! A row of the list of objects.
struct SynonymTarget
{
    std::string name, owner, type; //!< type "Table", "View" or "Synonym"
};

//! Create's three checks, with the name rule; `selected` is the row chosen (null: none).
std::optional<Refusal> checkSynonym(std::string_view name, std::string_view account,
                                    const std::vector<SynonymTarget>& targets, const SynonymTarget* selected);
//! CREATE [PUBLIC] SYNONYM "<n>" FOR "<o>"."<x>".
std::string createSynonymStatement(bool isPublic, std::string_view name, const SynonymTarget& target);

} // namespace arkadmin::database
