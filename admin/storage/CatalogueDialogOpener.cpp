/*
 * Maps each kind of catalogue request to its dialog class, fills in the preset and returns the
 * text the dialog leaves behind. Dialogs that need just a name share openNamed, while validate,
 * create, clone and filter call openDialog themselves because their preset or result differs.
 */
#include "admin/storage/CatalogueDialogOpener.h"

#include "admin/browser/Base.h"
#include "admin/storage/ConfirmedOperations.h"
#include "admin/storage/VSFilter.h"
#include "admin/storage/VSNew.h"

#include <QCheckBox>
#include <QLineEdit>

namespace arkadmin {

namespace {

//! "Do not uncatalog if any files are found" is known from this release on.
constexpr std::string_view kNoRemoveRelease = "5.2";

template <typename Dialog> QString openNamed(TfrmMain& main, TfrmBase& browser, const StorageDialogPreset& preset)
{
    return openDialog<Dialog>(main, &browser,
                              [&](Dialog& dialog) {
                                  dialog.edtName->setText(preset.name);
                                  // The requires test is settled at compile time for each dialog
                                  // type, so one without chkNoRemove still compiles and skips this
                                  // step. Where the box exists, it is hidden for releases below
                                  // 5.2.
                                  if constexpr (requires { dialog.chkNoRemove; })
                                      dialog.chkNoRemove->setVisible(dialog.releaseAtLeast(kNoRemoveRelease));
                              })
        .hint;
}

} // namespace

QString openCatalogueDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    // Without a main form no dialog opens, and the caller gets the same empty string as for an
    // unhandled kind.
    if (!main)
        return {};
    switch (kind) {
    case StorageDialogKind::VolumeUncatalog:
        return openNamed<TfrmVolUncat>(*main, browser, preset);
    case StorageDialogKind::VSETUncatalog:
        return openNamed<TfrmVSUncat>(*main, browser, preset);
    case StorageDialogKind::VSETCatalog:
        return openNamed<TfrmVSCat>(*main, browser, preset);
    case StorageDialogKind::VolumeErase:
        return openNamed<TfrmVolErase>(*main, browser, preset);
    case StorageDialogKind::VSETErase:
        return openNamed<TfrmVSErase>(*main, browser, preset);
    case StorageDialogKind::VolumeValidate:
        // Validate cannot go through openNamed, as it needs the name in Hint as well as in the
        // edit field.
        return openDialog<TfrmVolValid>(*main, &browser,
                                        [&](TfrmVolValid& dialog) {
                                            dialog.edtName->setText(preset.name);
                                            dialog.Hint = preset.name;
                                        })
            .hint;
    case StorageDialogKind::VSETCreate:
        return openDialog<TfrmVSNew>(*main, &browser).hint;
    case StorageDialogKind::VSETClone:
        // Clone uses the same class as create; the title, prefix plus source name, is all that is
        // set here to tell them apart, so changing its form affects more than the caption.
        return openDialog<TfrmVSNew>(*main, &browser,
                                     [&](TfrmVSNew& dialog) {
                                         dialog.setWindowTitle(QString::fromLatin1(TfrmVSNew::kClonePrefix) +
                                                               preset.name);
                                     })
            .hint;
    case StorageDialogKind::VSETFilter: {
        const DialogResult result = openDialog<TfrmVSFilter>(*main, &browser);
        // The hint counts only after OK; closing the dialog any other way gives an empty string,
        // whatever the hint holds.
        return result.result == ui::ModalResult::Ok ? result.hint : QString();
    }
    default:
        return {};
    }
}

} // namespace arkadmin
