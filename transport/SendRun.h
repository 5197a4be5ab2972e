// Beside the C interface: a hint from a sender that is about to send a run of messages from one thread, such as
// the pieces of one reply. A send normally goes to the socket at once on the caller's thread when nothing is
// queued, which answers a single request soonest but makes the caller wait for every write of a run. Within a run
// the messages go to the connection's writer instead: the caller goes on producing the next one while the writer
// sends those queued, many in one write. Order, framing and results are the same either way.
//
// Threading: a run belongs to the thread that began it; runs may nest.
#pragma once

#include "transport/Qvrnetmt.h"

namespace transport {

QVRNETMT_EXPORT void beginSendRun();
QVRNETMT_EXPORT void endSendRun();
//! True while the calling thread is within a run.
bool inSendRun();

} // namespace transport
