// The command-link task of a session (ICMAIN): it owns the session's connection to the storage manager, keeps the
// half-duplex conversation going (every message the storage manager sends is answered by a reply, a continue or an
// abort), hands the orders of the exported requests to the order switch (OrderSwitch.h) and signs off at the end.
//
// The task is cooperative: the dispatcher calls it in the caller's thread; each call runs until nothing is ready
// and returns TaskWaiting, or ends the session: 0 after a normal sign-off, 2071 after an error, 2072 when the
// session state could not be started. Its state lives in the task's own state between calls.
//
// Threading: the thread that runs the session's requests.
#pragma once

#include "qn/Status.h"
#include "qn/TaskDispatcher.h"

namespace qn {

//! The dispatcher's entry routine of the command-link task.
Status ICMAIN(TaskDescriptor& descriptor);

} // namespace qn
