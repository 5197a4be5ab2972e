// The installation folder: $HELMGATE_HOME if set, else $XDG_DATA_HOME/helmgate, else ~/.local/share/helmgate.
// It holds the registry database, QUORVANE.INI and the logs. Created (mode 0700) on first use.
#pragma once

#include <filesystem>

namespace platform {

std::filesystem::path installationFolder();

} // namespace platform
