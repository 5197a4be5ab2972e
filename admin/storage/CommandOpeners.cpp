/*
 * Maps a command kind to its dialog, runs it and turns the result into the outcome that goes back
 * to the caller. installCommandDialogs() registers openCommand() as the opener; its switch goes
 * through the run() template or, for session defaults, volume search and label printing, through a
 * function of their own. A kind the switch does not list gives no outcome at all, which is
 * different from an empty outcome.
 */
#include "admin/storage/CommandOpeners.h"

#include "admin/frame/CommandDialogs.h"
#include "admin/frame/Main.h"
#include "admin/storage/Archive.h"
#include "admin/storage/ChkPnt.h"
#include "admin/storage/CrPrimary.h"
#include "admin/storage/CurrUser.h"
#include "admin/storage/Extract.h"
#include "admin/storage/FileBkUp.h"
#include "admin/storage/FileRelo.h"
#include "admin/storage/FileRemove.h"
#include "admin/storage/FileWrBack.h"
#include "admin/storage/FileXfer.h"
#include "admin/storage/FreeExp.h"
#include "admin/storage/Migrate.h"
#include "admin/storage/NewLog.h"
#include "admin/storage/PrnLabel.h"
#include "admin/storage/Purge.h"
#include "admin/storage/RestoreDir.h"
#include "admin/storage/Retire.h"
#include "admin/storage/RsrvSys.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/SendMsg.h"
#include "admin/storage/ShutDown.h"
#include "admin/storage/VolMove.h"
#include "admin/storage/VolRecov.h"
#include "admin/storage/VolumeSearchOpener.h"
#include "admin/storage/SysParam.h"

namespace arkadmin {

namespace {

// Opens one dialog type with the main form as owner and repacks its hint and result; the third
// member of the outcome stays empty. The optional preset receives the dialog as its concrete type,
// so a case can set that dialog's own fields.
template <typename Dialog> CommandDialogOutcome run(TfrmMain& main, const std::function<void(Dialog&)>& preset = {})
{
    const DialogResult result = openDialog<Dialog>(main, &main, preset);
    return {result.hint, result.result, {}};
}

//! The session defaults as chosen, for the main form's follow-up after "Modified".
CommandDialogOutcome runSessionDefaults(TfrmMain& main)
{
    // The dialog gets a pointer to this local, so it must outlive the openDialog() call. The
    // strings are read after that call has returned.
    SessionChoice chosen;
    const DialogResult result =
        openDialog<TfrmCurrUser>(main, &main, [&chosen](TfrmCurrUser& dialog) { dialog.Chosen = &chosen; });
    return {result.hint,
            result.result,
            {QString::fromStdString(chosen.group), QString::fromStdString(chosen.vset),
             QString::fromStdString(chosen.fset)}};
}

std::optional<CommandDialogOutcome> openCommand(TfrmMain& main, CommandDialog kind)
{
    switch (kind) {
    case CommandDialog::CurrUser:
        return runSessionDefaults(main);
    case CommandDialog::ChkPnt:
        return run<TfrmChkPnt>(main);
    case CommandDialog::NewLog:
        return run<TfrmNewLog>(main);
    case CommandDialog::RsrvSys:
        return run<TfrmRsrvSys>(main);
    case CommandDialog::ShutDown:
        return run<TfrmShutDown>(main);
    case CommandDialog::Migrate:
        return run<TfrmMigrate>(main);
    case CommandDialog::FileXfer:
        return run<TfrmFileXfer>(main);
    case CommandDialog::SendMsg:
        return run<TfrmSendMsg>(main);
    case CommandDialog::VolWiz:
        return runVolumeSearch(main);
    case CommandDialog::PrnLabel:
        // The label dialog hands back a result only, so the hint stays empty and the result takes
        // the second place.
        return CommandDialogOutcome{{}, openLabelPrinting(main), {}};
    case CommandDialog::SysParam:
        return run<TfrmSysParam>(main);
    case CommandDialog::Schedule:
        // Opened from the menu: the dialog browses the scheduled events.
        return run<TfrmSchedule>(main, [](TfrmSchedule& dialog) { dialog.FromMenu = true; });
    case CommandDialog::Retire:
        return run<TfrmRetire>(main);
    case CommandDialog::VolRecov:
        return run<TfrmVolRecov>(main);
    case CommandDialog::Archive:
        return run<TfrmArchive>(main);
    case CommandDialog::FileBkUp:
        return run<TfrmFileBkUp>(main);
    case CommandDialog::FileWrBack:
        return run<TfrmFileWrBack>(main);
    case CommandDialog::Extract:
        return run<TfrmExtract>(main);
    case CommandDialog::RestoreDir:
        return run<TfrmRestoreDir>(main);
    case CommandDialog::CrPrimary:
        return run<TfrmCrPrimary>(main);
    case CommandDialog::FileRelo:
        return run<TfrmFileRelo>(main);
    case CommandDialog::FreeExp:
        // An empty outcome still counts as an answer. Returning std::nullopt here would instead
        // say that this layer has no dialog for the command, and the command would open its least
        // form.
        if (main.OlderBuild())
            return CommandDialogOutcome{}; // the older build frees no expired volumes
        return run<TfrmFreeExp>(main);
    case CommandDialog::Purge:
        return run<TfrmPurge>(main);
    case CommandDialog::FileRemove:
        return run<TfrmFileRemove>(main);
    case CommandDialog::VolMove:
        return run<TfrmVolMove>(main, [](TfrmVolMove& dialog) { dialog.StartMode = 0; });
    // A new dialog needs its own case here; until then its kind ends in std::nullopt and the
    // command keeps its least form.
    default:
        return std::nullopt;
    }
}

} // namespace

void installCommandDialogs()
{
    setCommandDialogOpener(&openCommand);
}

void removeCommandDialogs()
{
    // Registering an empty opener is what undoes the installation.
    setCommandDialogOpener({});
}

} // namespace arkadmin
