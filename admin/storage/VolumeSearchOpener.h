// The main form's volume search: the criteria dialog opened from the earlier search, and after Find the criteria
// kept in TfrmMain::VolSearch and handed to the browser, which lists the volumes (or those that hold the file).
// Cancel changes nothing.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/CommandDialogs.h"

namespace arkadmin {

CommandDialogOutcome runVolumeSearch(TfrmMain& main);

} // namespace arkadmin
