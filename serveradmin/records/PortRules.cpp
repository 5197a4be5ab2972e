/*
 * Runs the checks of a port definition one after another and returns the first refusal, which
 * carries the box at fault and its message. An empty result means that every check passed. The
 * lookup for a port of the same name runs only once the description has passed its own checks.
 */
#include "serveradmin/records/PortRules.h"

namespace hgadmin {

std::optional<PortRefusal> checkPortDefinition(std::string_view qnName, std::string_view description,
                                               std::string_view baud,
                                               const std::function<std::optional<std::string>()>& portNamed)
{
    if (qnName.empty())
        return PortRefusal{PortField::QNName,
                           "You must provide the name of the Arkelon system to\rwhich this port is attached."};
    if (description.empty())
        return PortRefusal{PortField::Description, "You must provide a descriptive name such as A-Port, B-Port, etc."};
    if (description.size() > kPortDescriptionMax)
        return PortRefusal{PortField::Description, "Descriptive names cannot exceed 20 characters."};
    if (!validPortDescription(description))
        return PortRefusal{PortField::Description,
                           "Descriptive names may hold only letters, digits and the characters $ * - . _"};
    // Calling an empty std::function would throw, so a missing lookup counts as no port found.
    if (const std::optional<std::string> port = portNamed ? portNamed() : std::nullopt)
        return PortRefusal{PortField::Description, "The port named \"" + *port +
                                                       "\" is already in use for the Arkelon named " +
                                                       std::string(qnName) + "."};
    // Only an empty text is refused here; "300", which is not in kBaudRates, passes.
    if (baud.empty())
        return PortRefusal{PortField::Baud, "You must select a baud rate."};
    return std::nullopt;
}

} // namespace hgadmin
