/*
 * Builds and runs a status window with operator messages on the left, a device list or pie chart
 * at the right, and statistics below. The constructor creates the widgets, and Setup then ties the
 * window to the main form and gives it its first layout; event handlers run from there. A request
 * made here goes out through sendRequest, which notes its kind in Pending, and ProcessMsg picks
 * the handler for the reply by that kind, so one request at a time is tracked. Device rows are
 * redrawn from the main form's Devices, while menu commands mark them provisionally until the next
 * refresh.
 */
#include "admin/frame/Status.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/MiscProps.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/QRptLV.h"
#include "admin/frame/QRptMM.h"
#include "admin/frame/StatusRules.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/PieChart.h"
#include "ui/Screen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace arkadmin {

namespace {

// These fixed pixel measures split the window: messages and devices lie above kStatsTop,
// statistics below it, and the device panel takes the rightmost 190 pixels. An operator's message
// list ends at 20 + 208 = 228 and the reply row runs from 232 to 254, so it stays above 272. A
// change to the list heights in setOperatorStation must keep that sum below kStatsTop.
constexpr int kDevicePanelWidth = 190;
constexpr int kMessageTop = 20;
constexpr int kStatsTop = 272;

QString fromStd(std::string_view text)
{
    // A string_view need not end in a zero byte, so the length goes along with the pointer. The
    // bytes are read as UTF-8.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QColor colourOf(MessageColour colour)
{
    switch (colour) {
    case MessageColour::Yellow:
        return Qt::yellow;
    case MessageColour::Red:
        return Qt::red;
    // White shares the return after the switch, which also catches a value outside the
    // enumeration.
    case MessageColour::White:
        break;
    }
    return Qt::white;
}

//! A state picture: a filled circle in the state's colour (up, coming up, going down, down).
QIcon stateIcon(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    // A new pixmap's contents are undefined, so it is cleared first; the corners around the circle
    // then let the row's background through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(pixmap);
}

// The button is placed later by its builder or by layoutPanels. Its face shows only dots, so the
// tool tip carries its meaning.
QToolButton* hintButton(QWidget* parent, const char* name, const char* hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setText(QStringLiteral("..."));
    return button;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    // No layout manager sizes these labels, so the label takes the size of its first text here.
    // One that starts empty or gets longer text later needs its own setGeometry, as lblAsOf and
    // pnlCount have.
    result->adjustSize();
    return result;
}

// The ampersand in a caption marks the access key and is not shown. The action does nothing until
// buildMenus connects it.
QAction* menuItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

//! The reply edit's keys: Escape clears the reply; without a reply allowed, typed characters are discarded.
class ReplyKeys : public QObject
{
public:
    // The window is also the parent, so Qt deletes the filter together with the window it refers
    // to.
    explicit ReplyKeys(TfrmStatus& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape takes back everything lstMsgsClick set up: the text, the Send button, the
            // selection and the permission to reply. Returning true keeps the key from reaching
            // the edit.
            m_window.edtReply->clear();
            m_window.btnSend->setEnabled(false);
            m_window.lstMsgs->clearSelection();
            m_window.lstMsgs->setCurrentRow(-1);
            m_window.ReplyAllowed = false;
            return true;
        }
        // Enter and the arrow keys carry no printable text, so they count as not typed and pass on
        // to the edit; Enter can then raise returnPressed.
        const bool typed = !key->text().isEmpty() && key->text().front().isPrint();
        // Returning true swallows the key. Backspace and Delete are named separately because they
        // change the text without being printable.
        if (!m_window.ReplyAllowed)
            return typed || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        if (typed || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            m_window.btnSend->setEnabled(true);
        return false;
    }

private:
    TfrmStatus& m_window;
};

} // namespace

TfrmStatus::TfrmStatus(QWidget* parent) : TPCForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAutoFillBackground(true);
    QPalette teal = palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    setPalette(teal);

    // The images must exist before buildDevicePanel hands them to the list. Their order is the
    // index used for a row: 0 green, 1 yellow, 2 orange, 3 red; miUpClick and miDownClick rely on
    // 1 and 2.
    m_stateImages = std::make_unique<ui::TImageList>(QSize(16, 16));
    for (const QColor& colour : {QColor(Qt::green), QColor(Qt::yellow), QColor(255, 160, 0), QColor(Qt::red)})
        m_stateImages->add(stateIcon(colour));

    // Sibling widgets stack in the order they are created. The message panel is later stretched
    // over the whole window, so it has to come first or it would cover the other panels.
    buildMessageArea();
    buildDevicePanel();
    buildChartPanel();
    buildStatsPanel();
    buildMenus();
}

TfrmStatus::~TfrmStatus() = default;

void TfrmStatus::buildMessageArea()
{
    pnlMsgs = new QWidget(this);
    pnlMsgs->setObjectName(QStringLiteral("pnlMsgs"));
    lblMsgs = label(pnlMsgs, "lblMsgs", QStringLiteral("Operator messages:"));
    lblMsgs->move(8, 3);
    lstMsgs = new QListWidget(pnlMsgs);
    lstMsgs->setObjectName(QStringLiteral("lstMsgs"));
    QPalette black = lstMsgs->palette();
    black.setColor(QPalette::Base, Qt::black);
    lstMsgs->setPalette(black);
    QFont courier(QStringLiteral("Courier New"), 8);
    // QFontInfo describes the font really found, not the one asked for. Where Courier New is
    // missing, the system's fixed-width font keeps the columns of console text aligned.
    if (!QFontInfo(courier).fixedPitch())
        courier = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lstMsgs->setFont(courier);
    lstMsgs->setUniformItemSizes(true);
    lstMsgs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstMsgs->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(lstMsgs, &QListWidget::itemClicked, this, [this] { lstMsgsClick(); });
    // The menu is created only later, in buildMenus. That works because the lambda reads pumMsgs
    // when it runs, not when it is connected.
    connect(lstMsgs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pumMsgs->popup(lstMsgs->mapToGlobal(at)); });
    edtReply = new QLineEdit(pnlMsgs);
    edtReply->setObjectName(QStringLiteral("edtReply"));
    edtReply->installEventFilter(new ReplyKeys(*this));
    btnSend = new QPushButton(QStringLiteral("Send"), pnlMsgs);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setDefault(true);
    btnSend->setEnabled(false);
    ui::connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    // Enter sends only while the button is enabled, so it obeys the same conditions as a click.
    ui::connect(edtReply, &QLineEdit::returnPressed, this, [this] {
        if (btnSend->isEnabled())
            btnSendClick();
    });
    btnDevs = hintButton(pnlMsgs, "btnDevs", "Device Status");
    btnDevs->hide();
    ui::connect(btnDevs, &QToolButton::clicked, this, [this] { btnDevsClick(); });
}

void TfrmStatus::buildDevicePanel()
{
    pnlDevs = new QWidget(this);
    pnlDevs->setObjectName(QStringLiteral("pnlDevs"));
    lblDevs = label(pnlDevs, "lblDevs", QStringLiteral("Device status:"));
    lblDevs->move(4, 3);
    lstDevices = new ui::TListView(pnlDevs);
    lstDevices->setObjectName(QStringLiteral("lstDevices"));
    lstDevices->setGridLines(true);
    // The three columns show the row's caption and its sub-items 0 and 1. RefreshDevices,
    // MarkDevice and the menu handlers address the cells by these positions, so moving a column
    // means changing them too.
    lstDevices->addColumn(QStringLiteral("Device"), 60 + 16); // and room for the state picture
    lstDevices->addColumn(QStringLiteral("Status"), 43, Qt::AlignHCenter);
    lstDevices->addColumn(QStringLiteral("Mode"), 39);
    lstDevices->setSmallImages(m_stateImages.get());
    lstDevices->setContextMenuPolicy(Qt::CustomContextMenu);
    // prepareDevicePopup sets the items for the selected row first, and without a selection no
    // menu appears.
    ui::connect(lstDevices, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (prepareDevicePopup())
            pumDevices->popup(lstDevices->mapToGlobal(at + QPoint(10, 0)));
    });
    pnlCount = label(pnlDevs, "pnlCount", QStringLiteral(" 0 devices"));
    btnChart = hintButton(pnlDevs, "btnChart", "Device Statistics");
    ui::connect(btnChart, &QToolButton::clicked, this, [this] { btnChartClick(); });
}

void TfrmStatus::buildChartPanel()
{
    pnlChart = new QWidget(this);
    pnlChart->setObjectName(QStringLiteral("pnlChart"));
    pnlChart->setAutoFillBackground(true); // it stands over the device panel
    pnlChart->hide();
    lblChart = label(pnlChart, "lblChart", QStringLiteral("Device statistics:"));
    lblChart->move(4, 3);
    cbxChart = new QComboBox(pnlChart);
    cbxChart->setObjectName(QStringLiteral("cbxChart"));
    cbxChart->addItems({QStringLiteral("Avg CPU Utilization"), QStringLiteral("Library Slots"),
                        QStringLiteral("Library Space"), QStringLiteral("Mag Disk Space"),
                        QStringLiteral("Volume Location"), QStringLiteral("Volume Usage")});
    cbxChart->setGeometry(4, 20, 180, 22);
    // Qt emits activated only when the user picks an entry. A selection made by code must call the
    // drawing or loading method itself, as FormShow does.
    ui::connect(cbxChart, &QComboBox::activated, this, [this] { cbxChartChange(); });
    pmChart = new ui::PieChart(pnlChart);
    pmChart->setObjectName(QStringLiteral("pmChart"));
    pmChart->setGeometry(30, 46, 130, 130);
    // Created after the chart, the label lies on top of it. Both share a centre: 30 + 65 = 70 + 25
    // = 95 across and 46 + 65 = 104 + 7 = 111 down.
    lblPct = label(pnlChart, "lblPct", QStringLiteral("0%"));
    lblPct->setAlignment(Qt::AlignCenter);
    lblPct->setGeometry(70, 104, 50, 14);
    // The label pointers come in by reference because the lambda creates the widgets and stores
    // them in the window's members.
    const auto valueRow = [this](QLabel*& title, QLabel*& value, const char* titleName, const char* valueName, int y) {
        title = label(pnlChart, titleName, QString());
        title->setGeometry(4, y, 64, 16);
        value = label(pnlChart, valueName, QString());
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setGeometry(68, y, 112, 16);
    };
    valueRow(lblTopTitle, lblTopValue, "lblTopTitle", "lblTopValue", 182);
    valueRow(lblMidTitle, lblMidValue, "lblMidTitle", "lblMidValue", 200);
    valueRow(lblTotal, lblTotalValue, "lblTotal", "lblTotalValue", 218);
    lblTotal->setText(QStringLiteral("Total:"));
    btnMsgs = hintButton(pnlChart, "btnMsgs", "Wide Operator Messages");
    btnMsgs->setGeometry(4, 240, 24, 22);
    ui::connect(btnMsgs, &QToolButton::clicked, this, [this] { btnMsgsClick(); });
}

void TfrmStatus::buildStatsPanel()
{
    pnlStats = new QWidget(this);
    pnlStats->setObjectName(QStringLiteral("pnlStats"));
    lblStats = label(pnlStats, "lblStats", QStringLiteral("Statistics categories:"));
    lblStats->move(8, 6);
    cbxStats = new QComboBox(pnlStats);
    cbxStats->setObjectName(QStringLiteral("cbxStats"));
    // Setup inserts further entries at fixed positions, so the order and number of these five
    // matter to it.
    cbxStats->addItems({QStringLiteral("Current Users"), QStringLiteral("Free Pool"), QStringLiteral("Network"),
                        QStringLiteral("Performance"), QStringLiteral("Usage")});
    cbxStats->setGeometry(140, 3, 130, 22);
    ui::connect(cbxStats, &QComboBox::activated, this, [this] { cbxStatsChange(); });
    lblAsOfTitle = label(pnlStats, "lblAsOfTitle", QStringLiteral("As of"));
    lblAsOfTitle->move(282, 6);
    lblAsOf = label(pnlStats, "lblAsOf", QString());
    lblAsOf->setGeometry(318, 6, 80, 16);
    lblUnits = label(pnlStats, "lblUnits", QStringLiteral("Unless otherwise noted time = secs, size = KB"));
    lblUnits->move(400, 6);
    btnHold = new QPushButton(QStringLiteral("Hold"), pnlStats);
    btnHold->setObjectName(QStringLiteral("btnHold"));
    btnHold->setToolTip(QStringLiteral("Hold current values"));
    // Being checkable, the button keeps its pressed state between clicks and has no click handler
    // connected here.
    btnHold->setCheckable(true);
    btnReset = new QPushButton(QStringLiteral("Reset..."), pnlStats);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setToolTip(QStringLiteral("Reset QN internal counters"));
    ui::connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    lvStats = new ui::TListView(pnlStats);
    lvStats->setObjectName(QStringLiteral("lvStats"));
    lvStats->setGridLines(true);
    lvStats->OnColumnClick = [this](int column) { ui::guarded(this, [this, column] { lvStatsColumnClick(column); }); };
    lvStats->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(lvStats, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        prepareStatsPopup();
        pumStats->popup(lvStats->mapToGlobal(at + QPoint(40, 0)));
    });
}

void TfrmStatus::buildMenus()
{
    pumDevices = new QMenu(this);
    pumDevices->setObjectName(QStringLiteral("pumDevices"));
    miProps = menuItem(pumDevices, "miProps", "Pr&operties");
    pumDevices->addSeparator();
    miUp = menuItem(pumDevices, "miUp", "&Bring Up");
    miPrintDev = menuItem(pumDevices, "miPrintDev", "&Print...");
    miRefresh = menuItem(pumDevices, "miRefresh", "Refresh");
    miReadOnly = menuItem(pumDevices, "miReadOnly", "&Read-Only");
    miDown = menuItem(pumDevices, "miDown", "&Take Down");
    pumMsgs = new QMenu(this);
    pumMsgs->setObjectName(QStringLiteral("pumMsgs"));
    miClear = menuItem(pumMsgs, "miClear", "C&lear Messages");
    miClipCopy = menuItem(pumMsgs, "miClipCopy", "&Copy To Clipboard");
    miPMGetMsgs = menuItem(pumMsgs, "miPMGetMsgs", "Get Messages");
    miPrintMsgs = menuItem(pumMsgs, "miPrintMsgs", "&Print...");
    pumStats = new QMenu(this);
    pumStats->setObjectName(QStringLiteral("pumStats"));
    miPrintStats = menuItem(pumStats, "miPrintStats", "&Print...");
    miPrivs = menuItem(pumStats, "miPrivs", "Pri&vileges...");

    const auto on = [this](QAction* action, void (TfrmStatus::*handler)()) {
        ui::connect(action, &QAction::triggered, this, handler);
    };
    on(miProps, &TfrmStatus::miPropsClick);
    on(miUp, &TfrmStatus::miUpClick);
    on(miRefresh, &TfrmStatus::miRefreshClick);
    on(miReadOnly, &TfrmStatus::miReadOnlyClick);
    on(miDown, &TfrmStatus::miDownClick);
    on(miClear, &TfrmStatus::miClearClick);
    on(miClipCopy, &TfrmStatus::miClipCopyClick);
    on(miPMGetMsgs, &TfrmStatus::miPMGetMsgsClick);
    on(miPrivs, &TfrmStatus::miPrivsClick);
    // All three print items share one handler, which tells them apart by the action passed to it.
    // The pointer is captured by value because the loop variable ends with each turn.
    for (QAction* print : {miPrintDev, miPrintMsgs, miPrintStats})
        ui::connect(print, &QAction::triggered, this, [this, print] { miPrintClick(print); });
}

// --- set-up and layout -------------------------------------------------------------------------------------------

void TfrmStatus::Setup(TfrmMain* main)
{
    // A null main form is accepted: the window then keeps its size, gets no release-dependent
    // entries, and its requests return false. The entries below are added without looking for
    // earlier ones, so this is meant to run once for a window.
    frmMain = main;
    SortAscending = true;
    ChartChoicePending = true;
    WidestMessage = 0;
    if (main && main->pnlClient)
        setGeometry(main->pnlClient->rect());
    pnlChart->hide();
    m_chartPanelShown = false;
    // This sets the height of the message list, which layoutPanels reads back below, so it has to
    // come first.
    setOperatorStation(AdminPrefs.IsOperator);
    // With the five base entries, Drives goes in at 1 and pushes Free Pool to 2, so Libraries at 3
    // lands before Network. Swapping the two insertions would put them in the wrong places.
    if (main && GenFuncs::ReleaseAtLeast(main->QNVer.Release, "5.0")) {
        // The list is sorted: both land in their alphabetical places.
        cbxStats->insertItem(1, QStringLiteral("Drives"));
        cbxStats->insertItem(3, QStringLiteral("Libraries"));
        cbxChart->addItem(QStringLiteral("Drive Usage"));
    }
    layoutPanels();
}

void TfrmStatus::setOperatorStation(bool isOperator)
{
    edtReply->setVisible(isOperator);
    btnSend->setVisible(isOperator);
    // Only the height matters here, as layoutPanels sets the width. Without a reply row the list
    // is 27 pixels taller.
    lstMsgs->resize(lstMsgs->width(), isOperator ? 208 : 235);
    if (!isOperator) {
        ReplyAllowed = false;
        edtReply->clear();
        btnSend->setEnabled(false);
    }
}

void TfrmStatus::FormShow()
{
    ReplyAllowed = false;
    // The entry is looked up by its text because its index depends on Setup: 3 in the base list, 5
    // once Drives and Libraries are in.
    const int performance = cbxStats->findText(QStringLiteral("Performance"));
    cbxStats->setCurrentIndex(performance);
    // Setting the index from code does not emit activated, so the statistics are asked for
    // explicitly.
    ShowStatistics();
}

void TfrmStatus::FormActivate()
{
    if (!frmMain)
        return;
    if (frmMain->pnlClient)
        resize(frmMain->pnlClient->size());
    // The rights are taken over at each activation. The device menu is judged by this value, not
    // by the main form's current one.
    Privs = frmMain->Privs;
    btnReset->setVisible(HasPrivs(Privs, Priv::SYSTEM, PrivMode::Any));
}

void TfrmStatus::FormResize()
{
    // The window is held to the size of the client panel. Once resize has made the sizes equal,
    // the nested call skips this branch and does the layout, so the outer call must not repeat it.
    if (frmMain && frmMain->pnlClient && size() != frmMain->pnlClient->size()) {
        resize(frmMain->pnlClient->size()); // comes back here
        return;
    }
    layoutPanels();
}

void TfrmStatus::layoutPanels()
{
    const int w = width();
    const int h = height();
    pnlMsgs->setGeometry(0, 0, w, h);
    pnlDevs->setGeometry(w - kDevicePanelWidth, 0, kDevicePanelWidth, kStatsTop - 2);
    lstDevices->setGeometry(4, 20, kDevicePanelWidth - 8, kStatsTop - 70);
    pnlCount->setGeometry(4, kStatsTop - 46, 100, 16);
    btnChart->setGeometry(kDevicePanelWidth - 30, kStatsTop - 48, 24, 22);
    pnlStats->setGeometry(0, kStatsTop, w, std::max(0, h - kStatsTop));
    // The list's own height is the input here: setOperatorStation chose it, and the setGeometry
    // below hands it back unchanged.
    const int listHeight = lstMsgs->height();
    const int replyTop = kMessageTop + listHeight + 4;
    int listRight = 0;
    // A visible btnDevs is what marks the wide message view, so callers must show or hide it
    // before calling this. For a width of 1000, the wide list ends at 980 with Send at 896; the
    // normal one ends at 810 - 14 = 796 with Send at 736.
    if (btnDevs->isVisible()) {
        listRight = pnlStats->width() - 20;
        btnDevs->setGeometry(w - 34, replyTop, 24, 22);
        btnSend->setGeometry(btnDevs->x() - 10 - 60, replyTop, 60, 22);
    } else {
        btnDevs->setGeometry(w - 34, replyTop, 24, 22);
        listRight = pnlDevs->x() - 14;
        btnSend->setGeometry(listRight - 60, replyTop, 60, 22);
    }
    // The max calls here and below keep a very narrow or low window from producing negative sizes.
    lstMsgs->setGeometry(8, kMessageTop, std::max(0, listRight - 8), listHeight);
    edtReply->setGeometry(8, replyTop, std::max(0, btnSend->x() - 6 - 8), 22);
    btnHold->setGeometry(std::max(0, w - 170), 2, 60, 22);
    btnReset->setGeometry(std::max(0, w - 100), 2, 80, 22);
    // The device panel's right edge is the window's width even while that panel is hidden, so the
    // list is always the window's width less 20.
    lvStats->setGeometry(8, 28, std::max(0, pnlDevs->x() + pnlDevs->width() - 12 - 8),
                         std::max(0, pnlStats->height() - 32));
    // The chart covers exactly the device panel, whose geometry must therefore be set before this.
    pnlChart->setGeometry(pnlDevs->geometry());
}

void TfrmStatus::FormCloseQuery(bool& canClose)
{
    // The window lives as long as the plug-in: closing it only hides it.
    canClose = false;
    hide();
    if (frmMain)
        frmMain->ShowTerminating();
}

void TfrmStatus::btnChartClick()
{
    pnlChart->show();
    pnlChart->raise();
    // Unlike isVisible(), this flag stays true while the whole window is hidden, so it tells which
    // panel is chosen.
    m_chartPanelShown = true;
    DrawChart();
    layoutPanels();
}

void TfrmStatus::btnMsgsClick()
{
    pnlChart->hide();
    // With both right-hand panels hidden, showing btnDevs makes layoutPanels widen the messages
    // and offers the way back.
    pnlDevs->hide();
    m_chartPanelShown = false;
    btnDevs->show();
    layoutPanels();
}

void TfrmStatus::btnDevsClick()
{
    btnDevs->hide();
    pnlChart->hide();
    m_chartPanelShown = false;
    pnlDevs->show();
    layoutPanels();
}

// --- requests and replies ---------------------------------------------------------------------------------------

bool TfrmStatus::sendRequest(StatusRequest kind, std::string_view command, bool waitReply)
{
    if (!frmMain)
        return false;
    // The kind and the new tag are stored before sending, so they already hold if a reply comes in
    // during the call. A second request overwrites both, and text collected for the earlier one is
    // dropped.
    Pending = kind;
    Tag = frmMain->NextTag();
    ReplyText.clear();
    return frmMain->SendCLRequest(waitReply, CMD_TEXT, int32_t(Tag), command);
}

void TfrmStatus::ProcessMsg(std::span<const uint8_t> message)
{
    const std::string text = replyText(message);
    // The second byte gives the piece's place in a longer reply. A message too short to have one
    // counts as a single, complete piece.
    const uint8_t sequence = message.size() > 1 ? message[1] : SEQ_ONLY;
    // The end marker only restores the cursor. It is tested before the switch so that no handler
    // takes it for reply text.
    if (text == "APICMDEND") {
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    }
    // Pending is not cleared after a piece, so the later pieces of a free-pool or user list still
    // reach the same handler. The tag is not compared here; the caller has to pass only replies
    // meant for this window.
    switch (Pending) {
    case StatusRequest::OperatorReply:
        operatorReplied(text);
        return;
    case StatusRequest::DeviceCommand:
        // Whatever the answer says, the device list is asked for again, so the provisional marks
        // can give way to the reported states.
        if (frmMain)
            frmMain->RequestStatusUpdate(CMD_REFRESH_DEVICES);
        return;
    case StatusRequest::FreePool:
        freePoolPiece(sequence, text);
        return;
    case StatusRequest::Users:
        currentUsersPiece(sequence, text);
        return;
    case StatusRequest::CounterReset:
        ShowStatistics();
        return;
    case StatusRequest::None:
        return;
    }
}

// --- operator messages ------------------------------------------------------------------------------------------

void TfrmStatus::AddMessageLine(std::string_view line, MessageColour colour)
{
    const QString text = fromStd(line);
    // Constructing the item with the list as parent appends it, and the list then owns it.
    auto* item = new QListWidgetItem(text, lstMsgs);
    item->setForeground(colourOf(colour));
    item->setSizeHint(QSize(0, 16));
    const int index = lstMsgs->count() - 1;
    // From the twelfth line on, the line ten above the newest is asked to the top. At 16 pixels a
    // line, those eleven lines take 176 of the 208 or 235 pixels, so the newest stays in view.
    if (index > 10)
        lstMsgs->scrollToItem(lstMsgs->item(index - 10), QAbstractItemView::PositionAtTop);
    FitMessageWidth(text);
}

void TfrmStatus::FitMessageWidth(const QString& line)
{
    // The list's width is added to the text's, and only a larger sum is kept: a line of 560 pixels
    // in a list of 700 gives 1260, and a shorter one leaves that. Removing lines does not lower
    // it; Setup sets it back to 0.
    const int width = lstMsgs->fontMetrics().horizontalAdvance(line) + lstMsgs->width();
    if (width > WidestMessage)
        WidestMessage = width;
}

void TfrmStatus::lstMsgsClick()
{
    QListWidgetItem* item = lstMsgs->currentItem();
    const QString line = item ? item->text() : QString();
    // Only an operator's click on a line containing REPLY in capitals opens the reply edit. A
    // click on another line ends a reply in progress and clears its text.
    if (item && AdminPrefs.IsOperator && line.contains(QStringLiteral("REPLY"))) {
        ReplyAllowed = true;
        btnSend->setEnabled(true);
        edtReply->setText(QString::fromStdString(replyEditText(line.toStdString())));
        edtReply->setCursorPosition(int(edtReply->text().size()));
        // Both row and text are kept because lines may be added or cleared before the answer
        // arrives. The row tells equal lines apart, and the text shows whether the row still holds
        // the same message.
        m_repliedIndex = lstMsgs->row(item);
        m_repliedLine = line;
        return;
    }
    ReplyAllowed = false;
    edtReply->clear();
    btnSend->setEnabled(false);
}

void TfrmStatus::btnSendClick()
{
    const std::string command = edtReply->text().toStdString();
    // An empty reply is not sent, but the edit is reset all the same. Each further reply needs a
    // new click on a message.
    if (!command.empty())
        sendRequest(StatusRequest::OperatorReply, command, false);
    ReplyAllowed = false;
    edtReply->clear();
    btnSend->setEnabled(false);
}

void TfrmStatus::operatorReplied(std::string_view text)
{
    // The search starts at the second character, so only a code with something before it counts.
    // Other answers are shown as they came.
    if (text.size() > 1 && text.find("XSONOREQ", 1) != std::string_view::npos) {
        GenFuncs::ShowErrorBox("You replied to the selected message earlier. \r\nThe selected message will now be "
                               "deleted from the list.");
        // The line the reply was sent for, wherever the selection has gone since.
        if (m_repliedIndex >= 0 && m_repliedIndex < lstMsgs->count() &&
            lstMsgs->item(m_repliedIndex)->text() == m_repliedLine) {
            // takeItem removes the row and passes ownership to the caller, so it has to be deleted
            // here.
            delete lstMsgs->takeItem(m_repliedIndex);
        } else {
            // If the rows have moved, the first line with the same text goes instead. After Clear
            // Messages nothing is found and nothing is removed.
            const QList<QListWidgetItem*> found = lstMsgs->findItems(m_repliedLine, Qt::MatchExactly);
            if (!found.isEmpty())
                delete lstMsgs->takeItem(lstMsgs->row(found.front()));
        }
        m_repliedIndex = -1;
        m_repliedLine.clear();
    } else {
        GenFuncs::ShowAdvisory(text);
    }
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmStatus::miClearClick()
{
    lstMsgs->clear();
}

void TfrmStatus::miClipCopyClick()
{
    QStringList lines;
    // The whole list is copied, not just the selected line, with no line break after the last one.
    for (int i = 0; i < lstMsgs->count(); ++i)
        lines << lstMsgs->item(i)->text();
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void TfrmStatus::miPMGetMsgsClick()
{
    // State 14 of the start-up chain requests the operator messages. It goes through the main form
    // and not sendRequest, so Pending and Tag stay as they are.
    if (frmMain)
        frmMain->SendStartupRequest(14);
}

// --- devices ----------------------------------------------------------------------------------------------------

void TfrmStatus::RefreshDevices()
{
    const ui::TListItem* selected = lstDevices->selected();
    // clear() destroys the rows, so the selected device is remembered by its caption and not by
    // its pointer.
    const QString remembered = selected ? selected->Caption() : QString();
    lstDevices->beginUpdate();
    lstDevices->clear();
    pnlCount->setText(QStringLiteral(" 0 devices"));
    int count = 0;
    if (frmMain) {
        for (const DeviceRow& device : frmMain->Devices.rows()) {
            // A row without a device name is skipped and left out of the count.
            if (device.device.empty())
                continue;
            ui::TListItem* row = lstDevices->add(fromStd(device.device));
            const DeviceStatusCell status = deviceStatusCell(device.status);
            row->addSubItem(QString::fromStdString(status.text));
            row->setImageIndex(status.image);
            row->addSubItem(QString::fromStdString(deviceModeCell(device.mode)));
            // Sub-item 2 has no column, so the media text is kept with the row but not displayed.
            row->addSubItem(fromStd(device.media));
            ++count;
        }
    }
    lstDevices->endUpdate();
    pnlCount->setText(QStringLiteral(" %1 devices").arg(count));
    // The device is selected again if it is still listed. If it has gone, nothing is selected and
    // the device menu stays closed.
    if (!remembered.isEmpty())
        if (ui::TListItem* again = lstDevices->findCaption(remembered))
            again->setSelected(true);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // Setup raises this flag, and GetMRU runs here at the end so that it finds the list already
    // filled.
    if (ChartChoicePending)
        GetMRU();
}

void TfrmStatus::MarkDevice(const QString& device, const QString& statusText, int imageIndex)
{
    for (int i = 0; i < lstDevices->count(); ++i) {
        ui::TListItem* row = lstDevices->item(i);
        // The search does not stop at the first hit, so each row with this caption is marked.
        if (row->Caption() == device) {
            row->setImageIndex(imageIndex);
            row->setSubItem(0, statusText);
        }
    }
}

bool TfrmStatus::prepareDevicePopup()
{
    const ui::TListItem* row = lstDevices->selected();
    if (!row)
        return false;
    const std::string device = row->Caption().toStdString();
    const QString status = row->SubItem(0);
    const bool operatorRight = HasPrivs(Privs, Priv::OPERATOR, PrivMode::Any);
    // A device id that cannot go into a command line safely gets no command.
    const bool commandable = operatorRight && isCommandSafeId(device);
    // The status must match exactly. A row marked C-Up or G-Dn by an earlier command therefore
    // offers neither Bring Up nor Take Down until a refresh gives it a settled state.
    miUp->setEnabled(commandable && status == QStringLiteral("Down"));
    miDown->setEnabled(commandable && status == QStringLiteral("Up"));
    miReadOnly->setEnabled(commandable);
    miReadOnly->setVisible(isLibraryDrive(device));
    // miReadOnlyClick reads this caption to decide which way to switch, so its wording and the
    // comparison there must change together.
    miReadOnly->setText(QString::fromStdString(readOnlyCaption(row->SubItem(1).toStdString())));
    // Either right is enough for the properties, so a user who may only look gets this item while
    // the commands stay grey.
    miProps->setEnabled(HasPrivs(Privs, Priv::OPERATOR | Priv::SHOW, PrivMode::Any));
    return true;
}

bool TfrmStatus::deviceCommand(const char* question, const std::string& command, const QString& device)
{
    // QPointer turns null when the window is destroyed. It is tested before frmMain because
    // reading a member of a destroyed window would be undefined.
    const QPointer<TfrmStatus> alive(this);
    const bool confirmed = GenFuncs::ConfirmBox(QString::fromLatin1(question).arg(device), ui::ModalResult::Cancel);
    // The box ran a nested loop: the window or the whole instance may have gone meanwhile.
    if (!alive || !confirmed || !frmMain || frmMain->Closing())
        return false;
    sendRequest(StatusRequest::DeviceCommand, command);
    // True means the question was confirmed and the window still exists. After false the caller
    // must return without touching its members.
    return true;
}

void TfrmStatus::miUpClick()
{
    ui::TListItem* row = lstDevices->selected();
    if (!row)
        return;
    // The caption is copied before the question appears, and the row is not used afterwards:
    // events handled while the box is open may rebuild the list and delete the row.
    const QString device = row->Caption();
    if (!deviceCommand("Bring up the device '%1'?", "UP DEVICE " + device.toStdString() + " /REPORT", device))
        return;
    // The row shows the change at once, with the yellow picture, instead of waiting for the reply.
    // RefreshDevices later replaces the mark with what the main form's Devices holds.
    MarkDevice(device, QStringLiteral("C-Up"), 1);
    frmMain->SetDeviceState(device.toStdString(), 1);
}

void TfrmStatus::miDownClick()
{
    ui::TListItem* row = lstDevices->selected();
    if (!row)
        return;
    const QString device = row->Caption();
    if (!deviceCommand("Down the device '%1'?", "DOWN DEVICE " + device.toStdString() + " /REPORT", device))
        return;
    MarkDevice(device, QStringLiteral("G-Dn"), 2);
    frmMain->SetDeviceState(device.toStdString(), 3);
}

void TfrmStatus::miReadOnlyClick()
{
    ui::TListItem* row = lstDevices->selected();
    if (!row)
        return;
    const QString device = row->Caption();
    // The direction comes from the caption prepareDevicePopup set when the menu opened; a caption
    // other than Set Read-Only means switching to read-write.
    const bool toReadOnly = miReadOnly->text() == QStringLiteral("Set Read-Only");
    const bool sent = toReadOnly
                          ? deviceCommand("Set the device '%1' to Read-Only?",
                                          "SET DEVICE " + device.toStdString() + " /READ_ONLY /REPORT", device)
                          : deviceCommand("Set the device '%1' to Read-Write?",
                                          "SET DEVICE " + device.toStdString() + " /NOREAD_ONLY /REPORT", device);
    if (!sent)
        return;
    // The new mode is not known yet, so dashes fill the Mode cell until the next refresh. The row
    // is looked up again by name because the old pointer may no longer be valid.
    for (int i = 0; i < lstDevices->count(); ++i)
        if (lstDevices->item(i)->Caption() == device)
            lstDevices->item(i)->setSubItem(1, QStringLiteral("---"));
}

void TfrmStatus::miRefreshClick()
{
    if (frmMain)
        frmMain->RequestStatusUpdate(CMD_REFRESH_DEVICES);
}

void TfrmStatus::miPropsClick()
{
    const ui::TListItem* row = lstDevices->selected();
    if (!row || !frmMain)
        return;
    const std::string device = row->Caption().toStdString();
    std::string mode;
    std::string media;
    // The mode is taken from the main form's record because the cell holds only the text
    // deviceModeCell made of it. A device no longer recorded leaves both values empty, and the
    // dialog still opens.
    for (const DeviceRow& entry : frmMain->Devices.rows())
        if (entry.device == device) {
            mode = entry.mode;
            media = entry.media;
            break;
        }
    TfrmMiscProps::showText(frmMain, QString::fromStdString(device + " Properties"),
                            QString::fromStdString(devicePropertiesText(mode, media)));
}

// --- printing ---------------------------------------------------------------------------------------------------

void TfrmStatus::miPrintClick(QAction* item)
{
    if (!frmMain)
        return;
    // Without an interface the system name is simply empty, and the titles are built without it.
    const QString system = QString::fromStdString(frmMain->Intf() ? frmMain->Intf()->SystemName : std::string());
    if (item == miPrintMsgs) {
        if (lstMsgs->count() == 0) {
            GenFuncs::ShowErrorBox("There is nothing to print.");
            return;
        }
        // The report gets its own copy of the lines, so messages arriving during the preview do
        // not change it.
        QStringList lines;
        for (int i = 0; i < lstMsgs->count(); ++i)
            lines << lstMsgs->item(i)->text();
        auto* report = new TfrmQRptMM(frmMain->pnlClient);
        report->frmMain = frmMain;
        report->SetupReport(QStringLiteral("Operator Messages"), lines);
        previewAndRelease(report, "Arkelon " + system + " Operator Messages");
        return;
    }
    // Messages are already dealt with, so an item other than miPrintDev means the statistics list.
    const bool devices = item == miPrintDev;
    ui::TListView* list = devices ? lstDevices : lvStats;
    auto* report = new TfrmQRptLV(frmMain->pnlClient);
    report->frmMain = frmMain;
    report->TotalCaption = devices ? QStringLiteral("Devices") : QStringLiteral("Items");
    report->PixelsPerInch = logicalDpiX();
    const QString title = devices ? QStringLiteral("Device Status") : category() + QStringLiteral(" Statistics");
    // The device report takes a fixed 3 columns, matching those made in buildDevicePanel, while
    // the statistics list is asked for its current number.
    if (!report->SetupReport(QString(), title, devices ? 3 : list->columnCount(), list))
        return; // the coding error closed the report form
    previewAndRelease(report, "Arkelon " + system + " " + title);
}

} // namespace arkadmin
