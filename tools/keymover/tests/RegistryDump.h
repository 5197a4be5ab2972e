// A key's tree as text (relative key paths, each value with its name, type and bytes in hex), so that two trees,
// or a registry before and after a run, compare with one EXPECT_EQ and print readably when they differ.
#pragma once

#include "platform/Registry.h"

#include <cstdio>
#include <string>
#include <string_view>

inline std::string describeValue(const platform::RegistryValue& value)
{
    std::string text;
    switch (value.type) {
    case platform::ValueType::String:
        return "REG_SZ \"" + value.text + "\"";
    case platform::ValueType::Dword:
        return "REG_DWORD " + std::to_string(value.number);
    case platform::ValueType::Binary:
        text = "REG_BINARY";
        for (const std::uint8_t byte : value.bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", byte);
            text += hex;
        }
        return text;
    }
    return "unknown type";
}

inline void dumpKey(platform::Registry& registry, const std::string& key, const std::string& relative, std::string& out)
{
    out += "[" + relative + "]\n";
    for (const std::string& name : registry.valueNames(key)) {
        const auto value = registry.readValue(key, name);
        out += "  \"" + name + "\" = " + (value ? describeValue(*value) : "unreadable") + "\n";
    }
    for (const std::string& name : registry.subkeyNames(key))
        dumpKey(registry, platform::joinKey(key, name), platform::joinKey(relative, name), out);
}

//! The tree below `key`, or "missing" when there is no such key.
inline std::string dumpTree(platform::Registry& registry, std::string_view key)
{
    if (!registry.keyExists(key))
        return "missing";
    std::string out;
    dumpKey(registry, std::string(key), "", out);
    return out;
}
