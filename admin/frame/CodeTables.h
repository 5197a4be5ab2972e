// GenFuncs code tables: month names, media types, erasable media, SQL data types, the relational manager's
// catalogue tables, XML entities and advisory severities, with their look-ups. A row's position is its index.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>

namespace arkadmin::GenFuncs {

//! "JAN" .. "DEC"; index 0 is January.
extern const std::array<std::string_view, 12> kMonthNames;
//! "<code> - <description>", 43 rows; searched by code (MediaTypeText).
extern const std::array<std::string_view, 43> kMediaTypes;
//! The media codes whose volumes can be erased and written again.
extern const std::array<std::string_view, 12> kErasableMedia;
//! SQL data types of the database dialogs, by index.
extern const std::array<std::string_view, 15> kSQLDataTypesA;
//! SQL data types of the browser and the database dialogs, by index.
extern const std::array<std::string_view, 14> kSQLDataTypesB;
//! The relational manager's catalogue tables.
extern const std::array<std::string_view, 40> kCatalogTables;
//! The five entity references and their characters, in this order.
extern const std::array<std::pair<std::string_view, char>, 5> kXMLEntities;
//! The severity letters of storage-manager messages and their words.
extern const std::array<std::pair<char, std::string_view>, 4> kAdvisorySeverities;
//! The characters of a typed number: the digits and the comma.
inline constexpr std::string_view kNumberChars = "0123456789,";

//! The index of the first of the entries 0 to high of the table equal to text (all of them when high is -1 or
//! beyond the table); -1 when none is.
int IndexOfStr(std::string_view text, std::span<const std::string_view> table, int high = -1);

//! The description of a media code; "Unknown type" when no row holds the code. A code found in several rows (a
//! two-letter prefix) gives the description of the last of them.
std::string_view MediaTypeText(std::string_view code);
bool IsErasableMedia(std::string_view code);
//! The name holds one of the catalogue table names.
bool IsCatalogTable(std::string_view name);

} // namespace arkadmin::GenFuncs
