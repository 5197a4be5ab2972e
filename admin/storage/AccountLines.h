// The parts of the CREATE ACCOUNT and SET ACCOUNT lines that the account dialogs build alike: the file access
// rights, the privilege list (each privilege by its first four characters, which tell the 32 names apart), the
// password check, and the split of a line the storage manager would find too long into the line and a follow-up
// "SET ACCOUNT <account> /REPORT" that carries the privilege qualifier and what comes after it.
//
// The length is that of the text up to the first "~": what follows are answers to the storage manager's password
// prompts, which the console server sends as lines of their own.
//
// No Qt; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::storage {

//! "R:W:D" with the letters of the unchecked rights left out ("R:W:"); empty when none is checked.
std::string rightsValue(bool read, bool write, bool remove);

//! The privileges by their first four characters, in the given order, separated by ",".
std::string privilegeAbbreviations(const std::vector<std::string>& names);

//! Whether the password holds only the storage manager's password characters (letters, digits, "$", "_").
bool passwordCharactersValid(std::string_view password);

//! The length of a command text as the storage manager's line limit counts it: up to the first "~".
size_t commandLength(std::string_view text);

//! The line to send and the follow-up to send on its success (empty: none).
struct AccountLines
{
    std::string line;
    std::string followUp;
};

//! `head` (the line up to the privilege qualifier) and `tail` (from the privilege qualifier on, or empty) as one
//! line, or, when that line is longer than the storage manager accepts, `head` alone with the follow-up
//! `followUpHead` immediately followed by `tail`. std::nullopt when a line sent would still be too long.
std::optional<AccountLines> splitAccountLine(std::string_view head, std::string_view tail,
                                             std::string_view followUpHead);

} // namespace arkadmin::storage
