// The main form's reply timer: what it watches (kept in the timer's Tag) and what its time-out says and does. One
// timer watches the most recent armed request only; every message but a push, and every session event, stops it.
#pragma once

#include <cstdint>
#include <string>

namespace arkadmin {

//! The timer's Tag: what it watches.
enum class ReplyWatch : intptr_t
{
    CommandLanguage = 200, //!< a command-language request, the start-up requests and the task sign-ons
    SQLStatement = 201,    //!< an SQL statement that returns no rows
};

struct TimeoutOutcome
{
    std::string logLine;
    std::string boxText;
    bool endsPlugin = false; //!< only a missing start-up reply ends the plug-in
};

//! The time-out of the request the timer watched; startUpPending: the start-up chain has not ended.
TimeoutOutcome replyTimeout(intptr_t timerTag, bool startUpPending);

//! The timer interval in milliseconds for the TimeOutSecs preference (0 keeps the timer stopped).
int replyTimeoutInterval(int timeOutSecs);

} // namespace arkadmin
