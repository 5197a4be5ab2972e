// The opener of the relational-database dialogs that the browser's database actions ask for
// (admin/browser/DatabaseDialogs.h): each dialog made with the browser as owner, preset, run by openDialog and
// released after its results are read.
//
// Threading: GUI thread only.
#pragma once

namespace arkadmin {

//! Installs the opener for every later browser; the module calls it before the first instance starts.
void installDatabaseDialogs();

} // namespace arkadmin
