// The common making of a working window in the main form's client panel, for the openers of the main form.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/ClientPanel.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include <QPointer>

namespace arkadmin {

// Makes a working window in the client panel: set up with the main form, prepared, registered, started, selected
// by its caption and shown. What fails on the way is taken away again (its registration too) and the box says
// so; null then, and the most recent window of its kind stays the one it was.
template <class Window, class Prepare, class Start>
Window* openWorkingWindow(TfrmMain& main, const char* failure, Prepare&& prepare, Start&& start)
{
    hgshared::THGInterface* intf = main.Intf();
    QPointer<Window> window = new Window(main.pnlClient);
    bool registered = false;
    try {
        window->Setup(&main);
        prepare(*window);
        if (intf && intf->AddWorkingWindow) {
            intf->AddWorkingWindow(window);
            registered = true;
        }
        start(*window);
        if (intf && intf->SelectWorkingWindow)
            intf->SelectWorkingWindow(window->windowTitle());
        window->show();
    } catch (...) {
        if (window && registered && intf && intf->CloseWorkingWindow)
            intf->CloseWorkingWindow(window);
        delete window.data();
        GenFuncs::ShowErrorBox(failure);
        return nullptr;
    }
    return window;
}

} // namespace arkadmin
