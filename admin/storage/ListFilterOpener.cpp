/*
 * Runs the general filter dialog modally with a preset entry and returns its Hint on OK, or an
 * empty string without a main window.
 */
#include "admin/storage/ListFilterOpener.h"

#include "admin/browser/Base.h"
#include "admin/storage/ListFilters.h"

#include <QLineEdit>

namespace arkadmin {

QString openListFilter(TfrmBase& browser, const StorageDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    if (!main)
        return {};
    const DialogResult result = openDialog<TfrmFilter>(*main, &browser, [&](TfrmFilter& dialog) {
        if (preset.narrowed)
            dialog.caseSensitive();
        // setText emits no textEdited, so the dialog's own upper-casing would miss the preset.
        dialog.edtPattern->setText(preset.narrowed ? preset.name : preset.name.toUpper());
    });
    return result.result == ui::ModalResult::Ok ? result.hint : QString();
}

} // namespace arkadmin
