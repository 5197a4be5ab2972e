// The shell's host window of a plug-in instance, for the tests that stand in for the shell: it closes and frees
// the instance's main form when the plug-in asks for the close, as the shell's host does.
#pragma once

#include "shell/shared/THGInterface.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

namespace hgtesting {

//! The shell's host window: counts the closes the plug-in asks for and, as the shell's host does, closes the
//! instance's main form (its session ends) and frees it when control is back in the event loop.
class FakeHost : public QWidget
{
public:
    int closeCount = 0;
    hgshared::THGInterface* interfaceObject = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeCount;
        event->ignore(); // the window itself belongs to the test's shell
        if (!interfaceObject || !interfaceObject->MainForm)
            return;
        QPointer<QWidget> form = interfaceObject->MainForm;
        form->close();
        if (form)
            form->deleteLater();
    }
};

} // namespace hgtesting
