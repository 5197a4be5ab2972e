// GenFuncs text routines: small cuts and edits of texts that the reply readers and command builders share.
// Positions are 1-based where a caller gives one.
#pragma once

#include <string>
#include <string_view>

namespace arkadmin::GenFuncs {

//! The value after "<name>=" up to the next blank or the end; empty when "<name>=" does not occur.
std::string GetKeywordValue(std::string_view name, std::string_view text);
//! The characters from position start up to the first blank or the end; empty when start lies beyond the text.
std::string WordAt(int start, std::string_view text);
//! The text after the first open character up to the first close that follows it; the whole text when there is
//! no open character or no close after it.
std::string ExtractBetween(char open, std::string_view close, std::string_view text);
//! Fill put in front until the text is at least width characters long.
std::string PadLeft(std::string_view text, std::string_view fill, int width);
std::string RemoveChar(char ch, std::string_view text);
//! Every occurrence of ch replaced once by repl.
std::string ReplaceChar(char ch, std::string_view repl, std::string_view text);
//! First character upper case, the others lower case.
std::string Capitalize(std::string_view text);
//! Takes the first item off a ", " list: item is the text before the first comma, the list what follows the
//! comma and one more character; without a comma the item is the whole list, which becomes empty.
void NextListItem(std::string& list, std::string& item);
//! The text before the last of any of the delimiter characters; the whole text when there is none.
std::string CutAtLast(std::string_view delimiters, std::string_view text);
//! The text without the blanks and control characters at either end.
std::string_view trimBlanks(std::string_view text);
//! A file or folder of that name exists.
bool PathExists(std::string_view name);

} // namespace arkadmin::GenFuncs
