// The opener of the dialogs the browser's volume and VSET actions ask for: the catalogue operations (Uncatalog,
// Catalog, Validate, Erase), whose results nobody reads (the operation lives on in its task window or in the
// schedule), Create and Clone VSET, which hand back "Modified", and the VSET filter, which hands back its query
// when it closed with OK. Each is made with the browser as owner, preset
// and run by openDialog.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/StorageDialogs.h"

namespace arkadmin {

//! Opens the dialog of that kind; the hint it closed with (empty for another kind).
QString openCatalogueDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset);

} // namespace arkadmin
