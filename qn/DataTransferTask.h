// The data-transfer task of an open file (IDGPM). The open starts it; its first order, the file information from
// the command-link task (Mivdfinfo), gives the data-link parameters: the task then opens the data link, a TCP
// connection of its own to the storage manager, and answers. From then on it carries out the file's record orders
// (read, write, close and the others), putting records into frames and getting them out, and it reports to the
// command-link task when its data link closes. The command link's end record (Mivdnext) gives the transfer's end
// status; the task ends with the close.
//
// Threading: the dispatcher calls it in the thread of the file's requests; like every task it never waits but in
// the network calls, which complete before they return.
#pragma once

#include "qn/Status.h"
#include "qn/TaskDispatcher.h"

namespace qn {

//! The dispatcher's entry routine of the data-transfer tasks (both kinds).
Status IDGPM(TaskDescriptor& descriptor);

} // namespace qn
