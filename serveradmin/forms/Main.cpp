/*
 * Runs the plug-in's main form inside a host window and carries its conversation with the server.
 * RunPlugin creates the form, hands the host its callbacks and asks for the connection; the
 * start-up timer and connection status 3 together decide when the first configuration request goes
 * out. Replies enter through ClientReceive and are routed by their first byte. A refused request
 * leads through a list of names and a sign-on form back to a new configuration request. Message
 * boxes and modal forms share one depth count, which holds back the closing of the form until the
 * last of them has returned.
 */
#include "serveradmin/forms/Main.h"

#include "serveradmin/forms/Config.h"
#include "serveradmin/forms/Signon.h"
#include "serveradmin/records/AdminRequests.h"

#include "platform/Registry.h"
#include "shell/shared/HGAbout.h"
#include "ui/DialogService.h"
#include "ui/ExceptionRoute.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <unistd.h>

namespace hgadmin {

namespace {

// Counts the live forms, because they share s_applicationHandle; the destructor of the last one
// clears it.
int s_instanceCount = 0;
QPointer<QWidget> s_applicationHandle;

ui::Screen& screenObject()
{
    return ui::Screen::instance();
}

constexpr const char* kSystemsKey = "Software\\Quorvane\\HG\\Systems\\";

QIcon colouredIcon(const QColor& colour)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(picture);
}

std::string workstationName()
{
    // The zeroed buffer and the length of 255 leave a terminating null in place even when the host
    // name fills the space.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

//! The folder of the module path, with its last separator.
std::string moduleFolder(const std::string& modulePath)
{
    // Accepts both kinds of separator: "/opt/hg/x.so" gives "/opt/hg/". A path without a separator
    // gives an empty folder, so a file name appended to it stays relative.
    const size_t slash = modulePath.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
}

} // namespace

//! Status-bar panel 1: the pending-changes icon while changes are pending.
class TStatusIconPanel : public QWidget
{
public:
    explicit TStatusIconPanel(TfrmMain* main) : QWidget(main), m_main(main) { setFixedWidth(25); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().button());
        // Index 8 is the last of the nine icons buildControls makes, the blue one; the size check
        // covers a paint with fewer icons.
        if (m_main->PendingIcon && m_main->StatusImages.size() > 8)
            m_main->StatusImages[8].paint(&painter, QRect(0, 0, 16, 16));
    }

private:
    TfrmMain* m_main;
};

TfrmMain::TfrmMain(QWidget* hostWindow, hgshared::THGInterface*& intf, platform::Registry& registry)
    : ui::TForm(hostWindow, ui::FormKind::Child), HostWindow(hostWindow), m_intf(intf), m_registry(registry)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("HGAdmin"));
    ++s_instanceCount;
    // The controls must exist before setPanelText, which writes to the labels made here.
    buildControls();
    buildMenu();
    // Form creation.
    setPanelText(0, {});
    // Stays set until testServerLevel sees the first readable configuration. Until then a status
    // of -5 or a refusing status record ends the plug-in.
    AwaitingFirstReply = true;
    m_configLoads.clear();
}

TfrmMain::~TfrmMain()
{
    if (--s_instanceCount == 0)
        s_applicationHandle = nullptr;
}

void TfrmMain::buildControls()
{
    const std::array<QColor, 9> colours{
        Qt::green, Qt::yellow, QColor(255, 165, 0), Qt::red, Qt::cyan, Qt::magenta, Qt::white, Qt::gray, Qt::blue};
    // The order matters, since icons are picked by index.
    for (const QColor& colour : colours)
        StatusImages.push_back(colouredIcon(colour));

    pnlToolBar = new QFrame(this);
    pnlToolBar->setObjectName(QStringLiteral("pnlToolBar"));
    auto* tools = new QHBoxLayout(pnlToolBar);
    tools->setContentsMargins(2, 2, 2, 2);
    pageButtons = new QButtonGroup(this);
    pageButtons->setExclusive(true);
    const auto pageButton = [&](const char* name, const char* caption) {
        auto* button = new QToolButton(pnlToolBar);
        // The page name is stored in the object name behind "btn". btnPageSelectClick cuts it out
        // again and miPageSelectClick searches for it, so the prefix and the names must agree with
        // the menu items and the pages.
        button->setObjectName(QString::fromLatin1("btn") + QString::fromLatin1(name));
        button->setText(QString::fromLatin1(caption));
        button->setCheckable(true);
        pageButtons->addButton(button);
        tools->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, button] { ui::guarded(this, [this, button] { btnPageSelectClick(button); }); });
        return button;
    };
    btnHGServer = pageButton("HGServer", "HG Server");
    btnArkelons = pageButton("Arkelons", "Arkelons");
    btnSerialPorts = pageButton("SerialPorts", "Serial Ports");
    btnClients = pageButton("Clients", "Clients");
    btnPerformance = pageButton("Performance", "Performance ");
    btnDiagnostics = pageButton("Diagnostics", "Diagnostics");
    btnHGServer->setChecked(true);
    btnPrint = new QToolButton(pnlToolBar);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setText(QStringLiteral("Print"));
    btnPrint->setToolTip(QStringLiteral("Print page"));
    // The mode entered by btnContextHelpClick shows the What's This text and not the tool tip, so
    // the hint is set for both.
    btnPrint->setWhatsThis(btnPrint->toolTip());
    btnContextHelp = new QToolButton(pnlToolBar);
    btnContextHelp->setObjectName(QStringLiteral("btnContextHelp"));
    btnContextHelp->setText(QStringLiteral("?"));
    tools->addWidget(btnPrint);
    tools->addWidget(btnContextHelp);
    tools->addStretch();
    connect(btnPrint, &QToolButton::clicked, this, [this] { ui::guarded(this, [this] { btnPrintClick(); }); });
    connect(btnContextHelp, &QToolButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnContextHelpClick(); }); });

    pnlClient = new QFrame(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    pnlClient->setFrameShape(QFrame::Panel);
    pnlClient->setFrameShadow(QFrame::Sunken);
    // The frame paints its own Window colour only with this on; without it the teal set below
    // would not show.
    pnlClient->setAutoFillBackground(true);
    QPalette teal = pnlClient->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    pnlClient->setPalette(teal);
    auto* client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    SplashGraphic = new QToolButton(pnlClient);
    SplashGraphic->setObjectName(QStringLiteral("SplashGraphic"));
    SplashGraphic->setText(QStringLiteral("HGAdmin"));
    SplashGraphic->setAutoRaise(true);
    client->addWidget(SplashGraphic, 0, Qt::AlignCenter);
    connect(SplashGraphic, &QToolButton::clicked, this,
            [this] { ui::guarded(this, [this] { SplashGraphicClick(); }); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    m_panels[0] = new QLabel(StatusBar1);
    m_panels[0]->setFixedWidth(334);
    m_panels[0]->setAlignment(Qt::AlignCenter);
    m_iconPanel = new TStatusIconPanel(this);
    // Panel 1 is the icon widget and has no label; panelText and setPanelText test for this null.
    m_panels[1] = nullptr;
    m_panels[2] = new QLabel(StatusBar1);
    m_panels[2]->setFixedWidth(300);
    m_panels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar1->addWidget(m_panels[0]);
    StatusBar1->addWidget(m_iconPanel);
    StatusBar1->addWidget(m_panels[2]);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlToolBar);
    layout->addWidget(pnlClient, 1);
    layout->addWidget(StatusBar1);

    Timer1 = new ui::TTimer(this);
    // Start-up waits three seconds unless the splash button is pressed first. Timer1Timer turns
    // the timer off, so it fires once.
    Timer1->setInterval(3000);
    connect(Timer1, &ui::TTimer::fired, this, [this] { ui::guarded(this, [this] { Timer1Timer(); }); });
    Timer1->setEnabled(true);
}

void TfrmMain::buildMenu()
{
    MainMenu1 = new QMenu(this);
    const auto topItem = [&](const QString& caption) {
        auto* menu = new QMenu(caption, MainMenu1);
        MainMenu1->addMenu(menu);
        return menu;
    };
    const auto pageItem = [&](QMenu* menu, const char* page, const QString& caption) {
        QAction* item = menu->addAction(caption);
        // The name behind "mi" must match that of a toolbar button, because the menu item works by
        // finding that button.
        item->setObjectName(QString::fromLatin1("mi") + QString::fromLatin1(page));
        connect(item, &QAction::triggered, this,
                [this, item] { ui::guarded(this, [this, item] { miPageSelectClick(item); }); });
        return item;
    };
    QMenu* configure = topItem(QStringLiteral("&Configure"));
    tmiConfigure = configure->menuAction();
    miHGServer = pageItem(configure, "HGServer", QStringLiteral("HG Server..."));
    miArkelons = pageItem(configure, "Arkelons", QStringLiteral("Arkelon Systems..."));
    miSerialPorts = pageItem(configure, "SerialPorts", QStringLiteral("Serial Ports..."));
    miDiagnostics = pageItem(configure, "Diagnostics", QStringLiteral("Diagnostics..."));
    QMenu* statistics = topItem(QStringLiteral("&Statistics"));
    tmiStatistics = statistics->menuAction();
    miClients = pageItem(statistics, "Clients", QStringLiteral("&Clients"));
    miPerformance = pageItem(statistics, "Performance", QStringLiteral("&Performance"));
    // Both menus stay disabled until startUp calls EnableCommands(true).
    tmiConfigure->setEnabled(false);
    tmiStatistics->setEnabled(false);
    QMenu* help = topItem(QStringLiteral("Help"));
    QMenu* hgadmin = help->addMenu(QStringLiteral("HGAdmin"));
    miAbout = hgadmin->addAction(QStringLiteral("About HGAdmin..."));
    connect(miAbout, &QAction::triggered, this, [this] { ui::guarded(this, [this] { miAboutClick(); }); });
}

QString TfrmMain::panelText(int panel) const
{
    // A panel number outside the array throws from at(); a panel without a label reads as empty
    // text.
    return m_panels.at(size_t(panel)) ? m_panels.at(size_t(panel))->text() : QString();
}

void TfrmMain::setPanelText(int panel, const QString& text)
{
    if (QLabel* label = m_panels.at(size_t(panel)))
        label->setText(text);
}

// --- entry ------------------------------------------------------------------------------------------------------

TfrmMain* RunPlugin(QWidget* parentWnd, hgshared::THGInterface*& intf, platform::Registry& registry)
{
    // Every path returns the form, also after a failure. In that case Ending has already been
    // called and the host window's close is at most queued, so the caller still receives a valid
    // pointer.
    auto* form = new TfrmMain(parentWnd, intf, registry);
    form->setFocusPolicy(Qt::TabFocus);
    intf->MainForm = form;
    s_applicationHandle = intf->AppHandle;
    intf->MainMenu = form->MainMenu1;
    // The callbacks live in the host's interface and can outlive the form. The guarded pointer
    // becomes null when the form is deleted, and a late call then does nothing.
    QPointer<TfrmMain> target(form);
    // Both callbacks are in place before NetConnect, so a status or record that follows the
    // request at once finds its handler.
    intf->OnStatus = [target](uint32_t netId, int32_t status) {
        if (target)
            ui::guarded(target, [&] { target->ClientStatus(netId, status); });
    };
    intf->OnReceive = [target](uint32_t netId, int32_t size, const char* data) {
        if (target)
            ui::guarded(target, [&] { target->ClientReceive(netId, size, data); });
    };
    // A handler of the instance that fails ends the instance, after saying why.
    ui::setExceptionHandler(form, [target](QObject*, std::exception_ptr error) {
        // Once the form is ending, further failures are passed over, so one fault does not bring
        // up a row of boxes.
        if (!target || target->ending())
            return;
        target->ErrorBox(QStringLiteral("Fatal Error: ") + QString::fromStdString(ui::describeException(error)));
        // The box runs an event loop in which the form can be deleted, hence the second test.
        if (target)
            target->Ending();
    });

    if (intf->SystemName.empty()) {
        form->ErrorBox(QStringLiteral("This HGAdmin shortcut is not properly configured.\nThis shortcut requires a "
                                      "system name.\n\nHGAdmin will now end."));
        form->Ending();
        return form;
    }
    // The settings of each system sit in a subkey with its name; system "Main" is read from the
    // Systems key's subkey "Main".
    const std::string key = kSystemsKey + intf->SystemName;
    form->ServerAddress = registry.readString(key, "ServerAddress").valueOr(std::string());
    if (form->ServerAddress.empty()) {
        form->ErrorBox(QStringLiteral("The \"ServerAddress\" value in the \"\\Software\\Quorvane\\HG\\Systems\\") +
                       QString::fromStdString(intf->SystemName) +
                       QStringLiteral("\" subkey in the system registry could not be found or it is invalid."));
        form->Ending();
        return form;
    }
    const int32_t netId = intf->NetConnect(form, form->ServerAddress);
    form->LocalHostName = workstationName();
    form->HelpFile = moduleFolder(intf->ModulePath) + "hgadmin.hlp";
    if (netId <= 0) {
        // A connection that could not even be asked for fails as one that failed.
        form->ClientStatus(0, -5);
        return form;
    }
    // Send takes 0 as "not connected", so requests are refused until this line has run.
    form->NetId = uint16_t(netId);
    return form;
}

// Marks the form as ending and queues the close of the host window once. It can be called
// repeatedly: while a modal call is open it only sets the state, and the code that brings
// m_modalDepth back to 0 calls it again.
void TfrmMain::Ending()
{
    screenObject().setCursor(ui::Cursor::Default);
    if (hgshared::THGInterface* intf = Intf())
        intf->CloseNoAsk = true;
    m_ending = true;
    if (m_signonForm)
        m_signonForm->setModalResult(ui::ModalResult::Cancel);
    // The host frees this form when it handles the close: ask for it only once no modal call of the plug-in is
    // on the stack, so that none returns into a freed form.
    if (m_modalDepth > 0 || m_closePosted || !HostWindow)
        return;
    m_closePosted = true;
    // Queued, so the close runs from the event loop after the present handler has returned; a
    // direct call could free the form under its own methods.
    QMetaObject::invokeMethod(HostWindow.data(), "close", Qt::QueuedConnection);
}

// Shows a form modally and counts it in m_modalDepth. It answers Cancel when the main form is
// ending or was deleted meanwhile, so a caller acts on another result only while the form is still
// in use.
ui::ModalResult TfrmMain::ShowModalForm(ui::TForm& form)
{
    if (m_ending)
        return ui::ModalResult::Cancel;
    QPointer<TfrmMain> self(this);
    ++m_modalDepth;
    const ui::ModalResult result = form.ShowModal();
    // The modal loop can delete this form; its members must not be touched before this test.
    if (!self)
        return ui::ModalResult::Cancel;
    // Completes an Ending that was held back. If an error box opens over the About box, the depth
    // goes to 2; an Ending asked for there waits through 1 and posts the close at 0.
    if (--m_modalDepth == 0 && m_ending)
        Ending();
    return m_ending ? ui::ModalResult::Cancel : result;
}

void TfrmMain::FormShow()
{
    ClientCount = 0;
    // The hourglass stays until a status or a reply restores the cursor.
    screenObject().setCursor(ui::Cursor::HourGlass);
    PendingIcon = false;
    RestartNeeded = false;
    EnableCommands(false);
}

void TfrmMain::FormClose(ui::CloseAction& action)
{
    // A form that never got a connection has nothing to disconnect.
    if (hgshared::THGInterface* intf = Intf(); intf && NetId > 0)
        intf->NetDisconnect(NetId);
    // From here on Send returns false, so a request made during the close goes nowhere.
    NetId = 0;
    action = ui::CloseAction::Free;
}

void TfrmMain::restoreCursor()
{
    screenObject().setCursor(ui::Cursor::Default);
}

// --- boxes ------------------------------------------------------------------------------------------------------

void TfrmMain::ErrorBox(const QString& text)
{
    // An hourglass left by a waiting request would otherwise stay over the box.
    restoreCursor();
    QApplication::beep();
    QPointer<TfrmMain> self(this);
    ++m_modalDepth;
    ui::messageBox(ui::MessageKind::Error, text);
    // The test of self comes first and short-circuits: the count belongs to the form and must not
    // be decremented after its deletion.
    if (self && --m_modalDepth == 0 && m_ending)
        Ending();
}

bool TfrmMain::ConfirmBox(const QString& text)
{
    restoreCursor();
    QApplication::beep();
    QPointer<TfrmMain> self(this);
    ++m_modalDepth;
    const ui::ModalResult answer =
        ui::messageBox(ui::MessageKind::Confirmation, text, {ui::ModalResult::Ok, ui::ModalResult::Cancel},
                       ui::ModalResult::Cancel, QStringLiteral("Confirm"));
    if (self && --m_modalDepth == 0 && m_ending)
        Ending();
    // Everything but Cancel counts as consent.
    return answer != ui::ModalResult::Cancel;
}

void TfrmMain::CenterOver(QWidget* control, QWidget* dialog)
{
    if (!control || !dialog)
        return;
    // Works in screen coordinates, since the two widgets may have different parents. A centre at
    // (500, 400) puts a 300 by 200 dialog's corner at (350, 300).
    const QPoint centre = control->mapToGlobal(control->rect().center());
    dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
}

// Switches the toolbar's widgets, Print and help included, and the two page menus together. The
// menu state is also reported to the host, provided it has set SetMenuItemState.
void TfrmMain::EnableCommands(bool flag)
{
    for (QWidget* control : pnlToolBar->findChildren<QWidget*>())
        control->setEnabled(flag);
    hgshared::THGInterface* intf = Intf();
    for (QAction* item : {tmiConfigure, tmiStatistics}) {
        item->setEnabled(flag);
        item->setVisible(flag);
        if (intf && intf->SetMenuItemState) {
            intf->SetMenuItemState(item, hgshared::MenuItemEnabled, flag);
            intf->SetMenuItemState(item, hgshared::MenuItemVisible, flag);
        }
    }
}

// --- connection -------------------------------------------------------------------------------------------------

void TfrmMain::ClientStatus(uint32_t, int32_t status)
{
    // Only the low 16 bits count, read as signed: 65531 is -5. The connection number is not looked
    // at.
    switch (int16_t(status)) {
    case -5:
        setPanelText(0, {});
        // Before the first configuration, status -5 means the connection never became usable and
        // the plug-in ends. Later the same status is only reported and the form stays open.
        if (AwaitingFirstReply) {
            ErrorBox(QStringLiteral("Aborting: Incorrect IP address or port, or HG Server is not active."));
            Ending();
        } else {
            ErrorBox(QStringLiteral("The HG Server has terminated this connection."));
        }
        break;
    case 3: {
        // The address is expected as "host,port" and the part before the comma is shown; without a
        // comma nothing follows the caption.
        const size_t comma = ServerAddress.find(',');
        setPanelText(
            0, QStringLiteral("Connected to HG Server:  ") +
                   QString::fromStdString(comma == std::string::npos ? std::string() : ServerAddress.substr(0, comma)));
        // A repeated status 3 keeps the existing window and its contents.
        if (!frmConfig)
            createConfigWindow();
        // The timer or the splash button came before the connection and left start-up to this
        // point. The flag is cleared first, so another status 3 does not start up again.
        if (m_startPending) {
            m_startPending = false;
            startUp();
        }
        break;
    }
    case 10:
        setPanelText(0, {});
        ErrorBox(QStringLiteral("The HG server has terminated the connection."));
        break;
    default:
        break;
    }
    restoreCursor();
}

void TfrmMain::createConfigWindow()
{
    frmConfig = new TfrmConfig(pnlClient);
    // Shares the panel's layout with the splash button, which startUp hides.
    pnlClient->layout()->addWidget(frmConfig);
    frmConfig->Attach(this);
    frmConfig->TurnOffButtons();
    if (hgshared::THGInterface* intf = Intf(); intf && intf->AddWorkingWindow)
        intf->AddWorkingWindow(frmConfig);
}

void TfrmMain::ClientReceive(uint32_t, int32_t length, const char* buffer)
{
    // The reads of record[0] further on depend on this length check. Records that arrive after
    // Ending are dropped.
    if (length <= 0 || !buffer || m_ending)
        return;
    // The span only views the host's buffer and ends with this call; what is needed later must be
    // copied.
    const std::span<const uint8_t> record(reinterpret_cast<const uint8_t*>(buffer), size_t(length));
    // Records of the console protocol are handled here; only administration records date panel 2.
    switch (record[0]) {
    case MT_STATUS:
        handleStatusRecord(record);
        restoreCursor();
        return;
    case MT_SIGNON:
        handleSignonReply(record);
        return;
    case MT_QNLIST:
        handleQNList(record);
        return;
    case MT_PUSH:
        return;
    default:
        dispatchAdminRecord(record);
    }
}

void TfrmMain::handleStatusRecord(std::span<const uint8_t> record)
{
    const StatusRecord status = readStatus(record);
    // Begins the sign-on: the refusal text is kept for the form and the list of names is
    // requested, as the user must choose one. m_signonUnderWay stays set until the server accepts
    // a sign-on.
    if (status.Code == SC_NOT_AUTHORISED) {
        if (m_signonUnderWay)
            return; // the sign-on under way answers it
        m_signonUnderWay = true;
        m_refusalText = status.Text;
        m_configLoads.clear(); // the refused requests get no replies
        Send(qnListRequest(), true);
        return;
    }
    // After the first configuration other status codes pass without a message. Before it they end
    // the plug-in, except for SC_QN_DISCONNECTED.
    if (AwaitingFirstReply && status.Code != SC_QN_DISCONNECTED) {
        // A server that answers the first request with anything else will never send the configuration.
        ErrorBox(QString::fromStdString(status.Text.empty() ? "The HG Server refused the request (status " +
                                                                  std::to_string(status.Code) + ")."
                                                            : status.Text));
        Ending();
    }
}

void TfrmMain::handleQNList(std::span<const uint8_t> record)
{
    restoreCursor();
    // A list is used only during a sign-on and while no form is open, so a second list cannot
    // change the names under the user.
    if (!m_signonUnderWay || m_signonForm)
        return;
    m_qnNames = readQNListNames(record);
    // The form is modal: show it once the shell has taken back the buffer of this handler.
    QTimer::singleShot(0, this, [this] { ui::guarded(this, [this] { showSignonForm(); }); });
}

void TfrmMain::showSignonForm()
{
    // This is reached from the list of names and again after a refused sign-on; the test prevents
    // a second form and one that opens during the ending.
    if (m_ending || m_signonForm)
        return;
    const QString withoutSignon = QStringLiteral(
        "\n\nWithout a sign-on this workstation must be listed in the HG Server's AdminHosts value.\n\nHGAdmin will "
        "now end.");
    if (m_qnNames.empty()) {
        ErrorBox(QStringLiteral("The HG Server requires a sign-on and reports no Arkelon system to sign on to.") +
                 withoutSignon);
        Ending();
        return;
    }
    auto form = std::make_unique<TfrmSignon>(this, m_refusalText, m_qnNames);
    // Ending cancels the open form through this pointer.
    m_signonForm = form.get();
    CenterOver(this, form.get());
    QPointer<TfrmMain> self(this);
    const ui::ModalResult result = ShowModalForm(*form);
    if (!self)
        return;
    if (result != ui::ModalResult::Ok) {
        form->wipePassword();
        form.reset();
        // When Ending itself cancelled the form, the message and the second Ending are left out.
        if (!m_ending) {
            ErrorBox(QStringLiteral("The sign-on was cancelled.") + withoutSignon);
            Ending();
        }
        return;
    }
    // Blanks around the account name are removed, while the password goes out exactly as typed.
    Bytes signon = signonRequest(form->edtAccount->text().trimmed().toStdString(),
                                 form->edtPassword->text().toStdString(), form->cbQNName->currentText().toStdString());
    // The request now holds what it needs, so the password is wiped from the form before anything
    // else happens.
    form->wipePassword();
    m_signonQN = form->cbQNName->currentText().toStdString();
    form.reset();
    Send(signon, true);
    // Overwrites bytes 17 to 49 of the local request, 33 in all, whether or not the sending
    // succeeded. The record must be at least 50 bytes long.
    std::fill(signon.begin() + 17, signon.begin() + 50, uint8_t(0));
}

void TfrmMain::handleSignonReply(std::span<const uint8_t> record)
{
    restoreCursor();
    if (!m_signonUnderWay)
        return;
    const std::optional<uint8_t> result = readSignonResult(record);
    // A reply that cannot be read gives an empty optional, which equals no code and is therefore
    // treated as a refusal.
    if (result == SIGNON_OK) {
        m_signonUnderWay = false;
        // The first configuration request was refused and its entry cleared, so both the entry and
        // the request are made anew.
        m_configLoads.push_back(false);
        Send(configRequest(), true);
        return;
    }
    // The boxes are modal, so they wait until the handler has returned. The result is captured by
    // value because the record is gone by then, and with the form as context the call lapses if
    // the form is deleted.
    QTimer::singleShot(0, this, [this, result] {
        if (m_ending)
            return;
        ErrorBox(result == SIGNON_QNDOWN
                     ? QStringLiteral("The Arkelon system ") + QString::fromStdString(m_signonQN) +
                           QStringLiteral(" is not available for the sign-on.  Please choose another.")
                     : QStringLiteral("The HG Server refused the sign-on."));
        showSignonForm();
    });
}

// Judges the server by the level in its first configuration: above 2 the controls for older
// servers are hidden, exactly 2 is accepted as it is, and below 2 ends the plug-in. False tells
// the caller not to load the configuration.
bool TfrmMain::testServerLevel(int8_t level)
{
    AwaitingFirstReply = false;
    ServerLevel = level;
    if (level > 2) {
        if (frmConfig)
            frmConfig->HideOlderServerControls();
        return true;
    }
    if (level < 2) {
        if (frmConfig)
            frmConfig->hide();
        restoreCursor();
        QPointer<TfrmMain> self(this);
        ++m_modalDepth;
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("You have connected to an older HGServer which is not compatible with\nthis "
                                      "software.  Please update HGServer or use a version 1 HGAdmin."));
        if (self) {
            // No test for 0 is needed here: Ending itself waits while another modal call is open.
            --m_modalDepth;
            Ending();
        }
        return false;
    }
    return true;
}

void TfrmMain::dispatchAdminRecord(std::span<const uint8_t> record)
{
    const uint8_t type = record[0];
    // A configuration dates panel 2 itself, and only after it was read and its server level
    // accepted.
    if (type == MT_ADMCONFIG) {
        handleConfigReply(record);
        restoreCursor();
        return;
    }
    setPanelText(2, QStringLiteral("Refreshed:  ") +
                        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                        QStringLiteral("  "));
    // Without the configuration window the record has no receiver and only the date changes.
    if (frmConfig) {
        switch (type) {
        case MT_ADMSTATS:
            frmConfig->UpdateStats(record);
            break;
        case MT_ADMENTRY:
            frmConfig->ShowClients(record);
            break;
        case MT_ADMDEBUG:
            frmConfig->AddDebugLine(record);
            break;
        case MT_ADMCALLHOME:
            frmConfig->UpdateCallHome(record);
            break;
        default:
            break;
        }
    }
    restoreCursor();
}

void TfrmMain::handleConfigReply(std::span<const uint8_t> record)
{
    // Asked before the pop, while the entry for this reply is still in m_configLoads. Requests
    // append entries and replies remove them from the front, true standing for an icon refresh and
    // false for a full load.
    const bool iconsOnly = IconRefreshOnly();
    // The entry goes even if the reply turns out unreadable, so later replies still meet their own
    // entries. The test covers a configuration nobody asked for, since popping an empty queue is
    // undefined.
    if (!m_configLoads.empty())
        m_configLoads.pop_front();
    std::optional<AdminConfig> config = readConfigReply(record);
    if (!config) {
        ErrorBox(QStringLiteral("The HG Server sent a configuration that could not be read.  It was not loaded."));
        return;
    }
    // Byte 1 carries the server level and is read only after readConfigReply has accepted the
    // record. Later configurations skip the level test.
    if (AwaitingFirstReply && !testServerLevel(int8_t(record[1])))
        return;
    setPanelText(2, QStringLiteral("Refreshed:  ") +
                        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                        QStringLiteral("  "));
    if (!frmConfig)
        return;
    // Keeps the raw bytes as a copy, because the record itself belongs to the host's buffer.
    frmConfig->UndoCopy.assign(record.begin(), record.end());
    frmConfig->LoadConfig(*config, iconsOnly);
}

// --- start-up and requests --------------------------------------------------------------------------------------

void TfrmMain::Timer1Timer()
{
    // Also turns off the timer when the splash button got here first, so that start-up does not
    // run a second time three seconds in.
    Timer1->setEnabled(false);
    if (!frmConfig) {
        m_startPending = true; // the connection's status 3 starts up
        return;
    }
    startUp();
}

void TfrmMain::SplashGraphicClick()
{
    Timer1Timer();
}

// Needs frmConfig: Timer1Timer checks for it and ClientStatus has just created it. The first
// RequestConfig sends because AwaitingFirstReply is still set.
void TfrmMain::startUp()
{
    EnableCommands(true);
    SplashGraphic->hide();
    SplashGraphic->repaint();
    if (hgshared::THGInterface* intf = Intf(); intf && intf->SelectWorkingWindow)
        intf->SelectWorkingWindow(frmConfig->windowTitle());
    RequestConfig();
}

// Sends a record if there is an interface, a send function and a connection; false means it did
// not go out. With awaitReply the hourglass appears and the handler of the reply restores the
// cursor.
bool TfrmMain::Send(const Bytes& record, bool awaitReply)
{
    hgshared::THGInterface* intf = Intf();
    if (!intf || !intf->NetSend || NetId == 0)
        return false;
    if (awaitReply)
        screenObject().setCursor(ui::Cursor::HourGlass);
    if (intf->NetSend(NetId, record.data(), int32_t(record.size())) != 0) {
        // No reply will come to restore the cursor, so it is done here.
        restoreCursor();
        return false;
    }
    return true;
}

void TfrmMain::RequestConfig()
{
    // Pending edits would be replaced by the loaded configuration, so the user is asked first.
    // This path sends even after the first reply has arrived.
    if (ChangesPending) {
        restoreCursor();
        QPointer<TfrmMain> self(this);
        ++m_modalDepth;
        const ui::ModalResult answer = ui::messageBox(ui::MessageKind::Confirmation,
                                                      QStringLiteral("Discard any configuration changes you've made?"),
                                                      {ui::ModalResult::Ok, ui::ModalResult::Cancel});
        if (!self)
            return;
        if (--m_modalDepth == 0 && m_ending) {
            Ending();
            return;
        }
        // Cancel keeps the edits pending: nothing is discarded.
        if (answer != ui::ModalResult::Ok)
            return;
        // The entry is queued before the request, so that the reply finds it.
        m_configLoads.push_back(false);
        Send(configRequest(), true);
        PendingIcon = false;
        StatusBar1DrawPanel();
        ChangesPending = false;
        return;
    }
    // Without pending edits a request goes out only until the first configuration has been
    // accepted; after that the call does nothing.
    if (AwaitingFirstReply) {
        m_configLoads.push_back(false);
        Send(configRequest(), true);
    }
}

void TfrmMain::RequestIconRefresh()
{
    // The true entry makes handleConfigReply pass iconsOnly to LoadConfig. Pending edits are
    // neither asked about nor cleared here.
    m_configLoads.push_back(true);
    Send(configRequest(), true);
}

void TfrmMain::RequestRestart()
{
    if (ChangesPending && !ConfirmBox(QStringLiteral("Discard current changes to the configuration?")))
        return;
    // A restart is queued like a configuration request, so the configuration that answers it is
    // taken as a full load.
    m_configLoads.push_back(false);
    Send(restartRequest(), true);
    PendingIcon = false;
    StatusBar1DrawPanel();
    ChangesPending = false;
}

void TfrmMain::RequestStats()
{
    if (frmConfig)
        frmConfig->ResetRestoreChoices();
    Send(statsRequest(), true);
}

void TfrmMain::RequestCallHome()
{
    Send(callHomeReadRequest(), true);
}

void TfrmMain::StatusBar1DrawPanel()
{
    // Only schedules a repaint; paintEvent then reads PendingIcon, so callers set that flag first.
    m_iconPanel->update();
}

// --- pages, printing, help --------------------------------------------------------------------------------------

void TfrmMain::btnPageSelectClick(QToolButton* button)
{
    // Edits must be settled before the page changes: Yes applies them, No undoes them, and both go
    // on to the new page. Cancel stays on the present page.
    if (ChangesPending && frmConfig) {
        frmConfig->btnApply->setEnabled(true);
        restoreCursor();
        QPointer<TfrmMain> self(this);
        ++m_modalDepth;
        const ui::ModalResult answer =
            ui::messageBox(ui::MessageKind::Confirmation,
                           QStringLiteral("Do you want to Apply the current changes made to this page?"),
                           {ui::ModalResult::Yes, ui::ModalResult::No, ui::ModalResult::Cancel},
                           ui::ModalResult::Cancel, QStringLiteral("Commit changes"));
        if (!self)
            return;
        if (--m_modalDepth == 0 && m_ending) {
            Ending();
            return;
        }
        if (answer == ui::ModalResult::Cancel) {
            // The pressed button goes back to the page shown.
            if (QAbstractButton* current =
                    findChild<QToolButton*>(QStringLiteral("btn") + frmConfig->currentPageName()))
                current->setChecked(true);
            return;
        }
        // Tested again because the window may have gone while the box was open.
        if (!frmConfig)
            return;
        if (answer == ui::ModalResult::Yes)
            frmConfig->btnApplyClick();
        else
            frmConfig->btnUndoClick();
    }
    // Has no effect after a real click but keeps the button in step for other callers.
    button->setChecked(true);
    if (frmConfig)
        frmConfig->showPage(button->objectName().mid(3));
}

void TfrmMain::miPageSelectClick(QAction* item)
{
    // "miClients" becomes "btnClients", and the menu item then follows the same path as the
    // button, including the question about pending edits.
    auto* button = pnlToolBar->findChild<QToolButton*>(QStringLiteral("btn") + item->objectName().mid(2));
    if (!button)
        return;
    // setChecked does not emit clicked, hence the direct call that follows.
    button->setChecked(true);
    btnPageSelectClick(button);
}

bool TfrmMain::SelectPrinter(QPrinter& printer)
{
    // A chooser that has been set replaces the print dialog and its answer is taken as it is.
    if (choosePrinterDialog)
        return choosePrinterDialog(printer);
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmMain::btnPrintClick()
{
    QPrinter printer;
    QPointer<TfrmMain> self(this);
    ++m_modalDepth;
    const bool chosen = SelectPrinter(printer);
    if (!self)
        return;
    if (--m_modalDepth == 0 && m_ending) {
        Ending();
        return;
    }
    if (!chosen)
        return;
    hgshared::THGInterface* intf = Intf();
    // Looked at after the dialog, since the active window can change while it is open. Only the
    // configuration window is printed.
    if (!frmConfig || !intf || intf->ActiveWindow != frmConfig)
        return;
    screenObject().setCursor(ui::Cursor::HourGlass);
    frmConfig->PrintWindow(printer, QString::fromStdString(ServerAddress));
    restoreCursor();
}

void TfrmMain::btnContextHelpClick()
{
    // No help files are installed: the controls' hints answer instead.
    QWhatsThis::enterWhatsThisMode();
}

void TfrmMain::miAboutClick()
{
    // The host's application window is the preferred parent; if it is unset or already destroyed,
    // this form takes its place.
    hgshared::TfrmAbout about(s_applicationHandle ? s_applicationHandle.data() : this);
    if (hgshared::THGInterface* intf = Intf())
        about.setVersionFile(intf->ModulePath);
    // Goes through ShowModalForm so that the box counts in the modal depth and holds back a close.
    ShowModalForm(about);
}

} // namespace hgadmin
