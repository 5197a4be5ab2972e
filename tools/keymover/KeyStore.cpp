/*
 * Passes each call straight to the platform registry and hands the result back unchanged, so a
 * failure reaches the caller just as the registry reports it.
 */
#include "tools/keymover/KeyStore.h"

namespace keymover {

bool RegistryKeyStore::isOpen() const
{
    return m_registry.isOpen();
}

bool RegistryKeyStore::keyExists(std::string_view key)
{
    return m_registry.keyExists(key);
}

std::vector<std::string> RegistryKeyStore::subkeyNames(std::string_view key)
{
    return m_registry.subkeyNames(key);
}

std::vector<std::string> RegistryKeyStore::valueNames(std::string_view key)
{
    return m_registry.valueNames(key);
}

std::optional<platform::RegistryValue> RegistryKeyStore::readValue(std::string_view key, std::string_view name)
{
    return m_registry.readValue(key, name);
}

bool RegistryKeyStore::createKey(std::string_view key)
{
    return m_registry.createKey(key);
}

bool RegistryKeyStore::writeValue(std::string_view key, std::string_view name, const platform::RegistryValue& value)
{
    return m_registry.writeValue(key, name, value);
}

bool RegistryKeyStore::deleteTree(std::string_view key)
{
    return m_registry.deleteTree(key);
}

// The key mover's body calls back into this store, whose methods reach the same registry, so its
// writes belong to the transaction and a subclass overriding those methods still sees each one.
bool RegistryKeyStore::transaction(const std::function<bool()>& body)
{
    return m_registry.transaction(body);
}

} // namespace keymover
