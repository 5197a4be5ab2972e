/*
 * Fills the registry tree with defaults from the root down: the root values, then Debug,
 * LabelPrinter and QNList, and finally the call-home keys. The first failure ends the run with an
 * error and leaves the earlier writes in place; CreateDefaultKeys turns that error into a log
 * line, a message box and false. The support address is kept in a mutex-guarded string and must be
 * set before the defaults are written if it is to be listed among the recipients.
 */
#include "server/core/DefaultConfig.h"

#include "server/core/MessageBox.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerLog.h"

#include <mutex>
#include <span>

namespace hgserver {

using platform::Registry;
using platform::Result;

namespace {

struct DefaultValue
{
    // Both views refer to string literals in the tables below, so nothing is owned and nothing can
    // dangle.
    std::string_view name;
    std::string_view text;
};

constexpr DefaultValue RootDefaults[] = {
    {"MinClientBuildNumber", "2.0.0.36"}, {"ListenPort", "8020"},          {"LogEvents", "No"},
    {"ReadIntervalTimeout", "0"},         {"ReadTimeoutConstant", "1"},    {"ReadTimeoutMultiplier", "0"},
    {"WriteTimeoutConstant", "1"},        {"WriteTimeoutMultiplier", "0"}, {"MaxClients", "999"},
};

constexpr DefaultValue DebugDefaults[] = {
    {"Debug", "Yes"},
    {"DetailedDebug", "No"},
    {"QVRNETDebug", "No"},
    {"MaxMsgDisplayLength", "16"},
};

// Entries with empty text still go through the same write as the others, so a missing value comes
// into being with empty text.
constexpr DefaultValue LabelPrinterDefaults[] = {
    {"PrintLabels", "No"},
    {"BCWidth", "34"},
    {"BCWeight", "400"},
    {"BCHeight", "-48"},
    {"BarCodeFont", "3 of 9 barcode"},
    {"LabelFont", "Arial"},
    {"LogoFile", ""},
    {"LabelPrinterPort", ""},
    {"LogoPosition", "B"},
};

constexpr std::string_view SupportComment = "Quorvane's Customer Support EMail ID - DO NOT REMOVE!";

// A function-local static is constructed on first use, which keeps the lock usable whatever the
// order of static initialisation; the address below follows the same pattern.
std::mutex& supportRecipientLock()
{
    static std::mutex lock;
    return lock;
}

std::string& supportRecipientAddress()
{
    static std::string address;
    return address;
}

//! Writes the default text when the value is missing or blank.
Result<void> writeWhenBlank(Registry& registry, const std::string& key, std::string_view name, std::string_view text)
{
    // The text is trimmed, so a value holding only spaces counts as blank and is replaced. A read
    // error is passed up instead of being taken for blank, so a value that could not be read is
    // not overwritten.
    auto current = readTrimmedText(registry, key, name);
    if (!current)
        return current.error();
    if (current.value().empty())
        HG_TRY(writeTextValue(registry, key, name, text));
    return {};
}

Result<void> writeDefaults(Registry& registry, const std::string& key, std::span<const DefaultValue> values)
{
    if (!registry.createKey(key))
        return platform::Error{platform::RegistryIoError, "The key '" + key + "' could not be created."};
    for (const DefaultValue& value : values)
        HG_TRY(writeWhenBlank(registry, key, value.name, value.text));
    return {};
}

Result<void> writeDefaultKeys(std::string_view programDir, Registry& registry)
{
    const std::string root = serverKey();
    if (!registry.createKey(root))
        return platform::Error{platform::RegistryIoError, "The key '" + root + "' could not be created."};
    // Setup goes first: a failure further on leaves a tree that says it was set up, and the start-up read then
    // takes its fallbacks for whatever is missing.
    HG_TRY(writeTextValue(registry, root, "Setup", "1"));
    HG_TRY(writeDefaults(registry, root, RootDefaults));
    const std::string debug = serverKey("Debug");
    HG_TRY(writeDefaults(registry, debug, DebugDefaults));
    // The directory is known only at run time and so cannot sit in the constexpr table. The call
    // relies on the Debug key that the step before it created.
    HG_TRY(writeWhenBlank(registry, debug, "LogFileDir", programDir));
    HG_TRY(writeDefaults(registry, serverKey("LabelPrinter"), LabelPrinterDefaults));
    if (!registry.createKey(serverKey("QNList")))
        return platform::Error{platform::RegistryIoError,
                               "The key '" + serverKey("QNList") + "' could not be created."};
    return CreateCallHomeDefaults(registry);
}

} // namespace

bool CreateDefaultKeys(std::string_view programDir, Registry& registry)
{
    // The error text is reported both in the log and in a message box; the caller learns only that
    // the defaults are incomplete.
    auto written = writeDefaultKeys(programDir, registry);
    if (written.ok())
        return true;
    const std::string text = "Error: " + written.error().text;
    Logger().LogColorMsg(LogColor::Red, text);
    showServerMessage("Helmgate Server", text);
    return false;
}

Result<void> CreateCallHomeDefaults(Registry& registry)
{
    const std::string root = serverKey();
    // This tests for presence, not for blank text: an existing but blank CallHome stays as it is,
    // unlike the values that pass through writeWhenBlank. The switch is skipped when the root key
    // does not exist, which can happen only when this function is called on its own, since
    // writeDefaultKeys creates the root first.
    if (registry.keyExists(root) && !registry.valueExists(root, "CallHome"))
        HG_TRY(writeTextValue(registry, root, "CallHome", "No"));

    const std::string callHome = serverKey("CallHome");
    if (!registry.createKey(callHome))
        return platform::Error{platform::RegistryIoError, "The key '" + callHome + "' could not be created."};
    HG_TRY(writeWhenBlank(registry, callHome, "MailHost", "Your_mail_server_DNS_name"));
    HG_TRY(writeWhenBlank(registry, callHome, "MailUser", ""));

    const std::string recipients = serverKey("CallHome\\Recipients");
    if (!registry.createKey(recipients))
        return platform::Error{platform::RegistryIoError, "The key '" + recipients + "' could not be created."};
    // The address serves as the value's name, with the comment as its text, so checking for the
    // name is enough to avoid listing it twice. Taking one copy keeps the check and the write on
    // the same address even if setSupportRecipient runs in between.
    const std::string support = SupportRecipient();
    if (!support.empty() && !registry.valueExists(recipients, support))
        HG_TRY(writeTextValue(registry, recipients, support, SupportComment));
    return {};
}

std::string SupportRecipient()
{
    std::lock_guard guard(supportRecipientLock());
    return supportRecipientAddress();
}

void setSupportRecipient(std::string address)
{
    std::lock_guard guard(supportRecipientLock());
    supportRecipientAddress() = std::move(address);
}

} // namespace hgserver
