// The opener of the browser's general Filter List (TfrmFilter) for its accounts, groups, volumes, synonyms, tables
// and views: the entry preset, the case kept for case-sensitive names, the entry handed back on OK.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/StorageDialogs.h"

namespace arkadmin {

//! The entry as typed when the dialog ended with OK; empty otherwise.
QString openListFilter(TfrmBase& browser, const StorageDialogPreset& preset);

} // namespace arkadmin
