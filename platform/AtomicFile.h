// Internal to the platform layer: the whole-file reader, and the atomic writer under the name the layer's own
// units have always used.
#pragma once

#include "platform/AtomicWrite.h"
#include "platform/Result.h"

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace platform::detail {

using platform::ExistingFile;
using platform::writeFileAtomically;

//! Reads a whole file; ENOENT when it is missing.
Result<std::string> readWholeFile(const std::filesystem::path& file);

} // namespace platform::detail
