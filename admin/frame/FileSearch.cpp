#include "admin/frame/FileSearch.h"

#include "admin/frame/CommandStates.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Screen.h"

namespace arkadmin {

namespace {

FileSearchOpener& installedOpener()
{
    static FileSearchOpener s_opener;
    return s_opener;
}

bool cursorBusy()
{
    const ui::Cursor cursor = ui::Screen::instance().cursor();
    return cursor == ui::Cursor::HourGlass || cursor == ui::Cursor::SQLWait || cursor == ui::Cursor::AppStart;
}

} // namespace

void setFileSearchOpener(FileSearchOpener opener)
{
    installedOpener() = std::move(opener);
}

void fileSearchCommand(TfrmMain& main)
{
    if (cursorBusy())
        return;
    if (!installedOpener()) {
        TfrmMain::ShowNotAvailable(menuEntry(MenuCommand::FileSearch).caption);
        return;
    }
    if (!HasPrivs(main.Privs, Priv::SHOW | Priv::FILE, PrivMode::Any) ||
        !HasPrivs(main.Privs, Priv::SETGROUP, PrivMode::All)) {
        GenFuncs::ShowPrivilegeBox("( SHOW or FILE ) and SETGROUP");
        return;
    }
    installedOpener()(main);
}

} // namespace arkadmin
