/*
 * Chooses the log line, the box text and the consequence of a reply time-out, and turns the
 * preference in seconds into a timer interval. Both functions depend on their arguments alone;
 * logging, showing the box and ending the plug-in are left to the caller.
 */
#include "admin/frame/ReplyTimeouts.h"

#include <algorithm>
#include <limits>

namespace arkadmin {

TimeoutOutcome replyTimeout(intptr_t timerTag, bool startUpPending)
{
    // Any tag other than CommandLanguage gets the SQL text, and this test comes first, so such a
    // time-out does not end the plug-in even while the start-up is pending.
    if (timerTag != intptr_t(ReplyWatch::CommandLanguage))
        return {"SQL execute time-out occurred.",
                "No response to the last SQL execute statement was received from the HG Server. You may close then "
                "restart this program and retry the operation, if desired. However, the server may be down or there "
                "may be a network error. Contact your in-house technical support staff.",
                false};
    if (startUpPending)
        return {"Fatal Command Language time-out occurred: no start-up info.",
                "Aborting: The HG Server did not provide critical start-up information.\r\nYou may try to run "
                "Arkelon/Admin again or contact your in-house technical support staff.",
                true};
    return {"Non-fatal Command Language time-out occurred.",
            "No response to the last Command Language request was received from the HG Server. You may repeat the "
            "operation, if desired. However, the Server Response Timeout value under User | Preferences may be set "
            "too low, the server may be down, or there may be a network error. Contact your in-house technical "
            "support staff.",
            false};
}

int replyTimeoutInterval(int timeOutSecs)
{
    // A preference too large for the timer's milliseconds waits as long as the timer can.
    constexpr int longest = std::numeric_limits<int>::max() / 1000;
    // Clamping before the multiplication prevents an int overflow: 30 gives 30000, a negative
    // value gives 0, and 3000000 is cut to 2147483 seconds, which gives 2147483000.
    return std::clamp(timeOutSecs, 0, longest) * 1000;
}

} // namespace arkadmin
