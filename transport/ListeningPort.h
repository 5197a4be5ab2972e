// Beside the C interface: the port a listener is bound to, so that a program or a test that listens on port 0 (the
// system picks one) can tell its partners where to connect; and the addresses of an accepted connection, so that a
// server can decide what the peer may do.
#pragma once

#include "transport/Qvrnetmt.h"

#include <cstdint>
#include <optional>

namespace transport {

//! The bound port of the listener with this NetId; std::nullopt for an unknown NetId or a connection.
QVRNETMT_EXPORT std::optional<uint16_t> listeningPort(int16_t netId);

//! The IPv4 addresses of an accepted connection, in host byte order, as they were at accept.
struct ConnectionAddresses
{
    uint32_t peer = 0;  //!< the partner's address
    uint32_t local = 0; //!< the address the connection arrived on
};
//! The addresses of the accepted connection with this NetId; std::nullopt for an unknown NetId, a listener, a
//! client connection or a connection that is not IPv4.
QVRNETMT_EXPORT std::optional<ConnectionAddresses> connectionAddresses(int16_t netId);

} // namespace transport
