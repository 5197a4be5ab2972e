// The catalogue statements of the browser's database lists and of a segment's file chain. The protocol has no
// parameters, so every text put between single quotes has its quotes doubled, a mask's "*" becomes "%", and a
// catalogue id written bare is taken only when it is all digits (std::nullopt: nothing may be sent). A segment
// filter's condition is kept to its own table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arkadmin {

//! The text as an SQL string literal's content: each "'" doubled.
std::string sqlQuoted(std::string_view text);
//! A mask for LIKE: each "*" becomes "%", then quotes doubled.
std::string likeMask(std::string_view mask);
//! A catalogue id that may be written bare: one or more digits and nothing else.
bool isCatalogueId(std::string_view id);

//! Whether the mask selects everything (empty or "*").
bool isAllMask(std::string_view mask);

std::string synonymsQuery(std::string_view mask);
//! The table list; `forTree` orders the columns for the tree's reader (owner before creator).
std::string tablesQuery(std::string_view category, std::string_view mask, bool forTree);
std::string tablespacesQuery();
std::string viewsQuery(std::string_view mask, bool forTree);
//! The index list of a table; below relational-manager release 3.1 IDXTYPE stands in IDXCOMPRESS's place.
std::string indexesQuery(std::string_view table, std::string_view owner, bool compressColumn);
std::string tableColumnsQuery(std::string_view owner, std::string_view table);
std::string databaseColumnsQuery(std::string_view mask, bool excludeSystem);
//! The object privileges of a table (with NDX) or of a view; the owner keeps out a same-named object of another.
std::string objectPrivilegesQuery(bool table, std::string_view name, std::string_view owner);
//! PUBLIC's privileges on the object.
std::string publicPrivilegesQuery(std::string_view name, std::string_view owner);
//! The deletion of a grantee's database authorities, and of its privileges on one object.
std::string dbAuthDeletion(std::string_view grantee);
std::string objectAuthorityDeletion(std::string_view grantee, std::string_view name, std::string_view owner);
std::string qnUsersQuery();
std::string dbAuthQuery();
std::string ownPrivilegesQuery();

//! The segment list of a table for the segment filter's result: "ALL" lists all of them; a query of the filter
//! has its condition (the text after its first " WHERE ") parenthesised before the table's condition is added,
//! and one without a condition gets the table's alone. "CANCEL", an empty result or a table id that is not all
//! digits give std::nullopt. The older catalogue (`olderCatalogue`) keeps its segments in SYSQNTSEGMENTS, which
//! has no load time: "ALL" then selects the tag, row count, invalid flag and time and the segment id.
std::optional<std::string> segmentsQuery(std::string_view filterResult, std::string_view tableId,
                                         bool olderCatalogue = false);
std::optional<std::string> segmentTableFilesQuery(std::string_view tableId, std::string_view segmentId);
//! The ids of the table's range indexes (whether it has any).
std::string rangeIndexesQuery(std::string_view table, std::string_view owner);
std::string segmentIndexIdsQuery(std::string_view owner, std::string_view table);
std::optional<std::string> segmentIndexFilesQuery(std::string_view segmentId, std::string_view indexId);

} // namespace arkadmin
