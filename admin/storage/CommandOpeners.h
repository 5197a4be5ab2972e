// The opener of the storage-object dialogs that the main form's commands ask for (admin/frame/CommandDialogs.h):
// the dialogs this layer has built, each made with the main form as owner, preset as the command table says and
// run by openDialog. The other commands keep their least forms.
//
// Threading: GUI thread only.
#pragma once

namespace arkadmin {

//! Installs the opener for every later instance; the module calls it before the first instance starts.
void installCommandDialogs();
//! Removes it again: every command opens its least form (tests).
void removeCommandDialogs();

} // namespace arkadmin
