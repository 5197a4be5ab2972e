// The plug-in's exception log ARKAdminEx.log: written anew by the module's exception handler for the exception that
// ends the plug-in, two lines: the module's version and date, then the time and the exception's text. It goes into
// the module's folder, or into the log folder when the module's folder cannot be written.
#pragma once

#include "admin/frame/WorkstationFormats.h"

#include "platform/Result.h"

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace arkadmin {

inline constexpr std::string_view kExceptionLogName = "ARKAdminEx.log";
//! The longest exception text shown and logged.
inline constexpr size_t kExceptionTextLimit = 255;

//! The text of an exception for the box and the log: its type and message, and the module it ended, at most 255
//! characters.
std::string exceptionText(std::exception_ptr error, std::string_view moduleName);

//! The two lines: "Arkelon/Admin Version: <fileVersion>  <fileDate>" and "<now>  <text>".
std::string exceptionLogContent(std::string_view fileVersion, std::string_view fileDate, DateTime now,
                                std::string_view text);

//! Writes the log (replacing an older one) into moduleFolder, or into fallbackFolder (made when missing) when that
//! fails; the file written, or why neither could be.
platform::Result<std::filesystem::path> writeExceptionLog(const std::filesystem::path& moduleFolder,
                                                          const std::filesystem::path& fallbackFolder,
                                                          std::string_view content);

} // namespace arkadmin
