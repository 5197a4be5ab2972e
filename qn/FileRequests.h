// What the session requests need of the file requests: closing a session's files at sign-off, the test for an
// open sequential file, and the abort of a file's request.
//
// Threading: the thread that uses the session.
#pragma once

#include "qn/ControlBlock.h"
#include "qn/Status.h"

namespace qn {

//! Closes every file of the session with abort (a file kept for its messages stays for LQNMSG); LQNRC_FILES_CLOSED
//! when there was one.
Status closeSessionFiles(LDB& session);
//! The session has a sequential file open (not a VRAM file, not one kept for its messages).
bool sessionHasSequentialFile(const LDB& session);
//! LQNAB on a file: the abort order to its data task; LQNRC_NOTHING_TO_ABORT when no request is pending.
Status abortFileRequest(OFB& file);

} // namespace qn
