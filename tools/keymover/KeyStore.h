// What the key mover needs of a registry, and the installation's registry behind it. Tests put a store in front
// of a real registry that fails on a chosen write, to see that a failure in the middle of a copy changes nothing.
#pragma once

#include "platform/Registry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keymover {

class KeyStore
{
public:
    virtual ~KeyStore() = default;

    //! False when the registry could not be opened.
    virtual bool isOpen() const = 0;
    virtual bool keyExists(std::string_view key) = 0;
    virtual std::vector<std::string> subkeyNames(std::string_view key) = 0;
    virtual std::vector<std::string> valueNames(std::string_view key) = 0;
    virtual std::optional<platform::RegistryValue> readValue(std::string_view key, std::string_view name) = 0;
    //! Creates the key and any missing parents.
    virtual bool createKey(std::string_view key) = 0;
    virtual bool writeValue(std::string_view key, std::string_view name, const platform::RegistryValue& value) = 0;
    virtual bool deleteTree(std::string_view key) = 0;
    //! Runs the body as one transaction: all of its changes or none. The body returns false to roll back.
    virtual bool transaction(const std::function<bool()>& body) = 0;
};

//! A store that forwards every call to a registry.
class RegistryKeyStore : public KeyStore
{
public:
    explicit RegistryKeyStore(platform::Registry& registry) : m_registry(registry) {}

    bool isOpen() const override;
    bool keyExists(std::string_view key) override;
    std::vector<std::string> subkeyNames(std::string_view key) override;
    std::vector<std::string> valueNames(std::string_view key) override;
    std::optional<platform::RegistryValue> readValue(std::string_view key, std::string_view name) override;
    bool createKey(std::string_view key) override;
    bool writeValue(std::string_view key, std::string_view name, const platform::RegistryValue& value) override;
    bool deleteTree(std::string_view key) override;
    bool transaction(const std::function<bool()>& body) override;

private:
    platform::Registry& m_registry;
};

} // namespace keymover
