// The browser's metadata backup of the current database: the privilege gate, then the backup dialog of the
// storage layer through the dialog seam (StorageDialogs.h).
#include "admin/browser/Base.h"
#include "admin/browser/StorageDialogs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Beep.h"
#include "ui/TreeView.h"

namespace arkadmin {

namespace {

constexpr const char* kBackupPrivileges =
    "To execute a metadata backup, the account you're using must have OPERATOR, SERVICE, or SYSTEM Arkelon "
    "privileges. Please ask your system administrator to grant one of these privileges to the account.";

} // namespace

void TfrmBase::miMDBClick()
{
    if (!frmMain)
        return;
    if (!TfrmMain::HasPrivs(frmMain->Privs, Priv::OPERATOR | Priv::SERVICE | Priv::SYSTEM, int(PrivMode::Any))) {
        GenFuncs::ShowWarningBox(kBackupPrivileges);
        return;
    }
    // The item belongs to the database list; without a current database there is nothing to back up.
    if (!tnCurrDB) {
        ui::beep();
        return;
    }
    runStorageDialog(StorageDialogKind::MetadataBackup, {tnCurrDB->Text()});
}

} // namespace arkadmin
