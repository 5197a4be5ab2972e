// The default configuration, written on the first start and whenever the root value Setup is not "1". Only values
// that are missing or blank are written, so the defaults fill the gaps of an incomplete tree.
//
// Threading: runs on the main server thread during start-up.
#pragma once

#include "platform/Registry.h"
#include "platform/Result.h"

#include <string>
#include <string_view>

namespace hgserver {

//! Writes the default configuration; false (after a red line) when a registry write failed.
bool CreateDefaultKeys(std::string_view programDir, platform::Registry& registry = platform::Registry::machine());

//! Writes the call-home defaults: the CallHome switch when missing, MailHost and MailUser when blank, and the
//! support recipient when one is configured and not yet listed.
platform::Result<void> CreateCallHomeDefaults(platform::Registry& registry = platform::Registry::machine());

//! The support recipient's mail address (the value name written under CallHome\Recipients); empty for none,
//! which is the default.
std::string SupportRecipient();
void setSupportRecipient(std::string address);

} // namespace hgserver
