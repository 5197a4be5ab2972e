/*
 * Turns an account's privileges and the connected releases into lists of changes to menu items and
 * tool buttons, without touching a widget. kMainMenu gives the state each item starts from;
 * startupCommandStates then lists the changes by privilege and release, and appends the result of
 * editCommandStates with all letters off. An item that appears in no change keeps its design
 * state, which is how LoadBlanks and ISQL stay hidden. Applying the lists is left to the caller.
 */
#include "admin/frame/CommandStates.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/Privileges.h"

#include <algorithm>
#include <cassert>

namespace arkadmin {

namespace {

using M = MenuCommand;
// Names for the last two fields of a kMainMenu row. The fields go by position, so a hidden row has
// to spell out the enabled flag first, as LoadBlanks does with true, s_hidden.
constexpr bool s_disabled = false;
constexpr bool s_hidden = false;

} // namespace

// Row order is a contract: menuEntry uses the command's number as the index, so a row must stand
// where MenuCommand has its name. The five top-level menus start disabled, and
// startupCommandStates enables each of them.
const std::array<MenuEntry, 54> kMainMenu = {{
    {M::User, {}, "miUser", "&User", s_disabled},
    {M::Messages, M::User, "miMessages", "&Messages"},
    {M::GetMsgs, M::Messages, "miGetMsgs", "&Get..."},
    {M::SendMessage, M::Messages, "miSendMessage", "&Send..."},
    {M::PrnLabel, M::User, "miPrnLabel", "&Print Label..."},
    {M::CurrUser, M::User, "miCurrUser", "&Session Defaults..."},
    {M::UserSeparator, M::User, "N1", "-"},
    {M::Prefs, M::User, "miPrefs", "P&references..."},

    {M::Edit, {}, "miEdit", "&Edit", s_disabled},
    {M::AddCreate, M::Edit, "miAddCreate", "&Add/Create..."},
    {M::CopyClone, M::Edit, "miCopyClone", "&Copy/Clone..."},
    {M::DeleteDrop, M::Edit, "miDeleteDrop", "&Delete/Drop..."},

    {M::Storage, {}, "miStorage", "&Storage", s_disabled},
    {M::Directory, M::Storage, "miDirectory", "&Directory"},
    {M::ExtractDir, M::Directory, "miExtractDir", "&Extract..."},
    {M::RestoreDir, M::Directory, "miRestoreDir", "&Restore..."},
    {M::File, M::Storage, "miFile", "&File"},
    {M::Archive, M::File, "miArchive", "&Archive..."},
    {M::FileBkUp, M::File, "miFileBkUp", "&Backup..."},
    {M::CopyMove, M::File, "miCopyMove", "Copy/Move..."},
    {M::CreatePri, M::File, "miCreatePri", "Create Pr&imary..."},
    {M::Migrate, M::File, "miMigrate", "&Migrate..."},
    {M::Purge, M::File, "miPurge", "&Purge..."},
    {M::Relocate, M::File, "miRelocate", "&Relocate..."},
    {M::FileRemove, M::File, "miFileRemove", "Remo&ve..."},
    {M::FileSearch, M::File, "miFileSearch", "&Search..."},
    {M::WriteBack, M::File, "miWriteBack", "&Write-back..."},
    {M::Volume, M::Storage, "miVolume", "&Volume"},
    {M::FreeExp, M::Volume, "miFreeExp", "Free Expired..."},
    {M::LoadBlanks, M::Volume, "miLoadBlanks", "&Load Blanks...", true, s_hidden},
    {M::VolMove, M::Volume, "miVolMove", "&Move..."},
    {M::VolRecover, M::Volume, "miVolRecover", "&Recover..."},
    {M::VolRetire, M::Volume, "miVolRetire", "Re&tire..."},
    {M::VolSearch, M::Volume, "miVolSearch", "&Search..."},

    {M::System, {}, "tmiSystem", "Sys&tem", s_disabled},
    {M::Checkpoint, M::System, "miCheckpoint", "&Checkpoint..."},
    {M::SysConfig, M::System, "miSysConfig", "Con&figure..."},
    {M::IACL, M::System, "miIACL", "&IACL..."},
    {M::ISQL, M::System, "miISQL", "IS&QL...", true, s_hidden},
    {M::NewLog, M::System, "miNewLog", "&New Log..."},
    {M::ReserveSys, M::System, "miReserveSys", "&Reserve..."},
    {M::Schedule, M::System, "miSchedule", "Sc&hedule..."},
    {M::Script, M::System, "miScript", "&Script"},
    {M::ScrMaker, M::Script, "miScrMaker", "&Maker..."},
    {M::ScrPlayer, M::Script, "miScrPlayer", "&Player..."},
    {M::Terminals, M::System, "miTerminals", "&Terminals..."},
    {M::ShutdownSeparator, M::System, "N2", "-"},
    {M::Shutdown, M::System, "miShutdown", "Shut &Down..."},

    {M::Help, {}, "miHelp", "Help", s_disabled},
    {M::HelpProduct, M::Help, "miArkAdminHelp", "&Arkelon/Admin 2.1"},
    {M::CmdLangHelp, M::HelpProduct, "miCmdLangHelp", "&Command Language..."},
    {M::MediaTypes, M::HelpProduct, "miMediaTypes", "&Media Types"},
    {M::HelpSeparator, M::HelpProduct, "N3", "-"},
    {M::About, M::HelpProduct, "miAbout", "&About Arkelon/Admin..."},
}};

const MenuEntry& menuEntry(MenuCommand command)
{
    const MenuEntry& entry = kMainMenu[size_t(command)];
    // Checked in debug builds only; with NDEBUG a misplaced row would hand back another command's
    // entry.
    assert(entry.command == command && "kMainMenu lists the commands in their order");
    return entry;
}

const std::array<ToolEntry, 9> kToolBar = {{
    {ToolCommand::FileSearch, "btnFileSearch", "File Search"},
    {ToolCommand::VolSearch, "btnVolSearch", "Volume Search"},
    {ToolCommand::Props, "btnProps", "Properties"},
    {ToolCommand::Create, "btnCreate", "Add/Create"},
    {ToolCommand::Copy, "btnCopy", "Copy/Clone"},
    {ToolCommand::Delete, "btnDelete", "Delete/Drop"},
    {ToolCommand::Print, "btnPrint", "Print List"},
    {ToolCommand::Export, "btnExport", "Export List"},
    {ToolCommand::ContextHelp, "btnContextHelp", "What's This?"},
}};

CommandStates startupCommandStates(const CommandStateInput& input)
{
    // `any` wants at least one of the bits, `all` wants every one: CopyMove needs GET and PUT
    // together, Script either OPERATOR or CONSOLE.
    const auto any = [&](uint32_t required) { return HasPrivs(input.privs, required, PrivMode::Any); };
    const auto all = [&](uint32_t required) { return HasPrivs(input.privs, required, PrivMode::All); };
    // An empty release is not compared and counts as older than 3.1, so the items that 3.1 hides
    // can still show.
    const bool qdKnown = !input.qdRelease.empty();
    const bool qd31 = qdKnown && GenFuncs::ReleaseAtLeast(input.qdRelease, "3.1");

    CommandStates states;
    auto& menu = states.menu;
    const auto enable = [&](MenuCommand item, bool value) { menu.push_back({item, ItemState::Enabled, value}); };
    const auto show = [&](MenuCommand item, bool value) { menu.push_back({item, ItemState::Visible, value}); };

    enable(M::User, true);
    show(M::Messages, !qd31);
    show(M::UserSeparator, !qd31);
    // From 3.1 on the parent Messages is hidden, so its items are left alone. Without CONSOLE,
    // GetMsgs disappears; without MESSAGE, SendMessage stays in sight but greyed.
    if (!qd31) {
        show(M::GetMsgs, all(Priv::CONSOLE));
        enable(M::SendMessage, all(Priv::MESSAGE));
    }
    show(M::PrnLabel, !qd31 && input.isOperator && input.hasLabelPrn);
    enable(M::CurrUser, all(Priv::SETGROUP));
    enable(M::Prefs, true);
    enable(M::Edit, true);
    enable(M::Storage, true);

    show(M::CopyMove, all(Priv::GET | Priv::PUT));
    for (MenuCommand item : {M::Directory, M::Archive, M::WriteBack, M::FileBkUp, M::Migrate, M::FileRemove})
        show(item, all(Priv::SYSTEM));
    show(M::CreatePri, all(Priv::COPY));
    // SETGROUP is required here, while the tool button for the same search can do without it when
    // the session has a default group.
    show(M::FileSearch, any(Priv::FILE | Priv::SHOW) && all(Priv::SETGROUP));
    show(M::Relocate, all(Priv::COPY | Priv::SYSTEM | Priv::SETGROUP));
    show(M::Purge, all(Priv::DELETE | Priv::SYSTEM | Priv::SETGROUP));
    show(M::VolMove, all(Priv::OPERATOR));
    for (MenuCommand item : {M::VolRecover, M::VolRetire, M::FreeExp})
        show(item, all(Priv::SYSTEM | Priv::ALLOCATION));
    show(M::VolSearch, all(Priv::SHOW));

    enable(M::System, true);
    show(M::Checkpoint, !qd31 && all(Priv::SYSTEM));
    show(M::ReserveSys, !qd31 && any(Priv::OPERATOR | Priv::SYSTEM));
    show(M::Terminals, !qd31 && any(Priv::OPERATOR | Priv::CONSOLE));
    // Servers from interface level 2 on that know the relational manager leave shutting down to SYSTEM.
    const bool shutdown = input.intfVersion >= 2 && qdKnown ? all(Priv::SYSTEM) : all(Priv::OPERATOR);
    // With interface level 2 and release "2.3", SYSTEM decides; with level 1, or with no release,
    // OPERATOR does.
    show(M::ShutdownSeparator, !qd31 && shutdown);
    show(M::Shutdown, !qd31 && shutdown);
    // From 3.1 on SYSTEM decides whatever the interface level; before that the shutdown rule holds
    // for these items too.
    const bool configure = qd31 ? all(Priv::SYSTEM) : shutdown;
    show(M::SysConfig, configure);
    show(M::NewLog, configure);
    show(M::Schedule, all(Priv::SCHEDULE | Priv::SHOW));
    show(M::Script, any(Priv::OPERATOR | Priv::CONSOLE));
    enable(M::IACL, true);
    enable(M::Help, true);

    // The comparison with "none" is exact, so an empty default group counts as a group.
    states.tools = {
        {ToolCommand::FileSearch, any(Priv::SHOFILE | Priv::FILE | Priv::SHOW | Priv::ANYFILE) &&
                                      (input.defGroup != "none" || all(Priv::SETGROUP))},
        {ToolCommand::VolSearch, all(Priv::SHOW)},
        {ToolCommand::ContextHelp, true},
    };

    // The Edit menu itself was enabled above, so after start-up it opens with its three items
    // greyed until an edit state enables them.
    const CommandStates edit = editCommandStates("DDDDDD");
    menu.insert(menu.end(), edit.menu.begin(), edit.menu.end());
    states.tools.insert(states.tools.end(), edit.tools.begin(), edit.tools.end());
    return states;
}

CommandStates editCommandStates(std::string_view mask)
{
    // `letter` counts from 0, where the header counts from 1. The mask "EE" enables Props, Create
    // and AddCreate; the other letters are missing, so their commands go off. A lower-case "e"
    // also means off.
    const auto on = [&](size_t letter) { return letter < mask.size() && mask[letter] == 'E'; };
    CommandStates states;
    states.tools = {
        {ToolCommand::Props, on(0)},  {ToolCommand::Create, on(1)}, {ToolCommand::Copy, on(2)},
        {ToolCommand::Delete, on(3)}, {ToolCommand::Print, on(4)},  {ToolCommand::Export, on(5)},
    };
    // Props, Print and Export have no menu item here, so letters 1, 5 and 6 change a button only.
    states.menu = {
        {M::AddCreate, ItemState::Enabled, on(1)},
        {M::CopyClone, ItemState::Enabled, on(2)},
        {M::DeleteDrop, ItemState::Enabled, on(3)},
    };
    return states;
}

} // namespace arkadmin
