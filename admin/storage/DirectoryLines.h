// The run of the directory dialogs' lines (Extract and Restore Directory): now in a task window with
// " /REPORT /NOCONFIRM", or handed to the schedule dialog, centred on the main form, after the verb.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

namespace arkadmin {

void runDirectoryLine(TStorageDialog& dialog, std::string_view verb, const std::string& line, bool schedule);

} // namespace arkadmin
