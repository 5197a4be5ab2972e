/*
 * Decides, without touching a widget, whether a threshold pair or a set of folders may stand. The
 * threshold checks return the pair to show next with a flag telling whether it was acceptable as
 * given, and the folder check stops at the first folder that is named but not found.
 */
#include "admin/frame/PrefsRules.h"

#include "admin/frame/TextRoutines.h"

namespace arkadmin {

ThresholdCheck checkYellowThreshold(int yellow, int red)
{
    if (yellow < red)
        return {true, yellow, red};
    // Yellow 60 with red 50 gives 49 and 50. Red 0 would need yellow -1, so both move to 0 and 1.
    yellow = red - 1;
    if (yellow < 0)
        return {false, 0, 1};
    return {false, yellow, red};
}

ThresholdCheck checkRedThreshold(int yellow, int red)
{
    if (yellow < red)
        return {true, yellow, red};
    // Yellow 80 with red 70 gives 80 and 81. Yellow 100 would need red 101, so the pair falls back
    // to 99 and 100.
    red = yellow + 1;
    if (red > 100)
        return {false, 99, 100};
    return {false, yellow, red};
}

std::optional<FolderProblem> checkPrefsFolders(std::string_view xferDest, std::string_view logDir,
                                               std::string_view scriptDir)
{
    const struct
    {
        PrefsFolder folder;
        std::string_view text;
        std::string_view message;
    } folders[] = {
        {PrefsFolder::XferDest, xferDest,
         "The directory named as the default destination for files being copied or moved does not exist. Please "
         "create it and retry the operation."},
        {PrefsFolder::LogDir, logDir,
         "The directory named as the location for log files does not exist. Please create it and retry the "
         "operation."},
        {PrefsFolder::ScriptDir, scriptDir,
         "The directory named as the default location for script files does not exist. Please create it and retry "
         "the operation."},
    };
    for (const auto& entry : folders)
        if (!entry.text.empty() && !GenFuncs::PathExists(entry.text))
            return FolderProblem{entry.folder, entry.message};
    return std::nullopt;
}

} // namespace arkadmin
