// The rules of the command relay about command lines: how a command text is cut into lines, which verbs run too
// long to be aborted, and which verbs would sign the relay's storage-manager session off and are refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

//! The command lines of a text: cut at each '~', empty lines skipped.
std::vector<std::string> splitCommandText(std::string_view text);
//! The line without leading and trailing blanks and control characters.
std::string trimCommandLine(std::string_view line);
//! True when the line, upper-cased, begins with a verb whose commands are never aborted ("MOVE ", "EXP ", ...).
bool beginsWithLongRunningVerb(std::string_view line);
//! True when the whole line is a sign-off verb ("EXIT", "LOGOFF", "SI", ...), letter case ignored.
bool isSignoffVerb(std::string_view line);
//! The command text as the relay's trace shows it: the first line, the answers that follow it masked.
std::string traceableCommandText(std::string_view text);

} // namespace hgserver
