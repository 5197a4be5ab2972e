#include "admin/browser/OlderListings.h"

#include <algorithm>

namespace arkadmin {

namespace {

OlderListingRunner& installedRunner()
{
    static OlderListingRunner runner;
    return runner;
}

bool controlCharacter(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

} // namespace

void setOlderListingRunner(OlderListingRunner runner)
{
    installedRunner() = std::move(runner);
}

bool runOlderListing(TfrmBase& browser, OlderListingMode mode, const std::string& command)
{
    // A copy: the runner may be replaced while its modal dialog runs.
    const OlderListingRunner runner = installedRunner();
    if (!runner)
        return false;
    runner(browser, mode, command);
    return true;
}

bool isOlderListingValue(std::string_view value)
{
    return !value.empty() && std::none_of(value.begin(), value.end(), [](char c) {
        return c == ' ' || c == '/' || c == '~' || controlCharacter(c);
    });
}

std::optional<std::string> olderFSETFilesCommand(std::string_view vset, std::string_view fset)
{
    if (!isOlderListingValue(vset) || !isOlderListingValue(fset))
        return std::nullopt;
    return "SHOW FILE * /BRIEF /GROUP=* /VSET=" + std::string(vset) + " /FSET=" + std::string(fset) +
           " /VERS=* /ORDER=ANY";
}

std::optional<std::string> olderVolumeFilesCommand(std::string_view volume)
{
    // Quoted, so blanks and "/" stay inside the value; a quote or "~" would end it or the command.
    if (volume.empty() ||
        std::any_of(volume.begin(), volume.end(), [](char c) { return c == '"' || c == '~' || controlCharacter(c); }))
        return std::nullopt;
    return "SHOW FILE * /BRIEF /VOLUME=\"" + std::string(volume) + "\" /GROUP=* /VERS=* /ORDER=ANY";
}

} // namespace arkadmin
