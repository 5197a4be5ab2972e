// The statements, the storage-manager line and the texts of the table storage sizes: a table's files by its id,
// its non-range index ids by owner and name, an index's files by its id, a file's size; megabytes as bytes over
// 1,024,000, the totals and the chart's foot. Ids reach a statement only as whole numbers and names only as
// literals; a file name and group reach the command line only when they may stand in their place there. Byte
// counts are 64-bit.
//
// No Qt widgets; no state.
#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arkadmin::database::tablesize {

//! The bytes of one megabyte as the sizes count it.
inline constexpr double kBytesPerMB = 1024.0 * 1000.0;

//! The statements; std::nullopt when the id is no whole number.
std::optional<std::string> tableFilesQuery(std::string_view tableId);
std::string indexIdsQuery(std::string_view owner, std::string_view table);
std::optional<std::string> indexFilesQuery(std::string_view indexId);
//! `SHOW FILE "<file>" /BRIEF /GROUP=<group> /VERS=0 /ORDER=ANY /XML`; std::nullopt when either cannot be written.
std::optional<std::string> fileSizeLine(std::string_view file, std::string_view group);
//! The bytes a SIZE text counts: below 1 counts 1, a text that is no number 0.
int64_t fileBytes(std::string_view size);

//! The older configuration, which finds a table's and an index's files by their names: the group of the table's
//! tablespace, the index ids of the table (every method), and `SHOW FILE <db>.<site id>.<id as 9 digits>* /FULL
//! /GROUP=<group> /VERS=*` (std::nullopt when the id is no whole number or a part cannot stand bare there).
std::string olderGroupQuery(std::string_view tablespace);
std::string olderIndexIdsQuery(std::string_view owner, std::string_view table);
std::optional<std::string> olderFilesLine(std::string_view database, std::string_view site, std::string_view id,
                                          std::string_view group);
//! The bytes of the files of a plain listing: each FILE= record's SIZE as fileBytes counts it.
int64_t listedBytes(std::string_view reply);

double megabytes(int64_t bytes);
//! "###,###,##0.00".
std::string decimalMB(double megabytes);
//! The total as the status and foot write it: "less than 1" below 1 MB, otherwise "###,###,##0.00".
std::string totalText(int64_t bytes);
//! " 1 table, using <total>MB of storage" or " <n> tables, using <total>MB of storage".
std::string statusText(int64_t tables, int64_t bytes);
//! "<Total>MB total as of Dec 06, 2026 3:45 pm".
std::string footLine(int64_t bytes, const QDateTime& now);
//! The bar's hint: "###,###,##0.00MB"; in the older build "###,###,##0 ".
std::string barHint(double megabytes, bool olderBuild = false);
//! The left axis' maximum for the largest bar: 1, 2 or 5 times a power of ten at or above it (10 for none).
double axisMaximum(double largest);

} // namespace arkadmin::database::tablesize
