// The message dump of the diagnostics window: a header line with the console message's type, piece code, length,
// column or row count and form id, then 16 bytes a line in hexadecimal with their letters and digits beside them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arkadmin {

//! The diagnostics lines of a message's dump.
std::vector<std::string> dumpMessageLines(std::span<const uint8_t> message);

} // namespace arkadmin
