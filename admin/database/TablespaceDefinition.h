// The tablespace dialog's rules: a subspace row as the list shows it, read from the catalogue or from the subspace
// dialog's fields, the checks of Create and Alter, and the CREATE TABLE SPACE or ALTER TABLESPACE statement. The
// tablespace name goes in quoted after the name rule of SQLText.h; group, VSET and FSET names go in bare, so they
// must hold letters, digits, "$", "_" and "-" only; the numbers are written as read, 0 for the default. The older
// build's statement names one VSET and FSET per object group (USING).
//
// No Qt; no state.
#pragma once

#include "admin/database/SQLReply.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::database {

inline constexpr const char* kDefault = "(default)";

//! One row of the subspace list, every cell as shown.
struct Subspace
{
    std::string number; //!< "#"
    std::string type;   //!< "All", "Hash", "Value", "Table", "LOB"
    std::string group, vset, fset;
    std::string atf = kDefault, vtf = kDefault, edc = kDefault;
    std::string extentSize = kDefault, hold = kDefault, holdSpecial = kDefault;

    //! The eleven cells in the list's column order.
    std::vector<std::string> cells() const;
    static Subspace fromCells(const std::vector<std::string>& cells);
    bool operator==(const Subspace&) const = default;
};

//! A row of the catalogue's subspace query (SYSTBLSPACES joined with SYSARKSPACES), its values by position.
Subspace subspaceFromCatalogue(const Row& row);

//! A number field as read: digits only, else 0 (the default texts count as 0); more than 9 digits lie beyond every
//! range.
long numberOf(std::string_view text);
//! The cell for a number field: "(default)" for 0, otherwise the number.
std::string numberCell(std::string_view text);

//! The subspace dialog's range checks; the box text of the first one that fails.
std::optional<std::string> checkSubspaceNumbers(std::string_view extentSize, std::string_view hold,
                                                std::string_view holdSpecial);

//! "ATF=<v>, VTF=<v>, EDC=<v>" from the storage manager's values, whatever order it lists them in.
std::string systemDefaultsText(std::string_view atf, std::string_view vtf, std::string_view edc);

//! A group, VSET or FSET name that may be written bare: letters, digits, "$", "_" and "-", at least one.
bool bareStorageName(std::string_view name);

//! The checks of Create and Alter, then the statement; a refusal's text when it is not sent.
struct TablespaceStatement
{
    std::string statement;
    std::string refusal;
    bool aboutName = false; //!< the refusal concerns the tablespace name (else the storage choices)
};
TablespaceStatement tablespaceStatement(std::string_view name, const std::vector<Subspace>& rows, bool alter);

//! The older build's choices for one object group (Table, Hash or Value).
struct ObjectGroupStorage
{
    std::string vset, fset;
    std::string vtf = kDefault, atf = kDefault;
};
//! The older statement: CREATE (with the choices that are not the default, and the group) or ALTER TABLESPACE
//! (with all seven choices, no group) ... USING.
TablespaceStatement olderTablespaceStatement(std::string_view name, const ObjectGroupStorage& table,
                                             const ObjectGroupStorage& hash, const ObjectGroupStorage& value,
                                             std::string_view edc, std::string_view group, bool alter);

} // namespace arkadmin::database
