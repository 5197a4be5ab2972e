// Internal to the platform layer: files that appear whole or not at all. The bytes go to a temporary in the same
// folder, are flushed to disk, and only then take the file's name, so a reader or a crash never sees half a file.
#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace platform::detail {

enum class ExistingFile
{
    Replace, //!< an existing file of that name is replaced
    Refuse,  //!< an existing file of that name makes the write fail with EEXIST and stays as it was
};

//! Writes the whole file with the given mode (not subject to the umask).
Result<void> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                                 ExistingFile existing);

//! Reads a whole file; ENOENT when it is missing.
Result<std::string> readWholeFile(const std::filesystem::path& file);

} // namespace platform::detail
