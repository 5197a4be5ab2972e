// The opener of the account and group dialogs the browser's account and group actions ask for (Properties, Set,
// Create and Clone Account; Create and Set Group): each made with the browser as owner, preset and run by
// openDialog.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/StorageDialogs.h"

namespace arkadmin {

//! The hint of the account or group dialog of that kind; empty for another kind.
QString openAccountDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset);

} // namespace arkadmin
