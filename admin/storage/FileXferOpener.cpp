/*
 * Hands the browser's preset to the transfer dialog and returns its hint, empty when the browser
 * has no main form.
 */
#include "admin/storage/FileXferOpener.h"

#include "admin/browser/Base.h"
#include "admin/storage/FileXfer.h"

namespace arkadmin {

QString openFileXferDialog(TfrmBase& browser, const StorageDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    if (!main)
        return {};
    return openFileXfer(*main, &browser, preset.name, preset.hint).hint;
}

} // namespace arkadmin
