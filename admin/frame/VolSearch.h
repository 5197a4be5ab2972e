// The criteria of the main form's volume search (TfrmMain::VolSearch): one field per control of the search dialog,
// kept so that the next search starts from the last one that was not cancelled. An empty VolumeID means that no
// search was made yet.
#pragma once

#include <string>

namespace arkadmin {

struct TRecVolSearch
{
    std::string VolumeID;
    bool Deactivated = false;
    bool UseDirectory = false;
    std::string Directory; //!< "Primary", "Backup" or "Archive"
    bool Disabled = false;
    bool Enabled = false;
    bool Expired = false;
    bool UseFileName = false;
    std::string FileName;
    std::string Group;
    std::string Version;
    bool UseFreePool = false;
    std::string FreePool;
    bool UseHold = false;
    std::string Hold; //!< "Hold" or "No Hold"
    bool UseLocation = false;
    std::string Location;
    bool UseMemo = false;
    std::string Memo;
    bool NeedsCleaning = false;
    bool Permlocked = false;
    bool Retired = false;
    bool Writelocked = false;
    bool UseVSET = false;
    std::string VSET;
};

} // namespace arkadmin
