// The main form's file search (admin/frame/FileSearch.h): the search dialog opened over the main form and, after
// Find, the hand-over to the browser. The criteria go into TfrmMain::FileSearch, the qualifier text into the
// browser's FileQualifiers, and the browser lists the files and comes to the front. A locked search, which ends
// with Cancel, leaves the record and the qualifiers as they were.
//
// Threading: GUI thread only.
#pragma once

namespace arkadmin {

class TfrmMain;

//! Opens the search dialog and hands a search over to the browser.
void runFileSearch(TfrmMain& main);
//! Installs runFileSearch as the main form's file-search opener.
void installFileSearch();

} // namespace arkadmin
