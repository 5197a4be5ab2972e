#include "admin/frame/CommandDialogs.h"

#include "admin/frame/LeastDialogs.h"
#include "admin/frame/Main.h"

#include <QComboBox>

namespace arkadmin {

namespace {

CommandDialogOpener& installedOpener()
{
    static CommandDialogOpener opener;
    return opener;
}

CommandDialogOutcome runLeastDialog(TfrmMain& main, CommandDialog kind)
{
    // Released when this returns, also when the modal loop throws; an instance that ends meanwhile takes the
    // dialog with it, which the guard sees.
    std::unique_ptr<least::TLeastDialog> dialog = least::makeLeastDialog(kind, &main);
    const QPointer<least::TLeastDialog> guard(dialog.get());
    main.CentreForm(dialog.get());
    dialog->frmMain = &main;
    if (least::aboutToShow)
        least::aboutToShow(*dialog);
    const ui::ModalResult result = main.ShowModalForm(*dialog);
    if (!guard) {
        (void)dialog.release(); // already gone with its owner
        return {};
    }
    CommandDialogOutcome outcome{dialog->Hint, result, {}};
    if (const auto* user = dynamic_cast<const least::TfrmCurrUser*>(dialog.get()))
        outcome.defaults = {user->cbxGroup->currentText(), user->cbxVSET->currentText(), user->cbxFSET->currentText()};
    return outcome;
}

} // namespace

void setCommandDialogOpener(CommandDialogOpener opener)
{
    installedOpener() = std::move(opener);
}

CommandDialogOutcome openCommandDialog(TfrmMain& main, CommandDialog kind)
{
    if (const CommandDialogOpener& opener = installedOpener()) {
        if (std::optional<CommandDialogOutcome> outcome = opener(main, kind))
            return *outcome;
    }
    return runLeastDialog(main, kind);
}

} // namespace arkadmin
