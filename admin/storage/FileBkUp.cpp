/*
 * Supplies the texts, command and names that make the general TfrmArchive dialog the backup one;
 * the constructor passes them on.
 */
#include "admin/storage/FileBkUp.h"

namespace arkadmin {

namespace {

// The values are matched to Flavour's members by position, so their order must follow its
// declaration.
const TfrmArchive::Flavour kBackup{
    true,
    "frmFileBkUp",
    "Backup",
    "CREATE BACKUP",
    "This procedure creates copies of primary files in backup file sets.",
    "This procedure backs up the files in all selected segments to backup volume sets.",
    "Backup",
    "Make incremental backup",
    "BACKUP",
    "There are currently no VSETs assigned to the Backup directory. You cannot continue with this procedure until "
    "appropriate VSETs have been created.",
    "BKPVSET",
    "BKPFSET",
    "X212",
    "A script for the segment file backup operation has been created and will now be executed in a separate task "
    "window.",
};

} // namespace

TfrmFileBkUp::TfrmFileBkUp(QWidget* owner) : TfrmArchive(owner, kBackup) {}

} // namespace arkadmin
