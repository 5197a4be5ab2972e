// hgserver2 -set NAME VALUE: writes one text value of the server's root key, so that an administrator can set a
// value that no administration record carries (AdminHosts, AdminAccounts) without an editor for the registry file.
#pragma once

#include "platform/Registry.h"

#include <ostream>
#include <span>
#include <string>

namespace hgserver {

//! Writes the value; 0 on success, else non-zero after a message on errors. arguments are what follows "-set".
int SetRootValue(std::span<const std::string> arguments, platform::Registry& registry, std::ostream& errors);

} // namespace hgserver
