// Ending one transport operation as the server does it everywhere: the attempt is logged with the caller's tag, and
// its outcome while the daily log is on.
//
// Threading: any thread.
#pragma once

#include "server/core/NetApi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace hgserver {

void EndNetOps(NetApi& net, int16_t netId, std::string_view source);

//! Today's date as "mm/dd/yyyy", for the lines of caught exceptions.
std::string shortDate();

} // namespace hgserver
