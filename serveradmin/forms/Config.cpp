/*
 * Builds the server configuration form, fills its pages from a configuration record and turns its
 * boxes and lists back into an update for the server. LoadConfig writes the record into the
 * controls while Loading mutes their change signals; later edits arrive through AnyChange or
 * ChangeRequiresRestart and enable Apply and Undo. Apply confirms with the user, and SendItOff
 * then collects and checks the header and the rows, builds the update and sends it. Each row of
 * the Arkelon list has a partner at the same position in QNParams, which holds what the list does
 * not show. Dialogs run their own event loop, so code that goes on after one first tests a
 * QPointer to the form.
 */
#include "serveradmin/forms/Config.h"

#include "serveradmin/forms/CallHome.h"
#include "serveradmin/forms/ConfigPage.h"
#include "serveradmin/forms/DebugWindow.h"
#include "serveradmin/forms/FormText.h"
#include "serveradmin/forms/KeyFilter.h"
#include "serveradmin/forms/ListScaling.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/forms/QNAdd.h"
#include "serveradmin/forms/QNStatus.h"
#include "serveradmin/forms/QNWiz.h"
#include "serveradmin/records/AdminRequests.h"
#include "serveradmin/records/ConfigRules.h"

#include "ui/DialogService.h"
#include "ui/ExceptionRoute.h"
#include "ui/FileChooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hgadmin {

namespace {

// The plain set is for counts and ports, the signed one for values that may be negative, such as
// the bar code height with its default of -48.
const QString kDigitKeys = QStringLiteral("0123456789");
const QString kSignedKeys = QStringLiteral("-0123456789");

// Filtering keys only limits what can be typed. The text is still parsed or checked in
// headerFromBoxes, where an empty or out-of-range value shows up.
QLineEdit* numberBox(QWidget* parent, const QString& keys, int typingLimit = 0)
{
    auto* box = new QLineEdit(parent);
    filterKeys(box, keys, typingLimit);
    return box;
}

QString yesNo(bool flag)
{
    return flag ? QStringLiteral("Yes") : QStringLiteral("No");
}

//! The list's right-button release opens its action menu.
class PopupRelease : public QObject
{
public:
    // The list becomes the parent, so the filter is deleted together with the list it serves.
    PopupRelease(QTreeWidget* list, std::function<void(QPoint)> open) : QObject(list), m_open(std::move(open)) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The menu opens 40 pixels to the right of the pointer, in global coordinates as
            // QMenu::popup expects.
            if (mouse->button() == Qt::RightButton)
                m_open(mouse->globalPosition().toPoint() + QPoint(40, 0));
        }
        // Returning false lets the event travel on, so the list still handles the click itself.
        return false;
    }

private:
    // Receives the global position at which to open the menu; it prepares the menu for its list
    // before showing it.
    std::function<void(QPoint)> m_open;
};

} // namespace

// Overwrites both passwords in place before their memory is released. This covers the strings of
// this object alone: a copy, such as the one qnRowEntry puts into an entry, has to be overwritten
// by its holder, as SendItOff does.
TNonVisibleParams::~TNonVisibleParams()
{
    std::fill(Password.begin(), Password.end(), '\0');
    std::fill(SQLPassword.begin(), SQLPassword.end(), '\0');
}

// Turns a row's command word into the code sent with the update. The comparison is exact, case
// included, and any other word, an empty one too, gives QNCM_NOTHING.
uint8_t commandCode(const std::string& word)
{
    if (word == "QNCM_STARTQN")
        return QNCM_STARTQN;
    if (word == "QNCM_STOPQN")
        return QNCM_STOPQN;
    if (word == "QNCM_UPDATE")
        return QNCM_UPDATE;
    return QNCM_NOTHING;
}

TfrmConfig::TfrmConfig(QWidget* parent) : ui::TForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("HG Server Configuration"));
    setFocusPolicy(Qt::TabFocus);
    nbConfig = new QStackedWidget(this);
    // The order of these calls decides the page numbers: nbConfigPageChanged expects the general
    // page at 0, Arkelons at 1, ports at 2, diagnostics at 3, clients at 4 and performance at 5. A
    // page put in between would shift its cases.
    buildHGServerPage();
    buildArkelonsPage();
    buildSerialPortsPage();
    buildDiagnosticsPage();
    buildClientsPage();
    buildPerformancePage();
    buildStrip();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nbConfig, 1);
    // buildStrip keeps no pointer to the strip itself, so it is reached through one of its
    // buttons. It must therefore have run before this line.
    QWidget* strip = btnApply->parentWidget();
    layout->addWidget(strip);
    // Connected after the pages and the strip exist: adding the first page to a stack already
    // emits currentChanged, and the handler uses btnClearListbox, which buildStrip creates.
    connect(nbConfig, &QStackedWidget::currentChanged, this,
            [this](int page) { ui::guarded(this, [this, page] { nbConfigPageChanged(page); }); });
    // No help files are installed: What's This shows the controls' hints.
    for (QWidget* control : findChildren<QWidget*>())
        if (!control->toolTip().isEmpty() && control->whatsThis().isEmpty())
            control->setWhatsThis(control->toolTip());
    // Window creation.
    cbBackup1->setEnabled(false);
    cbBackup2->setEnabled(false);
    // The two print labels stay hidden except while PrintWindow takes its picture.
    lblPrintDate->hide();
    lblPrintServer->hide();
}

TfrmConfig::~TfrmConfig() = default;

void TfrmConfig::buildHGServerPage()
{
    QWidget* page = makePage(nbConfig, "HGServer", QStringLiteral("HG Server"), {});
    auto* general = new QGroupBox(QStringLiteral(" General operations "), page);
    auto* form = new QFormLayout(general);
    lblServiceStatus = new QLabel(QStringLiteral("The HG Server is not running as an NT Service."), general);
    form->addRow(lblServiceStatus);
    ebListenPort = numberBox(general, kDigitKeys, 4);
    // Set before the change signals are connected below, so this starting text does not count as
    // an edit. loadHeader replaces it with the server's value.
    ebListenPort->setText(QStringLiteral("8020"));
    form->addRow(QStringLiteral("Listen on IP port:"), ebListenPort);
    ebMaxClients = numberBox(general, kDigitKeys, 5);
    form->addRow(QStringLiteral("Maximum # clients (2-99K):"), ebMaxClients);
    ebMinClientBuild = new QLineEdit(general);
    form->addRow(QStringLiteral("Minimum client software build:"), ebMinClientBuild);
    lblRestart = new QLabel(QStringLiteral("Restart the server now:"), general);
    btnRestart = new QPushButton(QStringLiteral("Restart..."), general);
    form->addRow(lblRestart, btnRestart);
    lblHideServer = new QLabel(QStringLiteral("Hide the server:"), general);
    cbHideServer = new QCheckBox(general);
    form->addRow(lblHideServer, cbHideServer);

    chkPrnLabels = new QCheckBox(QStringLiteral("Print volume labels"), page);
    auto* printer = new QGroupBox(page);
    printer->setObjectName(QStringLiteral("gbLabelPrinter"));
    auto* pform = new QFormLayout(printer);
    // Left empty here: LoadConfig fills it with the ports that no listed serial port uses.
    cbLPPort = new QComboBox(printer);
    cbLPPort->setMaxVisibleItems(5);
    pform->addRow(QStringLiteral("Printer serial port:"), cbLPPort);
    ebLabelFont = new QLineEdit(printer);
    pform->addRow(QStringLiteral("Label font:"), ebLabelFont);
    ebBarCodeFont = new QLineEdit(printer);
    pform->addRow(QStringLiteral("Bar code font:"), ebBarCodeFont);
    ebBCHeight = numberBox(printer, kSignedKeys);
    ebBCHeight->setToolTip(QStringLiteral("BarCode font height in pixels"));
    pform->addRow(QStringLiteral("Bar code height:"), ebBCHeight);
    ebBCWidth = numberBox(printer, kSignedKeys);
    pform->addRow(QStringLiteral("Bar code width:"), ebBCWidth);
    ebBCWeight = numberBox(printer, kSignedKeys);
    pform->addRow(QStringLiteral("Bar code weight:"), ebBCWeight);
    btnBCDefaults = new QPushButton(QStringLiteral("Reset..."), printer);
    pform->addRow(QStringLiteral("Bar code defaults:"), btnBCDefaults);
    auto* logo = new QGroupBox(QStringLiteral("Logo position"), printer);
    auto* logoRow = new QHBoxLayout(logo);
    rbLogoLeft = new QRadioButton(QStringLiteral("Left"), logo);
    rbLogoRight = new QRadioButton(QStringLiteral("Right"), logo);
    rbLogoBoth = new QRadioButton(QStringLiteral("Both"), logo);
    for (QRadioButton* choice : {rbLogoLeft, rbLogoRight, rbLogoBoth})
        logoRow->addWidget(choice);
    // Keeps the group from being squeezed below the height its three buttons need.
    logo->setMinimumHeight(logo->sizeHint().height());
    pform->addRow(logo);
    auto* logoFile = new QHBoxLayout;
    ebLogoFile = new QLineEdit(printer);
    btnLogoBrowse = new QPushButton(QStringLiteral("..."), printer);
    logoFile->addWidget(ebLogoFile);
    logoFile->addWidget(btnLogoBrowse);
    pform->addRow(QStringLiteral("Logo file:"), logoFile);

    cbRestoreReg = new QCheckBox(QStringLiteral("Restore registry parameters"), page);
    cbBackup1 = new QCheckBox(QStringLiteral("Not available"), page);
    cbBackup2 = new QCheckBox(QStringLiteral("Not available"), page);
    lblRestoreWarning = new QLabel(QStringLiteral("WARNING: Restoring registry parameters can make your system "
                                                  "inoperative. Consult Quorvane Customer Support first."),
                                   page);
    lblRestoreWarning->setStyleSheet(QStringLiteral("color: red"));
    lblRestoreWarning->setWordWrap(true);

    // The cast relies on makePage giving each page a vertical layout; the other page builders do
    // the same.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(general);
    layout->addWidget(chkPrnLabels);
    layout->addWidget(printer);
    layout->addWidget(cbRestoreReg);
    layout->addWidget(cbBackup1);
    layout->addWidget(cbBackup2);
    layout->addWidget(lblRestoreWarning);
    layout->addStretch();

    // These values are only saved, so an edit just marks the form as changed. The next group also
    // sets RestartNeeded, which adds the restart warning to the Apply question.
    for (QLineEdit* box : {ebLabelFont, ebBarCodeFont, ebLogoFile, ebBCWeight, ebBCWidth, ebBCHeight})
        connect(box, &QLineEdit::textChanged, this, [this] { ui::guarded(this, [this] { AnyChange(); }); });
    for (QLineEdit* box : {ebListenPort, ebMaxClients, ebMinClientBuild})
        connect(box, &QLineEdit::textChanged, this, [this] { ui::guarded(this, [this] { ChangeRequiresRestart(); }); });
    for (QRadioButton* choice : {rbLogoLeft, rbLogoRight, rbLogoBoth})
        connect(choice, &QRadioButton::toggled, this, [this] { ui::guarded(this, [this] { AnyChange(); }); });
    connect(cbHideServer, &QCheckBox::toggled, this, [this] { ui::guarded(this, [this] { AnyChange(); }); });
    // Filling the combo box in LoadConfig emits this signal as well; both calls return at once
    // while Loading is set.
    connect(cbLPPort, &QComboBox::currentIndexChanged, this, [this] {
        ui::guarded(this, [this] {
            ChangeRequiresRestart();
            smLPPortExit();
        });
    });
    // clicked fires for the user's click but not for setChecked, unlike toggled. Loading can
    // therefore set the box without running the handler, and loadHeader enables the label controls
    // itself.
    connect(chkPrnLabels, &QCheckBox::clicked, this, [this] { ui::guarded(this, [this] { chkPrnLabelsClick(); }); });
    connect(btnLogoBrowse, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnLogoBrowseClick(); }); });
    connect(btnBCDefaults, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnBCDefaultsClick(); }); });
    connect(btnRestart, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnRestartClick(); }); });
    connect(cbRestoreReg, &QCheckBox::clicked, this, [this] { ui::guarded(this, [this] { cbRestoreRegClick(); }); });
}

void TfrmConfig::buildArkelonsPage()
{
    QWidget* page = makePage(nbConfig, "Arkelons", QStringLiteral("Arkelon Systems"),
                             QStringLiteral("This page displays the definitions of the Arkelon systems monitored by "
                                            "the HG Server.  Right-click an entry for more information."));
    QNListView = new QTreeWidget(page);
    QNListView->setObjectName(QStringLiteral("QNListView"));
    QNListView->setRootIsDecorated(false);
    QNListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be edited in place. They are more than display, though: qnRowEntry reads them
    // back when the update is built.
    QNListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order of these 18 labels must match the column constants and the cells array in
    // addQNRow, since cells are written and read by column number.
    QNListView->setHeaderLabels({"Name", "DNS Name", "IP Port", "Login Acct", "Monitor", "Statistics", "Reconnect",
                                 "QD Max Req", "ALog Port", "ALog Catch-up", "ALog SQL", "ALog DB Name", "ALog DB Host",
                                 "ALog DB Acct", "AS DNS", "AS IP Port", "AS Ping Int", "AS Role"});
    btnQNAdd = new QPushButton(QStringLiteral("Add new Arkelon"), page);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(QNListView, 1);
    const char* legend[] = {"- Server is connected to Arkelon AND Activity Log",
                            "- Server is only connected to Arkelon", "- Server is only connected to Activity Log",
                            "- Server is not connected to either", "- New Arkelon definition not yet saved at server"};
    for (const char* text : legend)
        layout->addWidget(new QLabel(QString::fromLatin1(text), page));
    layout->addWidget(btnQNAdd, 0, Qt::AlignLeft);

    pmActions = new QMenu(this);
    miAdd = pmActions->addAction(QStringLiteral("&Add..."));
    miProperties = pmActions->addAction(QStringLiteral("&Properties"));
    miSeparator1 = pmActions->addSeparator();
    miConnect = pmActions->addAction(QStringLiteral("&Connect"));
    miDisconnect = pmActions->addAction(QStringLiteral("&Disconnect"));
    miSeparator2 = pmActions->addSeparator();
    miRemove = pmActions->addAction(QStringLiteral("&Remove"));
    miStatus = pmActions->addAction(QStringLiteral("&Status"));
    // The menu serves both lists: its items act on the list it was opened for.
    const auto forList = [this](void (TfrmConfig::*onQN)(), void (TfrmConfig::*onPort)()) {
        // PopupList is compared when an item is triggered, not when it is connected, so one
        // connection serves both lists. Anything other than the port list leads to the Arkelon
        // handler.
        return [this, onQN, onPort] {
            ui::guarded(this, [this, onQN, onPort] { (this->*(PopupList == SPListView ? onPort : onQN))(); });
        };
    };
    connect(miAdd, &QAction::triggered, this, forList(&TfrmConfig::QNAdd, &TfrmConfig::SPAdd));
    connect(btnQNAdd, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { QNAdd(); }); });
    connect(miProperties, &QAction::triggered, this, forList(&TfrmConfig::QNProperties, &TfrmConfig::SPProperties));
    connect(miRemove, &QAction::triggered, this, forList(&TfrmConfig::QNRemove, &TfrmConfig::SPRemove));
    // Connect, Disconnect and Status have no counterpart for ports and are therefore wired
    // straight to the Arkelon handlers, without forList.
    connect(miConnect, &QAction::triggered, this, [this] { ui::guarded(this, [this] { QNConnect(); }); });
    connect(miDisconnect, &QAction::triggered, this, [this] { ui::guarded(this, [this] { QNDisconnect(); }); });
    connect(miStatus, &QAction::triggered, this, [this] { ui::guarded(this, [this] { QNStatus(); }); });
    connect(QNListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { ui::guarded(this, [this] { QNProperties(); }); });
    // An item view receives its mouse events on the viewport, so the filter has to sit there and
    // not on the list. The menu is prepared before it opens, so that its items fit the list.
    QNListView->viewport()->installEventFilter(new PopupRelease(QNListView, [this](QPoint at) {
        preparePopup();
        pmActions->popup(at);
    }));
}

void TfrmConfig::buildSerialPortsPage()
{
    QWidget* page = makePage(nbConfig, "SerialPorts", QStringLiteral("Ports"),
                             QStringLiteral("This page displays the current definitions and assignments of HG Server "
                                            "serial ports.  Right-Click an entry for more information."));
    SPListView = new QTreeWidget(page);
    SPListView->setObjectName(QStringLiteral("SPListView"));
    SPListView->setRootIsDecorated(false);
    SPListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SPListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    SPListView->setHeaderLabels({"Port", "Name", "Arkelon", "Baud", "AutoStart", "Logging", ""});
    // The column after Logging has an empty heading and is given a width of 250.
    SPListView->setColumnWidth(SPColLogging + 1, 250);
    // Sorting means that a port's row number is not fixed. Code that looks for a port therefore
    // compares the port text instead of remembering a row.
    SPListView->setSortingEnabled(true);
    SPListView->sortByColumn(SPColPort, Qt::AscendingOrder);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(SPListView, 1);
    for (const char* text :
         {"- Server is connected to the Arkelon serial port", "- Server is not connected to the serial pot",
          "- New port definition not yet saved at server"})
        layout->addWidget(new QLabel(QString::fromLatin1(text), page));
    btnSPAdd = new QPushButton(QStringLiteral("Add new Serial Port"), page);
    layout->addWidget(btnSPAdd, 0, Qt::AlignLeft);
    connect(btnSPAdd, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { SPAdd(); }); });
    connect(SPListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { ui::guarded(this, [this] { SPProperties(); }); });
    SPListView->viewport()->installEventFilter(new PopupRelease(SPListView, [this](QPoint at) {
        prepareSPPopup();
        pmActions->popup(at);
    }));

    auto* timeouts = new QHBoxLayout;
    auto* read = new QGroupBox(QStringLiteral("Read parameters -"), page);
    auto* rform = new QFormLayout(read);
    ebReadInterval = numberBox(read, kSignedKeys);
    ebReadConstant = numberBox(read, kSignedKeys);
    ebReadMultiplier = numberBox(read, kSignedKeys);
    rform->addRow(QStringLiteral("Interval timeout:"), ebReadInterval);
    rform->addRow(QStringLiteral("Timeout constant:"), ebReadConstant);
    rform->addRow(QStringLiteral("Timeout multiplier:"), ebReadMultiplier);
    auto* write = new QGroupBox(QStringLiteral(" Write parameters -"), page);
    auto* wform = new QFormLayout(write);
    ebWriteConstant = numberBox(write, kSignedKeys);
    ebWriteMultiplier = numberBox(write, kSignedKeys);
    btnTimeoutDefault = new QPushButton(QStringLiteral("Reset..."), write);
    wform->addRow(QStringLiteral("Timeout constant:"), ebWriteConstant);
    wform->addRow(QStringLiteral("Timeout multiplier:"), ebWriteMultiplier);
    wform->addRow(QStringLiteral("Timeout Defaults:"), btnTimeoutDefault);
    timeouts->addWidget(read);
    timeouts->addWidget(write);
    layout->addLayout(timeouts);
    auto* logDir = new QHBoxLayout;
    ebPortLogDir = new QLineEdit(page);
    filterKeys(ebPortLogDir, {}, 250);
    btnSPLogBrowse = new QPushButton(QStringLiteral("..."), page);
    logDir->addWidget(new QLabel(QStringLiteral("Port log directory:"), page));
    logDir->addWidget(ebPortLogDir, 1);
    logDir->addWidget(btnSPLogBrowse);
    layout->addLayout(logDir);
    // All six boxes on this page, the log directory included, take effect only after a restart, so
    // an edit also raises the restart warning.
    for (QLineEdit* box :
         {ebReadInterval, ebReadConstant, ebReadMultiplier, ebWriteConstant, ebWriteMultiplier, ebPortLogDir})
        connect(box, &QLineEdit::textChanged, this, [this] { ui::guarded(this, [this] { ChangeRequiresRestart(); }); });
    connect(btnSPLogBrowse, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnSPLogBrowseClick(); }); });
    connect(btnTimeoutDefault, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnTimeoutDefaultClick(); }); });
}

void TfrmConfig::buildDiagnosticsPage()
{
    QWidget* page =
        makePage(nbConfig, "Diagnostics", QStringLiteral("Diagnostics"),
                 QStringLiteral("These controls govern the collection of detailed HG Server operational information, "
                                "which may prove useful when diagnosing problems. Enabling these options may degrade "
                                "system performance."));
    auto* form = new QFormLayout;
    chkDebug = new QCheckBox(QStringLiteral("Enable diagnostic features"), page);
    form->addRow(chkDebug);
    cbMsgContent = new QCheckBox(page);
    form->addRow(QStringLiteral("Include message content:"), cbMsgContent);
    cbLogEvents = new QCheckBox(page);
    form->addRow(QStringLiteral("Log events to system event log:"), cbLogEvents);
    // Typing allows 10 digits, but the record field is an int16_t: 40000 can be typed and is
    // refused when the update is built. The same holds for the box that closes the log file.
    ebMaxMsgLength = numberBox(page, kDigitKeys, 10);
    form->addRow(QStringLiteral("Maximum message length:"), ebMaxMsgLength);
    lblLogFile = new QLabel(QStringLiteral("Debug log file:"), page);
    auto* logFile = new QHBoxLayout;
    ebLogFile = new QLineEdit(page);
    filterKeys(ebLogFile, {}, 250);
    btnLogfileBrowse = new QPushButton(QStringLiteral("..."), page);
    logFile->addWidget(ebLogFile, 1);
    logFile->addWidget(btnLogfileBrowse);
    form->addRow(lblLogFile, logFile);
    lblCloseLog = new QLabel(QStringLiteral("Close log file after:"), page);
    auto* closeLog = new QHBoxLayout;
    ebCloseLogAfter = numberBox(page, kDigitKeys, 10);
    lblCloseLogTail = new QLabel(QStringLiteral("records are written"), page);
    closeLog->addWidget(ebCloseLogAfter);
    closeLog->addWidget(lblCloseLogTail);
    form->addRow(lblCloseLog, closeLog);
    lblLogSize = new QLabel(QStringLiteral("Current Log Size, KB:"), page);
    auto* logSize = new QHBoxLayout;
    ebLogSize = new QLineEdit(page);
    ebLogSize->setReadOnly(true);
    btnLogReset = new QPushButton(QStringLiteral("Reset"), page);
    logSize->addWidget(ebLogSize);
    logSize->addWidget(btnLogReset);
    form->addRow(lblLogSize, logSize);
    lblMaxDebugLines = new QLabel(QStringLiteral("Maximum debug window lines (25 - 2.5M):"), page);
    ebMaxDebugLines = numberBox(page, kDigitKeys);
    form->addRow(lblMaxDebugLines, ebMaxDebugLines);
    lblLogEditor = new QLabel(QStringLiteral("Log Editor:"), page);
    auto* editor = new QHBoxLayout;
    ebLogEditor = new QLineEdit(page);
    btnEditorNameBrowse = new QPushButton(QStringLiteral("..."), page);
    editor->addWidget(ebLogEditor, 1);
    editor->addWidget(btnEditorNameBrowse);
    form->addRow(lblLogEditor, editor);
    lblDebugOutput = new QLabel(QStringLiteral("Output debug information to:"), page);
    cbDebugOutput = new QComboBox(page);
    // The blank fourth entry, index 3, is what loadHeader selects when the server has neither the
    // file nor the window flag set.
    cbDebugOutput->addItems({"File", "Window", "File & Window", ""});
    form->addRow(lblDebugOutput, cbDebugOutput);
    // FormShow hides this button, and LoadConfig shows it again when the server level is above 2.
    btnCallHome = new QPushButton(QStringLiteral("Configure Call Home Support"), page);
    DebugWindow = new DebugLineView(page);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addLayout(form);
    layout->addWidget(btnCallHome, 0, Qt::AlignLeft);
    layout->addWidget(DebugWindow, 1);

    for (QCheckBox* box : {cbMsgContent, cbLogEvents})
        connect(box, &QCheckBox::toggled, this, [this] { ui::guarded(this, [this] { AnyChange(); }); });
    for (QLineEdit* box : {ebLogFile, ebCloseLogAfter, ebMaxMsgLength, ebLogEditor, ebMaxDebugLines})
        connect(box, &QLineEdit::textChanged, this, [this] { ui::guarded(this, [this] { AnyChange(); }); });
    connect(cbDebugOutput, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded(this, [this] { AnyChange(); }); });
    // As with the label box, clicked leaves out setChecked, so loadHeader calls chkDebugClick
    // itself after setting the box.
    connect(chkDebug, &QCheckBox::clicked, this, [this] { ui::guarded(this, [this] { chkDebugClick(); }); });
    connect(btnLogfileBrowse, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnLogfileBrowseClick(); }); });
    connect(btnEditorNameBrowse, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnEditorNameBrowseClick(); }); });
    connect(btnCallHome, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnCallHomeClick(); }); });
    connect(btnLogReset, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnResetLogFileClick(); }); });
}

void TfrmConfig::buildStrip()
{
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    btnApply = new QPushButton(QStringLiteral("Apply"), strip);
    btnApply->setToolTip(QStringLiteral("Update remote server's running configuration and save changes into the "
                                        "remote system registry immediately"));
    btnUndo = new QPushButton(QStringLiteral("Undo"), strip);
    btnRefreshDisplay = new QPushButton(QStringLiteral("Refresh"), strip);
    btnRefreshDisplay->setToolTip(QStringLiteral("Discard changes, refresh display"));
    btnClearListbox = new QPushButton(QStringLiteral("Clear List"), strip);
    lblPrintDate = new QLabel(strip);
    lblPrintServer = new QLabel(strip);
    for (QWidget* control : std::initializer_list<QWidget*>{btnApply, btnUndo, btnRefreshDisplay, btnClearListbox})
        row->addWidget(control);
    row->addStretch();
    row->addWidget(lblPrintDate);
    row->addWidget(lblPrintServer);
    // Apply and Undo start disabled; TurnOnButtons enables them with the first edit after loading.
    btnApply->setEnabled(false);
    btnUndo->setEnabled(false);
    connect(btnApply, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnApplyClick(); }); });
    connect(btnUndo, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnUndoClick(); }); });
    connect(btnRefreshDisplay, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnRefreshStatsClick(); }); });
    connect(btnClearListbox, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnClearListboxClick(); }); });
}

// --- window -----------------------------------------------------------------------------------------------------

void TfrmConfig::Attach(TfrmMain* main)
{
    // Until this pointer is set, level returns 0, and the pending state, the requests and sending
    // do nothing.
    m_main = main;
    showPage(QStringLiteral("HGServer"));
}

// Server level of the connected server, or 0 without a main form. The code below branches mainly
// at 20: above it several debug controls are left out and the log file box holds a directory.
int TfrmConfig::level() const
{
    return m_main ? m_main->ServerLevel : 0;
}

void TfrmConfig::showPage(const QString& name)
{
    // Only direct children of the stack are searched, so a control inside a page with the same
    // object name cannot be taken for a page. An unknown name leaves the current page as it is.
    if (auto* page = nbConfig->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
        nbConfig->setCurrentWidget(page);
}

QString TfrmConfig::currentPageName() const
{
    return nbConfig->currentWidget() ? nbConfig->currentWidget()->objectName() : QString();
}

void TfrmConfig::FormShow()
{
    // The lists' widths are laid out for 96 pixels per inch; a second show must not scale them again.
    if (!m_listsScaled) {
        const double ratio = screenScale(*this);
        for (QTreeWidget* list : {QNListView, SPListView})
            scaleListWidths(*list, ratio);
        m_listsScaled = true;
    }
    // Hidden at each showing, because the server level that decides about it is only looked at
    // when a configuration is loaded.
    btnCallHome->hide();
}

void TfrmConfig::FormResize() {}

void TfrmConfig::FormClose(ui::CloseAction& action)
{
    // Clearing the vector runs the destructor of each element, which overwrites its passwords. The
    // undo copy is a plain byte buffer without such a destructor, so it is overwritten by hand.
    QNParams.clear();
    std::fill(UndoCopy.begin(), UndoCopy.end(), uint8_t(0));
    // Has the form destroyed once it is closed. That can also happen under an open message box,
    // which is why so many methods here guard themselves with a QPointer.
    action = ui::CloseAction::Free;
}

// Labels go together with their boxes, so that no caption is left without its control. The boxes
// are hidden and not emptied: headerFromBoxes still reads them, so a loaded value goes back to the
// server as it came.
void TfrmConfig::HideOlderServerControls()
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             lblDebugOutput, cbDebugOutput, lblMaxDebugLines, ebMaxDebugLines, lblLogEditor, ebLogEditor,
             btnEditorNameBrowse, lblHideServer, cbHideServer, lblRestart, btnRestart, lblLogSize, ebLogSize,
             btnLogReset, lblCloseLog, ebCloseLogAfter, lblCloseLogTail})
        control->hide();
}

// Marks the form as changed: pending icon, pending flag, and both buttons on. While Loading is set
// or without a main form nothing happens, so filling the boxes cannot look like an edit.
void TfrmConfig::TurnOnButtons()
{
    if (Loading || !m_main)
        return;
    // The icon flag is set before the status bar is redrawn, so that the redraw already finds the
    // new state.
    m_main->PendingIcon = true;
    m_main->StatusBar1DrawPanel();
    m_main->ChangesPending = true;
    btnApply->setEnabled(true);
    btnUndo->setEnabled(true);
}

// Reverses TurnOnButtons under the same conditions. LoadConfig must therefore clear Loading before
// it calls this. RestartNeeded is left alone and has to be reset by the caller.
void TfrmConfig::TurnOffButtons()
{
    if (Loading || !m_main)
        return;
    m_main->PendingIcon = false;
    m_main->StatusBar1DrawPanel();
    m_main->ChangesPending = false;
    btnApply->setEnabled(false);
    btnUndo->setEnabled(false);
}

// Slot for edits that a running server can take over without a restart.
void TfrmConfig::AnyChange()
{
    if (Loading)
        return;
    TurnOnButtons();
}

// Sets RestartNeeded on top of the usual pending state. The flag changes nothing by itself;
// btnApplyClick adds a warning to its question for it and clears it after sending, and
// btnUndoClick clears it after reloading.
void TfrmConfig::ChangeRequiresRestart()
{
    if (Loading || !m_main)
        return;
    m_main->RestartNeeded = true;
    TurnOnButtons();
}

// Enables the debug controls to match the box. It runs for a click and also from loadHeader, where
// the final TurnOnButtons has no effect because Loading is set.
void TfrmConfig::chkDebugClick()
{
    const bool on = chkDebug->isChecked();
    // Above level 20 the first group of controls is left untouched and the log file label speaks
    // of a directory. Up to 20 that group follows the box, and the log size with its Reset button
    // disappears altogether when the box is off.
    if (level() > 20)
        lblLogFile->setText(QStringLiteral("Log File Directory:"));
    else {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 lblDebugOutput, cbDebugOutput, lblMaxDebugLines, ebMaxDebugLines, lblLogEditor, ebLogEditor,
                 lblLogSize, ebLogSize, btnLogReset, lblCloseLog, ebCloseLogAfter, lblCloseLogTail})
            control->setEnabled(on);
        ebLogSize->setVisible(on);
        btnLogReset->setVisible(on);
    }
    // These controls exist at both kinds of level, so they follow the box in either case.
    for (QWidget* control : std::initializer_list<QWidget*>{ebMaxMsgLength, cbMsgContent, cbLogEvents, lblLogFile,
                                                            ebLogFile, btnLogfileBrowse})
        control->setEnabled(on);
    TurnOnButtons();
}

// Opens or shuts the label printer controls with the box. The port combo box is among them, so no
// port can be chosen while label printing is off.
void TfrmConfig::chkPrnLabelsClick()
{
    const bool on = chkPrnLabels->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{ebBCHeight, ebBCWeight, ebBCWidth, ebBarCodeFont, cbLPPort,
                                                            ebLogoFile, ebLabelFont, rbLogoLeft, rbLogoRight,
                                                            rbLogoBoth, btnBCDefaults, btnLogoBrowse})
        control->setEnabled(on);
    TurnOnButtons();
}

void TfrmConfig::smLPPortExit()
{
    // While loading, LoadConfig sets LastPrinterPort itself, and the half-filled combo box must
    // not overwrite it.
    if (Loading)
        return;
    const std::string chosen = utf8(cbLPPort->currentText());
    if (chosen != LastPrinterPort)
        LastPrinterPort = chosen;
    // Without a port there is no printer to set up, so the label controls shut. The combo box is
    // not in the list and stays usable, so that a port can be chosen again.
    const bool on = !chosen.empty();
    for (QWidget* control : std::initializer_list<QWidget*>{ebLogoFile, ebLabelFont, ebBarCodeFont, ebBCHeight,
                                                            ebBCWeight, ebBCWidth, rbLogoLeft, rbLogoRight, rbLogoBoth})
        control->setEnabled(on);
    TurnOnButtons();
}

void TfrmConfig::nbConfigPageChanged(int page)
{
    // Clear List starts hidden on each page; only the diagnostics page below may bring it back.
    btnClearListbox->setEnabled(false);
    btnClearListbox->hide();
    switch (page) {
    case 0:
        btnRefreshDisplay->setEnabled(true);
        break;
    case 1:
        QNListView->setFocus();
        btnRefreshDisplay->setEnabled(true);
        break;
    case 2:
        // The tooltip shows the whole path when the box is too narrow for it. It is refreshed on
        // entering the page, not with each edit.
        ebPortLogDir->setToolTip(ebPortLogDir->text());
        SPListView->setFocus();
        btnRefreshDisplay->setEnabled(true);
        break;
    case 3: {
        // The debug window and its Clear List button need a server level of at least 3; below that
        // both stay hidden and disabled.
        const bool window = level() >= 3;
        DebugWindow->setVisible(window);
        DebugWindow->setEnabled(window);
        btnClearListbox->setVisible(window);
        btnClearListbox->setEnabled(window);
        ebLogFile->setToolTip(ebLogFile->text());
        if (level() <= 20)
            ebLogEditor->setToolTip(ebLogEditor->text());
        break;
    }
    case 4:
        // The clients and performance pages have no settings to apply, so the button goes off.
        // ChangesPending is not touched, and TurnOnButtons enables the button again.
        btnApply->setEnabled(false);
        btnRefreshDisplay->setEnabled(true);
        // The list is asked for at each visit, so the page does not depend on an earlier request.
        RequestClients();
        break;
    case 5:
        btnApply->setEnabled(false);
        if (m_main)
            m_main->RequestStats();
        btnRefreshDisplay->setEnabled(true);
        break;
    default:
        break;
    }
}

// --- loading ----------------------------------------------------------------------------------------------------

void TfrmConfig::loadBackups(const AdminConfigHeader& header)
{
    // Labels one backup box and unticks it; the result is true when the server has no such file.
    // The text "Not available" is more than a label, since cbRestoreRegClick compares against it
    // to keep the box shut.
    const auto choice = [](QCheckBox* box, const std::string& text, const QString& prefix) {
        const bool missing = upperCase(text) == "FILE NOT FOUND";
        box->setText(missing ? QStringLiteral("Not available") : prefix + qt(text));
        box->setChecked(false);
        return missing;
    };
    const bool none1 = choice(cbBackup1, header.Backup1, QStringLiteral("Backup #1 created on "));
    const bool none2 = choice(cbBackup2, header.Backup2, QStringLiteral("Backup #2 created on "));
    // One existing backup is enough: with the first missing and the second present, none1 is true
    // and none2 false, so the restore box opens. The tick of the restore box itself is left as it
    // was.
    lblRestoreWarning->setEnabled(!(none1 && none2));
    cbRestoreReg->setEnabled(!(none1 && none2));
    // The choices open with the restore box.
    cbBackup1->setEnabled(cbRestoreReg->isChecked() && !none1);
    cbBackup2->setEnabled(cbRestoreReg->isChecked() && !none2);
}

// Puts a received configuration on the form. With iconsOnly set, only the backup texts and the
// status icons change and pending edits survive; otherwise the lists and boxes are rebuilt and the
// form counts as unchanged afterwards.
void TfrmConfig::LoadConfig(const AdminConfig& config, bool iconsOnly)
{
    lblPrintDate->hide();
    lblPrintServer->hide();
    loadBackups(config.Header);
    if (iconsOnly) {
        refreshIcons(config);
        return;
    }
    // From here until the flag is cleared, the change handlers return at once, although almost
    // each line below emits their signals.
    Loading = true;
    // Counts full loads; an icon refresh has returned before this point.
    ++m_loadGeneration;
    QNListView->clear();
    SPListView->clear();
    // Emptied together with the Arkelon list, because row n of the list and element n of QNParams
    // belong together.
    QNParams.clear();
    // Starts with COM1 to COM255 and then loses each port that a definition or the label printer
    // uses. What remains at the end is free.
    FreePorts.clear();
    for (int i = 1; i <= 255; ++i)
        FreePorts.push_back("COM" + std::to_string(i));
    ServerFlags = config.Header.ServerFlags;
    if (CallHome) // the latest call-home settings know better than this copy
        ServerFlags = CallHome->Enabled ? ServerFlags | SF_CALLHOME : ServerFlags & ~SF_CALLHOME;
    // Set before loadHeader, which compares this name with the local host to decide about the
    // browse buttons.
    ServerHostName = config.Header.ServerHost;
    chkDebug->setChecked(false);
    loadHeader(config);
    for (const AdminQNEntry& entry : config.Entries) {
        addQNRow(entry, qnIcon(entry));
        for (const AdminPortEntry& port : entry.Ports) {
            addPortRow(port, portIcon(port));
            // Names are compared in upper case, so "com3" takes COM3 off the list. A port outside
            // COM1 to COM255 is not found and changes nothing.
            const auto used = std::find(FreePorts.begin(), FreePorts.end(), upperCase(port.Port));
            if (used != FreePorts.end())
                FreePorts.erase(used);
        }
    }
    // The label printer's port.
    cbLPPort->clear();
    // The combo box is filled after the serial ports have been taken out, so it does not offer a
    // port that one of the rows uses.
    for (const std::string& port : FreePorts)
        cbLPPort->addItem(qt(upperCase(port)));
    const std::string printerPort = upperCase(config.Header.PrinterPort);
    if (!printerPort.empty()) {
        int index = cbLPPort->findText(qt(printerPort));
        if (index < 0) {
            // A port the server uses that is not free here is still the server's choice: keep it.
            cbLPPort->addItem(qt(printerPort));
            index = cbLPPort->count() - 1;
        }
        cbLPPort->setCurrentIndex(index);
        // Set directly, because smLPPortExit does nothing while Loading is set.
        LastPrinterPort = printerPort;
        // The printer's port leaves the free list but stays in the combo box, where it is the
        // current choice.
        const auto used = std::find(FreePorts.begin(), FreePorts.end(), printerPort);
        if (used != FreePorts.end())
            FreePorts.erase(used);
    } else {
        // With no printer port configured, the first free port is shown. If none is free, the
        // combo box is empty and so is the remembered text.
        cbLPPort->setCurrentIndex(0);
        LastPrinterPort = utf8(cbLPPort->currentText());
    }
    // A snapshot of each line edit as loaded, taken after the boxes have their final texts.
    // headerFromBoxes compares against it to tell an edited text from one the server sent.
    m_loaded.clear();
    for (QLineEdit* box : findChildren<QLineEdit*>())
        m_loaded.emplace_back(box, box->text());
    // Cleared before the calls below: TurnOffButtons would return without doing anything while
    // loading.
    Loading = false;
    if (m_main && level() > 2) {
        btnCallHome->show();
        // The configuration carries just the call-home switch; the mail host and recipients come
        // with the reply to this request.
        m_main->RequestCallHome();
        if (m_main->QNCount == 0) {
            // The message box waits for the user, and the form can be closed meanwhile. If it has
            // gone, the method leaves without touching another member, TurnOffButtons included.
            QPointer<TfrmConfig> self(this);
            QApplication::beep();
            ui::messageBox(ui::MessageKind::Information, QStringLiteral("There are no Arkelon machines defined."));
            if (!self)
                return;
            showPage(QStringLiteral("Arkelons"));
        }
    }
    // The form now shows what the server holds, so nothing is pending.
    TurnOffButtons();
}

void TfrmConfig::loadHeader(const AdminConfig& config)
{
    const AdminConfigHeader& h = config.Header;
    const int lvl = level();
    const uint32_t flags = h.ServerFlags;
    // At level 21 the restart controls and browse buttons keep the state they have; other levels
    // decide by flags and host name.
    if (lvl != 21) {
        // A restart is offered if the server says that it can restart and does not run as a
        // service.
        const bool restart = (flags & SF_CANRESTART) && !(flags & SF_SERVICE);
        lblRestart->setVisible(restart);
        btnRestart->setVisible(restart);
        // A file chooser shows this machine's files, so browsing makes sense only if the server
        // runs here. The host names are compared without regard to case.
        const bool local = m_main && equalsNoCase(ServerHostName, m_main->LocalHostName);
        // The editor's browse button needs a level of at most 20 as well, as
        // btnEditorNameBrowseClick does.
        for (QPushButton* browse : {btnSPLogBrowse, btnLogoBrowse, btnEditorNameBrowse, btnLogfileBrowse})
            browse->setVisible(local && !(browse == btnEditorNameBrowse && lvl > 20));
    }
    // Above level 20 the box stays unticked whatever the flag says.
    cbHideServer->setChecked(lvl <= 20 && (flags & SF_HIDE));
    chkPrnLabels->setChecked(flags & SF_PRINTLABELS);
    cbLogEvents->setChecked(flags & SF_LOGEVENTS);
    cbMsgContent->setChecked(flags & SF_DETAILEDDEBUG);
    const bool window = flags & SF_DEBUGWINDOW;
    const bool file = flags & SF_DEBUG;
    chkDebug->setChecked(window || file);
    // Two flags map to four entries: both give 2, the window alone 1, the file alone 0 and neither
    // 3, the blank one. headerFromBoxes turns the index back into the flags.
    if (lvl <= 20)
        cbDebugOutput->setCurrentIndex(window && file ? 2 : window ? 1 : file ? 0 : 3);
    // setChecked emits no clicked signal, so the dependent controls have to be brought in line by
    // hand.
    chkDebugClick();
    lblServiceStatus->setText(lvl > 20 || (flags & SF_SERVICE)
                                  ? QStringLiteral("The server is running as an NT Service")
                                  : QStringLiteral("The server is not running as an NT Service"));

    const auto number = [](int value) { return QString::number(value); };
    ebMaxDebugLines->setText(number(h.MaxDebugLines));
    // A stored 0 means that no value was set and is shown as the default, here -48. The same three
    // defaults return in headerFromBoxes for emptied boxes and in btnBCDefaultsClick.
    ebBCHeight->setText(h.BarCodeHeight == 0 ? QStringLiteral("-48") : number(h.BarCodeHeight));
    ebBCWidth->setText(h.BarCodeWidth == 0 ? QStringLiteral("34") : number(h.BarCodeWidth));
    ebBCWeight->setText(h.BarCodeWeight == 0 ? QStringLiteral("400") : number(h.BarCodeWeight));
    ebMaxClients->setText(number(h.MaxClients));
    ebMaxMsgLength->setText(number(h.MaxMessageLength));
    ebReadConstant->setText(number(h.ReadConstant));
    ebReadMultiplier->setText(number(h.ReadMultiplier));
    ebWriteConstant->setText(number(h.WriteConstant));
    ebWriteMultiplier->setText(number(h.WriteMultiplier));
    ebReadInterval->setText(number(h.ReadInterval));
    ebCloseLogAfter->setText(number(h.CloseLogAfter));
    ebListenPort->setText(qt(h.ListenPort));
    ebBarCodeFont->setText(qt(h.BarCodeFont));
    ebLabelFont->setText(h.LabelFont.empty() ? QStringLiteral("Arial") : qt(h.LabelFont));
    ebLogEditor->setText(qt(h.LogEditor));
    // Goes through logFolderText, as the same box does again on its way back into the record, so
    // both directions treat the path alike.
    ebLogFile->setText(qt(logFolderText(h.LogFile)));
    ebLogoFile->setText(qt(h.LogoFile));
    ebPortLogDir->setText(qt(h.PortLogDir));
    ebMinClientBuild->setText(qt(h.MinClientBuild));
    // Right is set first, so it holds for "R", for an empty value and for an unknown one.
    // headerFromBoxes writes "R" for it.
    rbLogoRight->setChecked(true);
    if (h.LogoPosition == "L")
        rbLogoLeft->setChecked(true);
    else if (h.LogoPosition == "B")
        rbLogoBoth->setChecked(true);
    // Done here because setting the box above did not run chkPrnLabelsClick.
    const bool labels = chkPrnLabels->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{ebBCHeight, ebBCWeight, ebBCWidth, ebBarCodeFont, cbLPPort, ebLogoFile,
                                         ebLabelFont, rbLogoLeft, rbLogoRight, rbLogoBoth})
        control->setEnabled(labels);
    // These counts are used later: btnRestartClick words its question by ClientCount, and
    // LoadConfig warns when QNCount is 0.
    if (m_main) {
        m_main->ClientCount = h.ClientCount;
        m_main->QNCount = h.QNCount;
    }
}

// Appends one Arkelon to the list and its hidden part to QNParams. Both must be appended together,
// as qnRowEntry finds the hidden part by row number.
void TfrmConfig::addQNRow(const AdminQNEntry& entry, int icon)
{
    auto* item = new QTreeWidgetItem(QNListView);
    // The database columns are filled only with the SQL flag set. Without it they are blank, and
    // blank is also what goes back to the server with the next update.
    const bool sql = entry.Flags & QNF_ALOG_SQL;
    // An alternate system exists if it has a DNS name. Its four columns are for display: the
    // update takes these values from QNParams.
    const bool alternate = !entry.AltDNS.empty();
    const QString cells[QNColumnCount] = {
        qt(entry.Name),
        qt(entry.DNSName),
        qt(entry.IPPort),
        qt(entry.Account),
        QString::number(entry.Monitor),
        QString::number(entry.Statistics),
        QString::number(entry.Reconnect),
        QString::number(entry.MaxQDRequests),
        qt(entry.ALogPort),
        yesNo(entry.Flags & QNF_CATCHUP),
        yesNo(sql),
        sql ? qt(entry.SQLDatabase) : QString(),
        sql ? qt(entry.SQLHost) : QString(),
        sql ? qt(entry.SQLAccount) : QString(),
        alternate ? qt(entry.AltDNS) : QString(),
        alternate ? qt(entry.AltPort) : QString(),
        alternate ? QString::number(entry.AltPing) : QString(),
        alternate ? ((entry.Flags & QNF_ALT_PRIMARY) ? QStringLiteral("Primary") : QStringLiteral("Secondary"))
                  : QString(),
    };
    for (int column = 0; column < QNColumnCount; ++column)
        item->setText(column, cells[column]);
    // The icon number is kept beside the picture, because rowIcon has to read it back and an icon
    // cannot be turned into a number.
    item->setData(ColName, Qt::UserRole, icon);
    // The cast makes a negative number very large, so a single comparison covers both ends of the
    // range. A number without an image leaves the row without an icon.
    if (m_main && size_t(icon) < m_main->StatusImages.size())
        item->setIcon(ColName, m_main->StatusImages[size_t(icon)]);
    // Keeps the values that the list does not show, the passwords above all, and the alternate
    // settings in their original types.
    TNonVisibleParams params;
    params.Password = entry.Password;
    params.SQLPassword = entry.SQLPassword;
    params.AltDNS = entry.AltDNS;
    params.AltPort = entry.AltPort;
    params.AltPing = entry.AltPing;
    params.AltPrimary = entry.Flags & QNF_ALT_PRIMARY;
    QNParams.push_back(std::move(params));
}

void TfrmConfig::addPortRow(const AdminPortEntry& port, int icon)
{
    // Created without a parent and added at the end, so that the sorted list places a row whose
    // texts are already complete.
    auto* item = new QTreeWidgetItem;
    item->setText(SPColPort, qt(port.Port));
    item->setText(SPColName, qt(port.Description));
    item->setText(SPColQN, qt(port.QNName));
    item->setText(SPColBaud, QString::number(port.Baud));
    item->setText(SPColAutoStart, yesNo(port.AutoStart != 0));
    item->setText(SPColLogging, yesNo(port.Logging != 0));
    // The number sits in the port column, where refreshIcons updates it too.
    item->setData(SPColPort, Qt::UserRole, icon);
    if (m_main && size_t(icon) < m_main->StatusImages.size())
        item->setIcon(SPColPort, m_main->StatusImages[size_t(icon)]);
    SPListView->addTopLevelItem(item);
}

// Icon number stored with a row, or -1 if there is no such row.
int TfrmConfig::rowIcon(int row) const
{
    const QTreeWidgetItem* item = QNListView->topLevelItem(row);
    return item ? item->data(ColName, Qt::UserRole).toInt() : -1;
}

// Updates only the status pictures after an icon refresh. The texts stay as they are, so pending
// edits survive, and a row the server does not report keeps its icon.
void TfrmConfig::refreshIcons(const AdminConfig& config)
{
    const auto setIcon = [this](QTreeWidgetItem* item, int column, int icon) {
        item->setData(column, Qt::UserRole, icon);
        if (m_main && size_t(icon) < m_main->StatusImages.size())
            item->setIcon(column, m_main->StatusImages[size_t(icon)]);
    };
    // Rows are matched by name and not by position, because the user may have added or removed
    // some since the last load. An entry without a matching row is skipped.
    for (const AdminQNEntry& entry : config.Entries) {
        for (int row = 0; row < QNListView->topLevelItemCount(); ++row)
            if (utf8(QNListView->topLevelItem(row)->text(ColName)) == entry.Name) {
                setIcon(QNListView->topLevelItem(row), ColName, qnIcon(entry));
                break;
            }
        // Ports are looked up across the whole port list by their port text, since that list is
        // sorted and not grouped by Arkelon.
        for (const AdminPortEntry& port : entry.Ports)
            for (int row = 0; row < SPListView->topLevelItemCount(); ++row)
                if (utf8(SPListView->topLevelItem(row)->text(SPColPort)) == port.Port) {
                    setIcon(SPListView->topLevelItem(row), SPColPort, portIcon(port));
                    break;
                }
    }
}

// --- the update -------------------------------------------------------------------------------------------------

bool TfrmConfig::refuse(QWidget* box, const QString& text)
{
    // The error box lets other events run, so the form may be gone when it returns; box is a child
    // of the form and would be gone with it.
    QPointer<TfrmConfig> self(this);
    if (m_main)
        m_main->ErrorBox(text);
    if (self && box) {
        // Climbs from the box to the ancestor that is a direct child of the stack, which is its
        // page, and brings that page forward. Without this, an error on the ports page would put
        // the focus on a box that the user cannot see.
        if (QWidget* page = box->parentWidget(); page)
            for (QWidget* up = box; up; up = up->parentWidget())
                if (up->parentWidget() == nbConfig) {
                    nbConfig->setCurrentWidget(up);
                    break;
                }
        box->setFocus();
    }
    // False in every case, so that a caller can end with the result of this call.
    return false;
}

// Builds the header of the update from the boxes and checks it on the way. The first value that
// fails is reported, its page is shown and an empty result ends the update, so one error is shown
// at a time. The form may already be gone on such a return, which the caller has to test.
std::optional<AdminConfigHeader> TfrmConfig::headerFromBoxes()
{
    const int lvl = level();
    AdminConfigHeader h;
    // Starts from the server's own flags, so that bits without a control here, such as SF_CALLHOME
    // or SF_SERVICE, return unchanged.
    uint32_t flags = ServerFlags;
    const auto setBit = [&flags](uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; };
    setBit(SF_HIDE, cbHideServer->isChecked());
    setBit(SF_DETAILEDDEBUG, cbMsgContent->isChecked());
    setBit(SF_LOGEVENTS, cbLogEvents->isChecked());
    // Has to come after the bits above: with diagnostics off, ticks left in the message content
    // and event log boxes must not count. Both can still be ticked, since the main box only
    // disables them.
    if (!chkDebug->isChecked()) {
        flags &= ~(SF_DEBUGWINDOW | SF_DEBUG | SF_LOGEVENTS | SF_DETAILEDDEBUG);
    } else if (lvl > 20) {
        flags |= SF_DEBUG;
    } else {
        // The reverse of the choice in loadHeader. The blank entry changes neither bit, so both
        // stay as the server sent them.
        switch (cbDebugOutput->currentIndex()) {
        case 0:
            setBit(SF_DEBUG, true);
            setBit(SF_DEBUGWINDOW, false);
            break;
        case 1:
            setBit(SF_DEBUGWINDOW, true);
            setBit(SF_DEBUG, false);
            break;
        case 2:
            flags |= SF_DEBUG | SF_DEBUGWINDOW;
            break;
        default:
            break;
        }
    }
    setBit(SF_PRINTLABELS, chkPrnLabels->isChecked());
    h.ServerFlags = flags;
    // Right is also the result when none of the three buttons is checked.
    h.LogoPosition = rbLogoLeft->isChecked() ? "L" : rbLogoBoth->isChecked() ? "B" : "R";

    // Empty bar-code boxes take their defaults.
    const std::pair<QLineEdit*, const char*> defaults[] = {{ebBCHeight, "-48"}, {ebBCWeight, "400"}, {ebBCWidth, "34"}};
    // Must run before the numbers are parsed, as an empty text is no number. The default is
    // written into the box too, so the user sees what is sent.
    for (const auto& [box, value] : defaults)
        if (box->text().isEmpty())
            box->setText(QString::fromLatin1(value));
    // Pairs each box with its name for the message and with the field it fills, so that the loop
    // below treats the numbers alike. A new numeric field needs just one more line here.
    const struct
    {
        QLineEdit* box;
        const char* label;
        int16_t* field;
    } numbers[] = {
        {ebBCHeight, "Bar code height", &h.BarCodeHeight},
        {ebBCWidth, "Bar code width", &h.BarCodeWidth},
        {ebBCWeight, "Bar code weight", &h.BarCodeWeight},
        {ebMaxClients, "Maximum # clients", &h.MaxClients},
        {ebMaxMsgLength, "Maximum message length", &h.MaxMessageLength},
        {ebReadConstant, "Read timeout constant", &h.ReadConstant},
        {ebReadMultiplier, "Read timeout multiplier", &h.ReadMultiplier},
        {ebWriteConstant, "Write timeout constant", &h.WriteConstant},
        {ebWriteMultiplier, "Write timeout multiplier", &h.WriteMultiplier},
        {ebReadInterval, "Interval timeout", &h.ReadInterval},
        {ebCloseLogAfter, "Close log file after", &h.CloseLogAfter},
    };
    for (const auto& n : numbers) {
        // A value outside the 16-bit range is refused instead of being cut: 40000 would otherwise
        // come out as -25536.
        const std::optional<int16_t> value = parseInt16(utf8(n.box->text()));
        if (!value) {
            refuse(n.box, QStringLiteral("\"") + QString::fromLatin1(n.label) +
                              QStringLiteral("\" must be a whole number from -32768 to 32767."));
            return std::nullopt;
        }
        *n.field = *value;
    }
    if (lvl <= 20) {
        bool ok = false;
        const int lines = ebMaxDebugLines->text().toInt(&ok);
        // toInt accepts a leading plus sign, which is ruled out here explicitly.
        if (!ok || ebMaxDebugLines->text().startsWith(u'+')) {
            refuse(ebMaxDebugLines, QStringLiteral("\"Maximum debug window lines\" must be a whole number."));
            return std::nullopt;
        }
        // A plain int, unlike the table above, and read only up to level 20. Above that the record
        // keeps the field's initial value.
        h.MaxDebugLines = lines;
    }
    // Fewer than 2 clients can be corrected on the spot. With 1 in the box, Yes puts 2 into the
    // record while the box keeps its text; No sets the focus there and stops the update.
    if (h.MaxClients < 2) {
        QPointer<TfrmConfig> self(this);
        QApplication::beep();
        const ui::ModalResult answer = ui::messageBox(
            ui::MessageKind::Confirmation,
            QStringLiteral("\"MaxClients\" contains a value less than the minimum of 2.  Is it ok to change it to "
                           "the minimum value of 2?"),
            {ui::ModalResult::Yes, ui::ModalResult::No}, ui::ModalResult::Yes,
            QStringLiteral("Confirm parameter change"));
        // The question ran an event loop, so the form is tested before the answer leads to a box.
        if (!self)
            return std::nullopt;
        if (answer != ui::ModalResult::Yes) {
            ebMaxClients->setFocus();
            return std::nullopt;
        }
        h.MaxClients = 2;
    }

    // The text counterpart of the number table. Each line carries the field description with the
    // width that limits the text in the record.
    const struct
    {
        QWidget* box;
        QString text;
        const char* label;
        TextField field;
        std::string* target;
        bool digitsOnly;
    } texts[] = {
        {cbLPPort, cbLPPort->currentText(), "Printer serial port", kPrinterPort, &h.PrinterPort, false},
        {ebListenPort, ebListenPort->text(), "Listen on IP port", kListenPort, &h.ListenPort, true},
        {ebBarCodeFont, ebBarCodeFont->text(), "Bar code font", kBarCodeFont, &h.BarCodeFont, false},
        {ebLabelFont, ebLabelFont->text(), "Label font", kLabelFont, &h.LabelFont, false},
        {ebLogEditor, ebLogEditor->text(), "Log Editor", kLogEditor, &h.LogEditor, false},
        {ebLogFile, ebLogFile->text(), "Debug log file", kLogFile, &h.LogFile, false},
        {ebLogoFile, ebLogoFile->text(), "Logo file", kLogoFile, &h.LogoFile, false},
        {ebPortLogDir, ebPortLogDir->text(), "Port log directory", kPortLogDir, &h.PortLogDir, false},
        {ebMinClientBuild, ebMinClientBuild->text(), "Minimum client software build", kMinClientBuild,
         &h.MinClientBuild, false},
    };
    for (const auto& t : texts) {
        // Above level 20 the editor is not part of the settings, so its text is neither checked
        // nor sent.
        if (t.box == ebLogEditor && lvl > 20)
            continue;
        std::string value = utf8(t.text);
        // Converted before the checks, so that the length is measured on the text that is really
        // sent.
        if (t.box == ebLogFile)
            value = logFolderText(value);
        const QString label = QStringLiteral("\"") + QString::fromLatin1(t.label) + QStringLiteral("\"");
        // Looks up the text this box had after loading. The snapshot holds line edits only, so the
        // port combo box is not found and counts as changed each time.
        const auto loaded =
            std::find_if(m_loaded.begin(), m_loaded.end(), [&t](const auto& entry) { return entry.first == t.box; });
        const bool unchanged = loaded != m_loaded.end() && loaded->second == t.text;
        // A text that came from the server and was not edited skips the character check; otherwise
        // an odd value already stored there would block each later update. The length check below
        // still applies to it.
        if (!unchanged && (hasControlCharacter(value) || (t.digitsOnly && !onlyCharacters(value, kDigits)))) {
            refuse(t.box, label + QStringLiteral(" holds characters that are not allowed there."));
            return std::nullopt;
        }
        // One byte of the field's width is not available to the text: a width of 16 holds 15. The
        // size counts UTF-8 bytes, so an accented letter takes two or more.
        if (value.size() > t.field.width - 1) {
            refuse(t.box, label + QStringLiteral(" cannot be longer than ") + QString::number(t.field.width - 1) +
                              QStringLiteral(" bytes."));
            return std::nullopt;
        }
        *t.target = std::move(value);
    }
    return h;
}

// Joins the visible cells of a row with its hidden part into one entry. The row must exist in the
// list; QNParams.at throws if the two have got out of step.
AdminQNEntry TfrmConfig::qnRowEntry(int row) const
{
    const QTreeWidgetItem* item = QNListView->topLevelItem(row);
    const TNonVisibleParams& params = QNParams.at(size_t(row));
    const auto cell = [item](int column) { return utf8(item->text(column)); };
    // A cell that is not a 16-bit number counts as 0 here, without a message.
    const auto number = [&cell](int column) { return parseInt16(cell(column)).value_or(0); };
    AdminQNEntry entry;
    // The flags are rebuilt from the "Yes" and "No" texts written by addQNRow. The primary role is
    // the exception and comes from the hidden part.
    if (upperCase(cell(ColCatchUp)) == "YES")
        entry.Flags |= QNF_CATCHUP;
    if (upperCase(cell(ColSQL)) == "YES")
        entry.Flags |= QNF_ALOG_SQL;
    if (params.AltPrimary)
        entry.Flags |= QNF_ALT_PRIMARY;
    entry.Reconnect = number(ColReconnect);
    entry.Monitor = number(ColMonitor);
    entry.Statistics = number(ColStatistics);
    entry.MaxQDRequests = number(ColMaxQD);
    entry.Name = cell(ColName);
    entry.DNSName = cell(ColDNSName);
    entry.IPPort = cell(ColIPPort);
    entry.ALogPort = cell(ColALogPort);
    entry.Account = cell(ColAccount);
    entry.SQLDatabase = cell(ColSQLDatabase);
    entry.SQLHost = cell(ColSQLHost);
    entry.SQLAccount = cell(ColSQLAccount);
    // The entry now has password copies of its own, which the code that uses it has to overwrite.
    entry.Password = params.Password;
    entry.SQLPassword = params.SQLPassword;
    entry.Command = commandCode(params.Command);
    entry.AltDNS = params.AltDNS;
    entry.AltPort = params.AltPort;
    entry.AltPing = params.AltPing;
    return entry;
}

// Turns both lists into the entries of the update, with each port placed under its Arkelon. An
// empty result means that an error has been shown and nothing should be sent.
std::optional<std::vector<AdminQNEntry>> TfrmConfig::entriesFromRows()
{
    std::vector<AdminQNEntry> entries;
    std::vector<std::string> names;
    for (int row = 0; row < QNListView->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = QNListView->topLevelItem(row);
        // Compared as text, before the entry is built. Two empty cells count as identical as well.
        if (item->text(ColIPPort) == item->text(ColALogPort)) {
            refuse(QNListView, QStringLiteral("The ActLog Port and IP Port cannot have identical values."));
            return std::nullopt;
        }
        AdminQNEntry entry = qnRowEntry(row);
        // Upper case on both sides, so a port assigned to "alpha" belongs to an Arkelon named
        // "ALPHA".
        const std::string name = upperCase(entry.Name);
        // The whole port list is walked for each Arkelon, because it is sorted by the user's
        // choice and says nothing about grouping.
        for (int p = 0; p < SPListView->topLevelItemCount(); ++p) {
            const QTreeWidgetItem* port = SPListView->topLevelItem(p);
            if (upperCase(utf8(port->text(SPColQN))) != name)
                continue;
            AdminPortEntry written;
            written.Port = utf8(port->text(SPColPort));
            written.Description = utf8(port->text(SPColName));
            written.QNName = utf8(port->text(SPColQN));
            // A baud text that is not a number gives 0.
            written.Baud = port->text(SPColBaud).toInt();
            written.AutoStart = port->text(SPColAutoStart).toUpper() == QStringLiteral("YES") ? 1 : 0;
            written.Logging = port->text(SPColLogging).toUpper() == QStringLiteral("YES") ? 1 : 0;
            entry.Ports.push_back(std::move(written));
        }
        // Collected for the check below, in the same upper case used for the comparison above.
        names.push_back(name);
        entries.push_back(std::move(entry));
    }
    // A port whose Arkelon is not listed was attached to no entry above and would silently drop
    // out of the update, so it stops the update instead.
    for (int p = 0; p < SPListView->topLevelItemCount(); ++p)
        if (std::find(names.begin(), names.end(), upperCase(utf8(SPListView->topLevelItem(p)->text(SPColQN)))) ==
            names.end()) {
            refuse(SPListView, QStringLiteral("Some Arkelon assignments in the serial ports list do not exist in the "
                                              "Arkelon list. Please correct this problem before proceeding."));
            return std::nullopt;
        }
    return entries;
}

// Collects, checks, builds and sends the update, and returns true only if it was sent. On false,
// the edits are still pending and the user has been told, except when the main form is missing or
// this form was closed meanwhile.
bool TfrmConfig::SendItOff()
{
    if (!m_main)
        return false;
    QPointer<TfrmConfig> self(this);
    // The header comes first, since its checks may ask the user something and close the whole
    // attempt before the rows are read.
    std::optional<AdminConfigHeader> header = headerFromBoxes();
    if (!header || !self)
        return false;
    std::optional<std::vector<AdminQNEntry>> entries = entriesFromRows();
    if (!entries || !self)
        return false;
    AdminConfig config;
    config.Header = std::move(*header);
    config.Entries = std::move(*entries);
    Bytes update = buildConfigUpdate(config);
    // The update bytes now hold what is needed, so the passwords in these entries are overwritten
    // at once, before the size check can leave the method.
    for (AdminQNEntry& entry : config.Entries) {
        std::fill(entry.Password.begin(), entry.Password.end(), '\0');
        std::fill(entry.SQLPassword.begin(), entry.SQLPassword.end(), '\0');
    }
    // This way out overwrites the buffer too, because the passwords are in it.
    if (update.size() > kConfigMaxSize) {
        std::fill(update.begin(), update.end(), uint8_t(0));
        return refuse(QNListView, QStringLiteral("The configuration is too large to send.  Remove some Arkelon or "
                                                 "serial port definitions."));
    }
    const bool sent = m_main->Send(update, false);
    // Done before the result is looked at, so that it happens whether or not sending worked.
    std::fill(update.begin(), update.end(), uint8_t(0));
    // No box is to blame here, so there is none to focus and the page stays.
    if (!sent)
        return refuse(nullptr, QStringLiteral("The update could not be sent to the HG Server."));
    m_main->setPanelText(2, QStringLiteral("Update request sent to HG Server"));
    // The update is on its way, so nothing is pending any more; the restart flag is left to
    // btnApplyClick.
    TurnOffButtons();
    return true;
}

// A command word is meant for one update. Without this reset the next Apply would start or stop
// the same Arkelon again.
void TfrmConfig::resetCommandWords()
{
    for (TNonVisibleParams& params : QNParams) {
        params.Command = "QNCM_NOTHING";
        params.PasswordChanged = false;
        params.SQLPasswordChanged = false;
    }
}

// Either restores a backup or sends the edited configuration, never both: the tick in the restore
// box decides, and edits in the other boxes are not sent with a restore.
void TfrmConfig::btnApplyClick()
{
    if (!m_main)
        return;
    QPointer<TfrmConfig> self(this);
    if (cbRestoreReg->isChecked()) {
        const bool one = cbBackup1->isChecked();
        const bool two = cbBackup2->isChecked();
        // Equal means none or both are ticked; a restore needs exactly one.
        if (one == two) {
            ui::messageBox(ui::MessageKind::Information, QStringLiteral("You must select a file to restore."));
            return;
        }
        QCheckBox* chosen = one ? cbBackup1 : cbBackup2;
        const ui::ModalResult answer = ui::messageBox(
            ui::MessageKind::Confirmation,
            QStringLiteral("Are you sure you want RESTORE the REMOTE HGServer registry entries from the following "
                           "file?\n\n") +
                QString(26, u' ') + u'"' + chosen->text() + u'"',
            {ui::ModalResult::Yes, ui::ModalResult::No});
        if (!self)
            return;
        if (answer == ui::ModalResult::Yes) {
            // The request carries the number of the backup, 1 or 2.
            m_main->Send(restoreRequest(one ? 1 : 2), false);
            m_main->setPanelText(2, QStringLiteral("Restore request sent to HG Server"));
            TurnOffButtons();
        } else {
            // After No, the restore choice is taken back, so that the next Apply sends the
            // configuration instead of asking about the restore again.
            cbRestoreReg->setEnabled(true);
            cbRestoreReg->setChecked(false);
            cbBackup1->setEnabled(false);
            cbBackup2->setEnabled(false);
        }
        return;
    }
    QString question = QStringLiteral("This action will result in the updating of the remote registry for Helmgate "
                                      "Server.  Are you sure you want to UPDATE the currently running remote system "
                                      "and SAVE these changes in the remote system Registry?");
    // Says so before the user decides, because the server keeps working with the old values of
    // these settings until it restarts.
    if (m_main->RestartNeeded)
        question += QStringLiteral("\r\rWARNING: Some parameters that you changed require you to restart the HG "
                                   "Server");
    const ui::ModalResult answer =
        ui::messageBox(ui::MessageKind::Confirmation, question, {ui::ModalResult::Ok, ui::ModalResult::Cancel});
    // The guarded pointer is tested first, as the question may have outlived the form.
    if (!self || answer != ui::ModalResult::Ok)
        return;
    // Nothing sent leaves the edits pending as they are, command words and restart warning included.
    if (!SendItOff() || !self)
        return;
    // Reached only after a successful send, so a failure leaves the warning and the command words
    // for the next attempt.
    m_main->ChangesPending = false;
    m_main->RestartNeeded = false;
    TurnOffButtons();
    resetCommandWords();
    // Waits half a second before asking for the new state, which gives the server time to take the
    // update in. With the form as context, the timer does not fire if the form has been destroyed.
    QTimer::singleShot(500, this, [this] { ui::guarded(this, [this] { btnRefreshStatsClick(); }); });
}

// Goes back to the kept server reply by reading its bytes again and loading them in full, so each
// edit is discarded at once and not step by step. LoadConfig switches the pending state off.
void TfrmConfig::btnUndoClick()
{
    if (UndoCopy.empty()) {
        ui::messageBox(ui::MessageKind::Information, QStringLiteral("There is no undo buffer."), {ui::ModalResult::Ok},
                       ui::ModalResult::Ok, QStringLiteral("Undo failed"));
    } else if (const std::optional<AdminConfig> config = readConfigReply(UndoCopy)) {
        LoadConfig(*config, false);
        if (m_main)
            m_main->RestartNeeded = false;
    }
    // Runs whichever way the undo went, even without an undo buffer.
    ResetRestoreChoices();
}

void TfrmConfig::ResetRestoreChoices()
{
    // setChecked does not run cbRestoreRegClick, so the two backup boxes have to be shut here.
    // Their own ticks stay.
    cbRestoreReg->setChecked(false);
    cbBackup1->setEnabled(false);
    cbBackup2->setEnabled(false);
}

// Asks for statistics, the client list and the icons. It only sends the requests; the display
// changes when the replies come in.
void TfrmConfig::btnRefreshStatsClick()
{
    if (!m_main)
        return;
    m_main->RequestStats();
    RequestClients();
    m_main->RequestIconRefresh();
}

void TfrmConfig::RequestClients()
{
    if (m_main)
        m_main->Send(clientListRequest(), true);
}

void TfrmConfig::cbRestoreRegClick()
{
    TurnOnButtons();
    const bool on = cbRestoreReg->isChecked();
    // A box opens if restoring is ticked and its backup exists, which is read from the text that
    // loadBackups gave it.
    cbBackup1->setEnabled(on && cbBackup1->text() != QStringLiteral("Not available"));
    cbBackup2->setEnabled(on && cbBackup2->text() != QStringLiteral("Not available"));
}

void TfrmConfig::btnRestartClick()
{
    if (!m_main)
        return;
    const QString host = qt(ServerHostName);
    // The count includes the user of this form, so below 2 nobody else is connected and the
    // question is short. With 3 it says that three users are still active.
    const QString question = m_main->ClientCount < 2
                                 ? QStringLiteral(" Restart HG Server ") + host + QStringLiteral("?")
                                 : QStringLiteral("There are ") + QString::number(m_main->ClientCount) +
                                       QStringLiteral(" users still active (including you). \r Restart HG Server ") +
                                       host + QStringLiteral(" anyway?");
    QPointer<TfrmConfig> self(this);
    if (!m_main->ConfirmBox(question) || !self)
        return;
    // No second restart and no refresh while the server goes down. The pending state is dropped
    // with the restart.
    btnRestart->setEnabled(false);
    btnRefreshDisplay->setEnabled(false);
    TurnOffButtons();
    m_main->RequestRestart();
}

// Puts back the font and the three sizes that are also used for unset values. TurnOnButtons is
// called as well, since a text that stays the same emits no signal.
void TfrmConfig::btnBCDefaultsClick()
{
    ebBarCodeFont->setText(QStringLiteral("3 of 9 barcode"));
    ebBCHeight->setText(QStringLiteral("-48"));
    ebBCWeight->setText(QStringLiteral("400"));
    ebBCWidth->setText(QStringLiteral("34"));
    TurnOnButtons();
}

// Each text that really changes also sets RestartNeeded through its signal; the final call only
// makes sure that Apply is on.
void TfrmConfig::btnTimeoutDefaultClick()
{
    ebReadInterval->setText(QStringLiteral("0"));
    ebReadConstant->setText(QStringLiteral("1"));
    ebReadMultiplier->setText(QStringLiteral("0"));
    ebWriteConstant->setText(QStringLiteral("1"));
    ebWriteMultiplier->setText(QStringLiteral("0"));
    TurnOnButtons();
}

// Lets the user choose a path and writes it into the box in absolute form. With folder set, the
// path passes through logFolderText first. A cancelled choice or a closed form gives false and
// changes nothing.
bool TfrmConfig::browseInto(QLineEdit* box, const ui::FileRequest& request, bool folder)
{
    QPointer<TfrmConfig> self(this);
    const std::optional<QString> chosen = ui::chooseFile(this, request);
    if (!self || !chosen)
        return false;
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    box->setText(folder ? qt(logFolderText(utf8(path))) : path);
    TurnOnButtons();
    return true;
}

void TfrmConfig::btnEditorNameBrowseClick()
{
    // The chooser starts in the folder of the current editor. Above level 20 there is no editor
    // setting, so nothing happens.
    if (level() <= 20)
        browseInto(ebLogEditor, ui::programFileRequest(QFileInfo(ebLogEditor->text()).path()), false);
}

void TfrmConfig::btnLogfileBrowseClick()
{
    ui::FileRequest request;
    request.folder = ebLogFile->text();
    // Above level 20 the box holds a directory, which is chosen as such and can serve as the
    // starting folder unchanged.
    if (level() > 20) {
        request.kind = ui::FileRequest::Kind::Directory;
        browseInto(ebLogFile, request, true);
        return;
    }
    // Up to level 20 the box holds a file, so its folder is cut out: "/var/log/hg.log" starts the
    // chooser in "/var/log".
    request.folder = QFileInfo(ebLogFile->text()).path();
    request.filter = QStringLiteral("Any file|*.*|Log Files|*.log");
    browseInto(ebLogFile, request, false);
}

void TfrmConfig::btnLogoBrowseClick()
{
    ui::FileRequest request;
    request.folder = QFileInfo(ebLogoFile->text()).path();
    request.filter = QStringLiteral("Bitmaps|*.bmp|All Files|*.*");
    browseInto(ebLogoFile, request, false);
}

void TfrmConfig::btnSPLogBrowseClick()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Directory;
    // Starts at the root whatever the box holds. The new text then also raises the restart warning
    // through the box's signal.
    request.folder = QStringLiteral("/");
    QPointer<TfrmConfig> self(this);
    const std::optional<QString> chosen = ui::chooseFile(this, request);
    if (!self || !chosen)
        return;
    ebPortLogDir->setText(QFileInfo(*chosen).absoluteFilePath());
    TurnOnButtons();
}

// --- call-home settings ---------------------------------------------------------------------------------------

void TfrmConfig::btnCallHomeClick()
{
    if (!m_main)
        return;
    QPointer<TfrmConfig> self(this);
    TfrmCallHome dialog(this, m_main);
    m_main->CenterOver(m_main, &dialog);
    // Filled before it is shown, because the dialog resets its change flag on showing. If no
    // settings have been read yet, it starts with an empty record.
    dialog.fill(CallHome.value_or(AdminCallHome{}));
    const ui::ModalResult result = m_main->ShowModalForm(dialog);
    // The settings are sent only after Ok with a change; the form and the main form are both
    // tested again, since the modal dialog ran an event loop.
    if (!self || !m_main || result != ui::ModalResult::Ok || !dialog.changed())
        return;
    const AdminCallHome sent = dialog.settings();
    m_main->Send(callHomeUpdateRequest(sent), false);
    // The kept copy is what was sent until the read reply replaces it: a lost reply must not show a disabled
    // setting as enabled, nor switch call-home off with the next configuration update.
    keepCallHome(sent);
    // Asks the server for what it really stored; UpdateCallHome then replaces the kept copy with
    // it.
    m_main->RequestCallHome();
}

// Changes the kept settings and the switch bit in ServerFlags together. headerFromBoxes starts
// from these flags, so a stale bit would go out with the next configuration update.
void TfrmConfig::keepCallHome(const AdminCallHome& settings)
{
    CallHome = settings;
    // The update replaces the server's flags: the copy must carry the call-home switch as the server has it now.
    ServerFlags = CallHome->Enabled ? ServerFlags | SF_CALLHOME : ServerFlags & ~SF_CALLHOME;
}

void TfrmConfig::UpdateCallHome(std::span<const uint8_t> record)
{
    // Used for the server's reply, so that it takes the same path as the settings kept after
    // sending.
    keepCallHome(readCallHome(record));
}

// --- printing ---------------------------------------------------------------------------------------------------

void TfrmConfig::PrintWindow(QPrinter& printer, const QString& serverAddress)
{
    // The labels get the current date and the server address and become visible just for the
    // picture.
    lblPrintDate->setText(QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    lblPrintServer->setText(serverAddress);
    lblPrintDate->show();
    lblPrintServer->show();
    const QPixmap picture = grab();
    // Hidden again before the printer is started, so that the early return below cannot leave them
    // on the form.
    lblPrintDate->hide();
    lblPrintServer->hide();
    QPainter painter;
    // begin fails if the printer cannot be opened; the method then ends without printing.
    if (!painter.begin(&printer))
        return;
    const QRect page = painter.viewport();
    // Fits the picture to the page without distorting it. A picture of 1000 by 500 on a page of
    // 800 by 1200 becomes 800 by 400 and is drawn from the top left corner.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
    painter.end();
}

} // namespace hgadmin
