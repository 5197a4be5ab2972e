// The plain-text line of a file lock as SHOW LOCKS writes it: FILE="name" (always quoted, inner quotes doubled),
// then FID, GROUP and ACCOUNT_ID; a lock whose file is gone has no FILE item at all.
#pragma once

#include "sim/engine/Record.h"

#include <string>
#include <vector>

namespace qnsim {

std::vector<std::string> plainLockLines(const Record& lock);

} // namespace qnsim
