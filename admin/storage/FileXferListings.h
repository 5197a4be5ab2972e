// What the file transfer dialog reads from the plain-text listings of the older build (no /XML): the file's
// organization from its SHOW FILE /FULL record, and the FSET names of a SHOW FSET reply. A value is one word,
// ended by a blank, a line end or the "\" that ends a reply line.
//
// No Qt; no state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::storage {

//! The ORGANIZATION value of the first record; empty when the text has none.
std::string plainOrganization(std::string_view text);
//! The FSET value of every record, in their order.
std::vector<std::string> plainFSETNames(std::string_view text);

} // namespace arkadmin::storage
