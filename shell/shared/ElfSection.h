// Reads one section of an ELF file (program, shared library) by its name, without loading the file: the way the
// version record is found in a binary. Every offset and size in the file is checked against the file, so a
// damaged or foreign file gives std::nullopt, never a read outside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hgshared {

//! The contents of the first section of that name; std::nullopt when the file cannot be read, is no ELF file,
//! has no such section, or the section is larger than `maxSize`.
std::optional<std::vector<unsigned char>> readElfSection(const std::string& path, std::string_view name,
                                                         size_t maxSize);

} // namespace hgshared
