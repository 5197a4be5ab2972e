// Small services of the server: path trimming, the logging of system error texts, a program file's version, and the
// transport library's debug callback.
//
// Threading: every function may be called from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hgserver {

//! The path without every trailing '\' and '/' (in any mix); a path of separators only gives the empty text.
std::string StripTrailingSeparators(std::string_view path);
//! A folder setting as the server uses it: without trailing separators, then one '/'. An empty setting stays empty.
std::string folderWithSeparator(std::string_view folder);

//! Logs red "Error was: " + the system's text for the error number; nothing when the system has no text for it.
void LogSysError(int code);
//! The system's text for an error number with trailing blanks, control characters and full stops removed; empty
//! when the system has none.
std::string systemErrorText(int code);

//! The file version compiled into a program file of this suite, or "Unknown".
std::string GetFileVersion(const std::filesystem::path& file);
//! The version of this build, as the version record compiled into every program holds it.
std::string_view buildFileVersion();
//! The full path of the running program.
std::filesystem::path programFilePath();

//! The transport library's debug callback: keeps the first text as NetBanner and, while transport debugging is on,
//! logs each text to the file only.
void QvrnetDebugProc(const char* text) noexcept;
//! The first debug text of the transport library (its build banner), empty until it came.
std::string NetBanner();

} // namespace hgserver
