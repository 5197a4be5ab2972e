// The name of the shell's single-instance socket for an installation. The shell listens on it; other programs
// of the installation (the disc menu) probe it to learn whether the shell runs.
#pragma once

#include <QString>

namespace hgshared {

//! The local socket name of the shell for the installation folder `installationFolder`.
QString frameInstanceName(const QString& installationFolder);

} // namespace hgshared
