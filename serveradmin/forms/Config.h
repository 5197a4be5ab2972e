// TfrmConfig: the configuration window ("HG Server Configuration"), the one working window of the server
// administration plug-in, embedded in the main form's client panel: a notebook of six pages without tabs and a
// strip of buttons. It shows the console server's whole configuration as one configuration reply reports it,
// tracks edits, and sends the configuration back whole with Apply. Refresh updates the state icons only; Undo
// loads the copy of the last reply.
//
// Threading: GUI thread only.
#pragma once

#include "serveradmin/records/AdminRecords.h"

#include "ui/Form.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <span>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
struct FileRequest;
}

namespace hgadmin {

class DebugLineView;
class TfrmMain;

//! What a storage-manager row keeps that the list does not show. Typed passwords live here only, in memory, and
//! are wiped with the row; the server reports none.
struct TNonVisibleParams
{
    TNonVisibleParams() = default;
    TNonVisibleParams(const TNonVisibleParams&) = default;
    TNonVisibleParams& operator=(const TNonVisibleParams&) = default;
    ~TNonVisibleParams();

    std::string Password;
    bool PasswordChanged = false;
    std::string SQLPassword;
    bool SQLPasswordChanged = false;
    std::string Command = "QNCM_NOTHING";
    // The alternate server as the server reported it, sent back unchanged.
    std::string AltDNS;
    std::string AltPort;
    int16_t AltPing = 0;
    bool AltPrimary = false;
};

//! The command code of a command word (0 for any other word).
uint8_t commandCode(const std::string& word);

// The storage-manager list's columns.
enum QNColumn : int
{
    ColName,
    ColDNSName,
    ColIPPort,
    ColAccount,
    ColMonitor,
    ColStatistics,
    ColReconnect,
    ColMaxQD,
    ColALogPort,
    ColCatchUp,
    ColSQL,
    ColSQLDatabase,
    ColSQLHost,
    ColSQLAccount,
    ColAltDNS,
    ColAltPort,
    ColAltPing,
    ColAltRole,
    QNColumnCount,
};

// The serial-port list's columns.
enum SPColumn : int
{
    SPColPort,
    SPColName,
    SPColQN,
    SPColBaud,
    SPColAutoStart,
    SPColLogging,
    SPColumnCount = 7,
};

class TfrmConfig : public ui::TForm
{
public:
    explicit TfrmConfig(QWidget* parent);
    ~TfrmConfig() override;

    // Notebook and strip.
    QStackedWidget* nbConfig;
    QPushButton* btnApply;
    QPushButton* btnUndo;
    QPushButton* btnRefreshDisplay;
    QPushButton* btnClearListbox;
    QLabel* lblPrintDate;
    QLabel* lblPrintServer;

    // HGServer page.
    QLabel* lblServiceStatus;
    QLineEdit* ebListenPort;
    QLineEdit* ebMaxClients;
    QLineEdit* ebMinClientBuild;
    QLabel* lblRestart;
    QPushButton* btnRestart;
    QLabel* lblHideServer;
    QCheckBox* cbHideServer;
    QCheckBox* chkPrnLabels;
    QComboBox* cbLPPort;
    QLineEdit* ebLabelFont;
    QLineEdit* ebBarCodeFont;
    QLineEdit* ebBCHeight;
    QLineEdit* ebBCWidth;
    QLineEdit* ebBCWeight;
    QPushButton* btnBCDefaults;
    QRadioButton* rbLogoLeft;
    QRadioButton* rbLogoRight;
    QRadioButton* rbLogoBoth;
    QLineEdit* ebLogoFile;
    QPushButton* btnLogoBrowse;
    QCheckBox* cbRestoreReg;
    QCheckBox* cbBackup1;
    QCheckBox* cbBackup2;
    QLabel* lblRestoreWarning;

    // Arkelons page.
    QTreeWidget* QNListView;
    QPushButton* btnQNAdd;
    QMenu* pmActions;
    QAction* miAdd;
    QAction* miProperties;
    QAction* miRemove;
    QAction* miConnect;
    QAction* miDisconnect;
    QAction* miStatus;
    QAction* miSeparator1;
    QAction* miSeparator2;

    // SerialPorts page.
    QTreeWidget* SPListView;
    QPushButton* btnSPAdd;
    QLineEdit* ebReadInterval;
    QLineEdit* ebReadConstant;
    QLineEdit* ebReadMultiplier;
    QLineEdit* ebWriteConstant;
    QLineEdit* ebWriteMultiplier;
    QPushButton* btnTimeoutDefault;
    QLineEdit* ebPortLogDir;
    QPushButton* btnSPLogBrowse;

    // Diagnostics page.
    QCheckBox* chkDebug;
    QCheckBox* cbMsgContent;
    QCheckBox* cbLogEvents;
    QLineEdit* ebMaxMsgLength;
    QLabel* lblLogFile;
    QLineEdit* ebLogFile;
    QPushButton* btnLogfileBrowse;
    QLabel* lblCloseLog;
    QLineEdit* ebCloseLogAfter;
    QLabel* lblCloseLogTail;
    QLabel* lblLogSize;
    QLineEdit* ebLogSize;
    QPushButton* btnLogReset;
    QLabel* lblMaxDebugLines;
    QLineEdit* ebMaxDebugLines;
    QLabel* lblLogEditor;
    QLineEdit* ebLogEditor;
    QPushButton* btnEditorNameBrowse;
    QLabel* lblDebugOutput;
    QComboBox* cbDebugOutput;
    QPushButton* btnCallHome;
    DebugLineView* DebugWindow;

    // Clients page.
    QTableWidget* lvClients;

    // Performance page.
    QTreeWidget* lvTraffic;
    QLabel* lblServerUp;
    QLabel* lblClientsActive;
    QLabel* lblQNsActive;
    QLabel* lblPortsActive;
    QLabel* lblServerBuild;
    QLabel* lblNetBuild;
    QLabel* lblQNBuild;
    QLabel* lblALogBuild;

    // State.
    uint32_t ServerFlags = 0;
    std::string ServerHostName;
    std::vector<TNonVisibleParams> QNParams; //!< one per storage-manager row, in row order
    std::vector<std::string> FreePorts;
    std::string LastPrinterPort;
    std::optional<AdminCallHome> CallHome;
    Bytes UndoCopy;
    bool Loading = false;

    TfrmMain* frmMain() const { return m_main; }

    // Interfaces.
    void Attach(TfrmMain* main);
    void LoadConfig(const AdminConfig& config, bool iconsOnly);
    //! Builds the update and sends it; false, with the reason shown, when nothing was sent.
    bool SendItOff();
    void TurnOnButtons();
    void TurnOffButtons();
    void HideOlderServerControls();
    //! Unticks "Restore registry parameters" and disables both backup choices.
    void ResetRestoreChoices();
    void showPage(const QString& name);
    QString currentPageName() const;
    void PrintWindow(QPrinter& printer, const QString& serverAddress);
    void RequestClients();

    // What the statistics, clients and diagnostics pages take.
    void UpdateStats(std::span<const uint8_t> record);
    void ShowClients(std::span<const uint8_t> record);
    void AddDebugLine(std::span<const uint8_t> record);
    void UpdateCallHome(std::span<const uint8_t> record);
    //! Keeps the call-home settings and the flags copy's call-home switch.
    void keepCallHome(const AdminCallHome& settings);

    // Handlers.
    void btnApplyClick();
    void btnUndoClick();
    void btnRefreshStatsClick();
    void btnRestartClick();
    void cbRestoreRegClick();
    void btnBCDefaultsClick();
    void btnTimeoutDefaultClick();
    void btnCallHomeClick();
    void btnResetLogFileClick();
    void btnClearListboxClick();
    void btnEditorNameBrowseClick();
    void btnLogfileBrowseClick();
    void btnLogoBrowseClick();
    void btnSPLogBrowseClick();
    void AnyChange();
    void ChangeRequiresRestart();
    void chkDebugClick();
    void chkPrnLabelsClick();
    void smLPPortExit();
    void nbConfigPageChanged(int page);

    // Storage-manager definitions.
    void QNAdd();
    void QNProperties();
    void QNRemove();
    void QNConnect();
    void QNDisconnect();
    void QNStatus();
    //! Prepares the action menu for the current selection (the list's right-button release opens it).
    void preparePopup();
    int rowIcon(int row) const;

    // Serial-port definitions.
    void SPAdd();
    void SPProperties();
    void SPRemove();
    //! Prepares the action menu for the port list's selection and marks it as the port list's.
    void prepareSPPopup();
    //! The list the action menu was last opened for.
    QTreeWidget* PopupList = nullptr;
    //! The port list's row of that port, if there is one.
    QTreeWidgetItem* findPortRow(const QString& port) const;
    //! The list's row as an entry of an update; the port count and ports are the caller's.
    AdminQNEntry qnRowEntry(int row) const;
    void addQNRow(const AdminQNEntry& entry, int icon);
    void addPortRow(const AdminPortEntry& entry, int icon);

    void FormShow() override;
    void FormResize() override;
    void FormClose(ui::CloseAction& action) override;

private:
    void buildHGServerPage();
    void buildArkelonsPage();
    void buildSerialPortsPage();
    void buildDiagnosticsPage();
    void buildClientsPage();
    void buildPerformancePage();
    void buildStrip();
    void loadHeader(const AdminConfig& config);
    void refreshIcons(const AdminConfig& config);
    void loadBackups(const AdminConfigHeader& header);
    //! The header of an update from the boxes; nothing, with the box named and focused, when one is refused.
    std::optional<AdminConfigHeader> headerFromBoxes();
    //! Each storage-manager row with its ports; nothing, with the reason shown, when the update is refused.
    std::optional<std::vector<AdminQNEntry>> entriesFromRows();
    bool refuse(QWidget* box, const QString& text);
    //! Runs the chooser and puts its absolute result into the box; false when cancelled.
    bool browseInto(QLineEdit* box, const ui::FileRequest& request, bool folder);
    void resetCommandWords();
    void applyQNDialogResult(int row, class TfrmQNAdd& dialog, const std::vector<QString>& shownNumbers, bool sqlShown);
    int level() const;
    std::vector<QString> qnRowNames() const;
    //! The port of a port row of that storage manager whose port equals the description, the edited row left out.
    std::optional<std::string> portNamedLike(const QString& qnName, const QString& description,
                                             const QTreeWidgetItem* edited) const;

    TfrmMain* m_main = nullptr;
    //! Counts the full loads: a dialog opened before one edits a row that is gone.
    unsigned m_loadGeneration = 0;
    bool m_listsScaled = false;
    //! The texts each header box was loaded with: an unchanged loaded value passes the box's filter.
    std::vector<std::pair<QLineEdit*, QString>> m_loaded;
};

} // namespace hgadmin
