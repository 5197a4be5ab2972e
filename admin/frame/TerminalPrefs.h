// The look of the serial-port terminal windows as the preferences keep it under "Software\Quorvane\ARKAdmin"
// (CWFontName, CWFontSize, CWFontHeight, CWFontPitch, CWFontStyle, CWWinTextColor, CWWinBackColor), the file
// names of a port's log pair, and the rotation every log pair of the plug-in shares.
//
// Threading: any thread; the registry takes care of itself.
#pragma once

#include "admin/frame/ConsoleAttributes.h"

#include "platform/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Registry;
}

namespace arkadmin {

//! The font (its Color the text colour, its BkColor the window colour) and the console's colour.
struct TerminalLook
{
    TFixedFont font;
    uint32_t windowColor = clBlack;
};

//! The look from the key when it can be opened (never created); values missing from it keep the defaults.
std::optional<TerminalLook> readTerminalLook(platform::Registry& registry);
//! Writes the seven values back; false when the key cannot be opened.
bool saveTerminalLook(platform::Registry& registry, const TerminalLook& look);

//! A port's name as it may stand in a file name: characters other than letters, digits, "-" and "_" become
//! "_", and so does a leading ".". The name comes from the server.
std::string portFileName(std::string_view portName);

//! The folder of the plug-in's log files: the LogDir preference, or the installation's log folder when empty.
std::filesystem::path logFolderFor(std::string_view logDir, const std::filesystem::path& installationFolder);

//! Starts a log pair anew: when A exists, B is deleted and A becomes B.
platform::Result<void> rotateLogPair(const std::filesystem::path& fileA, const std::filesystem::path& fileB);

} // namespace arkadmin
