// The openers of the system-operation dialogs that the main form's menu items ask for (admin/frame/MenuDialogs.h):
// Checkpoint, Session Defaults, New Log, Reserve System, Send (message), Shut Down, Migrate and Schedule, each made
// with the main form as owner and run by openDialog, with the main form's follow-ups: the session defaults taken
// over after "Modified", and after an accepted shutdown "now" the warning that the console's storage manager goes
// down and the end of the plug-in.
//
// Threading: GUI thread only.
#pragma once

namespace arkadmin {

class TfrmMain;

//! The warning shown before the plug-in ends after its storage manager was shut down.
inline constexpr const char* kShutdownWarning =
    "The Arkelon system with which this console was communicating has been shut down or will shut down shortly. "
    "Therefore, this instance of Arkelon/Admin will now terminate.";

//! Installs the menu openers for every later instance; the module calls it before the first instance starts.
void installMenuDialogs();
//! Removes them again (tests).
void removeMenuDialogs();

} // namespace arkadmin
