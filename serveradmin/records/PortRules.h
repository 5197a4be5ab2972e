// What a serial-port definition may hold. The server stores a port as its description, a comma, its baud rate and
// its flags, so the description keeps to the name characters (and '*'), and it refuses an update whole otherwise.
#pragma once

#include "serveradmin/records/ConfigRules.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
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

//! The box a refused port definition names.
enum class PortField
{
    QNName,
    Description,
    Baud,
};

struct PortRefusal
{
    PortField field;
    std::string message;
};

//! The checks of the port wizard's "Finish" and the properties dialog's "OK", in their order: the storage
//! manager, the descriptive name (empty, over 20, a character the server's store cannot take, a port of that
//! storage manager named like it), the baud rate. `portNamed` gives the port of a row of that storage manager
//! whose port equals the name (the edited row left out), if there is one. Texts are trimmed by the caller.
std::optional<PortRefusal> checkPortDefinition(std::string_view qnName, std::string_view description,
                                               std::string_view baud,
                                               const std::function<std::optional<std::string>()>& portNamed);

} // namespace hgadmin
