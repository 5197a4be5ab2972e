/*
 * Reads a shortcut's registry values into a ShortcutPropertiesView for the dialog, and writes the
 * edited values back. On the way back decidePath compares the edited path with the view the dialog
 * opened with, and its PathDecision travels inside PropertiesToSave to saveShortcutProperties. A
 * rename is a separate step: moveKeyTree moves the key, and the save then has to carry the new
 * name. Nothing is kept between calls; the registry is the sole shared state.
 */
#include "shell/ShortcutProperties.h"

#include "shell/ConsoleRegistry.h"
#include "shell/DataSourceRegistry.h"

#include "platform/Registry.h"

#include <algorithm>
#include <cctype>

namespace hgframe {

namespace {

constexpr std::string_view ShellKey = "Software\\Quorvane\\HG";

std::string text(platform::Registry& registry, std::string_view key, std::string_view name)
{
    // A value that cannot be read comes back as an empty string, so callers cannot tell it from a
    // stored empty one.
    return registry.readString(key, name).valueOr({});
}

bool equalIgnoringCase(std::string_view left, std::string_view right)
{
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               // The casts matter: tolower is undefined for negative char values, which bytes
               // above 127 have where char is signed.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Strictly below the shell's key; key names match without regard to case.
bool belowShellKey(std::string_view key)
{
    // The length test comes first so that the later index stays in range. The prefix has 20
    // characters, so a key needs at least 22: the separator and one character more. A sibling such
    // as Software\Quorvane\HGX\a fails because its character after the prefix is X.
    return key.size() > ShellKey.size() + 1 && equalIgnoringCase(key.substr(0, ShellKey.size()), ShellKey) &&
           key[ShellKey.size()] == '\\';
}

std::string trimmed(std::string_view value)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(value.begin(), value.end(), blank);
    // The backward search stops at first, so text made of blanks alone gives an empty range, not a
    // reversed one.
    const auto last = std::find_if_not(value.rbegin(), std::string_view::reverse_iterator(first), blank).base();
    return std::string(first, last);
}

} // namespace

ShortcutPropertiesView readShortcutProperties(platform::Registry& registry, const std::string& module,
                                              const std::string& shortcut)
{
    ShortcutPropertiesView view;
    if (!isValidKeyName(module))
        return view;
    const std::string moduleKey = platform::joinKey(ConsolesKey, module);
    view.modulePath = text(registry, moduleKey, "ExePath");
    view.shownPath = view.modulePath;
    view.workingDir = text(registry, moduleKey, "WorkingDir");
    // A program's parameters belong to the module key. For anything else a NeedsSystem of 1 opens
    // the data-source part, and only then is a shortcut key read below.
    if (isProgramPath(view.modulePath)) {
        view.paramsEnabled = true;
        view.params = text(registry, moduleKey, "Params");
    } else {
        view.dataSourcePart = registry.readDword(moduleKey, "NeedsSystem").valueOr(0) == 1;
    }
    if (!view.dataSourcePart || shortcut.empty() || !isValidKeyName(shortcut))
        return view;

    view.shortcutName = shortcut;
    const std::string shortcutKey = platform::joinKey(moduleKey, shortcut);
    view.system = text(registry, shortcutKey, "System");
    view.params = text(registry, shortcutKey, "Params");
    const std::string override = text(registry, shortcutKey, "ExePath");
    // A stored override equal to the module's path counts as none, so a later path edit goes to
    // the module.
    if (!override.empty() && override != view.modulePath) {
        view.shownPath = override;
        view.shownIsOverride = true;
    }
    view.systems = DataSourceRegistry(registry).names();
    return view;
}

PathDecision decidePath(std::string_view newPath, const ShortcutPropertiesView& shown)
{
    const std::string path = trimmed(newPath);
    if (path == shown.modulePath)
        return {};
    // With a.dll shown as the module's path, entering b.dll changes the module. With c.dll shown
    // as an override, both c.dll and d.dll come back as the override; an unchanged one must be
    // returned too, because saving without it deletes the shortcut's ExePath.
    if (path != shown.shownPath && !shown.shownIsOverride)
        return {path, std::nullopt};
    return {std::nullopt, path};
}

MoveResult moveKeyTree(platform::Registry& registry, const std::string& oldKey, const std::string& newKey)
{
    if (!belowShellKey(oldKey) || !belowShellKey(newKey))
        return MoveResult::Refused;
    return registry.copyTree(oldKey, newKey, true) ? MoveResult::Moved : MoveResult::Failed;
}

void saveShortcutProperties(platform::Registry& registry, const PropertiesToSave& values)
{
    if (!isValidKeyName(values.module))
        return;
    // Clearing the flag removes the stored default only if it names this very entry. The
    // comparison uses the name from opening, since after a rename the store still holds that one.
    if (values.autoStart) {
        registry.writeString(ConsolesKey, "DefaultShortcut", values.module);
        registry.writeString(ConsolesKey, "DefaultSource", values.autoStartName);
    } else if (text(registry, ConsolesKey, "DefaultShortcut") == values.module &&
               text(registry, ConsolesKey, "DefaultSource") == values.openedName) {
        registry.deleteValue(ConsolesKey, "DefaultShortcut");
        registry.deleteValue(ConsolesKey, "DefaultSource");
    }

    const std::string moduleKey = platform::joinKey(ConsolesKey, values.module);
    registry.writeString(moduleKey, "WorkingDir", values.workingDir);
    registry.writeString(moduleKey, "Params", values.params);
    if (values.path.moduleExePath)
        registry.writeString(moduleKey, "ExePath", *values.path.moduleExePath);

    if (!isValidKeyName(values.shortcutName))
        return;
    const std::string shortcutKey = platform::joinKey(moduleKey, values.shortcutName);
    registry.writeString(shortcutKey, "System", values.system);
    if (values.path.override)
        registry.writeString(shortcutKey, "ExePath", *values.path.override);
    else
        registry.deleteValue(shortcutKey, "ExePath");
}

} // namespace hgframe
