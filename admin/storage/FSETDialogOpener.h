// The opener of the FSET dialogs the browser's FSET actions ask for (Properties, Set FSET, Partitions, Create and
// Clone FSET, Filter List): each made with the browser as owner, preset and run by openDialog.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/StorageDialogs.h"

namespace arkadmin {

//! The hint of the FSET dialog of that kind (for the filter: its query); empty for another kind.
QString openFSETDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset);

} // namespace arkadmin
