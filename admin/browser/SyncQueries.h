// The texts of the browser's synchronous lists and checks, built so that no name can change what they do: every
// text put between single quotes has each "'" doubled, a column written bare must be one of the catalogue's
// privilege columns, a table id must be all digits, and a VSET name for the FSET list must be a bare name. A text
// that fails its check gives no query at all (std::nullopt): the caller then sends nothing.
//
// Also the two plain readers of their replies: the existence test of an SQL reply, and the cut of a too large FSET
// document at its last whole record.
//
// No Qt; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::sync {

//! The text between single quotes: each "'" doubled.
std::string sqlString(std::string_view text);

//! Object-privilege columns of SYSADM.SYSTABAUTH and the database-authority columns of SYSADM.SYSDBAUTH.
bool objectPrivilegeColumn(std::string_view column);
bool databaseAuthorityColumn(std::string_view column);

std::optional<std::string> objectPrivilegeQuery(std::string_view table, std::string_view owner,
                                                std::string_view account, std::string_view column);
std::optional<std::string> databaseAuthorityQuery(std::string_view account, std::string_view column);
std::string indexOwnerQuery(std::string_view account, std::string_view index);
std::string tableOwnerQuery(std::string_view account, std::string_view table);
std::optional<std::string> tableDataQuery(std::string_view tableId);
//! The columns of one table (id, name) when the owner or the table is given, else of every table (owner, table,
//! id, name); in catalogue order.
std::string columnNamesQuery(std::string_view owner, std::string_view table);
//! The tablespaces (id, name).
std::string tablespaceNamesQuery();
//! "SHOW FSET * /VSET=<vset>" and the format (" /XML"; none for the older build's plain listing); none for a name
//! with a blank, "/", a quote, "~", "!" or a control character.
std::optional<std::string> fsetNamesCommand(std::string_view vset, std::string_view format = " /XML");
//! The FSET names of a plain FSET listing, in order; a listing `cut` short loses its last record, which may be cut.
std::vector<std::string> plainFSETNames(std::string_view listing, bool cut);

//! An SQL reply's answer to an existence check: no error and at least one column.
bool existenceAnswer(std::span<const uint8_t> message);

//! A document cut short: the text up to the end of its last whole record of the tag, with the root element closed
//! again; empty when no whole record or no root is found.
std::string closeAtLastRecord(std::string_view text, std::string_view recordTag);

} // namespace arkadmin::sync
