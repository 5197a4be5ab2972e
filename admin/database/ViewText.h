// The view dialog's text rules: the relational manager's reserved words, whether a name needs double quotes, the
// pick list of SQL symbols, and how a picked part goes into the view text at the caret. The view text itself is
// the user's own statement and goes to the database unchanged.
//
// No Qt; no state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::database {

//! The 256 reserved words in their order (VALUES stands twice, "NEXT " with its blank, as the manager lists them).
const std::vector<std::string>& reservedWords();

//! A reserved word (without regard to case), a first character that is no letter, a lower-case letter, or a
//! character other than a letter, digit or underscore.
bool needsQuotes(std::string_view name);

//! The symbols of the Syntax page, the empty entry last; the older build adds INTERSECT and MINUS.
std::vector<std::string> viewSymbols(bool olderBuild);

//! The part a picked entry puts into the text: "<owner>.<name>" split at its first "." with each part quoted
//! when it needs it; the older build inserts the entry unchanged.
std::string pickedPart(std::string_view entry, bool olderBuild);

//! The text with the part inserted at the caret (a character offset) and one blank added at the very end.
std::string insertAtCaret(std::string_view text, size_t caret, std::string_view part);

} // namespace arkadmin::database
