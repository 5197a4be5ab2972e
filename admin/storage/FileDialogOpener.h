// The opener of the file dialogs the browser's file actions ask for (Properties, Set File, Extents): each made
// with the browser as owner, preset from the selected entry and run by openDialog.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/StorageDialogs.h"

namespace arkadmin {

//! The hint of the file dialog of that kind; empty for another kind.
QString openFileDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset);

} // namespace arkadmin
