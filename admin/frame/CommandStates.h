// The main form's commands and their states: the menu tree of the main menu (names, captions and design states),
// the tool-bar buttons, and which of them the end of the start-up shows, hides, enables or disables for the
// account's privileges, the storage-manager and relational-manager releases, the console server's interface level
// and the workstation's preferences. Also the six-letter edit state that the browser sets.
//
// Plain data: the main form builds its menu from kMainMenu and applies the changes through the shell (whose menu
// bar shows copies of the items) and to its own tool buttons.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! Every item of the main menu, in menu order.
enum class MenuCommand
{
    User,
    Messages,
    GetMsgs,
    SendMessage,
    PrnLabel,
    CurrUser,
    UserSeparator,
    Prefs,
    Edit,
    AddCreate,
    CopyClone,
    DeleteDrop,
    Storage,
    Directory,
    ExtractDir,
    RestoreDir,
    File,
    Archive,
    FileBkUp,
    CopyMove,
    CreatePri,
    Migrate,
    Purge,
    Relocate,
    FileRemove,
    FileSearch,
    WriteBack,
    Volume,
    FreeExp,
    LoadBlanks,
    VolMove,
    VolRecover,
    VolRetire,
    VolSearch,
    System,
    Checkpoint,
    SysConfig,
    IACL,
    ISQL,
    NewLog,
    ReserveSys,
    Schedule,
    Script,
    ScrMaker,
    ScrPlayer,
    Terminals,
    ShutdownSeparator,
    Shutdown,
    Help,
    HelpProduct,
    CmdLangHelp,
    MediaTypes,
    HelpSeparator,
    About,
};

struct MenuEntry
{
    MenuCommand command;
    std::optional<MenuCommand> parent; //!< none for the top-level menus
    std::string_view name;             //!< the item's object name
    std::string_view caption;          //!< "-" for a separator
    bool enabled = true;               //!< design state
    bool visible = true;               //!< design state
};

//! The main menu: parents come before their items.
extern const std::array<MenuEntry, 54> kMainMenu;
const MenuEntry& menuEntry(MenuCommand command);

//! The tool-bar buttons, in bar order.
enum class ToolCommand
{
    FileSearch,
    VolSearch,
    Props,
    Create,
    Copy,
    Delete,
    Print,
    Export,
    ContextHelp,
};

struct ToolEntry
{
    ToolCommand command;
    std::string_view name;
    std::string_view hint;
};
extern const std::array<ToolEntry, 9> kToolBar;

//! What a change sets; the numbers are those of THGInterface.SetMenuItemState.
enum class ItemState : int32_t
{
    Enabled = 2,
    Visible = 3,
};

struct MenuStateChange
{
    MenuCommand item;
    ItemState what;
    bool value;
    bool operator==(const MenuStateChange&) const = default;
};

struct ToolStateChange
{
    ToolCommand button;
    bool enabled;
    bool operator==(const ToolStateChange&) const = default;
};

struct CommandStates
{
    std::vector<MenuStateChange> menu;
    std::vector<ToolStateChange> tools;
};

//! What the command states depend on.
struct CommandStateInput
{
    uint32_t privs = 0;
    std::string qdRelease;    //!< the relational manager's release; empty: none
    int32_t intfVersion = 0;  //!< the console server's interface level
    bool isOperator = false;  //!< preference IsOperator
    bool hasLabelPrn = false; //!< preference HasLabelPrn (as the start-up found it)
    std::string defGroup;     //!< the session's default group ("none" when none)
};

//! The changes of SetMenuStates, in the order they are applied, ending with those of the edit state "DDDDDD".
CommandStates startupCommandStates(const CommandStateInput& input);

//! The changes of SetEditState: letter 1 btnProps, 2 btnCreate and "&Add/Create...", 3 btnCopy and
//! "&Copy/Clone...", 4 btnDelete and "&Delete/Drop...", 5 btnPrint, 6 btnExport; "E" enables, anything else (a
//! missing letter included) disables.
CommandStates editCommandStates(std::string_view mask);

} // namespace arkadmin
