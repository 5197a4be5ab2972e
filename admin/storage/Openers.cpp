#include "admin/storage/Openers.h"

#include "admin/browser/Base.h"
#include "admin/browser/StorageDialogs.h"
#include "admin/storage/MenuOpeners.h"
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
    if (!main)
        return {};
    switch (kind) {
    case StorageDialogKind::VolumeProperties:
        return openDialog<TfrmVolProps>(*main, &browser, [&](TfrmVolProps& dialog) { dialog.Hint = preset.name; }).hint;
    case StorageDialogKind::VSETProperties:
        return openDialog<TfrmVSProps>(*main, &browser, [&](TfrmVSProps& dialog) { dialog.Hint = preset.name; }).hint;
    case StorageDialogKind::VolumeSettings:
        return openDialog<TfrmVolSet>(*main, &browser,
                                      [&](TfrmVolSet& dialog) {
                                          dialog.Browser = &browser;
                                          dialog.edtName->setText(preset.name);
                                      })
            .hint;
    case StorageDialogKind::VSETSettings:
        return openDialog<TfrmVSSet>(*main, &browser,
                                     [&](TfrmVSSet& dialog) {
                                         dialog.Browser = &browser;
                                         dialog.edtName->setText(preset.name);
                                         if (preset.narrowed)
                                             dialog.narrow();
                                     })
            .hint;
    }
    return {};
}

} // namespace

void installStorageDialogs()
{
    setStorageDialogOpener(&openStorage);
    installMenuDialogs();
}

} // namespace arkadmin
