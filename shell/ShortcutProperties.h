// What the shortcut properties dialog shows and how it saves: the entry's path (the module's own ExePath or a
// shortcut's override of it), working directory, parameters, data source and auto-start flag, and the rename of a
// module shortcut by moving its key tree. The dialog (TfrmProperties) shows the values and the messages; the
// rules live here.
//
// Threading: whatever the Registry allows; the shell uses it from its GUI thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Registry;
}

namespace hgframe {

//! What the dialog shows when it opens.
struct ShortcutPropertiesView
{
    std::string modulePath; //!< ExePath of the module key
    std::string shownPath;  //!< the module's path, or the shortcut's override of it
    bool shownIsOverride = false;
    std::string workingDir;
    std::string params;
    bool paramsEnabled = false;  //!< programs keep parameters; modules and documents do not
    bool dataSourcePart = false; //!< a module whose NeedsSystem is 1: shortcut name and data source
    std::string shortcutName;    //!< the remembered name; empty when the data-source part is off
    std::string system;
    std::vector<std::string> systems; //!< the data-source names
};

ShortcutPropertiesView readShortcutProperties(platform::Registry& registry, const std::string& module,
                                              const std::string& shortcut);

//! Where a saved path goes: the module key's ExePath (for all its shortcuts), or the shortcut's override.
struct PathDecision
{
    std::optional<std::string> moduleExePath; //!< set: write it as the module's ExePath
    std::optional<std::string> override;      //!< set: the shortcut's ExePath; else the shortcut has none
    bool operator==(const PathDecision&) const = default;
};

//! The new path (taken without leading and trailing blanks) equal to the module's own path: no override.
//! Changed while the module's own path was shown: the module's new path, no override. Otherwise: the override.
PathDecision decidePath(std::string_view newPath, const ShortcutPropertiesView& shown);

enum class MoveResult
{
    Moved,
    Refused, //!< a path outside the shell's key (Software\Quorvane\HG)
    Failed,  //!< the store refused it (the source is missing, the target exists) or failed
};

//! Moves a key with its values and whole subtree to a new path, in one transaction. Both paths must lie below
//! Software\Quorvane\HG.
MoveResult moveKeyTree(platform::Registry& registry, const std::string& oldKey, const std::string& newKey);

struct PropertiesToSave
{
    std::string module;
    std::string shortcutName;  //!< edShortcutName, after a rename the new name; empty: no shortcut key is written
    std::string autoStartName; //!< the shortcut name for DefaultSource (the entry's, after a rename the new one)
    std::string openedName;    //!< the entry's shortcut name when the dialog opened
    bool autoStart = false;
    std::string workingDir;
    std::string params;
    std::string system;
    PathDecision path;
};

//! Writes the auto-start values, the module key's WorkingDir, Params (and ExePath when decided), and the
//! shortcut's System and override.
void saveShortcutProperties(platform::Registry& registry, const PropertiesToSave& values);

} // namespace hgframe
