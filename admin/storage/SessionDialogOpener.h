// The opener of the dialogs that run on connections of their own (export, import and moves), as the browser's
// volume and VSET actions ask for them: each made with the browser as owner, preset and run by openDialog. An
// operation that started and waits for its operator ("Switch") brings the status window to the front, where its
// operator messages appear.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/StorageDialogs.h"

namespace arkadmin {

class TfrmMain;

//! The hint of the dialog of that kind; empty for another kind.
QString openSessionDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset);

//! After a dialog of a connection of its own: "Switch" brings "Arkelon Status" to the front.
void switchToStatusAfter(TfrmMain* main, const QString& hint);

} // namespace arkadmin
