// Internal to the platform layer: a key tree in memory, and the save file that holds one.
//
// The file is self-describing so that a foreign, truncated or damaged file is told apart from a real one before
// anything is changed: "HGREGKEY", a format version, the length and CRC-32 of the body, then the body. All numbers
// are little-endian. The body is one node: its values (name, type, data) in creation order, then its subkeys (name,
// node) in name order. Strings are a 32-bit length and the bytes.
#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::detail {

struct RegistryNode
{
    std::string name; //!< empty for the top of a tree
    std::vector<std::pair<std::string, RegistryValue>> values;
    std::vector<RegistryNode> children;
    bool operator==(const RegistryNode&) const = default;
};

std::string encodeRegistryFile(const RegistryNode& top);
//! The tree of a save file, or std::nullopt when the file is not a whole, valid one.
std::optional<RegistryNode> decodeRegistryFile(std::string_view bytes);

uint32_t crc32(std::string_view bytes);

} // namespace platform::detail
