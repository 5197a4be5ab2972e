// Reading and writing the server's registry values, which are texts (numbers in decimal) below one root key.
// A missing value reads as no text; a value of another type is an error that names the value, never an exception.
#pragma once

#include "platform/Registry.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace hgserver {

//! The server's root key below HKEY_LOCAL_MACHINE, trailing backslash included.
inline constexpr std::string_view RootKeyPath = "Software\\Quorvane\\hg\\Server2\\";

//! The path of a key below the root ("" for the root itself), e.g. serverKey("QNList\\QN1\\ActLog").
std::string serverKey(std::string_view subkey = {});

//! The text of a value, std::nullopt when the key or value is missing; an error when the value is not a text or
//! the registry cannot be read.
platform::Result<std::optional<std::string>> readTextValue(platform::Registry& registry, std::string_view key,
                                                           std::string_view name);
//! The trimmed text of a value, empty when missing.
platform::Result<std::string> readTrimmedText(platform::Registry& registry, std::string_view key,
                                              std::string_view name);
//! Writes a text value (creating the key); an error naming the value when the registry refuses.
platform::Result<void> writeTextValue(platform::Registry& registry, std::string_view key, std::string_view name,
                                      std::string_view text);

} // namespace hgserver
