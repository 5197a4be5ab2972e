// TfrmMain: the administration plug-in's main form, one per opened shortcut, filling the shell's host window. It
// holds the session data every dialog reads (account, releases, privileges, session defaults, time offset), the
// main menu that the shell merges into its own, the tool bar, the client panel that holds the working windows,
// the status bar, the hidden device list and the two timers. It sends every request on the main session
// (SendCLRequest, SendSQLRequest, RequestStatusUpdate) and routes every message and event that the shell delivers
// for the instance's sessions: status records, pushes, task sessions by session id, replies by their FormId to the
// start-up chain or to the instance's own forms. It is the exception scope of the instance: an exception that a
// handler of the instance lets out ends the instance (AppException).
//
// Several instances may live in one shell; they share the preferences and the instance count, never replies.
// Threading: GUI thread only (the shell's).
#pragma once

#include "admin/frame/CommandStates.h"
#include "admin/frame/Configuration.h"
#include "admin/frame/DeviceList.h"
#include "admin/frame/FileSearch.h"
#include "admin/frame/VolSearch.h"
#include "admin/frame/PushReader.h"
#include "admin/frame/ReplyTimeouts.h"
#include "admin/frame/SecretText.h"
#include "admin/frame/WorkstationFormats.h"

#include "shell/shared/THGInterface.h"
#include "shell/shared/VersionInfo.h"

#include "ui/Form.h"
#include "ui/Screen.h"

#include <QPointer>

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;

namespace platform {
class Registry;
}

namespace ui {
class TTimer;
}

namespace arkadmin {

class BrowserLink;
class ClientPanel;
class StartupSequence;
class TfrmDebug;
class TfrmQNTask;
class TfrmTermWin;
class TfrmCmdCons;
class TfrmLoadVol;
class TfrmScrPlayer;
class TfrmSQLCons;
class TPCForm;
class TTaskForm;

//! Where the instance finds the registry and the installation folder (the machine's, or a test's), and which
//! build's configuration it runs (the module's RunDLL names its own).
struct PluginEnvironment
{
    platform::Registry& registry;
    std::filesystem::path installationFolder;
    Configuration configuration = Configuration::Current;
};

//! A release of the storage manager or the relational manager: its text and the three parts read from it.
struct TrecRelease
{
    std::string Release; //!< empty: not known (for the relational manager: no relational-manager functions)
    std::string Major;
    std::string Minor;
    std::string Patch;
};
using TrecQNVer = TrecRelease;
using TrecQDVer = TrecRelease;

class TfrmMain : public ui::TForm
{
public:
    //! A child of the host window; `intf` refers to the shell's pointer to the interface object (null once the shell
    //! has freed it). Runs FormCreate.
    TfrmMain(QWidget* hostWindow, hgshared::THGInterface*& intf, PluginEnvironment environment);
    ~TfrmMain() override;

    // Controls.
    QToolBar* ToolBar;
    std::array<QToolButton*, kToolBar.size()> toolButtons{};
    QToolButton* btnFileSearch;
    QToolButton* btnVolSearch;
    QToolButton* btnProps;
    QToolButton* btnCreate;
    QToolButton* btnCopy;
    QToolButton* btnDelete;
    QToolButton* btnPrint;
    QToolButton* btnExport;
    QToolButton* btnContextHelp;
    ClientPanel* pnlClient;
    QTreeView* glvDevices;
    QStatusBar* StatusBar;
    ui::TTimer* tmrMsg;
    ui::TTimer* tmrGeneral;
    QMenu* mnuMain;

    //! The menu item of a command (for a submenu its menu action).
    QAction* menuItem(MenuCommand command) const { return m_menuItems[size_t(command)]; }
    QToolButton* toolButton(ToolCommand command) const { return toolButtons[size_t(command)]; }
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

    // Session data.
    bool XMLReplies = false;
    bool VersionOK = false;
    std::string DevDocument; //!< the device-status document being collected
    hgshared::TrecVersionInfo VersionInfo;
    bool StartUpPending = false;
    bool DefaultsChanged = false;
    bool LoggedIn = false;
    bool StrictRetention = false;
    uint8_t State = 0; //!< the outstanding start-up request
    QPointer<TPCForm> frmBase;
    QPointer<ui::TForm> frmStatus;
    QPointer<TfrmDebug> frmDebug;
    QPointer<ui::TForm> LastTask, LastSQLCons, LastCmdCons, LastTermWin, LastScrPlayer, LastLoadVol;
    TrecQNVer QNVer;
    TrecQDVer QDVer;
    //! The file list's sub-item positions of the Group and VSET columns, which the file dialogs read.
    int32_t FileGroupIndex = 3;
    int32_t FileVSETIndex = 4;
    int32_t SQLRowLimit = 0;
    int32_t TagCounter = 0;
    QPointer<QWidget> HostWindow;
    int32_t ChartChoice = 0;
    int32_t SerialPortCount = 0;
    int32_t IntfVersion = 0;
    uint32_t Privs = 0;
    std::string MonDocument; //!< the monitor document being collected
    std::string UserID;
    std::string Account;
    SecretText Password; //!< memory only; wiped when the instance closes
    std::string QNName;
    std::string ServerAddress;
    std::string LoginTime;
    std::string DefGroup = "none";
    std::string DefFSET = "none";
    std::string DefVSET = "none";
    //! The account's own default VSET, as the sign-on's user information gave it.
    std::string AccountVSET = "none";
    std::chrono::seconds QNTimeOffset{0}; //!< local time minus the storage manager's time
    int32_t TreeWidth = 0;
    int32_t BrowserColumn = 0;
    std::vector<std::string> RplClasses;
    TRecFileSearch FileSearch; //!< the criteria of the last successful file search
    TRecVolSearch VolSearch;   //!< the criteria of the last volume search that was not cancelled
    DeviceList Devices; //!< the rows of glvDevices
    std::string HelpFile;

    //! The shell's interface object, null once the shell has freed it.
    hgshared::THGInterface* Intf() const { return *m_intf; }
    const PluginEnvironment& environment() const { return m_environment; }
    //! The instance runs the older build's configuration (libreladmin.so).
    bool OlderBuild() const { return m_environment.configuration == Configuration::Older; }
    //! The browser's side of the main form, when the browser exists.
    BrowserLink* browser() const;
    StartupSequence& startup() { return *m_startup; }
    //! Replaces the start-up sequence (tests drive the routing with one of their own).
    void setStartupSequence(std::unique_ptr<StartupSequence> sequence);

    // Entry and life cycle.
    void ReadPrefs();
    void SaveSplitter();
    //! Ends the instance: the shell closes its host (and frees the instance) once no modal call of the module is
    //! running (ModalScope.h); the instance's open modal forms are cancelled. From then on the instance is
    //! closing: a handler that goes on after a modal call asks Closing() before it starts anything new.
    void ClosePlugin();
    bool Closing() const { return m_closing; }
    //! Runs one of the instance's forms modally (ShowModal). Cancel, and nothing shown, on a closing instance;
    //! Cancel also when the instance began to close while the form was shown.
    ui::ModalResult ShowModalForm(ui::TForm& form);
    void EndSession();
    void SignOff();
    void ShowTerminating();
    void ShowSessionLine();
    //! The start-up chain's request of that state (StartupSequence::SendStartupRequest).
    void SendStartupRequest(uint8_t state);
    void OpenDebug();
    //! The instance's exception handler: the "Fatal Error: " box, ARKAdminEx.log, then the end of the instance.
    void AppException(QObject* sender, std::exception_ptr error) noexcept;
    //! The folder ARKAdminEx.log goes to when the module's folder cannot be written.
    std::filesystem::path logFolder() const;

    // Requests on the main session.
    int32_t NextTag();
    //! False when the shell refused the record (after the box that says so): no reply will come.
    bool SendCLRequest(bool WaitReply, int32_t Code, int32_t Tag, std::string_view Cmd);
    void SendSQLRequest(int32_t Kind, int32_t ConnID, int32_t Tag, std::string_view SQL);
    void RequestStatusUpdate(int32_t Code);
    //! Arms tmrMsg for the request kind with the interval in milliseconds (0 keeps it stopped).
    void armReplyTimer(ReplyWatch watch, int intervalMs);
    //! Arms tmrMsg with the TimeOutSecs preference.
    void armReplyTimer(ReplyWatch watch);
    void stopReplyTimer();

    // The shell's handlers (THGInterface.OnStatus and OnReceive). Nothing escapes them.
    void ClientReceive(uint32_t session, int32_t size, const char* data) noexcept;
    void ClientStatus(uint32_t session, int32_t status) noexcept;
    void SpecialSessionRecv(uint32_t session, std::span<const uint8_t> message);
    void SpecialSessionStatus(uint32_t session, int16_t status);
    //! A pushed document or operator message on the main session.
    void ProcessPushMsg(std::span<const uint8_t> message);
    //! The reader of the pushes, which keeps the last device and monitor documents (MainPush.cpp).
    PushReader& pushReader();

    // Diagnostics and SQL errors.
    void LogDebug(std::string_view text);
    void DumpMessage(std::span<const uint8_t> message);
    bool CheckDBError(std::span<const uint8_t> message);

    // Privileges and command states.
    static bool HasPrivs(uint32_t privs, uint32_t required, int mode);
    static uint32_t ParsePrivileges(std::string_view list);
    void SetMenuStates();
    void SetEditState(std::string_view mask);
    //! Shows, hides, enables or disables a menu item: the shell's copy and the item itself.
    void setMenuItemState(MenuCommand item, ItemState what, bool value);

    // Device list, windows and dialogs.
    bool ListDevices(std::string_view letters, int length, std::vector<std::string>& list) const;
    bool GetLibMedia(std::string_view library, std::vector<std::string>* list) const;
    void SetDeviceState(std::string_view device, int state);
    bool IsWindowOpen(const QString& caption) const;
    void CentreForm(QWidget* form) const;
    bool ChoosePrinter();
    //! The printer to select for the one chosen: the name before " on " when it holds one.
    static std::string printerToSelect(std::string_view chosen);
    //! Runs the printer dialog: the chosen printer's name, std::nullopt when cancelled. Qt's dialog unless replaced
    //! (tests).
    std::function<std::optional<std::string>(QPrinter& printer)> choosePrinterDialog;
    QPrinter& printer() { return *m_printer; }

    // Working windows.
    TfrmQNTask* OpenQNTask(std::string_view Cmd);
    //! A terminal window on the port, attached; null (and a box) when it could not be made.
    TfrmTermWin* OpenTermWin(std::string_view PortName, int32_t PortHandle);
    void btnTerminalsClick();
    //! A new command-language console, connecting its own session; null (and a box) when it could not be made.
    TfrmCmdCons* OpenCmdCons();
    void miIACLClick();
    //! A script player running the file; null (and a box) when it could not be made (MainScripts.cpp).
    TfrmScrPlayer* OpenScrPlayer(std::string_view FileName);
    void miScrMakerClick();
    void miScrPlayerClick();
    void miCmdLangHelpClick();
    //! An SQL console on the browser's current database; null (and a box) when it could not be made.
    TfrmSQLCons* OpenSQLCons(std::string_view DBName);
    void miISQLClick();
    //! "&Get...": the status window comes forward with the messages the storage manager still holds.
    void miGetMsgsClick();
    //! The load-blank-volumes window: mode 200 for the browser's selected library, 201 with the list of libraries
    //! that are up (MainLoadVol.cpp). Null when none was opened.
    TfrmLoadVol* OpenLoadVol(int Mode);
    void miLoadBlanksClick();
    //! "&Media Types": the media types in a properties window.
    void miMediaTypesClick();
    //! The preferences changed the operator-station setting: the status window shows or hides its reply controls.
    void operatorStationChanged(bool isOperator);

    // Handlers.
    void FormResize() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;
    void tmrGeneralFired();
    void tmrMsgFired();
    void btnContextHelpClick();
    void btnToolBarClick(QObject* sender);
    void tmiSystemClick();
    void miPrefsClick();
    void miAboutClick();
    //! The box of a command that this version does not have yet, named by its menu caption.
    static void ShowNotAvailable(std::string_view caption);

    //! The commands of the command table (MainCommands.cpp): whether it connects the command's item, and the
    //! connecting.
    static bool commandTableHandles(MenuCommand command);
    void connectCommandTable();

    //! Instances alive in this module.
    static int instanceCount();
    //! The shell's frame window, as the first instance found it; cleared when the last instance closes.
    static QWidget* applicationHandle();

private:
    friend TfrmMain* RunPlugin(QWidget*, hgshared::THGInterface*&, const PluginEnvironment&);

    void FormCreate();
    void buildMenu();
    void buildToolBar();
    void connectScriptCommands();
    //! Counts the instance in (RunDLL) and out (FormClose or destruction, once).
    void enterInstance();
    void leaveInstance();
    int32_t mainSession() const;
    int16_t netSend(int32_t netId, std::span<const uint8_t> record) const;
    void routeReceived(uint32_t session, std::span<const uint8_t> message);
    void deliverToForm(uint16_t formId, std::span<const uint8_t> message);
    std::string dataSource() const;

    hgshared::THGInterface** m_intf;
    PluginEnvironment m_environment;
    std::unique_ptr<StartupSequence> m_startup;
    std::unique_ptr<QPrinter> m_printer;
    std::array<QAction*, kMainMenu.size()> m_menuItems{};
    std::array<QLabel*, 2> m_panels{};
    QLabel* m_terminating = nullptr;
    bool m_counted = false;
    bool m_closing = false;
    std::vector<QPointer<ui::TForm>> m_modalForms; // the instance's forms whose modal loops run, innermost last
    std::unique_ptr<PushPeer> m_pushPeer;
    std::unique_ptr<PushReader> m_pushReader;
};

//! RunDLL: creates the instance's main form in the host window and fills the plug-in's side of the interface
//! object, reads the preferences and asks for the main session. The main form, also when the preferences were
//! missing (the instance is then closing).
TfrmMain* RunPlugin(QWidget* parentWnd, hgshared::THGInterface*& intf, const PluginEnvironment& environment);

} // namespace arkadmin
