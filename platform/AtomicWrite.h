// Files that appear whole or not at all, for every layer. The bytes go to a temporary in the same folder, are
// flushed to disk, and only then take the file's name, so a reader or a crash never sees half a file, and a failed
// write leaves an earlier file of that name as it was.
#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace platform {

enum class ExistingFile
{
    Replace, //!< an existing file of that name is replaced
    Refuse,  //!< an existing file of that name makes the write fail with EEXIST and stays as it was
};

//! Writes the whole file with the given mode (not subject to the umask).
Result<void> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                                 ExistingFile existing);

} // namespace platform
