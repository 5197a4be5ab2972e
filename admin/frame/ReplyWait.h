// The waits of the plug-in's synchronous callers (the browser's lists and checks, the database dialogs' name
// checks): the event loop runs until the caller's condition holds, checked every 10 ms, and the bound of a wait is
// the TimeOutSecs preference (0: no bound).
//
// Threading: GUI thread only.
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace arkadmin {

//! The deadline of a wait that starts now.
QDeadlineTimer replyDeadline();
//! Runs the event loop with the flags until `over` holds; returns at once when it already does.
void waitUntil(const std::function<bool()>& over, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace arkadmin
