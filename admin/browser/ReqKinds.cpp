/*
 * Decides what becomes of a reply from its request kind alone. kindEntry first looks the kind up
 * in a table of reader names, where a missing or empty name means the reply is ignored. For a
 * named kind readHere then chooses between Read and StandIn, asking databaseActionKind before its
 * own list. The table and the two switches are kept by hand and have to agree when a kind is
 * added.
 */
#include "admin/browser/ReqKinds.h"

#include <array>

namespace arkadmin {

// Used in two ways: callers can ask it directly, and readHere counts each of these kinds as read.
// Adding a kind here therefore also changes what kindEntry returns for it, provided the kind has a
// name in s_readers.
bool databaseActionKind(uint8_t kind)
{
    switch (kind) {
    case 12: // the grants and revokes
    case 60:
    case 72:
    case 21: // the synchronous steps
    case 22:
    case 33: // the drops
    case 50:
    case 56:
    case 64:
    case 70:
    case 47: // segment validity and deletion
    case 62:
    case 32: // the exports
    case 37:
    case 54:
    case 30: // the table copy
    case 31:
    case 52:
    case 53:
        // The cases above share this result; their grouping is for the reader only and has no
        // effect.
        return true;
    default:
        return false;
    }
}

namespace {

// The reader of each kind 1..75 (index = kind); an empty name marks an ignored kind.
constexpr std::array<std::string_view, 76> s_readers = {
    "",                          // 0
    "GroupRemoved",              // 1
    "ParseAccounts",             // 2
    "ParseDBUserTablespaces",    // 3
    "ParseColumnNames",          // 4
    "ParseDatabaseColumns",      // 5
    "ParseObjectDBAuth",         // 6
    "ParsePublicPrivileges",     // 7
    "TDBInfo.ConnectReply",      // 8
    "ParseDBNames",              // 9
    "",                          // 10
    "ParseDBAuth",               // 11
    "DBPrivilegeChanged",        // 12
    "",                          // 13
    "ObjectPrivilegeDeleted",    // 14
    "DBAuthorityDeleted",        // 15
    "ParseConfiguration",        // 16
    "DeviceReadOnlyChanged",     // 17
    "DeviceUpDownChanged",       // 18
    "FileEnabled",               // 19
    "EnableNextFile",            // 20
    "SyncCommandDone",           // 21
    "SyncStatementDone",         // 22
    "ParseFileExtents",          // 23
    "",                          // 24
    "ParseFiles",                // 25
    "ParseVolumeFiles",          // 26
    "ParseFSETs",                // 27
    "ParseFSETNames",            // 28
    "ParseGroups",               // 29
    "CopyIndexColumns",          // 30
    "CopyIndexCreated",          // 31
    "ExportIndexes",             // 32
    "IndexDropped",              // 33
    "ParseIndexSegmentFiles",    // 34
    "ParseIndexes",              // 35
    "FileLocked",                // 36
    "ExportTableRows",           // 37
    "FSETReleased",              // 38
    "VSETReleased",              // 39
    "ReleaseNextFSET",           // 40
    "ReleaseNextVSET",           // 41
    "",                          // 42
    "AccountRemoved",            // 43
    "RemoveNextAccount",         // 44
    "ParseSegmentTableFiles",    // 45
    "ParseSegmentFileInfo",      // 46
    "ChangeNextSegmentValidity", // 47
    "",                          // 48
    "ParseExistence",            // 49
    "SynonymDropped",            // 50
    "ParseSynonyms",             // 51
    "CopyTableCreated",          // 52
    "CopyTableColumns",          // 53
    "ExportTableColumns",        // 54
    "ParseTableColumns",         // 55
    "TableDropped",              // 56
    "ParseSegmentIndexIds",      // 57
    "ParseTables",               // 58
    "ParseObjectPrivileges",     // 59
    "TablePrivilegeChanged",     // 60
    "ParseRangeIndexes",         // 61
    "SegmentRangeIndexes",       // 62
    "ParseSegments",             // 63
    "TablespaceDropped",         // 64
    "ParseTablespaces",          // 65
    "ParseTablespaceNames",      // 66
    "ParseOwnPrivileges",        // 67
    "FileUnlocked",              // 68
    "UnlockNext",                // 69
    "ViewDropped",               // 70
    "ParseObjectPrivileges",     // 71
    "ViewPrivilegeChanged",      // 72
    "ParseViews",                // 73
    "ParseVolumes",              // 74
    "ParseVSETs",                // 75
};

// Tells whether a named kind has its reader in place. The answer counts only for kinds with a name
// in s_readers, since kindEntry sorts out the others before it calls this. A name added to the
// table without a case here or in databaseActionKind comes out as StandIn.
bool readHere(uint8_t kind)
{
    // The action kinds are settled first, so they are not repeated in the switch below; kind 12,
    // for example, returns here.
    if (databaseActionKind(kind))
        return true;
    switch (kind) {
    case ReqKind::AccountList:
    case ReqKind::DBNames:
    case ReqKind::GroupList:
    case ReqKind::VSETList:
    // The synchronous lists and checks that dialogs wait for.
    case ReqKind::ColumnNames:
    case ReqKind::FSETNames:
    case ReqKind::Existence:
    case ReqKind::RangeIndexes:
    case ReqKind::TablespaceNames:
    // The storage lists, the database connection and a segment's file chain.
    case ReqKind::DBConnect:
    case ReqKind::FileExtents:
    case ReqKind::FileList:
    case ReqKind::VolumeFiles:
    case ReqKind::FSETList:
    case ReqKind::VolumeList:
    case ReqKind::OwnPrivileges:
    case ReqKind::IndexSegmentFiles:
    case ReqKind::SegmentTableFiles:
    case ReqKind::SegmentFileInfo:
    case ReqKind::SegmentIndexIds:
    // The catalogue lists of a database.
    case ReqKind::DatabaseColumns:
    case ReqKind::Indexes:
    case ReqKind::Synonyms:
    case ReqKind::TableColumns:
    case ReqKind::Tables:
    case ReqKind::Segments:
    case ReqKind::Tablespaces:
    case ReqKind::Views:
    // The database accounts and object privileges, and the deletion of their records.
    case ReqKind::QNUsers:
    case ReqKind::ObjectAuthorities:
    case ReqKind::PublicRights:
    case ReqKind::DBAuth:
    case ReqKind::ObjectPrivilegeDeleted:
    case ReqKind::DBAuthorityDeleted:
    case ReqKind::TablePrivileges:
    case ReqKind::ViewPrivileges:
    // The hardware diagram and the replies of the actions on the storage lists.
    case ReqKind::Configuration:
    // These kinds are written as bare numbers because namespace ReqKind declares no constant for
    // them. Their names stand in s_readers at the same index, such as FileEnabled for 19.
    case 1:
    case 17:
    case 18:
    case 19:
    case 20:
    case 36:
    case 38:
    case 39:
    case 40:
    case 41:
    case 43:
    case 44:
    case 68:
    case 69:
        return true;
    default:
        return false;
    }
}

} // namespace

// Combines the name table with readHere. The returned name is a view of a string literal, so it
// stays valid for the whole run and needs no copy.
KindEntry kindEntry(uint8_t kind)
{
    // The range test has to come first, because it keeps the index inside the 76 entries. Kind 99
    // (Cancelled) fails it and is ignored; kind 10 passes it but has an empty name, so it is
    // ignored too.
    if (kind >= s_readers.size() || s_readers[kind].empty())
        return {KindHandling::Ignored, {}};
    // Kind 30 gives Read with "CopyIndexColumns", by way of databaseActionKind; kind 2 gives Read
    // with "ParseAccounts", by way of the switch in readHere.
    return {readHere(kind) ? KindHandling::Read : KindHandling::StandIn, s_readers[kind]};
}

} // namespace arkadmin
