// The seam through which the main form's commands open their modal dialogs. Most of these dialogs belong to the
// storage-object layer above the frame (admin/storage), which the frame cannot name: the module installs an
// opener for the dialogs that layer has built (admin/storage/Openers.h), and every other command opens its least
// form (LeastDialogs.h), which shows the caption and gives nothing back.
//
// Threading: GUI thread only.
#pragma once

#include "ui/ModalResult.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace arkadmin {

class TfrmMain;

//! The dialogs of the command table, by class.
enum class CommandDialog
{
    SendMsg,
    PrnLabel,
    CurrUser,
    Extract,
    RestoreDir,
    Archive,
    FileBkUp,
    FileXfer,
    CrPrimary,
    FileRelo,
    Migrate,
    FileWrBack,
    Purge,
    FileRemove,
    FileWiz1,
    FreeExp,
    VolMove,
    VolRecov,
    Retire,
    VolWiz,
    ChkPnt,
    NewLog,
    RsrvSys,
    SysParam,
    Schedule,
    ShutDown,
};

//! What a dialog handed back once it was released.
//! The warning shown before the plug-in ends after its storage manager was shut down.
inline constexpr const char* kShutdownWarning =
    "The Arkelon system with which this console was communicating has been shut down or will shut down shortly. "
    "Therefore, this instance of Arkelon/Admin will now terminate.";

struct CommandDialogOutcome
{
    QString hint;
    ui::ModalResult result = ui::ModalResult::Cancel;
    //! The session-defaults dialog's group, VSET and FSET boxes as they were when it closed.
    std::array<QString, 3> defaults;
};

//! Runs the dialog modally: made with the main form as owner, centred on it, given the main form, preset (the
//! command table's presets), shown and released, also when it throws. std::nullopt when the opener has no such
//! dialog. The instance may be closing when it returns: the caller asks TfrmMain::Closing().
using CommandDialogOpener = std::function<std::optional<CommandDialogOutcome>(TfrmMain& main, CommandDialog kind)>;

//! Installs the opener for every later instance of the module (an empty one leaves only the least forms).
void setCommandDialogOpener(CommandDialogOpener opener);
//! Runs the installed opener's dialog, or the least form when it has none.
CommandDialogOutcome openCommandDialog(TfrmMain& main, CommandDialog kind);

} // namespace arkadmin
