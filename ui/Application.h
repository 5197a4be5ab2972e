// The application object of every GUI program and GUI test. Beyond QApplication it is the last guard of the
// event loop: an exception that an event handler let out although it should have run through guarded() goes
// to the receiver's exception scope (ExceptionRoute.h) instead of ending the program. It is a last resort only:
// Qt's own code is built without exception support, so what its frames between here and the handler held is
// not cleaned up (a widget event that throws leaks Qt's copy of the event). Handlers run through guarded().
#pragma once

#include "ui/Export.h"

#include <QApplication>

namespace ui {

class HG_UI_EXPORT Application : public QApplication
{
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ui
