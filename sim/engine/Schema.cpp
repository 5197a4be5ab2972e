/*
 * Holds the table that describes each kind of object and the lookups over it. Listings take their
 * element names and field lists from a row, and allows() uses the same row to decide which fields
 * a fixture may give, so a change to a list affects both. Rows refer to each other by kind name:
 * extent names version as its parent, and version names file. The table is constant and lives as
 * long as the program, so the references, pointers and spans handed out stay valid.
 */
#include "sim/engine/Schema.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace qnsim {

namespace {

using text::Case;

// Names that appear here must be repeated in the full list of the same row: allows() does not look
// at the brief list, so a name found only here would be shown in listings but refused in a
// fixture.
constexpr std::string_view s_vsetBrief = "VSET DIRECTORY MEDIA SURFACES SIZE GENERAL_FREE";
constexpr std::string_view s_fileBrief = "FILE VERSION SIZE DATE MODIFIED_FILE RETENTION GROUP VSET FSET FID";

// Values are positional, in the order of the KindSchema members: kind, element, root, key field,
// parent kind, brief, full, stored, key case. An empty string holds the place of something the
// kind lacks, so dropping one would shift all that follow. Only the file row sets the key case;
// the others keep the case-insensitive default. A field that fixtures need but replies must not
// show goes into the stored list, as PASSWORD does for accounts.
const std::array s_schemas = {
    KindSchema{"account", "ACCTINFO", "ACCOUNTS", "ACCOUNT", "",
               "ACCOUNT STATUS GROUP VSET FSET RIGHTS PRIVILEGE LASTACCESS",
               "ACCOUNT STATUS GROUP VSET FSET RIGHTS PRIVILEGE LASTACCESS", "PASSWORD"},
    KindSchema{"group", "GROUPINFO", "GROUPS", "GROUP", "", "GROUP PB_CURRENT PB_MINIMUM",
               "GROUP PB_CURRENT PB_MINIMUM", ""},
    KindSchema{"vset", "VSETINFO", "VSETS", "VSET", "", s_vsetBrief,
               "VSET DIRECTORY MEDIA SURFACES SIZE GENERAL_FREE ARCVSET ARCFSET BKPVSET BKPFSET CREATED CYCLE "
               "DEACTIVATE EXPIRE FREE GENERAL_ALLOCATED HOLD LIBRARY LIMIT MEMO MODIFIED",
               ""},
    KindSchema{"fset", "FSETINFO", "FSETS", "FSET", "", "FSET VSET DIRECTORY SIZE GENERAL_FREE",
               "FSET VSET DIRECTORY SIZE GENERAL_ALLOCATED GENERAL_FREE MODIFIED CREATED LIMIT STATE "
               "UPDATE_ALLOCATED UPDATE_FREE UPDATE_PERCENT RETENTION RPL_CLASS",
               ""},
    KindSchema{"partition", "PARTINFO", "PARTITIONS", "", "", "VOLUME DIRECTORY SIZE GENERAL_FREE UPDATE_FREE",
               "VOLUME DIRECTORY SIZE GENERAL_FREE UPDATE_FREE", "FSET VSET"},
    KindSchema{"volume", "VOLINFO", "VOLUMES", "VOLID", "",
               "VOLID VSET DIRECTORY LOCATION GENERAL_ALLOCATED GENERAL_FREE MODIFIED STATE",
               "VOLID VSET DIRECTORY LOCATION GENERAL_ALLOCATED GENERAL_FREE MODIFIED CREATED CYCLE DEACTIVATE "
               "EXPIRE FIRST HOLD INITIALIZED LAST LAST_DISMOUNT MEMO MOUNTS SITE_ID SYSTEM_ID WRITABLE_PERCENT "
               "WRITABLE_SPACE STATE STATE_CHANGED",
               "FREE_POOL LAST_VALIDATED"},
    // A file holds what all its versions share; each version is listed as one FILEINFO record.
    KindSchema{"file", "", "", "FILE", "", "", "", "FILE GROUP VSET FSET FID", Case::Sensitive},
    KindSchema{"version", "FILEINFO", "FILES", "", "file", s_fileBrief,
               "FILE VERSION SIZE DATE MODIFIED_FILE RETENTION GROUP VSET FSET FID ACCESSES ATF ATTRIBUTES BACKUP "
               "DESCRIPTOR DIRECT_REC EDC EXTENT_COUNT FILE_SYSTEM FRAME_HDR FRAME_SIZE FRAME_VER HOST_TYPE "
               "HOST_UNIT LASTACCESS MODIFIED_DIR LIMIT MAX_LENGTH ORGANIZATION PROTECTION RECORD_COUNT RECORD_HDR "
               "RPL_CLASS REVISION STATUS VTF",
               "COPIES"}, // the directories holding a copy ("PRIMARY,BACKUP"), which SHOW FILE filters by
    KindSchema{"extent", "EXTENT", "", "", "version",
               "EXTENT_NUMBER EXTENT_DATE EXTENT_REVISION EXTENT_SIZE EXTENT_LOCATION EXTENT_STATUS",
               "EXTENT_NUMBER EXTENT_DATE EXTENT_REVISION EXTENT_SIZE EXTENT_LOCATION EXTENT_STATUS", ""},
    KindSchema{"lock", "LOCKINFO", "LOCKS", "FID", "", "FILE FID GROUP ACCOUNT_ID", "FILE FID GROUP ACCOUNT_ID", ""},
    KindSchema{"schedule", "SCHEDINFO", "SCHEDULE", "ID", "", "START ID ACCOUNT SCHEDULE COMMAND",
               "START ID ACCOUNT SCHEDULE COMMAND", ""},
    KindSchema{"user", "USERINFO", "USERS", "UID", "", "AID UID", "AID UID GROUP VSET FSET CONSOLE COMMAND PRIVILEGE",
               ""},
    KindSchema{"device", "DEVINFO", "DEVICES", "DEVICE", "", "DEVICE TYPE STATUS MODE MEDIA",
               "DEVICE TYPE STATUS MODE MEDIA SIZE MODEL MFG SERIAL SLOTS FIRMWARE VSET",
               "VOLID BUSY LOADS READ_MB WRITTEN_MB EXCHANGES"},
    KindSchema{"hardware", "HARDINFO", "", "", "", "HARDWARE MFG MODEL SERIAL SIZE SPEED CACHE STATE",
               "HARDWARE MFG MODEL SERIAL SIZE SPEED CACHE STATE", ""},
    KindSchema{"software", "SOFTINFO", "", "", "", "SOFTWARE SYSTEM RELEASE VERSION", "SOFTWARE SYSTEM RELEASE VERSION",
               ""},
    KindSchema{"database", "", "", "NAME", "", "", "", "NAME JOURNALING"},
    // A canned reply (CannedReplies.h): never listed.
    KindSchema{"reply", "", "", "COMMAND", "", "", "", "COMMAND LINES DELAY_MS"},
    // An operator message (OperatorMessages.h): never listed.
    KindSchema{"opermsg", "", "", "ID", "", "", "", "ID TEXT REPLY HOLD RAISE_ON STATE ANSWER LOAD_STEP LOAD_LIBRARY "
                                                       "LOAD_MEDIA LOAD_VOLUME LOAD_LEFT LOAD_FAULTS"},
};

} // namespace

// Accepts a field from the full or the stored list. For a version, SIZE passes through the first
// and COPIES through the second, which keeps COPIES out of the listings.
bool KindSchema::allows(std::string_view field) const
{
    auto listed = [&](std::string_view list) {
        // Splitting into words makes the comparison whole-name: an fset lists GENERAL_FREE, yet
        // FREE is refused, where a plain substring search would accept it. Case matters too, so
        // field names must arrive in upper case.
        auto names = text::words(list);
        return std::find(names.begin(), names.end(), field) != names.end();
    };
    return listed(fullFields) || listed(storedFields);
}

// Gives the rows in table order, for callers that need to go through all kinds.
std::span<const KindSchema> kindSchemas()
{
    return s_schemas;
}

// Kind names are compared exactly, in lower case as the table has them. Unknown names give
// nullptr, so this is the lookup for text that may not name a kind.
const KindSchema* findSchema(std::string_view kind)
{
    for (const KindSchema& schema : s_schemas)
        if (schema.kind == kind)
            return &schema;
    return nullptr;
}

// For kinds already known to be in the table, such as the kind of an existing record being listed.
// The assert states that precondition; a name that still has to be checked belongs in findSchema.
const KindSchema& schemaOf(std::string_view kind)
{
    const KindSchema* schema = findSchema(kind);
    assert(schema != nullptr);
    return *schema;
}

} // namespace qnsim
