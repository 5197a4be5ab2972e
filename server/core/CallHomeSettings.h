// The call-home mail settings: the root switch CallHome (bit SF_CALLHOME), the key CallHome with MailHost and
// MailUser (the settings of the same names), and CallHome\Recipients with one value per recipient address. A
// recipient whose name begins with '*' is disabled and never read.
//
// Threading: client sessions and the storage-manager thread that sends a call-home mail call these; the texts are
// replaced under ConfigLock (ServerSettings).
#pragma once

#include "platform/Registry.h"
#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

//! The comment of a recipient entered through the administration plug-in.
inline constexpr std::string_view AddedByAdminComment = "Added by HGAdmin";
//! The comment with which the writer stores the support recipient.
inline constexpr std::string_view SupportRecipientKeepComment =
    "Quorvane's Customer Support EMail ID - Please do not remove";

//! Empties MailHost and MailUser, then, when CallHome\Recipients exists, fills recipients with the enabled
//! addresses and reads both settings. Without the key the list is left as it was.
platform::Result<void> ReadCallHomeParms(std::vector<std::string>& recipients,
                                         platform::Registry& registry = platform::Registry::machine());

//! Writes the CallHome switch from SF_CALLHOME, MailHost and MailUser from the settings, and the recipients: the
//! support recipient first (when one is configured), then every other entry in order. One transaction.
platform::Result<void> WriteCallHomeParms(const std::vector<std::string>& recipients,
                                          platform::Registry& registry = platform::Registry::machine());

} // namespace hgserver
