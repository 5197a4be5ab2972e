/*
 * Moves the call-home settings between the registry and the server's in-memory settings, with the
 * recipient list passed separately by the caller. Reading replaces the in-memory texts step by
 * step and stops at the first failure. Writing goes the other way within one registry transaction
 * and rebuilds the recipient list from nothing, so the caller must pass the full list and not just
 * the changes.
 */
#include "server/core/CallHomeSettings.h"

#include "server/core/ConfigValues.h"
#include "server/core/DefaultConfig.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerSettings.h"

namespace hgserver {

namespace {

constexpr std::string_view RecipientsKey = "CallHome\\Recipients";

platform::Error writeFailure(std::string_view what)
{
    return platform::Error{platform::RegistryIoError,
                           "The call-home settings could not be written (" + std::string(what) + ")."};
}

} // namespace

platform::Result<void> ReadCallHomeParms(std::vector<std::string>& recipients, platform::Registry& registry)
{
    auto& settings = ServerSettings();
    // Both texts are emptied before anything can fail or return, so no earlier value outlasts a
    // missing key or a failed read.
    settings.MailHost.set({});
    settings.MailUser.set({});
    if (!registry.keyExists(serverKey(RecipientsKey)))
        return {};
    recipients.clear();
    ReadValueNames(recipients, RecipientsKey, registry);
    const std::string callHome = serverKey("CallHome");
    auto host = readTrimmedText(registry, callHome, "MailHost");
    if (!host.ok())
        return host.error();
    settings.MailHost.set(host.value());
    // MailUser is optional: when the value is missing the setting stays empty and the read still
    // succeeds. MailHost has no such test, so an error reading it ends the call.
    if (registry.valueExists(callHome, "MailUser")) {
        auto user = readTrimmedText(registry, callHome, "MailUser");
        if (!user.ok())
            return user.error();
        settings.MailUser.set(user.value());
    }
    return {};
}

platform::Result<void> WriteCallHomeParms(const std::vector<std::string>& recipients, platform::Registry& registry)
{
    const auto& settings = ServerSettings();
    const std::string host = settings.MailHost.get();
    const std::string user = settings.MailUser.get();
    const std::string support = SupportRecipient();
    // Holds the name of the step that failed. If the transaction fails while this is still empty,
    // every step in the body had succeeded, and the error names the commit.
    std::string failed;
    const bool written = registry.transaction([&] {
        auto write = [&](const std::string& key, std::string_view name, std::string_view text) {
            if (registry.writeString(key, name, text))
                return true;
            failed = std::string(name);
            return false;
        };
        const std::string root = serverKey();
        if (!registry.keyExists(root)) {
            failed = "root key";
            return false;
        }
        if (!write(root, "CallHome", ServerFlags.isSet(SF_CALLHOME) ? "Yes" : "No"))
            return false;
        const std::string callHome = serverKey("CallHome");
        if (!write(callHome, "MailHost", host) || !write(callHome, "MailUser", user))
            return false;
        const std::string list = serverKey(RecipientsKey);
        // Removing the whole key drops recipients that are no longer in the list. It is created
        // again even when there are none to write, because ReadCallHomeParms returns before
        // reading MailHost and MailUser if the key is missing.
        registry.deleteTree(list);
        if (!registry.createKey(list)) {
            failed = "Recipients";
            return false;
        }
        if (!support.empty() && !write(list, support, SupportRecipientKeepComment))
            return false;
        for (const std::string& recipient : recipients) {
            // The support recipient was already written above with its own comment; a second write
            // under the same name would replace that comment. The comparison ignores case, so
            // another spelling of the address is skipped as well.
            if (!recipient.empty() && !equalsNoCase(recipient, support) && !write(list, recipient, AddedByAdminComment))
                return false;
        }
        return true;
    });
    if (!written)
        return writeFailure(failed.empty() ? "commit" : failed);
    return {};
}

} // namespace hgserver
