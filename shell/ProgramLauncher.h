// Starts the programs and documents of the selection bar. A program (an executable file) is started directly,
// without a shell, with its parameter text split into arguments (double quotes group), in its working folder;
// any other file is handed to the desktop's opener (xdg-open). Running them is the job, so the texts are not
// checked further; but a text longer than its field is refused, never cut, since a cut path names another file.
//
// The opener runs as a child of the shell so that its exit status tells whether the document could be opened
// (it ends with a status of its own when no program is set up for the file's type); a program it started keeps
// running when the shell ends.
#pragma once

#include "platform/Result.h"

#include <QObject>

#include <functional>
#include <string>

namespace hgframe {

//! The longest path, parameter text or working folder that is started.
inline constexpr size_t MaxLaunchText = 128;
//! The desktop's opener of documents.
inline constexpr const char* DocumentOpener = "xdg-open";

//! Why a document could not be opened. Called at most once, later, on the GUI thread.
using OpenFailed = std::function<void(const std::string& reason)>;

//! Starts a program, or hands a document to `opener` (the desktop's unless a test names another); for a document
//! that cannot be opened, `failed` is called with the reason while `owner` lives. An error now when nothing could
//! be started at all.
platform::Result<void> startProgramOrDocument(const std::string& path, const std::string& params,
                                              const std::string& workingDir, QObject* owner = nullptr,
                                              OpenFailed failed = {}, const std::string& opener = DocumentOpener);

//! The reason for the opener's exit status on a document: empty for success.
std::string documentOpenFailure(const std::string& path, int exitStatus);

} // namespace hgframe
