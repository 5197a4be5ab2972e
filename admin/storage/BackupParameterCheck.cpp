/*
 * Reduces the values to one outcome, showing a box for each failure. Events can run during a box
 * or a list request and destroy the dialog, so its guarded pointer is tested again after them,
 * before an outcome other than Gone is returned.
 */
#include "admin/storage/BackupParameterCheck.h"

#include "admin/browser/Base.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/storage/StorageDialog.h"

#include <QPointer>

namespace arkadmin {

ParameterCheck checkBackupParameters(TStorageDialog& dialog, TfrmBase* browser, const storage::BackupParameters& values)
{
    const QPointer<TStorageDialog> self(&dialog);
    if (values.error) {
        GenFuncs::ShowErrorBox(*values.error + " (X238)");
        return self ? ParameterCheck::Unreadable : ParameterCheck::Gone;
    }
    storage::BackupLists lists;
    if (browser) {
        const QPointer<TfrmBase> alive(browser);
        browser->GetAccountList(lists.accounts); // each waits for the browser's reply
        if (self && alive)
            browser->GetGroupList(lists.groups);
        if (self && alive)
            browser->GetVSETList(lists.vsets);
        if (!self)
            return ParameterCheck::Gone;
    }
    // With a null browser, or one lost before the VSETs were fetched, the VSET list is empty and
    // the check cannot pass.
    const std::optional<std::string> invalid = storage::invalidBackupParameter(values, lists);
    if (!invalid)
        return ParameterCheck::Valid;
    GenFuncs::ShowWarningBox(storage::invalidParameterText(*invalid));
    return self ? ParameterCheck::Invalid : ParameterCheck::Gone;
}

} // namespace arkadmin
