// The browser's routine of the older build that runs a file or segment listing through the In Progress dialog:
// lvGeneral emptied, given the listing's columns and brought to the front (a table-segment listing also sets the
// browser's last count and storage to 0), then TfrmFileWait, centred, modally, and released.
//
// Threading: GUI thread only.
#pragma once

#include "admin/legacy/ListingReaders.h"

#include <string>
#include <string_view>

namespace arkadmin {
class TfrmBase;
}

namespace arkadmin::legacy {

//! Runs the listing command in the mode; returns once the dialog has closed.
void ShowFileWait(TfrmBase& browser, ListingMode mode, const std::string& command);
//! The files of an FSET: "SHOW FILE * /BRIEF /GROUP=* /VSET=<vset> /FSET=<fset> /VERS=* /ORDER=ANY" in mode 12.
void ListFSETFiles(TfrmBase& browser, std::string_view vset, std::string_view fset);
//! Makes the browser's older file listings run through the In Progress dialog (OlderListings.h).
void installOlderListings();
//! The columns of lvGeneral for the listing's lines (the older build's layouts).
void SetListingColumns(TfrmBase& browser, ListingMode mode);

} // namespace arkadmin::legacy
