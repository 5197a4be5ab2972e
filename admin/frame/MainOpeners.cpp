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
#include "admin/frame/WorkingWindow.h"

#include <QLabel>
#include <QPointer>

namespace arkadmin {

TfrmTermWin* TfrmMain::OpenTermWin(std::string_view PortName, int32_t PortHandle)
{
    TfrmTermWin* window = openWorkingWindow<TfrmTermWin>(
        *this, "Attempt to create Terminal window failed.",
        [&](TfrmTermWin& terminal) {
            // "tty1 " is captioned "Tty1 Terminal"; the terminal list leaves out a port with this window open.
            const QString title = terminalWindowTitle(PortName);
            terminal.PortName = PortName;
            terminal.setWindowTitle(title);
            terminal.pnlTitle->setText(title + QStringLiteral(":"));
        },
        [&](TfrmTermWin& terminal) {
            (void)terminal.PortInit(PortHandle);
            if (const std::optional<TerminalLook> look = readTerminalLook(environment().registry))
                terminal.applyLook(*look);
        });
    if (window)
        LastTermWin = window;
    return window;
}

void TfrmMain::btnTerminalsClick()
{
    openModalDialog<TfrmTerminals>(*this);
}

TfrmCmdCons* TfrmMain::OpenCmdCons()
{
    // The console opens its own session once it is registered.
    TfrmCmdCons* console = openWorkingWindow<TfrmCmdCons>(
        *this, "Attempt to create IACL window failed.", [](TfrmCmdCons&) {},
        [](TfrmCmdCons& created) { created.Connect(); });
    if (console)
        LastCmdCons = console;
    return console;
}

void TfrmMain::miIACLClick()
{
    (void)OpenCmdCons();
}

} // namespace arkadmin
