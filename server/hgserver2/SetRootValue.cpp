/*
 * Checks the argument count and the name before it touches the registry, so a refused call changes
 * nothing.
 */
#include "server/hgserver2/SetRootValue.h"

#include "server/core/RegistryValues.h"

namespace hgserver {

int SetRootValue(std::span<const std::string> arguments, platform::Registry& registry, std::ostream& errors)
{
    // Status 2 means unusable arguments and 1 a failed write; main returns either as the exit
    // status.
    if (arguments.size() != 2) {
        errors << "Usage: hgserver2 -set NAME VALUE\n";
        return 2;
    }
    const std::string& name = arguments[0];
    if (name.empty() || name.find('\\') != std::string::npos) {
        errors << "The value name must not be empty and must not hold a backslash.\n";
        return 2;
    }
    if (!registry.writeString(serverKey(), name, arguments[1])) {
        errors << "The value " << name << " could not be written to " << registry.databaseFile().string() << ".\n";
        return 1;
    }
    return 0;
}

} // namespace hgserver
