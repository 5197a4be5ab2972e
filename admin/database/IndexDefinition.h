// The statements and queries of the Create Index dialog without its widgets: the column list of the table and the
// CREATE <TYPE> INDEX statement with its tablespace and its deferred form, every name through the identifier
// helper (SQLText.h). Also the index type names and the compound-index limit.
//
// No Qt; no state.
#pragma once

#include "admin/database/TableDefinition.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::database {

//! The most columns of a compound index.
inline constexpr int kMaxIndexColumns = 16;

//! The type list: "Hash", "Range", "Value".
std::vector<std::string> indexTypes();
//! The columns of the table, in catalogue id order.
std::string indexColumnsQuery(std::string_view owner, std::string_view table);

struct IndexDefinition
{
    std::string type; //!< "Hash", "Range" or "Value"
    std::string name;
    std::string owner, table;
    std::vector<std::string> columns;
    std::string tablespace;
    bool deferred = false;
    bool olderBuild = false; //!< the older build: no tablespace and no deferred form
};
//! The checks of the name, the type, the columns and the tablespace; std::nullopt when all pass.
std::optional<Refusal> checkIndex(const IndexDefinition& index);
//! CREATE <TYPE> INDEX "<n>" ON "<o>"."<t>"("<c1>", ...)[ DEFERRED] TABLESPACE "<ts>"; the older build's ends
//! with the closing parenthesis.
std::string createIndexStatement(const IndexDefinition& index);

} // namespace arkadmin::database
