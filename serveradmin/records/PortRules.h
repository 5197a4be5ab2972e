// What a serial-port definition may hold. The server stores a port as its description, a comma, its baud rate and
// its flags, so the description keeps to the name characters (and '*'), and it refuses an update whole otherwise.
#pragma once

#include "serveradmin/records/ConfigRules.h"

#include <array>
#include <string_view>

namespace hgadmin {

//! The characters of a port's descriptive name.
inline constexpr std::string_view kPortDescriptionCharacters =
    "$*-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
inline constexpr size_t kPortDescriptionMax = 20;
//! The baud rates the dialogs offer, in their order; a new definition starts at 19200.
inline constexpr std::array<int, 10> kBaudRates{1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
inline constexpr int kDefaultBaud = 19200;

//! Only descriptive-name characters (an empty text passes: its own message names it).
inline bool validPortDescription(std::string_view text)
{
    return onlyCharacters(text, kPortDescriptionCharacters);
}

} // namespace hgadmin
