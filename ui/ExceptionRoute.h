// Where an exception goes that a published handler lets out. Qt's event loop must never see an exception, so
// every handler runs through guarded(), which hands an escaping exception to the exception handler of the
// handler's scope: the nearest object, from the sender up through its Qt parents, that has one installed (a
// plug-in installs its handler on its main form). Senders outside every scope reach the default handler.
//
// Threading: scopes are looked up in the sender's thread; install and remove handlers in the scope's thread.
#pragma once

#include "ui/Export.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

class QObject;

namespace ui {

//! Receives an exception that a handler let out, with the object whose handler ran.
using ExceptionHandler = std::function<void(QObject* sender, std::exception_ptr error)>;

//! Installs the handler for `scope` and every object below it; an empty handler removes it. The handler lives
//! as long as the scope object.
HG_UI_EXPORT void setExceptionHandler(QObject* scope, ExceptionHandler handler);

//! The handler for senders outside every scope. Without one the exception's text goes to the Qt log.
HG_UI_EXPORT void setDefaultExceptionHandler(ExceptionHandler handler);

//! Hands the exception to the handler of the sender's scope. A handler that throws itself is logged.
HG_UI_EXPORT void handleException(QObject* sender, std::exception_ptr error) noexcept;

//! "<type>: <message>" of an exception (the message alone for a type without name), for boxes and logs.
HG_UI_EXPORT std::string describeException(std::exception_ptr error);

//! Runs the function; an escaping exception goes to the sender's scope. False when one did.
template <typename Function> bool guarded(QObject* sender, Function&& function) noexcept
{
    try {
        std::forward<Function>(function)();
        return true;
    } catch (...) {
        handleException(sender, std::current_exception());
        return false;
    }
}

} // namespace ui
