/*
 * Wraps registry access so that a failure comes back as an error with a complete sentence naming
 * the value and its key, ready to be logged. readTextValue keeps a missing value apart from an
 * empty one; readTrimmedText builds on it and gives up that distinction. Callers pass full key
 * paths, which serverKey builds.
 */
#include "server/core/RegistryValues.h"

#include "server/core/ConfigValues.h"

namespace hgserver {

std::string serverKey(std::string_view subkey)
{
    // RootKeyPath ends in a backslash, which is dropped here and put back only before a subkey; so
    // "" gives a path ending in Server2 and "QNList" one ending in Server2\QNList.
    std::string key(RootKeyPath.substr(0, RootKeyPath.size() - 1));
    if (!subkey.empty()) {
        key += '\\';
        key += subkey;
    }
    return key;
}

platform::Result<std::optional<std::string>> readTextValue(platform::Registry& registry, std::string_view key,
                                                           std::string_view name)
{
    auto text = registry.readString(key, name);
    if (text.ok())
        return std::optional<std::string>(std::move(text.value()));
    // A missing key or value is a success without text, which leaves the choice of a default or an
    // error to the caller.
    if (text.error().code == platform::RegistryNotFound)
        return std::optional<std::string>();
    std::string reason = text.error().code == platform::RegistryWrongType
                             ? "is not a text value"
                             : "could not be read (" + text.error().text + ")";
    return platform::Error{text.error().code,
                           "The " + std::string(name) + " value of key '" + std::string(key) + "' " + reason + "."};
}

platform::Result<std::string> readTrimmedText(platform::Registry& registry, std::string_view key, std::string_view name)
{
    auto text = readTextValue(registry, key, name);
    if (!text.ok())
        return text.error();
    return trimText(text.value().value_or(std::string()));
}

platform::Result<void> writeTextValue(platform::Registry& registry, std::string_view key, std::string_view name,
                                      std::string_view text)
{
    if (registry.writeString(key, name, text))
        return {};
    // The error code is RegistryIoError whatever made the write fail.
    return platform::Error{platform::RegistryIoError, "The " + std::string(name) + " value of key '" +
                                                          std::string(key) + "' could not be written."};
}

} // namespace hgserver
