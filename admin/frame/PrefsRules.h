// The checks of the preferences dialog, apart from its widgets: the yellow and red chart thresholds of one
// resource, and the three folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arkadmin {

inline constexpr std::string_view kYellowTooHighText =
    "Yellow value must be less than the Red value. Yellow value will be adjusted.";
inline constexpr std::string_view kRedTooLowText =
    "Red value must be greater than the Yellow value. Red value will be adjusted.";

//! What leaving a threshold spin does: keep the pair, or adjust it (after the box) and keep nothing.
struct ThresholdCheck
{
    bool accepted = true; //!< yellow is below red: the left value is stored
    int yellow = 0;       //!< the values the spins show afterwards
    int red = 0;
};

//! Leaving the yellow spin: a yellow not below red becomes red - 1 (yellow 0 and red 1 at the bottom).
ThresholdCheck checkYellowThreshold(int yellow, int red);
//! Leaving the red spin: a red not above yellow becomes yellow + 1 (yellow 99 and red 100 at the top).
ThresholdCheck checkRedThreshold(int yellow, int red);

//! The three folders of the dialog, in the order they are checked.
enum class PrefsFolder
{
    XferDest,
    LogDir,
    ScriptDir,
};

struct FolderProblem
{
    PrefsFolder folder;
    std::string_view message;
};

//! The first folder that is given but does not exist, with its message; std::nullopt when all are fine (an empty
//! folder is fine).
std::optional<FolderProblem> checkPrefsFolders(std::string_view xferDest, std::string_view logDir,
                                               std::string_view scriptDir);

} // namespace arkadmin
