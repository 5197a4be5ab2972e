// The text lines of the logger's hex dumps: 16 bytes a line as "(offset) hex groups |characters|", with runs of
// lines equal to the one before folded into one "same as above" line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace hgserver {

//! The number of bytes a dump shows: the length, cut to the display limit when the limit is above 0 and not above
//! the length (a limit of 0 or below means no cut).
int32_t hexDumpCount(int32_t length, int16_t maxDisplayLength);

//! Calls emit with each line of the dump of bytes, in order; stops early when emit returns false.
void formatHexDump(std::span<const std::uint8_t> bytes, const std::function<bool(std::string_view)>& emit);

} // namespace hgserver
