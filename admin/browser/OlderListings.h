// The seam through which the older build's browser runs its file listings. The older build reads them as plain
// text in its In Progress dialog, which lives in that build's own layer above the browser (admin/legacy): its
// module installs the runner before the first instance starts, and without one (the current build, browser tests)
// an older listing is not run.
//
// Threading: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace arkadmin {

class TfrmBase;

//! What a listing's lines are (the In Progress dialog's modes).
enum class OlderListingMode : int
{
    Files = 12,
    IndexSegments = 15,
    TableSegments = 24,
};

//! Runs the listing command in the mode for the browser and returns once the listing has ended.
using OlderListingRunner = std::function<void(TfrmBase& browser, OlderListingMode mode, const std::string& command)>;

//! Installs the runner for every later listing of the module (an empty one removes it).
void setOlderListingRunner(OlderListingRunner runner);
//! Runs the listing through the installed runner; false, and nothing run, without one.
bool runOlderListing(TfrmBase& browser, OlderListingMode mode, const std::string& command);

//! A name an older listing line takes as one value: not empty, no blank, "/", "~" or control character (which would
//! add qualifiers or commands).
bool isOlderListingValue(std::string_view value);
//! The files of an FSET: "SHOW FILE * /BRIEF /GROUP=* /VSET=<vset> /FSET=<fset> /VERS=* /ORDER=ANY"; none for a
//! name that is no listing value.
std::optional<std::string> olderFSETFilesCommand(std::string_view vset, std::string_view fset);
//! The files with extents on a volume: "SHOW FILE * /BRIEF /VOLUME="<volume>" /GROUP=* /VERS=* /ORDER=ANY"; none for
//! a volume id holding a quote or a control character.
std::optional<std::string> olderVolumeFilesCommand(std::string_view volume);

} // namespace arkadmin
