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
    TfrmTermWin* window = openWorkingWindow<TfrmTermWin>(
        *this, "Attempt to create Terminal window failed.",
        [&](TfrmTermWin& terminal) {
            const QString name = capitalized(PortName);
            terminal.PortName = PortName;
            terminal.setWindowTitle(name + QStringLiteral(" Terminal"));
            terminal.pnlTitle->setText(name + QStringLiteral(" Terminal:"));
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
