// The opener of the storage-object dialogs that the browser's actions ask for (admin/browser/StorageDialogs.h):
// each dialog made with the browser as owner, preset and run by openDialog.
//
// Threading: GUI thread only.
#pragma once

namespace arkadmin {

//! Installs the opener for every later browser, the file search and the main form's command dialogs
//! (CommandOpeners.h); the module calls it before the first instance starts.
void installStorageDialogs();

} // namespace arkadmin
