/*
 * Turns a request for an FSET dialog into one run of it: the kind picks the dialog class, a lambda
 * copies the preset into it, and the hint it ends with is returned. That string is the only
 * result, so an empty one can mean a missing main form, a kind not handled here or a dialog that
 * left no hint.
 */
#include "admin/storage/FSETDialogOpener.h"

#include "admin/browser/Base.h"
#include "admin/storage/FSETPart.h"
#include "admin/storage/FSETProps.h"
#include "admin/storage/FSNew.h"
#include "admin/storage/FSSet.h"
#include "admin/storage/ListFilters.h"

#include <QLineEdit>

namespace arkadmin {

QString openFSETDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    if (!main)
        return {};
    const std::string fset = preset.name.toStdString();
    // This refers into preset, and the lambdas capture it by reference in turn; they are used
    // while openDialog runs, before this function returns.
    const std::string& vset = preset.file.vset;
    switch (kind) {
    case StorageDialogKind::FSETProperties:
        return openDialog<TfrmFSProps>(*main, &browser,
                                       [&](TfrmFSProps& dialog) {
                                           dialog.FSET = fset;
                                           dialog.VSET = vset;
                                       })
            .hint;
    case StorageDialogKind::FSETPartitions:
        return openDialog<TfrmFSPart>(*main, &browser,
                                      [&](TfrmFSPart& dialog) {
                                          dialog.FSET = fset;
                                          dialog.VSET = vset;
                                      })
            .hint;
    case StorageDialogKind::FSETSettings:
        return openDialog<TfrmFSSet>(*main, &browser,
                                     [&](TfrmFSSet& dialog) {
                                         dialog.Browser = &browser;
                                         dialog.VSET = vset;
                                         dialog.edtName->setText(preset.name);
                                     })
            .hint;
    // Create and Clone share one form, and the window title is the only difference made here: for
    // a clone it carries the prefix and the name of the FSET to copy. Create leaves preset.name
    // unused.
    case StorageDialogKind::FSETCreate:
    case StorageDialogKind::FSETClone:
        return openDialog<TfrmFSNew>(*main, &browser,
                                     [&](TfrmFSNew& dialog) {
                                         dialog.VSET = vset;
                                         dialog.Directory = preset.directory;
                                         if (kind == StorageDialogKind::FSETClone)
                                             dialog.setWindowTitle(TfrmFSNew::kClonePrefix + preset.name);
                                     })
            .hint;
    case StorageDialogKind::FSETFilter: {
        // Unlike for the other kinds, the modal result matters here: a filter left by Cancel gives
        // an empty string even if its hint holds text.
        const DialogResult result =
            openDialog<TfrmFSFilter>(*main, &browser, [&](TfrmFSFilter& dialog) { dialog.VSET = vset; });
        return result.result == ui::ModalResult::Ok ? result.hint : QString();
    }
    default:
        return {};
    }
}

} // namespace arkadmin
