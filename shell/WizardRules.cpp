/*
 * Turns a module's needs value, a server address and a few names into the strings and flags that
 * the wizard pages show. No function keeps state or calls another one here, so they may be called
 * in any order, and the views passed in are copied into the returned strings. The proposals take
 * the host from serverHost, so a name shows the host and not the whole address. The two path
 * functions split at "/" only.
 */
#include "shell/WizardRules.h"

#include "shell/DataSourceRegistry.h"

#include <cctype>

namespace hgframe {

namespace {

constexpr const char* RenameText = "Rename the shortcut, or accept the default, then click Finish.";

} // namespace

ModuleNeeds moduleNeeds(uint32_t needsSystem, std::string_view module)
{
    switch (needsSystem) {
    case 1:
        // The test is case-sensitive and matches "HGAdmin" anywhere in the name.
        if (module.find("HGAdmin") == std::string_view::npos)
            return {"The HG module you selected requires both a HG server and Arkelon system. Pick a server from the "
                    "list, or click New to define one, then pick a Arkelon system.",
                    true, true, false};
        return {"The HG module you selected only requires a HG server. Pick a server from the list, or click New to "
                "define one.",
                true, false, false};
    case 2:
        // The three flags are filled by position and are all bool, so reordering the fields of
        // ModuleNeeds would swap them without an error.
        return {"The HG module you selected requires at least one data source. Pick a server from the list, or click "
                "New to define one, then pick a Arkelon system. Click Next if no HG server is available.",
                true, true, true};
    default:
        return {};
    }
}

// With host "alpha" and name "QM1" the result is "QM1 (alpha)", or "(alpha)" when the name is not
// shown.
std::string proposedDataSourceName(std::string_view serverAddress, std::string_view qnName, bool qnShown)
{
    if (serverAddress.empty())
        return "Arkelon";
    std::string name;
    if (qnShown)
        name = std::string(qnName) + " ";
    return name + "(" + serverHost(serverAddress) + ")";
}

std::string proposedShortcutName(std::string_view serverAddress, std::string_view qnName, bool qnShown)
{
    std::string name;
    if (qnShown)
        name = std::string(qnName) + " on ";
    return name + serverHost(serverAddress);
}

std::string shortcutPageText(WizardShortcutType type, std::string_view module, std::string_view dataSource,
                             bool qnShown)
{
    if (type != WizardShortcutType::Module)
        return RenameText;
    std::string text = "A shortcut will be created ";
    if (qnShown)
        text += "for " + std::string(module);
    return text + " using " + std::string(dataSource) + " as the data source. " + RenameText;
}

std::string shortcutNameForFile(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // Cuts at the first dot, not the last: "/docs/report.final.txt" gives "Report". A name that
    // starts with a dot becomes empty, hence the check below.
    name = name.substr(0, name.find('.'));
    if (!name.empty())
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    // The cast matters because toupper is undefined for a negative char.
    return name;
}

std::string folderOfFile(std::string_view path)
{
    // "/docs/a.txt" gives "/docs", "/a.txt" gives "/", and a bare "a.txt" gives an empty string.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    // The root keeps its one separator.
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

} // namespace hgframe
