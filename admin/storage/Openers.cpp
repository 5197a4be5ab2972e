/*
 * Maps a storage dialog kind and its preset to a running dialog. Some kinds are built here with
 * openDialog and a small lambda that fills in the preset. The others go to an opener for their
 * family, which gets the kind again when it serves several. Either way one string travels back to
 * the browser, the hint of the finished dialog for those built here. The browser reaches this code
 * through a registered function pointer, so the installation has to run before a dialog is asked
 * for.
 */
#include "admin/storage/Openers.h"

#include "admin/browser/Base.h"
#include "admin/browser/StorageDialogs.h"
#include "admin/storage/AccountDialogOpener.h"
#include "admin/storage/Archive.h"
#include "admin/storage/CatalogueDialogOpener.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/FSETDialogOpener.h"
#include "admin/storage/FileBkUp.h"
#include "admin/storage/FileDialogOpener.h"
#include "admin/storage/FileSearchOpener.h"
#include "admin/storage/FileXferOpener.h"
#include "admin/storage/ListFilterOpener.h"
#include "admin/storage/MDBackup.h"
#include "admin/storage/SessionDialogOpener.h"
#include "admin/storage/VSETProps.h"
#include "admin/storage/VSETSet.h"
#include "admin/storage/VolumeProps.h"
#include "admin/storage/VolumeSet.h"

#include <QLineEdit>

namespace arkadmin {

namespace {

QString openStorage(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    // The dialogs built below take the main form by reference, so without one nothing is opened
    // and the caller gets an empty string.
    if (!main)
        return {};
    switch (kind) {
    case StorageDialogKind::VolumeProperties:
        // The properties dialogs receive the object's name through Hint, the settings dialogs
        // below through their name box. Hint is also what is read back as the result.
        return openDialog<TfrmVolProps>(*main, &browser, [&](TfrmVolProps& dialog) { dialog.Hint = preset.name; }).hint;
    case StorageDialogKind::VSETProperties:
        return openDialog<TfrmVSProps>(*main, &browser, [&](TfrmVSProps& dialog) { dialog.Hint = preset.name; }).hint;
    case StorageDialogKind::VolumeSettings:
        return openDialog<TfrmVolSet>(*main, &browser,
                                      [&](TfrmVolSet& dialog) {
                                          // The browser is passed twice: as the owner in the
                                          // openDialog call, and here as the form the dialog works
                                          // with.
                                          dialog.Browser = &browser;
                                          dialog.edtName->setText(preset.name);
                                      })
            .hint;
    case StorageDialogKind::VSETSettings:
        return openDialog<TfrmVSSet>(*main, &browser,
                                     [&](TfrmVSSet& dialog) {
                                         dialog.Browser = &browser;
                                         dialog.edtName->setText(preset.name);
                                         // Runs after the name is set, and only for a preset that
                                         // asks for it; the volume settings have no such variant.
                                         if (preset.narrowed)
                                             dialog.narrow();
                                     })
            .hint;
    case StorageDialogKind::FileProperties:
    case StorageDialogKind::FileSettings:
    case StorageDialogKind::FileExtents:
        return openFileDialog(browser, kind, preset);
    case StorageDialogKind::FSETProperties:
    case StorageDialogKind::FSETSettings:
    case StorageDialogKind::FSETPartitions:
    case StorageDialogKind::FSETCreate:
    case StorageDialogKind::FSETClone:
    case StorageDialogKind::FSETFilter:
        return openFSETDialog(browser, kind, preset);
    case StorageDialogKind::AccountProperties:
    case StorageDialogKind::AccountSettings:
    case StorageDialogKind::AccountCreate:
    case StorageDialogKind::AccountClone:
    case StorageDialogKind::GroupSettings:
    case StorageDialogKind::GroupCreate:
        return openAccountDialog(browser, kind, preset);
    case StorageDialogKind::FileCopyMove:
        return openFileXferDialog(browser, preset);
    // The catalogue operations, VSET creation and the VSET filter.
    case StorageDialogKind::VolumeUncatalog:
    case StorageDialogKind::VSETUncatalog:
    case StorageDialogKind::VSETCatalog:
    case StorageDialogKind::VolumeValidate:
    case StorageDialogKind::VSETCreate:
    case StorageDialogKind::VSETClone:
    case StorageDialogKind::VSETFilter:
    case StorageDialogKind::VolumeErase:
    case StorageDialogKind::VSETErase:
        return openCatalogueDialog(browser, kind, preset);
    // The dialogs with sessions of their own.
    case StorageDialogKind::VolumeMove:
    case StorageDialogKind::VSETMove:
    case StorageDialogKind::VSETImportInto:
    case StorageDialogKind::VSETImport:
    case StorageDialogKind::VolumeExport:
    case StorageDialogKind::VSETExport:
        return openSessionDialog(browser, kind, preset);
    case StorageDialogKind::MetadataBackup:
        return openMetadataBackup(browser, preset.name);
    case StorageDialogKind::ListFilter:
        return openListFilter(browser, preset);
    // These share openFileDialog with the file kinds further up, so the kind passed on is what
    // tells them apart.
    case StorageDialogKind::FileDelete:
    case StorageDialogKind::FileUndelete:
    case StorageDialogKind::FileStage:
        return openFileDialog(browser, kind, preset);
    case StorageDialogKind::SegmentArchive:
        // Nothing is captured because the preset is not used here: the segment layout alone sets
        // this use of the form apart, as with the backup below.
        return openDialog<TfrmArchive>(*main, &browser, [](TfrmArchive& dialog) { dialog.segmentLayout(); }).hint;
    case StorageDialogKind::SegmentBackup:
        return openDialog<TfrmFileBkUp>(*main, &browser, [](TfrmFileBkUp& dialog) { dialog.segmentLayout(); }).hint;
    }
    // Reached only by a value without a case. The switch has no default, so a compiler that checks
    // enum switches can report a kind added later.
    return {};
}

} // namespace

void installStorageDialogs()
{
    // openStorage has internal linkage, so this pointer is the way in for code outside; being a
    // plain function it carries no state between calls.
    setStorageDialogOpener(&openStorage);
    installFileSearch();
    installCommandDialogs();
}

} // namespace arkadmin
