// Operator messages: the storage manager's requests and notices to its operator, from the fixture's
// [opermsg NNNN] sections (TEXT begins with the four-digit id and may hold the console scripts' escapes, such as
// \x07 for a bell; REPLY = YES asks for an answer; RAISE_ON names the command line whose run raises the message,
// none: raised at start; HOLD = YES keeps the raising command's answer back until the message is answered, and
// only then does the command run). The engine hands every raised text to its sink (qnsim's activity-log server sends it as
// an operator-message record). CONSOLE /ALL lists the raised messages still open; CONSOLE /REPLY=<id> <answer>
// closes a raised request, and any other id gets "%QN-E-XSONOREQ".
//
// The record's STATE field: empty (not raised yet), DUE (queued by a command), OPEN (raised) or CLOSED (answered, ANSWER holds the reply).
#pragma once

#include "sim/engine/SiteModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! STATE of a message a command queued (a blank-load step): raised after whatever command runs next.
inline constexpr std::string_view kDueState = "DUE";

//! Marks OPEN the messages not raised yet that the command line raises (std::nullopt: those without RAISE_ON) and
//! gives their texts, escapes resolved, in fixture order.
std::vector<std::string> raiseOperatorMessages(SiteModel& model, std::optional<std::string_view> commandLine);

//! The id of a message not raised yet that holds the command line raising it (HOLD = YES), if any.
std::optional<std::string> heldMessageOf(const SiteModel& model, std::string_view commandLine);
//! The message of that id is raised and not answered.
bool operatorMessageOpen(const SiteModel& model, std::string_view id);

//! The text of a message as it goes out: its escapes resolved (a text with a bad escape goes as written).
std::string operatorMessageText(const Record& message);

} // namespace qnsim
