// Profile strings in the Windows manner, for QUORVANE.INI: sections and keys are matched without regard to case,
// a missing file reads as empty, and writes replace the file atomically (write to a temporary, rename) under an
// advisory lock so that several processes can write. The file's own name is matched without regard to case too,
// as on the system such files come from: asking for QUORVANE.INI reads and writes an existing Quorvane.Ini.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

//! The file of that name in the folder, found without regard to case (the exact name when none exists yet).
std::filesystem::path findFileNoCase(const std::filesystem::path& folder, std::string_view name);
//! QUORVANE.INI in the installation folder, found without regard to case.
std::filesystem::path quorvaneIniPath();

//! The value of a key, with surrounding blanks removed; the fallback when the file, section or key is missing.
std::string readProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view fallback = {});
//! The key names of a section in file order (empty when missing).
std::vector<std::string> readProfileKeys(const std::filesystem::path& file, std::string_view section);
//! The section names in file order.
std::vector<std::string> readProfileSections(const std::filesystem::path& file);

//! Writes key=value (std::nullopt deletes the key). Creates the file and section when needed. Texts holding CR or
//! LF, a key holding '=' or a section holding ']' are refused (false).
bool writeProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::optional<std::string_view> value);
//! Writes several keys of one section in one rewrite of the file, in the order given (a key given twice keeps one
//! line, with the last value); the section's other keys stay. Refused (false, the file as it was) when any key or
//! value could not be written alone.
bool writeProfileSection(const std::filesystem::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& values);
//! Removes a whole section.
bool deleteProfileSection(const std::filesystem::path& file, std::string_view section);

} // namespace platform
