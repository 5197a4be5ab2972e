// TfrmMain: the server administration plug-in's main form, one per opened shortcut, filling the shell's host
// window: the page buttons, the menu the shell merges, the client panel that holds the splash picture and then
// the configuration window, and the status bar. It owns the plug-in's one connection to the console server,
// sends every request on it and dispatches every record the shell delivers: status records (the refusal of an
// administration request starts the sign-on), sign-on and storage-manager list replies, then the administration
// records by type to the configuration window.
//
// Threading: GUI thread only (the shell's).
#pragma once

#include "serveradmin/records/AdminRecords.h"

#include "shell/shared/THGInterface.h"

#include "ui/Form.h"

#include <QIcon>
#include <QPointer>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QStatusBar;
class QToolButton;

namespace platform {
class Registry;
}

namespace ui {
class TTimer;
}

namespace hgadmin {

class TfrmConfig;
class TfrmSignon;

//! The names of the configuration window's pages, in notebook order.
inline constexpr std::array<const char*, 6> kPageNames{"HGServer", "Arkelons",    "SerialPorts",
                                                       "Clients",  "Performance", "Diagnostics"};

//! The status-bar panel that shows a picture instead of text.
class TStatusIconPanel;

class TfrmMain : public ui::TForm
{
public:
    TfrmMain(QWidget* hostWindow, hgshared::THGInterface*& intf, platform::Registry& registry);
    ~TfrmMain() override;

    // Controls.
    QFrame* pnlToolBar;
    QButtonGroup* pageButtons;
    QToolButton* btnHGServer;
    QToolButton* btnArkelons;
    QToolButton* btnSerialPorts;
    QToolButton* btnClients;
    QToolButton* btnPerformance;
    QToolButton* btnDiagnostics;
    QToolButton* btnPrint;
    QToolButton* btnContextHelp;
    QMenu* MainMenu1;
    QAction* tmiConfigure;
    QAction* miHGServer;
    QAction* miArkelons;
    QAction* miSerialPorts;
    QAction* miDiagnostics;
    QAction* tmiStatistics;
    QAction* miClients;
    QAction* miPerformance;
    QAction* miAbout;
    QFrame* pnlClient;
    QToolButton* SplashGraphic;
    QStatusBar* StatusBar1;
    ui::TTimer* Timer1;
    //! The state icons of the lists; image 8 is the pending-changes icon.
    std::vector<QIcon> StatusImages;

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

    // Data model.
    QPointer<QWidget> HostWindow;
    uint16_t NetId = 0;
    std::string ServerAddress;
    std::string LocalHostName;
    std::string HelpFile; //!< kept; no help files are installed
    QPointer<TfrmConfig> frmConfig;
    bool AwaitingFirstReply = true;
    int8_t ServerLevel = 0;
    bool ChangesPending = false;
    bool PendingIcon = false;
    bool RestartNeeded = false;
    int ClientCount = 0;
    int QNCount = 0;

    hgshared::THGInterface* Intf() const { return m_intf; }
    platform::Registry& registry() const { return m_registry; }
    //! Whether the next configuration reply updates only the state icons (the oldest outstanding request).
    bool IconRefreshOnly() const { return !m_configLoads.empty() && m_configLoads.front(); }

    // Connection handlers.
    void ClientStatus(uint32_t netId, int32_t status);
    void ClientReceive(uint32_t netId, int32_t length, const char* buffer);

    // Start-up.
    void Timer1Timer();
    void SplashGraphicClick();

    // Requests.
    void RequestConfig();
    void RequestRestart();
    void RequestStats();
    void RequestCallHome();
    //! The configuration request of a Refresh: its reply updates only the state icons.
    void RequestIconRefresh();
    //! Sends one record; false when the shell refused it. `awaitReply` shows the hourglass until it is handled.
    bool Send(const Bytes& record, bool awaitReply);

    // Boxes.
    void ErrorBox(const QString& text);
    bool ConfirmBox(const QString& text);
    void CenterOver(QWidget* control, QWidget* dialog);
    //! Runs a dialog of the plug-in modally; Cancel without showing it once the plug-in is ending.
    ui::ModalResult ShowModalForm(ui::TForm& form);

    void EnableCommands(bool flag);
    void btnPageSelectClick(QToolButton* button);
    void miPageSelectClick(QAction* item);
    void btnPrintClick();
    //! Runs the print dialog; false when cancelled.
    bool SelectPrinter(QPrinter& printer);
    void btnContextHelpClick();
    void miAboutClick();
    void StatusBar1DrawPanel();

    //! Ends the plug-in: the shell closes the host without asking, once no modal call of the plug-in runs.
    void Ending();
    bool ending() const { return m_ending; }

    //! The print dialog; tests replace it. Returns false for Cancel.
    std::function<bool(QPrinter& printer)> choosePrinterDialog;
    //! The modal sign-on form while it is shown.
    QPointer<TfrmSignon> signonForm() const { return m_signonForm; }

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    void buildControls();
    void buildMenu();
    void handleStatusRecord(std::span<const uint8_t> record);
    void handleSignonReply(std::span<const uint8_t> record);
    void handleQNList(std::span<const uint8_t> record);
    void showSignonForm();
    void dispatchAdminRecord(std::span<const uint8_t> record);
    void handleConfigReply(std::span<const uint8_t> record);
    //! The level test of the first configuration reply: false when the plug-in is refused.
    bool testServerLevel(int8_t level);
    void startUp();
    void createConfigWindow();
    void restoreCursor();

    hgshared::THGInterface*& m_intf;
    platform::Registry& m_registry;
    std::array<QLabel*, 3> m_panels{};
    TStatusIconPanel* m_iconPanel = nullptr;
    //! One entry per outstanding configuration request: true when its reply updates the icons only.
    std::deque<bool> m_configLoads;
    bool m_startPending = false; // the timer fired before the connection stood
    bool m_ending = false;
    int m_modalDepth = 0;
    bool m_closePosted = false;
    // Sign-on: under way from the first refusal until the server accepts a sign-on or the plug-in ends.
    bool m_signonUnderWay = false;
    std::string m_refusalText;
    std::vector<std::string> m_qnNames;
    std::string m_signonQN;
    QPointer<TfrmSignon> m_signonForm;
};

//! Makes the main form in the host window and binds it to the interface, as RunDLL does; the instance then
//! connects or ends itself.
TfrmMain* RunPlugin(QWidget* parentWnd, hgshared::THGInterface*& intf, platform::Registry& registry);

} // namespace hgadmin
