// A diagnostic beside the C interface: the port a listener is bound to, so that a program or a test that listens
// on port 0 (the system picks one) can tell its partners where to connect.
#pragma once

#include "transport/Qvrnetmt.h"

#include <cstdint>
#include <optional>

namespace transport {

//! The bound port of the listener with this NetId; std::nullopt for an unknown NetId or a connection.
QVRNETMT_EXPORT std::optional<uint16_t> listeningPort(int16_t netId);

} // namespace transport
