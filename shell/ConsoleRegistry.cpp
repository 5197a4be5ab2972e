/*
 * Keeps the shell's shortcuts, their data sources and the launch window's settings in the
 * registry, and judges from a path whether it is a module, a program or a document. The entries
 * form a tree under ConsolesKey: a key for each module with its path and defaults, and below it a
 * key for each shortcut with values of its own. Nothing is cached, so a read sees what was last
 * stored. Names are checked before they are joined into a key. Before a launch, dataSourceState
 * gathers the facts from the registry and decideDataSource, which does not touch it, turns them
 * into an action.
 */
#include "shell/ConsoleRegistry.h"

#include "shell/ShortcutCaption.h"

#include "platform/Registry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace hgframe {

namespace {

std::string upper(std::string_view text)
{
    std::string result(text);
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return result;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string moduleKey(std::string_view module)
{
    return platform::joinKey(ConsolesKey, module);
}

std::string shortcutKey(std::string_view module, std::string_view shortcut)
{
    return platform::joinKey(moduleKey(module), shortcut);
}

// An empty shortcut name is accepted because it stands for the module's own entry.
bool validShortcutName(std::string_view shortcut)
{
    return shortcut.empty() || isValidKeyName(shortcut);
}

} // namespace

std::string ShortcutEntry::caption() const
{
    return shortcutCaption(module, shortcut);
}

// The backslash separates key levels, so a name containing one would reach another key: module
// "A\B" would address shortcut B of module A.
bool isValidKeyName(std::string_view name)
{
    return !name.empty() && name.find('\\') == std::string_view::npos;
}

// The .so ending must close the path, so "libx.so.2" does not count as a module; the comparison
// ignores case.
bool isModulePath(std::string_view path)
{
    const std::string text = upper(path);
    return text.find("DLL") != std::string::npos || endsWith(text, ".SO");
}

// A path with .exe counts by its text alone, whether or not the file exists. Anything else must be
// an existing regular file with an execute bit for owner, group or others.
bool isProgramPath(std::string_view path)
{
    if (upper(path).find(".EXE") != std::string::npos)
        return true;
    // Modules are ruled out before the permission check, since shared libraries often carry
    // execute bits too.
    if (path.empty() || isModulePath(path))
        return false;
    std::error_code error;
    const std::filesystem::path file{std::string(path)};
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    const auto permissions = std::filesystem::status(file, error).permissions();
    return (permissions & (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                           std::filesystem::perms::others_exec)) != std::filesystem::perms::none;
}

// Used for modules without a stored Sheet value. What is neither a module nor the document reader
// goes to Applications, an empty path included.
SheetKind defaultSheetForPath(std::string_view path)
{
    const std::string text = upper(path);
    if (text.find(".DLL") != std::string::npos || endsWith(text, ".SO"))
        return SheetKind::Modules;
    if (text.find("ACRORD32.EXE") != std::string::npos)
        return SheetKind::OnlineDocs;
    return SheetKind::Applications;
}

DataSourceDecision decideDataSource(const DataSourceState& state, std::string_view module)
{
    // With 1 the shortcut needs a source of its own, and the question's wording depends on whether
    // none is named or the named one is missing. With 2 it is enough that exists is set, otherwise
    // the wizard starts. Other values ask for nothing.
    switch (state.needsSystem) {
    case 1:
        if (state.exists)
            return {};
        return {DataSourceAction::AskToConfigure,
                (state.system.empty() ? "No data source has been configured for " + std::string(module) + "."
                                      : "The data source for this " + std::string(module) + " shortcut is invalid.") +
                    "\nClick OK to configure the shortcut now or click Cancel to exit."};
    case 2:
        if (state.exists)
            return {};
        return {DataSourceAction::StartWizard, {}};
    default:
        return {};
    }
}

ConsoleRegistry::ConsoleRegistry(platform::Registry& registry) : m_registry(registry) {}

// A failed read gives an empty string, so callers cannot tell a missing value from an empty one.
std::string ConsoleRegistry::readText(std::string_view key, std::string_view name)
{
    return m_registry.readString(key, name).valueOr({});
}

// Unlike readText, this keeps a missing value apart from a stored 0, which lets callers choose
// their own default.
std::optional<uint32_t> ConsoleRegistry::readNumber(std::string_view key, std::string_view name)
{
    auto number = m_registry.readDword(key, name);
    if (!number)
        return std::nullopt;
    return number.value();
}

ConsoleSettings ConsoleRegistry::readSettings()
{
    m_registry.createKey(ConsolesKey);
    ConsoleSettings settings;
    settings.modules = m_registry.subkeyNames(ConsolesKey);
    settings.defaultShortcut = readText(ConsolesKey, "DefaultShortcut");
    settings.defaultSource = readText(ConsolesKey, "DefaultSource");
    // The stored width gates the sheet styles: without it they keep their defaults, even when
    // Sheet values exist.
    if (const auto width = readNumber(ConsolesKey, "LaunchWidth")) {
        settings.launchWidth = int(*width);
        for (int sheet = 0; sheet < SheetCount; ++sheet)
            if (const auto style = readNumber(ConsolesKey, "Sheet" + std::to_string(sheet)))
                settings.smallImages[size_t(sheet)] = *style != 0;
    }
    return settings;
}

std::vector<ShortcutEntry> ConsoleRegistry::loadShortcuts(const std::vector<std::string>& modules,
                                                          const std::optional<std::string>& shellFileVersion,
                                                          const FileVersionReader& readFileVersion)
{
    std::vector<ShortcutEntry> entries;
    for (const std::string& module : modules) {
        // An empty name ends the whole list, whereas an invalid one below only skips that module.
        if (module.empty())
            break;
        if (!isValidKeyName(module))
            continue;
        const std::string key = moduleKey(module);
        m_registry.createKey(key);
        const std::string path = readText(key, "ExePath");
        const std::optional<uint32_t> sheetValue = readNumber(key, "Sheet");
        // The stored number is clamped to the last sheet, so that the cast cannot give a value
        // outside SheetKind's sheets.
        const SheetKind sheet =
            sheetValue ? SheetKind(std::min<uint32_t>(*sheetValue, SheetCount - 1)) : defaultSheetForPath(path);

        // Only the first character of the two versions is compared: with a shell at 2.1, a module
        // at 2.7 is listed and one at 3.0 is left out with all its shortcuts. A module whose
        // version cannot be read stays listed.
        if (sheet == SheetKind::Modules && shellFileVersion && !shellFileVersion->empty() && readFileVersion) {
            const std::optional<std::string> version = readFileVersion(path);
            if (version && !version->empty() && version->front() != shellFileVersion->front())
                continue;
        }

        const std::vector<std::string> shortcuts = m_registry.subkeyNames(key);
        // A module without shortcuts is listed once under an empty shortcut name; otherwise it
        // appears only through its shortcuts. Each entry carries the module's path, not a path of
        // the shortcut's own.
        if (shortcuts.empty())
            entries.push_back({sheet, module, {}, path});
        for (const std::string& shortcut : shortcuts)
            entries.push_back({sheet, module, shortcut, path});
    }
    return entries;
}

std::optional<ShortcutTarget> ConsoleRegistry::shortcutTarget(const std::string& module, const std::string& shortcut)
{
    if (!isValidKeyName(module) || !validShortcutName(shortcut))
        return std::nullopt;
    const std::string key = moduleKey(module);
    ShortcutTarget target;
    target.path = readText(key, "ExePath");
    target.isModule = isModulePath(target.path);
    // Working folder and parameters at module level are read only for programs; a module gets its
    // parameters from the shortcut.
    if (!target.isModule) {
        target.workingDir = readText(key, "WorkingDir");
        target.params = readText(key, "Params");
    }
    if (!shortcut.empty()) {
        const std::string own = shortcutKey(module, shortcut);
        const std::string path = readText(own, "ExePath");
        // The shortcut's path overrides the module's only when it is set, but its Params below
        // replace the module's even when empty. isModule remains as judged from the module's path.
        if (!path.empty() && path != target.path)
            target.path = path;
        target.system = readText(own, "System");
        target.params = readText(own, "Params");
    }
    return target;
}

bool ConsoleRegistry::dataSourceExists(const std::string& system)
{
    // An empty name is let through because dataSourceState passes one when the shortcut need not
    // name a source.
    if (!system.empty() && !isValidKeyName(system))
        return false;
    return m_registry.keyExists(platform::joinKey(SystemsKey, system));
}

DataSourceState ConsoleRegistry::dataSourceState(const std::string& module, const std::string& shortcut)
{
    DataSourceState state;
    if (!isValidKeyName(module) || !validShortcutName(shortcut)) {
        state.needsSystem = 1; // a refused name has no usable data source
        return state;
    }
    state.needsSystem = readNumber(moduleKey(module), "NeedsSystem").value_or(0);
    if (state.needsSystem == 1) {
        // Each shortcut must name its data source: an empty name is none, also while other sources exist.
        state.system = readText(shortcutKey(module, shortcut), "System");
        state.exists = !state.system.empty() && dataSourceExists(state.system);
    } else {
        state.exists = dataSourceExists({});
    }
    return state;
}

bool ConsoleRegistry::saveModulePath(const std::string& module, const std::string& shortcut, const std::string& path)
{
    if (!isValidKeyName(module) || !validShortcutName(shortcut))
        return false;
    // Without a shortcut name the path becomes the default for all shortcuts of the module that
    // store none of their own.
    if (shortcut.empty())
        return m_registry.writeString(moduleKey(module), "ExePath", path);
    const std::string own = shortcutKey(module, shortcut);
    // A shortcut stores a path only where it differs from the module's. With the module at a.so,
    // saving b.so writes a value, and saving a.so again removes it, so the shortcut follows later
    // changes of the module's path.
    if (path != readText(moduleKey(module), "ExePath"))
        return m_registry.writeString(own, "ExePath", path);
    m_registry.createKey(own);
    m_registry.deleteValue(own, "ExePath");
    return true;
}

bool ConsoleRegistry::deleteEntry(const std::string& module, const std::string& shortcut)
{
    if (!isValidKeyName(module) || !validShortcutName(shortcut))
        return false;
    // With an empty shortcut name the module's whole tree goes, including its shortcuts.
    return m_registry.deleteTree(shortcut.empty() ? moduleKey(module) : shortcutKey(module, shortcut));
}

uint32_t ConsoleRegistry::needsSystem(const std::string& module)
{
    // A refused name gives 0 here, the same as a missing value, while dataSourceState reports 1
    // for it.
    if (!isValidKeyName(module))
        return 0;
    return readNumber(moduleKey(module), "NeedsSystem").value_or(0);
}

bool ConsoleRegistry::writeModuleShortcut(const std::string& module, const std::string& shortcut,
                                          const std::string& system)
{
    // The shortcut name must not be empty here, since System is read from the shortcut's key. The
    // path is not written; it comes from the module's key.
    if (!isValidKeyName(module) || !isValidKeyName(shortcut))
        return false;
    return m_registry.writeString(shortcutKey(module, shortcut), "System", system);
}

bool ConsoleRegistry::writeDocumentShortcut(const std::string& name, const std::string& document)
{
    if (!isValidKeyName(name))
        return false;
    const std::string key = moduleKey(name);
    return m_registry.transaction([&] {
        // The sheet is stored explicitly because defaultSheetForPath would place a document such
        // as guide.pdf under Applications. A failed first write skips the second and makes the
        // transaction's function return false.
        return m_registry.writeString(key, "ExePath", document) &&
               m_registry.writeDword(key, "Sheet", uint32_t(SheetKind::OnlineDocs));
    });
}

bool ConsoleRegistry::writeApplicationShortcut(const std::string& name, const std::string& application,
                                               const std::string& params, const std::string& workingDir)
{
    if (!isValidKeyName(name))
        return false;
    const std::string key = moduleKey(name);
    return m_registry.transaction([&] {
        // Empty parameters and an empty working folder are skipped, not written as empty, so a
        // value already stored under this name stays.
        return m_registry.writeString(key, "ExePath", application) &&
               (params.empty() || m_registry.writeString(key, "Params", params)) &&
               (workingDir.empty() || m_registry.writeString(key, "WorkingDir", workingDir)) &&
               m_registry.writeDword(key, "Sheet", uint32_t(SheetKind::Applications));
    });
}

void ConsoleRegistry::writeLaunchWidth(int width)
{
    // A negative width becomes 0, because the cast would turn -1 into 4294967295.
    m_registry.writeDword(ConsolesKey, "LaunchWidth", uint32_t(std::max(0, width)));
}

void ConsoleRegistry::writeSheetStyle(int sheet, bool smallImages)
{
    // The sheet number is not checked here; readSettings looks only at 0 to SheetCount - 1 and
    // takes any nonzero value as small images.
    m_registry.writeDword(ConsolesKey, "Sheet" + std::to_string(sheet), smallImages ? 1 : 0);
}

} // namespace hgframe
