// What the metadata-backup dialog knows without any widget: the backup script of a relational-manager release,
// the command that runs it, the journaling question, which scheduled events are backups and what the list shows
// of them, the database an event backs up, and the check of the storage manager's SQL_BKUP_* parameters.
//
// The command runs a script on the storage manager's host with the database name and the overrides as its
// operands, so each of them must be a plain name (letters, digits, "$", "_", "-", "."): anything else is refused
// before a line is built.
//
// No Qt. Threading: one thread at a time.
#pragma once

#include "admin/storage/ScheduleModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::storage {

//! The item of the override boxes that sets nothing.
inline constexpr std::string_view kDefaultOverride = "<default>";

//! "arkdb_backup" from relational-manager release 3.3 on, "meta_bkup" before it.
std::string_view backupScript(std::string_view qdRelease);
//! Whether the release takes the storage overrides and journaling.
bool backupHasOverrides(std::string_view qdRelease);

struct BackupOptions
{
    std::string script;
    std::string database; //!< may be empty (the dialog opened without a database)
    bool force = false;
    bool journal = false;
    //! The override boxes' texts; kDefaultOverride or empty sets nothing. Only sent where overrides exist.
    bool overrides = false;
    std::string vset, fset, vtf;
};

//! "RUN HELMGATE "./<script> -n[ -force][ -j][ -s <overrides>] <database>"".
//! The line is refused when an operand is no plain name or the line is longer than the storage manager reads.
LineOrRefusal backupCommand(const BackupOptions& options);
//! "RUN HLMG_ISJOUR "<database>"".
LineOrRefusal journalingLine(std::string_view database);

//! Whether the event's command runs the script (compared without regard to case).
bool isBackupEvent(std::string_view command, std::string_view script);
//! The "Parameters" column: the upper-cased command after "-FORCE " (when it holds one), else after "-N ", with
//! its double quotes removed.
std::string backupParameters(std::string_view command);
//! The database the event's command backs up: its last word without double quotes, upper-cased; empty when the
//! line ends with an option.
std::string backedUpDatabase(std::string_view command);

//! The SQL_BKUP_* values of a SHOW SYSTEM SQL_BKUP_* /XML answer, or the reader's text of an invalid document.
struct BackupParameters
{
    std::string account, fset, group, limit, vset;
    std::optional<std::string> error;
};
BackupParameters readBackupParameters(std::string_view reply);
//! Takes the value of a parameter by its name (any case) into its field; other names are passed over.
void setBackupParameter(BackupParameters& values, std::string_view name, std::string value);

//! The browser's lists the parameters are checked against.
struct BackupLists
{
    std::vector<std::string> accounts, groups, vsets;
};
//! The name of the last parameter that fails its check (in the order ACCOUNT, GROUP, VSET, FSET, LIMIT);
//! std::nullopt when all pass.
std::optional<std::string> invalidBackupParameter(const BackupParameters& values, const BackupLists& lists);
//! The warning naming the parameter.
std::string invalidParameterText(std::string_view name);

} // namespace arkadmin::storage
