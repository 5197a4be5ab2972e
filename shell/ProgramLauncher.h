// Starts the programs and documents of the selection bar. A program (an executable file) is started directly,
// without a shell, with its parameter text split into arguments (double quotes group), in its working folder;
// any other file is handed to the desktop's opener (xdg-open). Running them is the job, so the texts are not
// checked further; but a text longer than its field is refused, never cut, since a cut path names another file.
#pragma once

#include "platform/Result.h"

#include <string>

namespace hgframe {

//! The longest path, parameter text or working folder that is started.
inline constexpr size_t MaxLaunchText = 128;

platform::Result<void> startProgramOrDocument(const std::string& path, const std::string& params,
                                              const std::string& workingDir);

} // namespace hgframe
