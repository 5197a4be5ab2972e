// Where a message that the shell delivers to the administration plug-in goes: the decision of the main form's
// receive handler, apart from the forms it then calls. Status records on any session come first (a lost storage
// manager ends the plug-in), then pushes, then the plug-in's own task sessions by session id, then replies on the
// main session by their FormId: the start-up chain when it equals the main form's tag, else the form whose tag it
// is. A message too short for what its type must hold is dropped with a diagnostics line.
//
// Also the request tags that the main form hands out. No state; the main form keeps the counter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace arkadmin {

//! The tag after `counter`: 1 to 65535, then 1 again, so that a tag always fits the 16-bit FormId and is never 0.
int32_t nextRequestTag(int32_t counter);

enum class RouteKind
{
    Dropped,        //!< malformed or overrun: only the diagnostics line is written
    QNDisconnected, //!< status 17000: the disconnect box, then the plug-in ends
    CommandAborted, //!< status 17001: its box
    UnknownType,    //!< status 17003: its box
    Push,           //!< a push on the main session
    PushElsewhere,  //!< a push on another session: dropped
    TaskSession,    //!< a message on another session: to the task form that owns it
    StartupChain,   //!< a main-session reply whose FormId equals the main form's tag
    Form,           //!< a main-session reply for the form whose tag equals its FormId
};

struct Route
{
    RouteKind kind = RouteKind::Dropped;
    uint16_t formId = 0;
    uint8_t msgType = 0;
    //! Every message but a push stops the reply timer, also one that is then dropped.
    bool stopsReplyTimer = true;
    //! The diagnostics line to write before the message is handed on (empty: none).
    std::string logLine;
};

//! The route of one delivered message. `session` is the connection it came on, `mainSession` the plug-in's main
//! session (THGInterface.NetId), `chainTag` the main form's tag.
Route routeMessage(std::span<const uint8_t> message, uint32_t session, int32_t mainSession, intptr_t chainTag);

// The boxes of the status records; <data source> is THGInterface.SystemName.
std::string disconnectedBoxText(std::string_view dataSource);
std::string commandAbortedBoxText(std::string_view dataSource);
std::string unknownTypeBoxText(std::string_view dataSource);

} // namespace arkadmin
