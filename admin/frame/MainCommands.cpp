// The main form's command table: the menu items that open the dialogs of the storage manager's objects (with the
// table's presets, run through the dialog opener of CommandDialogs.h) and their follow-ups, the two search
// commands, and "&Load Blanks..." (MainLoadVol.cpp).
#include "admin/frame/CommandDialogs.h"
#include "admin/frame/CommandStates.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "shell/shared/THGInterface.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QAction>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace arkadmin {

namespace {

using M = MenuCommand;
using D = CommandDialog;

struct TableRow
{
    MenuCommand command;
    CommandDialog dialog;
};

constexpr std::array<TableRow, 26> s_dialogRows = {{
    {M::SendMessage, D::SendMsg}, {M::PrnLabel, D::PrnLabel},     {M::CurrUser, D::CurrUser},
    {M::ExtractDir, D::Extract},  {M::RestoreDir, D::RestoreDir}, {M::Archive, D::Archive},
    {M::FileBkUp, D::FileBkUp},   {M::CopyMove, D::FileXfer},     {M::CreatePri, D::CrPrimary},
    {M::Relocate, D::FileRelo},   {M::Migrate, D::Migrate},       {M::WriteBack, D::FileWrBack},
    {M::Purge, D::Purge},         {M::FileRemove, D::FileRemove}, {M::FileSearch, D::FileWiz1},
    {M::FreeExp, D::FreeExp},     {M::VolMove, D::VolMove},       {M::VolRecover, D::VolRecov},
    {M::VolRetire, D::Retire},    {M::VolSearch, D::VolWiz},      {M::Checkpoint, D::ChkPnt},
    {M::NewLog, D::NewLog},       {M::ReserveSys, D::RsrvSys},    {M::SysConfig, D::SysParam},
    {M::Schedule, D::Schedule},   {M::Shutdown, D::ShutDown},
}};

void selectWorkingWindow(TfrmMain& main, const QString& caption)
{
    if (hgshared::THGInterface* intf = main.Intf(); intf && intf->SelectWorkingWindow)
        intf->SelectWorkingWindow(caption);
}

//! A session default from its box: "(Account Default)" or nothing is no default of our own.
std::string defaultFrom(const QString& box)
{
    const QString text = box.trimmed();
    return text.isEmpty() || text == QStringLiteral("(Account Default)") ? std::string() : text.toStdString();
}

void followUp(TfrmMain& main, CommandDialog dialog, const CommandDialogOutcome& outcome)
{
    switch (dialog) {
    case D::CurrUser:
        if (outcome.hint != QStringLiteral("Modified"))
            return;
        main.DefGroup = defaultFrom(outcome.defaults[0]);
        main.DefVSET = defaultFrom(outcome.defaults[1]);
        main.DefFSET = defaultFrom(outcome.defaults[2]);
        main.DefaultsChanged = true;
        main.ShowSessionLine();
        return;
    case D::ShutDown:
        // Whatever the dialog's result: the storage manager is going.
        if (outcome.hint != QStringLiteral("Shutdown"))
            return;
        GenFuncs::ShowWarningBox(kShutdownWarning);
        main.ClosePlugin();
        return;
    case D::VolMove:
    case D::VolRecov:
    case D::Retire:
        if (outcome.hint == QStringLiteral("Switch"))
            selectWorkingWindow(main, QStringLiteral("Arkelon Status"));
        return;
    case D::FileWiz1:
    case D::VolWiz:
        selectWorkingWindow(main, QStringLiteral("Arkelon Resources"));
        return;
    default:
        return;
    }
}

//! A request is outstanding while the screen shows one of the waiting cursors.
bool requestOutstanding()
{
    const ui::Cursor cursor = ui::Screen::instance().cursor();
    return cursor == ui::Cursor::HourGlass || cursor == ui::Cursor::SQLWait || cursor == ui::Cursor::AppStart;
}

void runDialogCommand(TfrmMain& main, CommandDialog dialog)
{
    if (main.Closing())
        return;
    const CommandDialogOutcome outcome = openCommandDialog(main, dialog);
    if (!main.Closing())
        followUp(main, dialog, outcome);
}

void volumeSearch(TfrmMain& main)
{
    if (requestOutstanding())
        return;
    runDialogCommand(main, D::VolWiz);
}

} // namespace

void fileSearchCommand(TfrmMain& main)
{
    if (requestOutstanding())
        return;
    if (!TfrmMain::HasPrivs(main.Privs, Priv::SHOW | Priv::FILE, int(PrivMode::Any)) ||
        !TfrmMain::HasPrivs(main.Privs, Priv::SETGROUP, int(PrivMode::All))) {
        GenFuncs::ShowPrivilegeBox("( SHOW or FILE ) and SETGROUP");
        return;
    }
    // The module installs the search that hands its criteria to the browser; the frame alone has a least form.
    if (!main.Closing() && runInstalledFileSearch(main))
        return;
    runDialogCommand(main, D::FileWiz1);
}

bool TfrmMain::commandTableHandles(MenuCommand command)
{
    return command == M::LoadBlanks || std::any_of(s_dialogRows.begin(), s_dialogRows.end(),
                                                   [command](const TableRow& row) { return row.command == command; });
}

void TfrmMain::connectCommandTable()
{
    ui::connect(menuItem(M::LoadBlanks), &QAction::triggered, this, &TfrmMain::miLoadBlanksClick);
    for (const TableRow& row : s_dialogRows) {
        QAction* item = menuItem(row.command);
        if (row.command == M::FileSearch)
            ui::connect(item, &QAction::triggered, this, [this] { fileSearchCommand(*this); });
        else if (row.command == M::VolSearch)
            ui::connect(item, &QAction::triggered, this, [this] { volumeSearch(*this); });
        else
            ui::connect(item, &QAction::triggered, this,
                        [this, dialog = row.dialog] { runDialogCommand(*this, dialog); });
    }
    // The tool bar's searches are the menu's.
    ui::connect(btnFileSearch, &QToolButton::clicked, this, [this] { fileSearchCommand(*this); });
    ui::connect(btnVolSearch, &QToolButton::clicked, this, [this] { volumeSearch(*this); });
}

} // namespace arkadmin
