// The site fixture: a readable text file that describes one simulated storage manager's site, parsed into a
// SiteModel and written back from one (so that a test or the demo can save the state it ended with).
//
// Format, line by line:
//   # comment                  (also "; comment"); blank lines are ignored
//   [section]                  a flat section: system, switches, parameters, replication, monitor,
//                              monitor-step
//   [kind]  [kind KEY]  [kind "KEY WITH BLANKS"]
//                              an object of a kind of the schema (account, group, vset, fset, partition, volume,
//                              file, version, extent, lock, schedule, user, device, hardware, software, database,
//                              reply: a canned reply, CannedReplies.h, and opermsg: an operator message,
//                              OperatorMessages.h);
//                              KEY fills the kind's key field (ACCOUNT, GROUP, VSET, FSET, VOLID, FILE, FID, ID,
//                              UID, DEVICE, NAME, COMMAND); inside quotes a doubled quote stands for one
//   NAME = value               a field of the current section; the value is the rest of the line, trimmed, taken
//                              as the replies show it (dates "dd-MMM-yyyy hh:nn:ss", numbers in digits)
// A [version] belongs to the latest [file], an [extent] to the latest [version]; versions are listed oldest
// first, so the last one is version 0. Account PRIVILEGE lists full names or four-letter abbreviations.
// [parameters] values stand as "SHOW SYSTEM <name>" shows them after "<name> = " (strings in double quotes).
// [switches]: NO_XML, RELEASE_PRIVILEGE_ERROR (YES/NO), SLOW_MS, SLOW_COMMANDS (comma list), CLOCK (a date),
// EMPTY_STATUS (YES/NO: MONITOR and SHOW DEVICE answer without a line), NO_HELMGATE (YES/NO: RUN HELMGATE has no
// host script runner).
// [system]: HOSTNAME and CONTACT (for the server's identity commands).
// [replication]: CLASS = description. [monitor]: the HGSUSE fields of the monitor document. [monitor-step]: per
// [monitor] field, a whole amount added to it after each monitor command. A [device] drive with BUSY = YES counts
// into its library's LIBBUSY; LOADS, READ_MB and WRITTEN_MB of a drive and LOADS and EXCHANGES of a library are
// its monitor counters.
#pragma once

#include "platform/Result.h"
#include "sim/engine/SiteModel.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qnsim {

//! The model of a fixture text. Error code: the line number of the first bad line (0: a check over the whole
//! fixture, such as a duplicate key).
platform::Result<SiteModel> parseFixture(std::string_view text);
platform::Result<SiteModel> loadFixture(const std::filesystem::path& path);
//! The fixture text of a model; parseFixture of it gives an equal model.
std::string formatFixture(const SiteModel& model);

} // namespace qnsim
