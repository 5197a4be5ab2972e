/*
 * Runs the search dialog and, after Find, keeps the criteria for the next search before the
 * browser lists either the matching volumes or the volumes of one file.
 */
#include "admin/storage/VolumeSearchOpener.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/storage/VolWiz.h"

#include <QPointer>

namespace arkadmin {

CommandDialogOutcome runVolumeSearch(TfrmMain& main)
{
    const QPointer<TfrmMain> alive(&main);
    TfrmVolWiz::Found found;
    const DialogResult result = openDialog<TfrmVolWiz>(main, &main, [&](TfrmVolWiz& dialog) {
        dialog.Earlier = main.VolSearch;
        dialog.Result = &found;
    });
    // The main form may have gone while the dialog was open, so alive is tested before main is
    // used again.
    if (!alive || main.Closing() || result.result != ui::ModalResult::Ok)
        return {result.hint, result.result, {}};
    main.VolSearch = found.record;
    if (auto* browser = dynamic_cast<TfrmBase*>(main.frmBase.data())) {
        browser->VolQualifiers = found.qualifiers;
        if (found.query.find("/EXTENT") != std::string::npos) {
            browser->ListFileVolumes(found.query);
            browser->VolumeFile = found.record.FileName; // the title of the file's volume list
        } else {
            browser->ListVolumes(found.query, "*", true, "*");
        }
    }
    return {result.hint, result.result, {}};
}

} // namespace arkadmin
