// Canned replies of the simulated storage manager: a fixture's [reply "<command line>"] sections answer a whole
// command line, matched without letter case and outer blanks, ahead of the command table. A test uses them for a
// command whose real effect the engine does not model, or to make a command answer late.
//
//   [reply "EXPORT VOLUME TFA002:A /NOCONFIRM"]
//   LINES = %EXPORT-I-QUEUED, volume TFA002:A\r\n%EXPORT-I-DONE
//   DELAY_MS = 8000
//
// LINES holds the output with the console scripts' escapes (\r \n \t \\ \xHH); each line feed ends a line, a
// carriage return before it is dropped. DELAY_MS (default 0) is the pause before the first line. The command ends
// with success.
#pragma once

#include "platform/Result.h"
#include "sim/engine/CommandSession.h"
#include "sim/engine/SiteModel.h"

#include <optional>
#include <string_view>

namespace qnsim {

//! The canned reply to the command line; std::nullopt when no [reply] section names it.
std::optional<CommandReply> cannedReply(const SiteModel& model, std::string_view line);

//! Every [reply] section has readable LINES and DELAY_MS; the error names the first one that has not.
platform::Result<void> checkCannedReplies(const SiteModel& model);

} // namespace qnsim
