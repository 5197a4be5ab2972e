// TfrmStatus: the working window "Arkelon Status". It shows the storage system's operator messages and sends the
// operator's replies, lists the storage devices with their state and brings them up, down, read-only or
// read-write, shows one statistics category (from the pushed monitor document or asked for with a command) and
// draws a pie chart of one chosen measure. Created hidden by the start-up; the main form's push reader fills the
// device list and the message list and asks it to render each new monitor document.
//
// Replies to its own requests come to ProcessMsg by tag; the pending kind tells what the reply answers. A new
// request replaces kind and tag, so pieces of an earlier reply no longer reach the window.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"
#include "admin/frame/PushReader.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace ui {
class PieChart;
class TImageList;
class TListView;
class TListItem;
} // namespace ui

namespace arkadmin {

//! What the reply under the window's tag answers.
enum class StatusRequest : uint8_t
{
    None = 0,
    OperatorReply = 1,
    DeviceCommand = 2,
    FreePool = 3,
    Users = 4,
    CounterReset = 5,
};

class TfrmStatus : public TPCForm
{
public:
    explicit TfrmStatus(QWidget* parent);
    ~TfrmStatus() override;

    static constexpr const char* kCaption = "Arkelon Status";

    // Message area.
    QWidget* pnlMsgs;
    QLabel* lblMsgs;
    QListWidget* lstMsgs;
    QLineEdit* edtReply;
    QPushButton* btnSend;
    QToolButton* btnDevs;
    // Device panel.
    QWidget* pnlDevs;
    QLabel* lblDevs;
    ui::TListView* lstDevices;
    QLabel* pnlCount;
    QToolButton* btnChart;
    // Chart panel.
    QWidget* pnlChart;
    QLabel* lblChart;
    QComboBox* cbxChart;
    ui::PieChart* pmChart;
    QLabel* lblPct;
    QLabel* lblTopTitle;
    QLabel* lblTopValue;
    QLabel* lblMidTitle;
    QLabel* lblMidValue;
    QLabel* lblTotal;
    QLabel* lblTotalValue;
    QToolButton* btnMsgs;
    // Statistics panel.
    QWidget* pnlStats;
    QLabel* lblStats;
    QComboBox* cbxStats;
    QLabel* lblAsOfTitle;
    QLabel* lblAsOf;
    QLabel* lblUnits;
    QPushButton* btnHold;
    QPushButton* btnReset;
    ui::TListView* lvStats;
    // Pop-up menus.
    QMenu* pumDevices;
    QAction* miProps;
    QAction* miUp;
    QAction* miPrintDev;
    QAction* miRefresh;
    QAction* miReadOnly;
    QAction* miDown;
    QMenu* pumMsgs;
    QAction* miClear;
    QAction* miClipCopy;
    QAction* miPMGetMsgs;
    QAction* miPrintMsgs;
    QMenu* pumStats;
    QAction* miPrintStats;
    QAction* miPrivs;

    // Fields.
    bool ReplyAllowed = false;
    int LastSortColumn = -1;
    bool SortAscending = true;
    uint32_t Privs = 0;
    std::string ReplyText;
    std::optional<std::vector<std::string>> LibraryWork; //!< only while the Free Pool requests run
    StatusRequest Pending = StatusRequest::None;
    bool ChartChoicePending = true;
    std::vector<std::string> PrivilegeTexts;
    int WidestMessage = 0;

    //! Right after creation, before the window is first shown: the main form the window belongs to.
    void Setup(TfrmMain* main);

    void FormShow() override;
    void FormActivate() override;
    void FormResize() override;
    void FormCloseQuery(bool& canClose) override;
    void btnChartClick();
    void btnMsgsClick();
    void btnDevsClick();
    //! Shows or hides the reply controls for the operator-station setting.
    void setOperatorStation(bool isOperator);

    // Operator messages.
    //! Appends a line in its colour; the list scrolls so that the line stands ten below the top.
    void AddMessageLine(std::string_view line, MessageColour colour);
    void FitMessageWidth(const QString& line);
    void lstMsgsClick();
    void btnSendClick();
    void miClearClick();
    void miClipCopyClick();
    void miPMGetMsgsClick();

    // Devices.
    void RefreshDevices();
    //! Every row whose caption is the device gets the status text and state image.
    void MarkDevice(const QString& device, const QString& statusText, int imageIndex);
    //! Enables, shows and names the device pop-up's items for the selected row; false when no row is selected.
    bool prepareDevicePopup();
    void miUpClick();
    void miDownClick();
    void miReadOnlyClick();
    void miRefreshClick();
    void miPropsClick();

    // Statistics and chart.
    void cbxStatsChange();
    void ShowStatistics();
    void lvStatsColumnClick(int column);
    //! Shows the statistics pop-up's items for the selection.
    void prepareStatsPopup();
    void miPrivsClick();
    void btnResetClick();
    void cbxChartChange();
    void DrawChart();
    void GetMRU();
    QString category() const;
    //! "As of": the storage system's time of day.
    void showAsOf();

    void miPrintClick(QAction* item);

    void ProcessMsg(std::span<const uint8_t> message) override;

private:
    void buildMessageArea();
    void buildDevicePanel();
    void buildChartPanel();
    void buildStatsPanel();
    void buildMenus();
    void layoutPanels();

    //! Sends a command under a new tag with the pending kind.
    bool sendRequest(StatusRequest kind, std::string_view command, bool waitReply = true);
    //! Asks first (Cancel the default); false when not sent.
    bool deviceCommand(const char* question, const std::string& command, const QString& device);
    void operatorReplied(std::string_view text);

    // Statistics (StatusStatistics.cpp).
    void setStatsColumns(const QString& category);
    void showMonitorCategory(const QString& category);
    void askCurrentUsers();
    void currentUsersPiece(uint8_t sequence, std::string_view text);
    //! The older build: the collected plain SHOW USER listing into the list.
    void showPlainUsers();
    void askFreePool();
    void nextFreePoolLibrary();
    void freePoolPiece(uint8_t sequence, std::string_view text);
    void addFreePoolRow(const std::string& library, const QString& count, const QString& media);
    bool collectReply(uint8_t sequence, std::string_view text);

    std::unique_ptr<ui::TImageList> m_stateImages;
    int m_repliedIndex = -1; // the line the outstanding reply answers
    QString m_repliedLine;
    bool m_chartPanelShown = false;
};

} // namespace arkadmin
