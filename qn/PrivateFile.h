// The files the library writes for its user (a session's trace, the file-information query's log): readable only
// by this account, since they may name accounts and files.
#pragma once

#include <cstdio>
#include <filesystem>

namespace qn {

//! Opens path for writing, emptied, with mode 0600 (also when it existed with another mode). A symbolic link at
//! path is not followed: someone who planted one cannot make the library overwrite the file it points to. Null
//! when the file cannot be opened.
std::FILE* openPrivateFile(const std::filesystem::path& path);

} // namespace qn
