// What the call-home dialogs accept. The server refuses the whole store when a text holds a control character, a
// text must fit its 128-byte field with its NUL, and the record holds 8 recipients; a recipient or host that the
// mail could not use would only show at the next outage, when the alarm is lost.
#pragma once

#include <string_view>

namespace hgadmin {

inline constexpr size_t kCallHomeTextMax = 127;

//! No control character and at most 127 bytes.
bool fitsCallHomeField(std::string_view text);
//! A host name (letters, digits and '-' in dot-separated labels) or a dotted IPv4 address, in 127 bytes.
bool validMailHost(std::string_view host);
//! A mail address the recipient command can carry: not empty, no blank, '<', '>' or control character, in 127
//! bytes.
bool validRecipient(std::string_view address);

} // namespace hgadmin
