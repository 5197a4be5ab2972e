// The database object reports without their widgets: the catalogue queries of each report, the translation of a
// privilege flag, the count texts, the range-index column records and the choice of the range table by a
// column's type and width. Every compared name goes through the literal helper and every id is written as a whole
// number (SQLText.h).
//
// No Qt; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::database {

//! The report kinds (the opener's Tag).
namespace ReportKind {
inline constexpr int ComponentPrivileges = 8;
inline constexpr int ComponentsOwned = 11;
inline constexpr int IndexNames = 18;
inline constexpr int RangeValues = 24;
inline constexpr int TablespaceContents = 33;
inline constexpr int VSETContents = 37;
} // namespace ReportKind

//! The report an opener's kind names: the kind itself, or in the older build the report of its own numbering
//! (6, 9, 16, 24, 29, 33 after its browser list kinds); 0 for a kind without a report.
int reportOfKind(int kind, bool olderBuild);
//! The opener's kind of a report (ReportKind) in the build.
int kindOfReport(int report, bool olderBuild);

//! "y" "Yes", "g" "Yes/Grant", "*" "Partial", anything else "No".
std::string privilegeFlag(std::string_view flag);
//! The singular text for 1, otherwise a blank, the count as "###,###,##0" and the plural text.
std::string countText(long long count, std::string_view singular, std::string_view plural);
//! "1,234,567".
std::string grouped(long long count);

std::string componentPrivilegesQuery(std::string_view grantee);
std::string ownedTablesQuery(std::string_view owner);
std::string ownedIndexesQuery(std::string_view owner);
std::string ownedSynonymsQuery(std::string_view owner);
std::string ownedViewsQuery(std::string_view owner);
std::string indexNamesQuery();
std::string tablespaceTablesQuery(std::string_view tablespace);
std::string tablespaceIndexesQuery(std::string_view tablespace);
std::string rangeColumnsQuery(std::string_view table, std::string_view owner);
// The older build's reports: indexes owned by name only, index names alone, and the tables of a tablespace.
std::string olderOwnedIndexesQuery(std::string_view owner);
std::string olderIndexNamesQuery();
std::string olderTablespaceTablesQuery(std::string_view tablespace);

//! One column of a range index.
struct TRIdxColInfo
{
    std::string ColName;
    std::string ColType;
    int Width = 0;
    int IdxSeq = 0;
    std::string IdxName;
    int IdxID = 0;
};
//! A row of the range-column query (COL, COLTYPE, WIDTH, IDXSEQ, IDXNAME, ID); numbers not numeric read as 0.
TRIdxColInfo rangeColumnOf(const std::vector<std::string>& row);
//! The catalogue table of the column's range values; std::nullopt for a type without one (BLOB, CLOB, unknown).
std::optional<std::string> rangeTable(std::string_view colType, int width);
//! The range values of the column in the segment; std::nullopt when the segment id is no whole number.
std::optional<std::string> rangeValuesQuery(const TRIdxColInfo& column, std::string_view segmentId);

} // namespace arkadmin::database
