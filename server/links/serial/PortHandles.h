// Port handles: the 32-bit values by which clients name the serial ports (and the chat pseudo-port) in every
// port request. A handle is never 0 and never handed out twice in one process, and it is drawn at random, so
// that a client learns handles only from the port list.
//
// Threading: may be called from any thread.
#pragma once

#include <cstdint>

namespace hgserver {

//! A new port handle.
int32_t newPortHandle();

} // namespace hgserver
