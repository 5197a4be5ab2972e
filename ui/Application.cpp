/*
 * Passes each event on to Qt; an exception that escapes goes to handleException with its receiver,
 * and the event counts as unhandled.
 */
#include "ui/Application.h"

#include "ui/ExceptionRoute.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(receiver, std::current_exception());
        return false;
    }
}

} // namespace ui
