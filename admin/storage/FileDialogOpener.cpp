/*
 * Maps a dialog kind to its dialog class, fills the new dialog from the browser and the preset,
 * and returns the hint the dialog leaves behind. The work of making and running the dialog lies in
 * openDialog; each case here supplies only the callback that sets the fields. The callbacks
 * capture by reference, so they may be used only while the call lasts.
 */
#include "admin/storage/FileDialogOpener.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/storage/FileDel.h"
#include "admin/storage/FileExtent.h"
#include "admin/storage/FileProp.h"
#include "admin/storage/FileUDel.h"
#include "admin/storage/SetFile.h"
#include "admin/storage/Stage.h"

#include <QLineEdit>

namespace arkadmin {

QString openFileDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    // Without a main window no dialog can be opened; the caller gets the same empty hint as for an
    // unsupported kind.
    if (!main)
        return {};
    switch (kind) {
    case StorageDialogKind::FileProperties:
        return openDialog<TfrmFileProp>(*main, &browser,
                                        [&](TfrmFileProp& dialog) {
                                            dialog.FileName = preset.file.name;
                                            dialog.Group = preset.file.group;
                                            dialog.VSET = preset.file.vset;
                                            dialog.Qualifiers = browser.FileQualifiers;
                                            // What narrowed means depends on the kind: here it
                                            // titles the name as a segment's, for Set File it
                                            // switches to segment mode, and for Delete it marks
                                            // the integrity test's list.
                                            dialog.SegmentName = preset.narrowed;
                                        })
            .hint;
    case StorageDialogKind::FileExtents:
        return openDialog<TfrmExtent>(*main, &browser,
                                      [&](TfrmExtent& dialog) {
                                          dialog.FileName = preset.file.name;
                                          dialog.Version = preset.file.version;
                                          dialog.VSET = preset.file.vset;
                                          dialog.Group = preset.file.group;
                                          // The status text is taken as it stands at opening;
                                          // extentStatusText looks for the word "segment" in such
                                          // a text.
                                          dialog.BrowserStatus = browser.statusText().toStdString();
                                      })
            .hint;
    case StorageDialogKind::FileSettings:
        return openDialog<TfrmSetFile>(*main, &browser,
                                       [&](TfrmSetFile& dialog) {
                                           dialog.Browser = &browser;
                                           dialog.ListKind = browser.ListKind;
                                           dialog.Entry = preset.file;
                                           dialog.edtFileName->setText(preset.name);
                                           // The mode switch comes last, when the browser, list
                                           // kind, entry and name are already in place.
                                           if (preset.narrowed)
                                               dialog.segmentMode();
                                       })
            .hint;
    case StorageDialogKind::FileDelete:
        return openDialog<TfrmFileDel>(*main, &browser,
                                       [&](TfrmFileDel& dialog) {
                                           dialog.Browser = &browser;
                                           // This choice decides which list kind btnYesClick uses
                                           // to read names, versions and groups from the rows.
                                           dialog.IntegrityTest = preset.narrowed;
                                       })
            .hint;
    case StorageDialogKind::FileUndelete:
        return openDialog<TfrmFileUDel>(*main, &browser, [&](TfrmFileUDel& dialog) { dialog.Browser = &browser; }).hint;
    case StorageDialogKind::FileStage:
        if (main->OlderBuild())
            return {}; // the older build stages no files
        return openDialog<TfrmStage>(*main, &browser, [&](TfrmStage& dialog) { dialog.Entry = preset.file; }).hint;
    default:
        return {};
    }
}

} // namespace arkadmin
