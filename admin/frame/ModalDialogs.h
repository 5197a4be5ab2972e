// The common opening of a modal dialog from a main-window command: the dialog is created owned by the main form,
// centred on it, given the main form, preset, shown modally and released (also when it throws); the follow-up
// then reads what the dialog left (its modal result, its Hint), unless the instance began to close meanwhile.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/Main.h"

#include <memory>

namespace arkadmin {

template <class Dialog, class Presets, class FollowUp>
void openModalDialog(TfrmMain& main, Presets&& presets, FollowUp&& followUp)
{
    const auto dialog = std::make_unique<Dialog>(&main);
    main.CentreForm(dialog.get());
    dialog->frmMain = &main;
    presets(*dialog);
    const ui::ModalResult result = main.ShowModalForm(*dialog);
    if (!main.Closing())
        followUp(*dialog, result);
}

template <class Dialog> void openModalDialog(TfrmMain& main)
{
    openModalDialog<Dialog>(
        main, [](Dialog&) {}, [](Dialog&, ui::ModalResult) {});
}

} // namespace arkadmin
