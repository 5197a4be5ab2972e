// The main form's openers of working windows and the commands that open them.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/CmdCons.h"
#include "admin/frame/ConsoleView.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalDialogs.h"
#include "admin/frame/TermWin.h"
#include "admin/frame/TerminalPrefs.h"
#include "admin/frame/Terminals.h"

#include <QLabel>
#include <QPointer>

namespace arkadmin {

namespace {

// "tty1 " becomes "Tty1": trimmed, the first letter upper case, the rest lower case.
QString capitalized(std::string_view name)
{
    const QString trimmed = QString::fromStdString(std::string(name)).trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    return trimmed.left(1).toUpper() + trimmed.mid(1).toLower();
}

} // namespace

TfrmTermWin* TfrmMain::OpenTermWin(std::string_view PortName, int32_t PortHandle)
{
    hgshared::THGInterface* intf = Intf();
    QPointer<TfrmTermWin> window = new TfrmTermWin(pnlClient);
    bool registered = false;
    try {
        window->Setup(this);
        const QString name = capitalized(PortName);
        window->PortName = PortName;
        window->setWindowTitle(name + QStringLiteral(" Terminal"));
        window->pnlTitle->setText(name + QStringLiteral(" Terminal:"));
        if (intf && intf->AddWorkingWindow) {
            intf->AddWorkingWindow(window);
            registered = true;
        }
        (void)window->PortInit(PortHandle);
        if (const std::optional<TerminalLook> look = readTerminalLook(environment().registry))
            window->applyLook(*look);
        if (intf && intf->SelectWorkingWindow)
            intf->SelectWorkingWindow(window->windowTitle());
        window->show();
    } catch (...) {
        // What failed is taken away again; the most recent window stays the one it was.
        if (window && registered && intf && intf->CloseWorkingWindow)
            intf->CloseWorkingWindow(window);
        delete window.data();
        GenFuncs::ShowErrorBox("Attempt to create Terminal window failed.");
        return nullptr;
    }
    LastTermWin = window.data();
    return window;
}

void TfrmMain::btnTerminalsClick()
{
    openModalDialog<TfrmTerminals>(*this);
}

TfrmCmdCons* TfrmMain::OpenCmdCons()
{
    hgshared::THGInterface* intf = Intf();
    QPointer<TfrmCmdCons> console = new TfrmCmdCons(pnlClient);
    bool registered = false;
    try {
        console->Setup(this);
        if (intf && intf->AddWorkingWindow) {
            intf->AddWorkingWindow(console);
            registered = true;
        }
        console->Connect();
        if (intf && intf->SelectWorkingWindow)
            intf->SelectWorkingWindow(console->windowTitle());
        console->show();
    } catch (...) {
        if (console && registered && intf && intf->CloseWorkingWindow)
            intf->CloseWorkingWindow(console);
        delete console.data();
        GenFuncs::ShowErrorBox("Attempt to create IACL window failed.");
        return nullptr;
    }
    LastCmdCons = console.data();
    return console;
}

void TfrmMain::miIACLClick()
{
    (void)OpenCmdCons();
}

} // namespace arkadmin
