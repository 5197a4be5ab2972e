// The colour dialog as the plug-in's windows ask it: started at a console colour (0x00BBGGRR), run as a modal
// call of the module, and answered only while the asking window still lives.
//
// Threading: GUI thread only.
#pragma once

#include <cstdint>
#include <optional>

class QWidget;

namespace arkadmin {

//! The colour chosen; std::nullopt when the dialog was cancelled or `owner` went while it ran.
std::optional<uint32_t> chooseConsoleColor(QWidget* owner, uint32_t initial);

} // namespace arkadmin
