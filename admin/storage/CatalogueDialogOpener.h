// The opener of the catalogue-operation dialogs the browser's volume and VSET actions ask for (Uncatalog, Catalog,
// Validate, Erase): each made with the browser as owner, its name preset, and run by openDialog. Their results are
// read by nobody: the operation lives on in its task window or in the schedule.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/StorageDialogs.h"

namespace arkadmin {

//! Opens the dialog of that kind; the hint it closed with (empty for another kind).
QString openCatalogueDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset);

} // namespace arkadmin
