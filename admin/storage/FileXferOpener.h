// The opener of the file transfer dialog for the browser's Copy/Move on a file of its list: the file's name and
// the hint of its row, towards the workstation only, with the browser as owner.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/StorageDialogs.h"

namespace arkadmin {

//! The dialog's hint ("Modified" after a move deleted the file).
QString openFileXferDialog(TfrmBase& browser, const StorageDialogPreset& preset);

} // namespace arkadmin
