// The criteria of the main form's file search (TfrmMain::FileSearch) and the file-search command. The record keeps
// what the last successful search asked, so that the search dialog starts from it the next time; it is empty (no
// file name) until then.
//
// The search dialog lives in a layer above the frame (admin/storage), so the frame cannot name it: the module
// installs the opener before the first instance starts, and without one the command says it is not available
// (frame tests).
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/WorkstationFormats.h"

#include <cstdint>
#include <functional>
#include <string>

namespace arkadmin {

class TfrmMain;

//! The choices of the Primary, Backup and Archive groups.
enum FileSearchChoice : int32_t
{
    AlsoIn = 0,
    NotIn = 1,
    Skip = 2,
};

struct TRecFileSearch
{
    std::string FileName; //!< as typed; empty: no search yet
    std::string Group;    //!< "*": any group
    std::string Version;
    bool UseVSET = false;
    std::string VSET;
    std::string FSET; //!< empty: any
    bool UseVolume = false;
    std::string Volume; //!< as sent (with ":A" added)
    bool Damaged = false;
    bool Deleted = false;
    bool Locked = false;
    bool UseDirectory = false;
    std::string Directory; //!< "PRIMARY", "BACKUP" or "ARCHIVE"; empty when Directory is not checked
    int32_t PrimaryChoice = Skip;
    int32_t BackupChoice = Skip;
    int32_t ArchiveChoice = Skip;
    bool UseLevel = false;
    std::string Level; //!< "Fixed", "Library" or "Shelf"
    bool UseCreatedBefore = false;
    DateTime CreatedBeforeDate{}, CreatedBeforeTime{};
    bool UseCreatedSince = false;
    DateTime CreatedSinceDate{}, CreatedSinceTime{};
    bool UseUnusedSince = false;
    DateTime UnusedSinceDate{}, UnusedSinceTime{};
    bool AnyOrder = false;
};

//! Opens the search dialog for the main form and, after Find, hands the search to the browser.
using FileSearchOpener = std::function<void(TfrmMain& main)>;

//! Installs the opener for every later instance (an empty one removes it).
void setFileSearchOpener(FileSearchOpener opener);

//! Runs the installed opener for the file-search command of the main form's command table (which has checked the
//! cursor and the privileges); false when none is installed, and the table opens its own form instead.
bool runInstalledFileSearch(TfrmMain& main);

//! The file-search command ("&Search...", the "File Search" button): nothing while a request runs (a busy cursor),
//! the privilege box without (SHOW or FILE) and SETGROUP, else the installed search or the command table's form.
void fileSearchCommand(TfrmMain& main);

} // namespace arkadmin
