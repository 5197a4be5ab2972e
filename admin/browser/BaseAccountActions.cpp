// The browser's actions on its account and group lists that open the account and group dialogs. Properties need
// exactly one selected account, otherwise they only beep; after a dialog's "Modified" the list is listed again.
#include "admin/browser/Base.h"

#include "ui/Beep.h"

namespace arkadmin {

namespace {

constexpr const char* kMultiple = "Multiple...";

} // namespace

void TfrmBase::ShowAccountProps()
{
    if (lvAccts->selCount() != 1) {
        ui::beep();
        return;
    }
    runStorageDialog(StorageDialogKind::AccountProperties, {lvAccts->selected()->Caption()});
}

void TfrmBase::SetAccounts()
{
    const int selected = lvAccts->selCount();
    if (selected == 0) {
        ui::beep();
        return;
    }
    const QString name = selected > 1 ? QString::fromUtf8(kMultiple) : lvAccts->selected()->Caption();
    if (runStorageDialog(StorageDialogKind::AccountSettings, {name}))
        ListAccounts("*", true);
}

void TfrmBase::SetGroup()
{
    if (!lvGroups->selected()) {
        ui::beep();
        return;
    }
    if (runStorageDialog(StorageDialogKind::GroupSettings, {lvGroups->selected()->Caption()}))
        ListGroups("*", true);
}

void TfrmBase::CreateAccount()
{
    if (runStorageDialog(StorageDialogKind::AccountCreate, {}))
        ListAccounts("*", true);
}

void TfrmBase::CloneAccount()
{
    if (lvAccts->selCount() != 1) {
        ui::beep();
        return;
    }
    if (runStorageDialog(StorageDialogKind::AccountClone, {lvAccts->selected()->Caption()}))
        ListAccounts("*", true);
}

void TfrmBase::CreateGroup()
{
    if (runStorageDialog(StorageDialogKind::GroupCreate, {}))
        ListGroups("*", true);
}

} // namespace arkadmin
