// GenFuncs: the free routines and constant tables every part of the administration plug-in uses. This header
// gathers them (message boxes, conversions, text routines, code tables, advisories, name lists, list export) and
// declares the routines that combine a plain one with its box.
//
// Threading: GUI thread only for the boxes and the routines below; the plain routines keep no state.
#pragma once

#include "admin/frame/Advisory.h"
#include "admin/frame/CodeTables.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/ListExport.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/NameLists.h"
#include "admin/frame/TextRoutines.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class QAbstractItemModel;

namespace arkadmin::GenFuncs {

//! A workstation date and time text read back (readPCDateTime); a text that cannot be read gives the error box
//! "ConvertToTDateTime was unable to convert invalid PC date: <text>" and 1 January 1970.
DateTime ConvertToTDateTime(std::string_view text);

//! Adds the FSET of every FSETINFO record of a SHOW FSET reply to the list; the number added. A reply that is no
//! document gives the error box "<error> (X104)" and 0.
int ParseFSETList(std::string_view reply, std::vector<std::string>& list);
//! Adds the VSETs in that directory ("*": all) of a SHOW VSET reply to the list; the number of VSETINFO records
//! read. A reply that is no document gives the error box "<error> (X107)" and 0.
int ParseVSETList(std::string_view reply, std::string_view directory, std::vector<std::string>& list);

//! The column captions and rows of a list view's model (first column: the item's caption).
ListViewData listViewData(const QAbstractItemModel& model);
//! Exports a list view (writeListExport): true when written, false for a format it does not know. A file that
//! cannot be written throws std::system_error to the caller.
bool ExportListView(std::string_view format, const std::filesystem::path& fileName, const QAbstractItemModel& model);

} // namespace arkadmin::GenFuncs
