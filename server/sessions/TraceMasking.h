// What the server's traces may show of what passes through it: records that carry a password are dumped as their
// 4-byte header only, and text lines that name a password show the value masked.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace hgserver {

//! True when the text names a password: "PASSW", "PWD" or "/PW", in any letter case.
bool textMentionsPassword(std::string_view text);

//! True for a record whose body may hold a password: sign-on (1), file open (7), configuration (32, 33), and a
//! command text that names a password.
bool recordCarriesSecret(std::span<const std::byte> record);

//! The number of bytes of a record that a dump may show: 4 for a record that carries a secret, else its length.
size_t dumpableLength(std::span<const std::byte> record);

//! The line with the value after each password keyword replaced by "****" (the keyword itself stays).
std::string maskPasswordValues(std::string_view line);

} // namespace hgserver
