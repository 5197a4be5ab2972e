// The shell's part of the registry: the installed modules, programs and documents under HG\Consoles with their
// shortcuts, the shell's own settings there, and the existence of data sources under HG\Systems.
//
//   Consoles                  DefaultShortcut, DefaultSource (the auto-start entry), LaunchWidth, Sheet0..Sheet2
//   Consoles\<module>         ExePath, Sheet, WorkingDir, Params, NeedsSystem
//   Consoles\<module>\<name>  System, Params, ExePath (an override of the module's path)
//
// A module or shortcut name is one key name: a name that is empty (for a module) or holds '\' is refused, since
// it would address another key. Missing values read as empty or absent.
//
// Threading: whatever the Registry allows; the shell uses it from its GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Registry;
}

namespace hgframe {

inline constexpr std::string_view ConsolesKey = "Software\\Quorvane\\HG\\Consoles";
inline constexpr std::string_view SystemsKey = "Software\\Quorvane\\HG\\Systems";

//! The sheets of the selection bar.
enum class SheetKind : int
{
    Modules = 0,
    OnlineDocs = 1,
    Applications = 2,
};
inline constexpr int SheetCount = 3;

struct ConsoleSettings
{
    std::vector<std::string> modules; //!< the module key names, in the registry's order
    std::string defaultShortcut;      //!< module name of the auto-start entry
    std::string defaultSource;        //!< shortcut name of the auto-start entry (empty for a module entry)
    std::optional<int> launchWidth;   //!< the selection bar's width
    //! Per sheet: small images (true) or large; read only when LaunchWidth exists.
    std::array<std::optional<bool>, SheetCount> smallImages;
};

struct ShortcutEntry
{
    SheetKind sheet = SheetKind::Modules;
    std::string module;
    std::string shortcut; //!< empty for a module entry
    std::string path;     //!< the module's ExePath
    std::string caption() const;
};

//! What opening an entry starts.
struct ShortcutTarget
{
    bool isModule = false; //!< a plug-in module to host; else a program or document
    std::string path;
    std::string workingDir; //!< programs and documents only
    std::string params;
    std::string system; //!< the shortcut's data source
};

struct DataSourceState
{
    uint32_t needsSystem = 0; //!< 0 none, 1 each shortcut names one, 2 at least one must exist
    std::string system;       //!< the shortcut's System (read for NeedsSystem 1 only)
    //! NeedsSystem 1: the named Systems\<system> exists (an empty name never does); otherwise: the Systems key
    //! exists.
    bool exists = false;
};

enum class DataSourceAction
{
    Allow,
    AskToConfigure, //!< show `message` with OK and Cancel; OK starts the wizard; either way refuse
    StartWizard,    //!< start the wizard without a message and refuse
};

struct DataSourceDecision
{
    DataSourceAction action = DataSourceAction::Allow;
    std::string message;
};

//! A usable key name: not empty and without '\'.
bool isValidKeyName(std::string_view name);
//! A plug-in module: the path contains "DLL" (any case) or ends in ".so" (any case).
bool isModulePath(std::string_view path);
//! A program, whose parameters the entry keeps: a path holding ".EXE" (any case), or an executable file that is
//! no module.
bool isProgramPath(std::string_view path);
//! The sheet of an entry without a Sheet value: modules (".DLL" or ".so"), online documents ("ACRORD32.EXE"),
//! else applications. Letter case is ignored.
SheetKind defaultSheetForPath(std::string_view path);
//! Whether the module may be opened now, and what to show when not.
DataSourceDecision decideDataSource(const DataSourceState& state, std::string_view module);

class ConsoleRegistry
{
public:
    //! The file version of a file: std::nullopt when it has no version information; empty when it has some
    //! without a file version.
    using FileVersionReader = std::function<std::optional<std::string>(const std::string& path)>;

    explicit ConsoleRegistry(platform::Registry& registry);

    //! Opens (creates) the Consoles key and reads the shell's settings and the module names.
    ConsoleSettings readSettings();
    //! The entries of the bar, in order: one per shortcut subkey of each module, or the module alone when it has
    //! none. Stops at the first empty module name. A module of the modules sheet whose file version begins with
    //! another character than the shell's is left out (a module or shell without a file version is listed).
    std::vector<ShortcutEntry> loadShortcuts(const std::vector<std::string>& modules,
                                             const std::optional<std::string>& shellFileVersion,
                                             const FileVersionReader& readFileVersion);

    //! What opening the entry starts; std::nullopt for a refused name.
    std::optional<ShortcutTarget> shortcutTarget(const std::string& module, const std::string& shortcut);
    DataSourceState dataSourceState(const std::string& module, const std::string& shortcut);
    bool dataSourceExists(const std::string& system);

    //! Stores a module path that a plug-in handed over to: as the shortcut's ExePath override, or, when it is the
    //! module's own path, by deleting the override. For a module entry without shortcut the module's own ExePath
    //! is written. False for refused names.
    bool saveModulePath(const std::string& module, const std::string& shortcut, const std::string& path);
    //! Deletes the module key (empty shortcut) or the shortcut key with its values.
    bool deleteEntry(const std::string& module, const std::string& shortcut);

    //! NeedsSystem of the module (absent: 0; a refused name: 0).
    uint32_t needsSystem(const std::string& module);
    //! Creates or opens Consoles\<module>\<shortcut> and writes System. False for refused names.
    bool writeModuleShortcut(const std::string& module, const std::string& shortcut, const std::string& system);
    //! Creates or opens Consoles\<name> for an online document: ExePath and Sheet 1.
    bool writeDocumentShortcut(const std::string& name, const std::string& document);
    //! Creates or opens Consoles\<name> for an application: ExePath, Params and WorkingDir when not empty,
    //! Sheet 2.
    bool writeApplicationShortcut(const std::string& name, const std::string& application, const std::string& params,
                                  const std::string& workingDir);

    void writeLaunchWidth(int width);
    void writeSheetStyle(int sheet, bool smallImages);

private:
    std::string readText(std::string_view key, std::string_view name);
    std::optional<uint32_t> readNumber(std::string_view key, std::string_view name);

    platform::Registry& m_registry;
};

} // namespace hgframe
