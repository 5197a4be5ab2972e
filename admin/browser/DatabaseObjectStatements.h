// The statements of the browser's actions on database objects: drops, grants and revokes, segment validity and the
// catalogue deletions of a segment. The protocol has no parameters, so a name between double quotes has its inner
// `"` doubled, a text between single quotes its `'`; a name written bare (an account, the copy's owner) must be a
// plain identifier and an id must be all digits, else std::nullopt: nothing may be sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! `"<name>"`, each inner `"` doubled.
std::string quotedName(std::string_view name);
//! `"<owner>"."<name>"`.
std::string quotedObject(std::string_view owner, std::string_view name);
//! Letters, digits, "_", "$" and "#", not starting with a digit: safe to write bare.
bool plainIdentifier(std::string_view name);

enum class DropKind
{
    Index,
    Synonym,
    PublicSynonym,
    Table,
    Tablespace,
    View,
};
//! The DROP statement of the object (the owner unused for an index, a public synonym and a tablespace).
std::string dropStatement(DropKind kind, std::string_view owner, std::string_view name);

//! GRANT or REVOKE of a database privilege ("DBA", "RESOURCE", "SCAN"); std::nullopt for an account that is no plain
//! identifier.
std::optional<std::string> databasePrivilegeStatement(bool grant, std::string_view privilege, std::string_view account);
//! GRANT (optionally WITH GRANT OPTION) or REVOKE of a component privilege on the object.
std::optional<std::string> componentPrivilegeStatement(bool grant, bool withGrantOption, std::string_view privilege,
                                                       std::string_view owner, std::string_view name,
                                                       std::string_view account);

//! The UPDATE of a segment's validity; the time written "mm/dd/yyyy hh:nn:ss" when invalidating.
std::optional<std::string> segmentValidityUpdate(std::string_view tableId, std::string_view segmentId, bool invalidate,
                                                 std::string_view time);

//! The range tables, cleared per segment in this order.
const std::vector<std::string>& rangeTables();
//! The catalogue deletions of a segment: its segment row and its file rows (the older catalogue's segment table in
//! the older build).
std::optional<std::string> segmentRowDeletion(std::string_view tableId, std::string_view segmentId,
                                              bool olderCatalogue);
std::optional<std::string> segmentFilesDeletion(std::string_view tableId, std::string_view segmentId);
std::optional<std::string> rangeRowsDeletion(std::string_view rangeTable, std::string_view indexId,
                                             std::string_view segmentId);

} // namespace arkadmin
