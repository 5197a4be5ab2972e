/*
 * Connects the main form's menu commands to their dialogs through a table of opener functions that
 * is filled and emptied as a whole. Dialogs with no follow-up share one template, while the others
 * set something on the dialog first or act on its result. An opener that touches the main form
 * after its dialog has returned holds it through a QPointer, because the form can be destroyed
 * while the dialog is up.
 */
#include "admin/storage/MenuOpeners.h"

#include "admin/frame/Main.h"
#include "admin/frame/MenuDialogs.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/storage/ChkPnt.h"
#include "admin/storage/CurrUser.h"
#include "admin/storage/Migrate.h"
#include "admin/storage/NewLog.h"
#include "admin/storage/RsrvSys.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/SendMsg.h"
#include "admin/storage/ShutDown.h"

#include <QPointer>

namespace arkadmin {

namespace {

template <typename Dialog> void openPlain(TfrmMain& main)
{
    openDialog<Dialog>(main, &main);
}

void openSchedule(TfrmMain& main)
{
    openDialog<TfrmSchedule>(main, &main, [](TfrmSchedule& dialog) { dialog.FromMenu = true; });
}

// The choice is a local that the dialog fills through its pointer, so it must outlive the
// openDialog call. It is read only after a Modified result.
void openSessionDefaults(TfrmMain& main)
{
    const QPointer<TfrmMain> alive(&main);
    SessionChoice chosen;
    const DialogResult result =
        openDialog<TfrmCurrUser>(main, &main, [&chosen](TfrmCurrUser& dialog) { dialog.Chosen = &chosen; });
    if (alive && !alive->Closing() && result.hint == DialogHint::Modified)
        takeSessionDefaults(*alive, chosen);
}

void openShutDown(TfrmMain& main)
{
    const QPointer<TfrmMain> alive(&main);
    const DialogResult result = openDialog<TfrmShutDown>(main, &main);
    if (!alive || alive->Closing() || result.hint != DialogHint::Shutdown)
        return;
    // The box gives the form another chance to go away, hence the second test before the plug-in
    // is closed.
    GenFuncs::ShowWarningBox(kShutdownWarning);
    if (alive)
        alive->ClosePlugin();
}

// Removal walks this list, so a command installed below but absent here would keep its opener
// afterwards.
constexpr MenuCommand s_commands[] = {MenuCommand::Checkpoint, MenuCommand::CurrUser,    MenuCommand::NewLog,
                                      MenuCommand::ReserveSys, MenuCommand::SendMessage, MenuCommand::Shutdown,
                                      MenuCommand::Migrate,    MenuCommand::Schedule};

} // namespace

void installMenuDialogs()
{
    setMenuDialogOpener(MenuCommand::Checkpoint, &openPlain<TfrmChkPnt>);
    setMenuDialogOpener(MenuCommand::CurrUser, &openSessionDefaults);
    setMenuDialogOpener(MenuCommand::NewLog, &openPlain<TfrmNewLog>);
    setMenuDialogOpener(MenuCommand::ReserveSys, &openPlain<TfrmRsrvSys>);
    setMenuDialogOpener(MenuCommand::SendMessage, &openPlain<TfrmSendMsg>);
    setMenuDialogOpener(MenuCommand::Shutdown, &openShutDown);
    setMenuDialogOpener(MenuCommand::Migrate, &openPlain<TfrmMigrate>);
    setMenuDialogOpener(MenuCommand::Schedule, &openSchedule);
}

void removeMenuDialogs()
{
    for (MenuCommand command : s_commands)
        setMenuDialogOpener(command, {});
}

} // namespace arkadmin
