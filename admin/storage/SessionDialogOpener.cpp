/*
 * Picks the dialog class for a requested kind, fills it from the browser's preset, runs it and
 * passes back the hint it ended with. openFor does the choosing and the running; openSessionDialog
 * then gives the hint to switchToStatusAfter, which reacts to one particular value. The hint is
 * returned to the caller whether or not the window was switched.
 */
#include "admin/storage/SessionDialogOpener.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/storage/ExportDialogs.h"
#include "admin/storage/ImportDialogs.h"
#include "admin/storage/VSMove.h"
#include "admin/storage/VolMove.h"

#include "ui/ListView.h"

#include "shell/shared/THGInterface.h"

#include <QLineEdit>

namespace arkadmin {

namespace {

QString openFor(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    if (!main)
        return {};
    switch (kind) {
    case StorageDialogKind::VolumeExport:
        return openDialog<TfrmVolExport>(*main, &browser,
                                         [&](TfrmVolExport& dialog) {
                                             dialog.edtName->setText(preset.name);
                                             dialog.Hint = preset.hint; // the volume's VSET
                                         })
            .hint;
    case StorageDialogKind::VSETExport:
        return openDialog<TfrmVSExport>(*main, &browser,
                                        [&](TfrmVSExport& dialog) { dialog.edtName->setText(preset.name); })
            .hint;
    case StorageDialogKind::VSETImport:
        return openDialog<TfrmVSImport>(*main, &browser).hint;
    case StorageDialogKind::VSETImportInto:
        return openDialog<TfrmVSMerge>(*main, &browser,
                                       [&](TfrmVSMerge& dialog) { dialog.edtVSET->setText(preset.name); })
            .hint;
    case StorageDialogKind::VSETMove:
        return openDialog<TfrmVSMove>(*main, &browser,
                                      [&](TfrmVSMove& dialog) { dialog.edtVSET->setText(preset.name); })
            .hint;
    case StorageDialogKind::VolumeMove: {
        // The volume's location (the list's Location column) is no destination.
        const ui::TListItem* row = browser.lvGeneral->selected();
        // Without a selected row the location is an empty string. It is read before the dialog is
        // made, and the callback copies it in.
        const QString location = row ? row->SubItem(2) : QString();
        return openDialog<TfrmVolMove>(*main, &browser,
                                       [&](TfrmVolMove& dialog) {
                                           dialog.Hint = preset.hint;
                                           dialog.CurrentLocation = location;
                                           dialog.singleVolumeLayout();
                                       })
            .hint;
    }
    // The empty hint of an unhandled kind does not match the switch hint, so the working window
    // stays as it is.
    default:
        return {};
    }
}

} // namespace

void switchToStatusAfter(TfrmMain* main, const QString& hint)
{
    if (!main || hint != QLatin1String(DialogHint::Switch))
        return;
    // The interface and its callback may each be absent; the hint then has no effect here.
    if (hgshared::THGInterface* intf = main->Intf(); intf && intf->SelectWorkingWindow)
        intf->SelectWorkingWindow(QStringLiteral("Arkelon Status"));
}

QString openSessionDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)
{
    // Fetched before the dialog runs, so the browser need not be asked for its main window
    // afterwards.
    const QPointer<TfrmMain> main(browser.frmMainRef());
    const QString hint = openFor(browser, kind, preset);
    switchToStatusAfter(main.data(), hint); // the instance may have closed meanwhile
    return hint;
}

} // namespace arkadmin
