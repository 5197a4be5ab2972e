// The seam through which the main form's menu items open the dialogs of the layers above the main form (the
// storage-object dialogs live in admin/storage, which the main form cannot name). The module installs an opener
// per command before the first instance starts; an item without one says that its dialog is not available.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/CommandStates.h"

#include <functional>

namespace arkadmin {

class TfrmMain;

//! Opens the command's dialog modally and runs the main form's follow-up of its result. The main form may be
//! closing when it returns.
using MenuDialogOpener = std::function<void(TfrmMain& main)>;

//! Installs the opener of the command for every later instance (an empty one removes it).
void setMenuDialogOpener(MenuCommand command, MenuDialogOpener opener);
//! Runs the command's installed opener; false, and nothing done, when none is installed.
bool openMenuDialog(TfrmMain& main, MenuCommand command);

} // namespace arkadmin
