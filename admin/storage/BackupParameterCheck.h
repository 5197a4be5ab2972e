// The check of the storage manager's SQL_BKUP_* parameters that the metadata-backup and journal-maintenance
// dialogs run before anything else: the values read from SHOW SYSTEM SQL_BKUP_* against the browser's accounts,
// groups and VSETs (BackupModel.h), with the error box of an unreadable answer and the warning naming the
// parameter that fails.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/BackupModel.h"

namespace arkadmin {

class TfrmBase;
class TStorageDialog;

enum class ParameterCheck
{
    Valid,      //!< every parameter passes: the dialog goes on
    Unreadable, //!< the answer was no document: its error box shown, the dialog stays
    Invalid,    //!< the warning naming the parameter shown: the dialog closes
    Gone,       //!< the dialog went during a wait or a box: nothing may touch it
};

//! Checks the values against the browser's lists (none when `browser` is null), showing the box of a failure.
ParameterCheck checkBackupParameters(TStorageDialog& dialog, TfrmBase* browser,
                                     const storage::BackupParameters& values);

} // namespace arkadmin
