// The storage manager's help on the system parameters as the System Configuration dialog shows it: the topic
// asked for a parameter (a family topic for the parameters that come in families), the general description, one
// parameter's help with its heading, and the clean-up both get (bullets on lines of their own, the text's
// backslashes and padding removed). Texts without the backslashes or topics they usually hold go through the same
// steps and come out shortened, never out of range.
//
// No Qt; no state.
#pragma once

#include <string>
#include <string_view>

namespace arkadmin::storage {

//! The help topic of a parameter: its name without surrounding blanks, or the family topic of its name
//! ("AUTO_REBUILD_Lnn", "BARCODE_MIN_n", "DEFAULT_MED_did", "FREE_POOL_didmmrr", "LABEL_MASK_media",
//! "LABEL_media", "NETnLIMIT", "NETnTYPE"; LABEL_ALG is its own).
std::string parameterHelpTopic(std::string_view name);

//! The common clean-up: "\" with three blanks removed, a line break before the first " o " (at the front when
//! there is none), each " o " a line break, "•" and a blank, runs of three blanks one blank, backslashes removed.
std::string cleanHelpText(std::string_view text);

//! The general description: the text after its first backslash and before "Additional info", trimmed; from the
//! storage manager's release 5.0 on "Quarry Node" reads "Arkelon"; then cleaned.
std::string generalDescription(std::string_view text, bool release50);

//! One parameter's help: "<name>:" and a line saying there is none for "Sorry, no doc"; otherwise the heading
//! the text gives, ":", an empty line and the text, cleaned.
std::string parameterHelp(std::string_view name, std::string_view text);

} // namespace arkadmin::storage
