// TBaseReqKind: the request kinds of the browser, one per request whose reply ProcessMsg dispatches. Every kind
// the browser may send is in the table: kinds whose reader is here, and kinds whose reader comes with a later
// version (stand-ins that end the request cleanly). The kinds outside the table are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace arkadmin {

namespace ReqKind {
inline constexpr uint8_t AccountList = 2;
inline constexpr uint8_t ColumnNames = 4;
inline constexpr uint8_t DBConnect = 8;
inline constexpr uint8_t DBNames = 9;
inline constexpr uint8_t FileExtents = 23;
inline constexpr uint8_t FileList = 25;
inline constexpr uint8_t VolumeFiles = 26;
inline constexpr uint8_t FSETList = 27;
inline constexpr uint8_t FSETNames = 28;
inline constexpr uint8_t GroupList = 29;
inline constexpr uint8_t Existence = 49;
inline constexpr uint8_t RangeIndexes = 61;
inline constexpr uint8_t TablespaceNames = 66;
inline constexpr uint8_t IndexSegmentFiles = 34;
inline constexpr uint8_t SegmentTableFiles = 45;
inline constexpr uint8_t SegmentFileInfo = 46;
inline constexpr uint8_t SegmentIndexIds = 57;
inline constexpr uint8_t OwnPrivileges = 67;
inline constexpr uint8_t VolumeList = 74;
inline constexpr uint8_t VSETList = 75;
inline constexpr uint8_t Configuration = 16;
inline constexpr uint8_t QNUsers = 3;
inline constexpr uint8_t DatabaseColumns = 5;
inline constexpr uint8_t ObjectAuthorities = 6;
inline constexpr uint8_t PublicRights = 7;
inline constexpr uint8_t DBAuth = 11;
inline constexpr uint8_t ObjectPrivilegeDeleted = 14;
inline constexpr uint8_t DBAuthorityDeleted = 15;
inline constexpr uint8_t TablePrivileges = 59;
inline constexpr uint8_t ViewPrivileges = 71;
inline constexpr uint8_t Indexes = 35;
inline constexpr uint8_t Synonyms = 51;
inline constexpr uint8_t TableColumns = 55;
inline constexpr uint8_t Tables = 58;
inline constexpr uint8_t Segments = 63;
inline constexpr uint8_t Tablespaces = 65;
inline constexpr uint8_t Views = 73;
inline constexpr uint8_t Cancelled = 99; //!< set by Cancel: every later reply is ignored
} // namespace ReqKind

enum class KindHandling
{
    Ignored,
    Read,    //!< a reader of this version
    StandIn, //!< the reader comes later; the reply only ends the request
};

struct KindEntry
{
    KindHandling handling;
    std::string_view name; //!< what reads the reply (for the diagnostics line of a stand-in)
};

//! The kinds of the actions on database objects (TfrmBase::DatabaseActionReply).
bool databaseActionKind(uint8_t kind);

//! How ProcessMsg handles a reply for the kind.
KindEntry kindEntry(uint8_t kind);

} // namespace arkadmin
