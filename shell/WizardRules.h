// The texts and proposals of the configuration wizard: what a module needs (server, storage manager, data
// source), the proposed data-source and shortcut names, the shortcut page's text, and the names taken from a
// chosen file. Plain functions; the wizard form (TfrmConfigWizard) shows their results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hgframe {

//! The wizard's shortcut types, as rgType lists them.
enum class WizardShortcutType : int
{
    None = -1, //!< no preset type
    Module = 0,
    OnlineDocument = 1,
    Application = 2,
};

//! What the module page shows for a module.
struct ModuleNeeds
{
    std::string message;         //!< lblMsg
    bool serverControls = false; //!< cbServer and btnNew
    bool qnControls = false;     //!< cbArkelon
    bool nextEnabled = false;    //!< Next may be pressed at once (a data source is wanted, no server needed)
};

//! By the module's NeedsSystem: 1 a server and a storage manager (a server only for a module whose name holds
//! "HGAdmin"), 2 at least one data source, other values nothing.
ModuleNeeds moduleNeeds(uint32_t needsSystem, std::string_view module);

//! With a server: the storage-manager name and a blank (when the storage-manager combo is shown), then the
//! server's host in parentheses; without a server: "Arkelon".
std::string proposedDataSourceName(std::string_view serverAddress, std::string_view qnName, bool qnShown);
//! The storage-manager name and " on " (when the storage-manager combo is shown), then the server's host.
std::string proposedShortcutName(std::string_view serverAddress, std::string_view qnName, bool qnShown);
//! The text of the shortcut name page.
std::string shortcutPageText(WizardShortcutType type, std::string_view module, std::string_view dataSource,
                             bool qnShown);

//! A shortcut name for a chosen file: its name up to the first "." with the first letter in upper case.
std::string shortcutNameForFile(std::string_view path);
//! The folder of a chosen file, without its final separator.
std::string folderOfFile(std::string_view path);

} // namespace hgframe
