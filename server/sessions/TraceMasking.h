// What the server's traces may show of what passes through it: records that carry a password are dumped as their
// 4-byte header only, text lines that name a password show the value masked, and commands that take a password
// as an operand (CREATE ACCOUNT <name> <password>) show the operand masked.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace hgserver {

//! True when the text names a password: "PASSW", "PWD" or "/PW", in any letter case.
bool textMentionsPassword(std::string_view text);

//! The command text with the password operand of every command that takes one masked as "****": the words of
//! CREATE ACCOUNT after the account name that are no qualifiers. Any number of lines, split at '~' or LF.
std::string maskPasswordOperands(std::string_view text);

//! True when the command text names a password or carries one as an operand.
bool commandCarriesSecret(std::string_view text);

//! True for a record whose body may hold a password: sign-on (1), file open (7), configuration (32, 33), and a
//! command text that carries one (commandCarriesSecret).
bool recordCarriesSecret(std::span<const std::byte> record);

//! The number of bytes of a record that a dump may show: 4 for a record that carries a secret, else its length.
size_t dumpableLength(std::span<const std::byte> record);

//! The line with the value after each password keyword replaced by "****" (the keyword itself stays).
std::string maskPasswordValues(std::string_view line);

} // namespace hgserver
