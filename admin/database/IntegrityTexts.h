// The statements, the storage-manager line and the result texts of the database integrity tests. Catalogue values
// reach a statement only as literals, and the database name reaches the command line only when it may be written
// bare there.
//
// No Qt; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arkadmin::database::integrity {

inline constexpr const char* kTableOwners = "SELECT OWNER, TBL FROM SYSADM.SYSTABLES ORDER BY TBL";
inline constexpr const char* kIndexOwners = "SELECT IDXOWNER, IDXNAME FROM SYSADM.SYSINDEXES ORDER BY IDXNAME";
inline constexpr const char* kSynonymOwners = "SELECT SOWNER, SNAME FROM SYSADM.SYSSYNONYMS ORDER BY SNAME";
inline constexpr const char* kSegmentCount = "SELECT COUNT(*) FROM SYSADM.SYSARKFILES";
inline constexpr const char* kSegmentGroups = "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES";
inline constexpr const char* kSubspaceCount = "SELECT COUNT(*) FROM SYSADM.SYSARKSPACES";
inline constexpr const char* kSubspaces =
    "SELECT TSSUBSPACE_NUM, TSGROUP, TSVSET, TSFSET, TSNAME FROM SYSADM.SYSTBLSPACES, SYSADM.SYSARKSPACES WHERE "
    "SYSADM.SYSARKSPACES.TSID = SYSADM.SYSTBLSPACES.ID";

//! `SHOW FILE <DB>.*  /GROUP=* /BRIEF /XML`; std::nullopt when the name cannot be written bare.
std::optional<std::string> segmentFilesLine(std::string_view database);
//! The catalogue's table files and index files of the database (its name as the LIKE mask's literal).
std::string tableFilesQuery(std::string_view database);
std::string indexFilesQuery(std::string_view database);

//! A size in bytes as KB, "###,###,##0" (1 below 1 KB); the text itself when it is no number.
std::string kilobytes(std::string_view bytes);
//! A catalogue count; 0 when the text is no number.
int64_t countOf(std::string_view text);
//! The browser's status text for the inconsistencies found.
std::string resultText(int64_t count);

} // namespace arkadmin::database::integrity
