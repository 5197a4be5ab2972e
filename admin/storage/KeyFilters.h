// The key filters of the storage-object dialogs' edit boxes: each lets through the characters of its set and drops
// every other typed character; backspace and the other control keys always pass. A pasted text passes no filter,
// so the command-line builder holds the whole value to the filter when it builds the line (textPasses).
//
// No Qt; no state.
#pragma once

#include <string>
#include <string_view>

namespace arkadmin::storage {

enum class KeyFilter
{
    None,               //!< every character
    Numbers,            //!< digits and ","
    ObjectNamesWithDot, //!< letters, digits, "$", "_", "."
    ObjectNames,        //!< letters, digits, "$", "_"
    Digits,             //!< digits
    DigitsAndWildcards, //!< digits, "*", "-"
    VolumeIds,          //!< letters, digits, ":", "*"
    FSETNames,          //!< letters, digits, "$", "*", ".", "_" (an FSET or "*" for all)
    VolumeMasks,        //!< letters, digits, "$", "*", ".", "_" (volume ids with wildcards and dots)
};

//! A control character (below a blank, or DEL): backspace and the like, line breaks, tabs.
bool isControl(char ch);
//! Whether the character is in the filter's set.
bool inFilter(KeyFilter filter, char ch);
//! Whether a typed key goes into the edit box: in the set, or a control key (backspace and the like).
bool keyPasses(KeyFilter filter, char ch);
//! Whether every character of a value is in the filter's set.
bool textPasses(KeyFilter filter, std::string_view text);
//! The first character of the value outside the filter's set, as the error box names it; 0 when none.
char firstOutside(KeyFilter filter, std::string_view text);
//! What the filter accepts, for the error box ("digits and \",\"").
std::string filterDescription(KeyFilter filter);

} // namespace arkadmin::storage
