/*
 * Maps a dialog kind to the dialog class that serves it, presets the new dialog through a
 * callback, and returns the hint the dialog leaves behind. One class can serve two kinds, in which
 * case the preset tells it which mode to run in.
 */
#include "admin/storage/AccountDialogOpener.h"

#include "admin/browser/Base.h"
#include "admin/storage/AcctNew.h"
#include "admin/storage/AcctProps.h"
#include "admin/storage/AcctSet.h"
#include "admin/storage/GrpCreate.h"

#include <QLineEdit>

namespace arkadmin {

QString openAccountDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    // Without a main form no dialog is opened, and the empty hint is the same as for an unhandled
    // kind.
    if (!main)
        return {};
    switch (kind) {
    case StorageDialogKind::AccountProperties:
        return openDialog<TfrmAcctProps>(*main, &browser, [&](TfrmAcctProps& dialog) { dialog.Hint = preset.name; })
            .hint;
    case StorageDialogKind::AccountSettings:
        return openDialog<TfrmAcctSet>(*main, &browser,
                                       [&](TfrmAcctSet& dialog) {
                                           dialog.Browser = &browser;
                                           dialog.edtAcctName->setText(preset.name);
                                       })
            .hint;
    case StorageDialogKind::AccountCreate:
    case StorageDialogKind::AccountClone:
        return openDialog<TfrmAcctNew>(*main, &browser,
                                       [&](TfrmAcctNew& dialog) {
                                           // The title is more than decoration:
                                           // TfrmAcctNew::cloning and clonedAccount read the mode
                                           // and the source account back from it. For plain
                                           // creation the constructor's title stays.
                                           if (kind == StorageDialogKind::AccountClone)
                                               dialog.setWindowTitle(TfrmAcctNew::kClonePrefix + preset.name);
                                       })
            .hint;
    case StorageDialogKind::GroupCreate:
    case StorageDialogKind::GroupSettings:
        return openDialog<TfrmGrpCreate>(*main, &browser,
                                         [&](TfrmGrpCreate& dialog) {
                                             // Both group kinds share one dialog; this flag
                                             // separates setting an existing group from creating
                                             // one.
                                             dialog.Setting = kind == StorageDialogKind::GroupSettings;
                                             dialog.Group = preset.name.toStdString();
                                         })
            .hint;
    default:
        return {};
    }
}

} // namespace arkadmin
