/*
 * Runs one instance of the administration plug-in inside the shell's window: its start, its main
 * session, the routing of what the server sends, and its end. RunPlugin creates the form, hooks it
 * to the shell's interface and starts the connection. Requests go out through netSend under a tag
 * from NextTag, and most that expect a reply arm the one reply timer. Received data passes from
 * ClientReceive to routeReceived, which hands it to the start-up sequence, the push reader, a task
 * window or the form with the matching Tag. Fatal errors lead to ClosePlugin, which ends open
 * modal forms first and then asks the shell to close the host window.
 */
#include "admin/frame/Main.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/BrowserLink.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/DatabaseError.h"
#include "admin/frame/Debug.h"
#include "admin/frame/ExceptionLog.h"
#include "admin/frame/MenuDialogs.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/MessageDump.h"
#include "admin/frame/ModalScope.h"
#include "admin/frame/PCForm.h"
#include "admin/frame/Prefs.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/QNTask.h"
#include "admin/frame/ReplyRouting.h"
#include "admin/frame/StartupSequence.h"
#include "admin/frame/TaskForm.h"

#include "shell/shared/About.h"

#include "ui/ExceptionRoute.h"
#include "ui/Handlers.h"
#include "ui/Timer.h"
#include "ui/ToolIcons.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cmath>

namespace arkadmin {

namespace {

// Instances alive in this module, and the shell's frame window they were given.
int s_instanceCount = 0;
// As a QPointer it reads as null once the shell has destroyed the window.
QPointer<QWidget> s_applicationHandle;

constexpr int s_generalInterval = 60000; // the status clock ticks once a minute
constexpr int s_toolButtonHeight = 23;
constexpr int s_toolIconSize = 18;

// The icon of each tool button, in the order of kToolBar.
constexpr std::array<ui::ToolIcon, kToolBar.size()> s_toolIcons = {
    ui::ToolIcon::FileSearch, ui::ToolIcon::VolumeSearch, ui::ToolIcon::Properties,
    ui::ToolIcon::Create,     ui::ToolIcon::Copy,         ui::ToolIcon::Delete,
    ui::ToolIcon::Print,      ui::ToolIcon::Export,       ui::ToolIcon::ContextHelp,
};
constexpr std::string_view s_tildes =
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";
static_assert(s_tildes.size() == 88);

// Goes by the view's length, so the text need not end with a zero character.
QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Keeps the trailing slash, so a file name can be appended directly: "/opt/ark/admin.so" gives
// "/opt/ark/". A path without a slash gives an empty folder.
std::string moduleFolder(const std::string& modulePath)
{
    const size_t slash = modulePath.find_last_of('/');
    return slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
}

std::string moduleFileName(const std::string& modulePath)
{
    const size_t slash = modulePath.find_last_of('/');
    return slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
}

void setScreenCursor(ui::Cursor cursor)
{
    ui::Screen::instance().setCursor(cursor);
}

} // namespace

// Stores the address of the caller's interface pointer, not a copy of it, so that variable has to
// outlive the form's use of it. The start-up sequence receives a reference to a form that is still
// being built.
TfrmMain::TfrmMain(QWidget* hostWindow, hgshared::THGInterface*& intf, PluginEnvironment environment)
    : ui::TForm(hostWindow, ui::FormKind::Child), HostWindow(hostWindow), m_intf(&intf),
      m_environment(std::move(environment)), m_startup(std::make_unique<StartupSequence>(*this)),
      m_printer(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Arkelon/Admin"));

    buildToolBar();
    pnlClient = new ClientPanel;
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    m_terminating = new QLabel(pnlClient);
    m_terminating->setAlignment(Qt::AlignCenter);
    m_terminating->hide();

    glvDevices = new QTreeView(this);
    glvDevices->setObjectName(QStringLiteral("glvDevices"));
    glvDevices->setRootIsDecorated(false);
    glvDevices->setModel(&Devices);
    glvDevices->hide();

    StatusBar = new QStatusBar;
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // The loop variable is a reference to the pointer, so this fills m_panels itself. Panel 0
    // takes the session line and panel 1 the versions and the server's clock.
    for (QLabel*& panel : m_panels) {
        panel = new QLabel;
        panel->setAlignment(Qt::AlignCenter);
        StatusBar->addWidget(panel);
    }

    tmrMsg = new ui::TTimer(this);
    tmrMsg->setEnabled(false);
    tmrGeneral = new ui::TTimer(this);
    tmrGeneral->setEnabled(false);
    tmrGeneral->setInterval(s_generalInterval);
    ui::connect(tmrMsg, &ui::TTimer::fired, this, &TfrmMain::tmrMsgFired);
    ui::connect(tmrGeneral, &ui::TTimer::fired, this, &TfrmMain::tmrGeneralFired);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(pnlClient, 1);
    layout->addWidget(StatusBar);

    // Has to follow buildToolBar, because it connects the two search buttons; FormCreate likewise
    // needs the buttons to exist before it disables them.
    buildMenu();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The instance's forms go before the members they may reach through frmMain.
    std::vector<QPointer<QWidget>> owned;
    // Collected before deleting, since each deletion changes children(). The guarded pointers
    // cover a widget that goes away together with an earlier one; deleting the null that remains
    // has no effect.
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            owned.emplace_back(widget);
    for (const QPointer<QWidget>& widget : owned)
        delete widget.data();
    // Does nothing when FormClose has already counted this instance out.
    leaveInstance();
    Password.clear();
    // The handler captured this form, so it must be removed before the form is gone.
    ui::setExceptionHandler(this, {});
}

void TfrmMain::FormCreate()
{
    ui::setExceptionHandler(this, [this](QObject* sender, std::exception_ptr error) { AppException(sender, error); });
    // The buttons stay disabled until SetMenuStates or SetEditState enables them.
    for (QToolButton* button : toolButtons)
        button->setEnabled(false);
}

void TfrmMain::buildToolBar()
{
    ToolBar = new QToolBar;
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFixedHeight(s_toolButtonHeight + 6);
    // The command's numeric value is the index into both the icon table and toolButtons, so the
    // order of s_toolIcons has to follow those values.
    for (const ToolEntry& entry : kToolBar) {
        auto* button = new QToolButton;
        button->setObjectName(qtext(entry.name));
        button->setText(qtext(entry.hint));
        button->setToolTip(qtext(entry.hint));
        button->setIcon(ui::toolIcon(s_toolIcons[size_t(entry.command)]));
        button->setIconSize(QSize(s_toolIconSize, s_toolIconSize));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setFixedHeight(s_toolButtonHeight);
        ToolBar->addWidget(button);
        toolButtons[size_t(entry.command)] = button;
    }
    btnFileSearch = toolButton(ToolCommand::FileSearch);
    btnVolSearch = toolButton(ToolCommand::VolSearch);
    btnProps = toolButton(ToolCommand::Props);
    btnCreate = toolButton(ToolCommand::Create);
    btnCopy = toolButton(ToolCommand::Copy);
    btnDelete = toolButton(ToolCommand::Delete);
    btnPrint = toolButton(ToolCommand::Print);
    btnExport = toolButton(ToolCommand::Export);
    btnContextHelp = toolButton(ToolCommand::ContextHelp);
    // Each of these passes itself on as the sender, by which the browser can tell which command
    // was clicked. The two search buttons are connected in buildMenu.
    for (QToolButton* button : {btnProps, btnCreate, btnCopy, btnDelete, btnPrint, btnExport})
        ui::connect(button, &QToolButton::clicked, this, [this, button] { btnToolBarClick(button); });
    ui::connect(btnContextHelp, &QToolButton::clicked, this, &TfrmMain::btnContextHelpClick);
}

void TfrmMain::buildMenu()
{
    // The shell shows copies of the items; this menu itself is never shown.
    mnuMain = new QMenu(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    std::array<QMenu*, kMainMenu.size()> submenus{};
    for (const MenuEntry& entry : kMainMenu) {
        // A parent must stand before its items in kMainMenu: its submenu is created when its own
        // entry is reached, and an item met earlier would find a null pointer here.
        QMenu* parent = entry.parent ? submenus[size_t(*entry.parent)] : mnuMain;
        // An entry becomes a submenu when some other entry names it as parent; the table has no
        // separate mark for it. Top-level entries have no parent value and so match no command.
        const bool hasItems = std::any_of(kMainMenu.begin(), kMainMenu.end(),
                                          [&](const MenuEntry& other) { return other.parent == entry.command; });
        QAction* item = nullptr;
        if (hasItems) {
            QMenu* submenu = parent->addMenu(qtext(entry.caption));
            submenu->setObjectName(qtext(entry.name));
            submenus[size_t(entry.command)] = submenu;
            // A submenu is represented by its menu action, so that setMenuItemState treats
            // submenus, separators and plain items alike.
            item = submenu->menuAction();
        } else if (entry.caption == "-") {
            item = parent->addSeparator();
        } else {
            item = parent->addAction(qtext(entry.caption));
        }
        item->setObjectName(qtext(entry.name));
        item->setEnabled(entry.enabled);
        item->setVisible(entry.visible);
        m_menuItems[size_t(entry.command)] = item;
    }
    for (MenuCommand command : {MenuCommand::AddCreate, MenuCommand::CopyClone, MenuCommand::DeleteDrop}) {
        QAction* item = menuItem(command);
        // The item is passed as the sender, so these menu commands take the same path to the
        // browser as the tool buttons.
        ui::connect(item, &QAction::triggered, this, [this, item] { btnToolBarClick(item); });
    }
    ui::connect(menuItem(MenuCommand::Prefs), &QAction::triggered, this, &TfrmMain::miPrefsClick);
    ui::connect(menuItem(MenuCommand::About), &QAction::triggered, this, &TfrmMain::miAboutClick);
    // The commands open the dialogs installed for them (MenuDialogs.h); those still to come say so rather than
    // doing nothing.
    for (const MenuEntry& entry : kMainMenu) {
        QAction* item = menuItem(entry.command);
        // Passes over submenus, separators, the Edit items and the commands with a handler of
        // their own. A command connected here as well would run twice for one click, or report
        // itself as not available.
        if (submenus[size_t(entry.command)] || item->isSeparator() || entry.parent == MenuCommand::Edit ||
            entry.command == MenuCommand::Prefs || entry.command == MenuCommand::About ||
            entry.command == MenuCommand::Terminals || entry.command == MenuCommand::IACL ||
            entry.command == MenuCommand::GetMsgs || entry.command == MenuCommand::MediaTypes)
            continue;
        // Command and caption are captured by value, because the handler runs long after the
        // loop's reference has ended.
        ui::connect(item, &QAction::triggered, this, [this, command = entry.command, caption = entry.caption] {
            if (!openMenuDialog(*this, command))
                ShowNotAvailable(caption);
        });
    }
    ui::connect(menuItem(MenuCommand::Terminals), &QAction::triggered, this, &TfrmMain::btnTerminalsClick);
    ui::connect(menuItem(MenuCommand::IACL), &QAction::triggered, this, &TfrmMain::miIACLClick);
    ui::connect(menuItem(MenuCommand::GetMsgs), &QAction::triggered, this, &TfrmMain::miGetMsgsClick);
    ui::connect(menuItem(MenuCommand::MediaTypes), &QAction::triggered, this, &TfrmMain::miMediaTypesClick);
    ui::connect(btnFileSearch, &QToolButton::clicked, this,
                [] { ShowNotAvailable(menuEntry(MenuCommand::FileSearch).caption); });
    ui::connect(btnVolSearch, &QToolButton::clicked, this,
                [] { ShowNotAvailable(menuEntry(MenuCommand::VolSearch).caption); });
    // Brings the ISQL item up to date with the browser's current database at the moment the System
    // menu is about to open.
    ui::connect(submenus[size_t(MenuCommand::System)], &QMenu::aboutToShow, this, &TfrmMain::tmiSystemClick);
}

QString TfrmMain::panelText(int panel) const
{
    // at() throws std::out_of_range for a panel that does not exist; a negative number becomes a
    // huge index and throws as well.
    return m_panels.at(size_t(panel))->text();
}

void TfrmMain::setPanelText(int panel, const QString& text)
{
    m_panels.at(size_t(panel))->setText(text);
}

// Null when no browser is set or when frmBase is not a BrowserLink; the callers test for it and
// then leave out the browser's part.
BrowserLink* TfrmMain::browser() const
{
    return dynamic_cast<BrowserLink*>(frmBase.data());
}

void TfrmMain::setStartupSequence(std::unique_ptr<StartupSequence> sequence)
{
    // The former sequence is destroyed here. The new one must not be null, since
    // SendStartupRequest and the routing use m_startup without a test.
    m_startup = std::move(sequence);
}

// --- entry and life cycle ---------------------------------------------------------------------------------------

TfrmMain* RunPlugin(QWidget* parentWnd, hgshared::THGInterface*& intf, const PluginEnvironment& environment)
{
    auto* form = new TfrmMain(parentWnd, intf, environment);
    intf->MainForm = form;
    intf->MainMenu = form->mnuMain;
    s_applicationHandle = intf->AppHandle;
    // Counted in before the preferences are read, as a failure there already starts the closing of
    // this instance.
    form->enterInstance();

    // The callbacks are stored in the shell's interface and may be called after the form is
    // deleted; the guarded pointer turns such calls into nothing.
    QPointer<TfrmMain> target(form);
    intf->OnStatus = [target](uint32_t netId, int32_t status) {
        if (target)
            target->ClientStatus(netId, status);
    };
    intf->OnReceive = [target](uint32_t netId, int32_t size, const char* data) {
        if (target)
            target->ClientReceive(netId, size, data);
    };

    form->ReadPrefs();
    // ReadPrefs has no return value; a failure shows through the flag that ClosePlugin sets. The
    // form is returned all the same, with no connection started.
    if (intf->CloseNoAsk)
        return form; // the preferences were missing: the instance is closing
    setScreenCursor(ui::Cursor::Default);
    form->LoggedIn = false;
    form->StrictRetention = false;
    form->SQLRowLimit = 0;
    form->HelpFile = moduleFolder(intf->ModulePath) + "qnadmin.hlp";
    // Read before connecting, because TfrmLogin::FormShow takes its build line from VersionOK and
    // VersionInfo.
    form->VersionOK = hgshared::GetVersionInfo(intf->ModulePath, form->VersionInfo);
    form->startup().ConnectServer();
    return form;
}

// m_counted makes this and leaveInstance safe to repeat: one form adds at most one to the count
// and takes it off again once.
void TfrmMain::enterInstance()
{
    if (!m_counted) {
        m_counted = true;
        ++s_instanceCount;
    }
}

void TfrmMain::leaveInstance()
{
    if (!m_counted)
        return;
    m_counted = false;
    // With two instances open, the first to leave brings the count to 1 and nothing more happens;
    // the second brings it to 0, drops the shell's window and stores the tree width.
    if (--s_instanceCount == 0) {
        s_applicationHandle = nullptr;
        SaveSplitter();
    }
}

int TfrmMain::instanceCount()
{
    return s_instanceCount;
}

QWidget* TfrmMain::applicationHandle()
{
    return s_applicationHandle;
}

// Preferences that cannot be loaded end the instance rather than leaving it to run on defaults.
void TfrmMain::ReadPrefs()
{
    PrefsStore store(m_environment.registry, m_environment.installationFolder);
    if (!loadPreferences(store, AdminPrefs, ChartChoice, TreeWidth))
        ClosePlugin();
}

void TfrmMain::SaveSplitter()
{
    PrefsStore store(m_environment.registry, m_environment.installationFolder);
    (void)store.saveSplitter(TreeWidth);
}

// May be called repeatedly and from inside a modal loop. The no-question flag is set on each call,
// while the closing itself is started once.
void TfrmMain::ClosePlugin()
{
    setScreenCursor(ui::Cursor::Default);
    if (hgshared::THGInterface* intf = Intf())
        intf->CloseNoAsk = true;
    if (m_closing)
        return;
    m_closing = true;
    // The instance's open modal forms end, so that their loops return; the handler that called this and every
    // one below it go on. The instance ends when the shell handles the close, which is asked for only once no
    // modal call of the module is running: the shell frees the instance there.
    for (const QPointer<ui::TForm>& form : m_modalForms)
        if (form)
            form->setModalResult(ui::ModalResult::Cancel);
    afterModalCalls(this, [host = HostWindow] {
        if (host)
            host->close();
    });
}

// Forms shown through here can be ended by ClosePlugin. The caller gets Cancel once the instance
// is closing, even if the user had confirmed the form, so that it does not carry on with work for
// an ending session.
ui::ModalResult TfrmMain::ShowModalForm(ui::TForm& form)
{
    if (m_closing)
        return ui::ModalResult::Cancel;
    const ModalScope modal;
    // Entered before the loop starts, so that ClosePlugin finds the form while it is shown.
    m_modalForms.emplace_back(&form);
    const ui::ModalResult result = form.ShowModal();
    m_modalForms.pop_back(); // modal loops nest: the last one opened returns first
    return m_closing ? ui::ModalResult::Cancel : result;
}

// Signs off before disconnecting, since the sign-off record travels on the session that is given
// up below. A second call finds LoggedIn false and NetId 0 and does nothing.
void TfrmMain::EndSession()
{
    if (LoggedIn)
        SignOff();
    hgshared::THGInterface* intf = Intf();
    if (intf && intf->NetId != 0) {
        const int32_t netId = intf->NetId;
        // Forgotten at once: a later end must not reach a connection that reuses the id.
        intf->NetId = 0;
        if (intf->NetDisconnect)
            intf->NetDisconnect(netId);
    }
}

// Needs Password and the session id still in place, so it has to run before FormClose clears the
// password. The result of the send is dropped: the session counts as signed off either way.
void TfrmMain::SignOff()
{
    Tag = NextTag();
    Bytes record = buildSignonRecord(uint16_t(Tag), Account, Password.reveal(), SO_SIGNOFF, QNName);
    (void)netSend(mainSession(), record);
    wipe(record);
    LoggedIn = false;
}

void TfrmMain::ShowTerminating()
{
    m_terminating->setText(QStringLiteral(" **** Arkelon/Admin Terminating ... Please Wait ****"));
    // The label belongs to no layout, so it is fitted to the panel each time it is shown.
    m_terminating->setGeometry(pnlClient->rect());
    m_terminating->show();
    m_terminating->raise();
    // repaint() draws at once; update() would wait for an event loop that the ending code may not
    // reach in time.
    m_terminating->repaint();
}

void TfrmMain::ShowSessionLine()
{
    setPanelText(0, qtext(" Account: " + Account + "  User: " + UserID + "   Defaults:  Group=" + DefGroup +
                          "  VSET=" + DefVSET + "  FSET=" + DefFSET));
}

void TfrmMain::SendStartupRequest(uint8_t state)
{
    m_startup->SendStartupRequest(state);
}

void TfrmMain::FormResize()
{
    // The text panel gets two thirds and the clock panel one: a width of 1000 gives a third of
    // 333, so 666 and 333.
    const int third = int(std::lround(StatusBar->width() / 3.0));
    m_panels[0]->setFixedWidth(third * 2);
    m_panels[1]->setFixedWidth(third);
    if (BrowserLink* link = browser())
        link->FormResize();
}

// Ends the session while the form is still whole, then lets the close go ahead without a question.
void TfrmMain::FormCloseQuery(bool& canClose)
{
    EndSession();
    canClose = true;
}

void TfrmMain::FormClose(ui::CloseAction& action)
{
    // Counted out here already, as the deletion may follow later; the destructor's own call then
    // has no effect.
    leaveInstance();
    // The last sign-off of the instance has gone: its task windows closed before the main form.
    Password.clear();
    action = ui::CloseAction::Free;
}

// The folder from the preferences wins over the default below the installation folder.
std::filesystem::path TfrmMain::logFolder() const
{
    if (!AdminPrefs.LogDir.empty())
        return AdminPrefs.LogDir;
    return defaultLogFolder(m_environment.installationFolder);
}

// Resets the cursor, tells the user, then writes the log, so a log that cannot be written does not
// keep the error from being shown.
void TfrmMain::AppException(QObject* /*sender*/, std::exception_ptr error) noexcept
{
    try {
        setScreenCursor(ui::Cursor::Default);
        const std::string modulePath = Intf() ? Intf()->ModulePath : std::string();
        const std::string text = exceptionText(error, moduleFileName(modulePath));
        GenFuncs::ShowErrorBox("Fatal Error: " + text);
        const std::string content =
            exceptionLogContent(VersionInfo.FileVersion, VersionInfo.FileDate, localNow(), text);
        (void)writeExceptionLog(moduleFolder(modulePath), logFolder(), content);
    } catch (...) {
        // The instance ends all the same.
    }
    // Stands after the try block, so the instance also ends when reporting the error has itself
    // failed.
    ClosePlugin();
}

void TfrmMain::OpenDebug()
{
    hgshared::THGInterface* intf = Intf();
    if (intf)
        VersionOK = hgshared::GetVersionInfo(intf->ModulePath, VersionInfo);
    auto* debug = new TfrmDebug(pnlClient, AdminPrefs, defaultLogFolder(m_environment.installationFolder));
    // Assigned before the first LogDebug, which drops its text while frmDebug is null; the opening
    // lines below would otherwise be lost.
    frmDebug = debug;
    // Lets the debug window switch the context-help button without knowing the main form.
    debug->setContextHelpEnabled = [this](bool enabled) { btnContextHelp->setEnabled(enabled); };
    debug->setFocusPolicy(Qt::TabFocus);
    if (intf && intf->AddWorkingWindow)
        intf->AddWorkingWindow(debug);

    if (VersionOK) {
        LogDebug(s_tildes);
        LogDebug(VersionInfo.FileDescription + std::string(95, ' ') + VersionInfo.LegalCopyright);
        LogDebug(s_tildes);
        LogDebug("");
        LogDebug("Version: " + VersionInfo.FileVersion + " " + VersionInfo.Flags + "      " + VersionInfo.FileDate);
    }
    LogDebug("HG Server Interface Version: 1");
    LogDebug("");
    LogDebug("Registry Entries:");
    LogDebug(" DebugLogDir     = " + AdminPrefs.LogDir);
    LogDebug(" TimeOutSecs     = " + std::to_string(AdminPrefs.TimeOutSecs));
    LogDebug("");
    LogDebug(s_tildes);
    LogDebug("");
    LogDebug("Session began " + dateTimeText(localNow()));
    LogDebug("");
}

void TfrmMain::tmrGeneralFired()
{
    std::string line = "v" + QNVer.Release;
    if (!QDVer.Release.empty())
        line += "/" + QDVer.Release;
    // The storage manager's clock in the workstation's short date and short time.
    const DateTime serverNow = localNow() - QNTimeOffset;
    line += "    " + formatDateTime(serverNow, workstationFormats().shortDate + " hh:nn");
    setPanelText(1, qtext(line));
}

void TfrmMain::btnContextHelpClick()
{
    QWhatsThis::enterWhatsThisMode();
}

void TfrmMain::miPrefsClick()
{
    PrefsStore store(m_environment.registry, m_environment.installationFolder);
    // ShowModal runs an event loop in which the instance may be closed, taking the dialog, its
    // child, with it. Both pointers are guarded so that neither is used or deleted a second time.
    const QPointer<TfrmMain> self(this);
    const QPointer<TfrmPrefs> dialog = new TfrmPrefs(this, AdminPrefs, store, QNVer.Release);
    dialog->operatorStationChanged = [this](bool isOperator) { operatorStationChanged(isOperator); };
    CentreForm(dialog);
    dialog->ShowModal();
    delete dialog.data();
    if (!self)
        return; // the instance ended while the dialog was shown
    // Evaluated again because the dialog may have changed either preference; the label command
    // needs both.
    setMenuItemState(MenuCommand::PrnLabel, ItemState::Visible, AdminPrefs.IsOperator && AdminPrefs.HasLabelPrn);
    // Brings the debug window in line with the changed preference: closes one that is no longer
    // wanted, or opens one that is now missing. When both already agree, nothing happens.
    if (!AdminPrefs.Debug && frmDebug) {
        if (hgshared::THGInterface* intf = Intf(); intf && intf->CloseWorkingWindow)
            intf->CloseWorkingWindow(frmDebug);
        frmDebug = nullptr;
    } else if (AdminPrefs.Debug && !frmDebug) {
        OpenDebug();
        if (frmDebug)
            frmDebug->show();
    }
}

void TfrmMain::miAboutClick()
{
    // Guarded for the same reason as the preferences dialog: the form may be gone by the time
    // ShowModal returns.
    const QPointer<hgshared::about::TfrmAbout> about = new hgshared::about::TfrmAbout(this);
    CentreForm(about);
    about->lblProdName->setText(QStringLiteral("Arkelon/Admin"));
    if (hgshared::THGInterface* intf = Intf())
        about->setModulePath(intf->ModulePath);
    about->ShowModal();
    delete about.data();
}

void TfrmMain::ShowNotAvailable(std::string_view caption)
{
    // Turns a menu caption into plain text for the box: "&Find File..." becomes "Find File".
    QString command = qtext(caption).remove(QLatin1Char('&'));
    if (command.endsWith(QStringLiteral("...")))
        command.chop(3);
    GenFuncs::ShowInfoBox(QStringLiteral("The command \"") + command +
                          QStringLiteral("\" is not available in this version of Arkelon/Admin."));
}

void TfrmMain::btnToolBarClick(QObject* sender)
{
    // Without a browser the click has no effect.
    if (BrowserLink* link = browser())
        link->MainFormBtnClick(sender);
}

// --- requests on the main session -------------------------------------------------------------------------------

int32_t TfrmMain::mainSession() const
{
    // 0 stands for no session; EndSession sets the same value when it gives the connection up.
    hgshared::THGInterface* intf = Intf();
    return intf ? intf->NetId : 0;
}

// Gives -1 when there is no interface or no send function, so a caller testing for 0 sees that as
// a failed send too.
int16_t TfrmMain::netSend(int32_t netId, std::span<const uint8_t> record) const
{
    hgshared::THGInterface* intf = Intf();
    if (!intf || !intf->NetSend)
        return -1;
    return intf->NetSend(uint16_t(netId), record.data(), int32_t(record.size()));
}

std::string TfrmMain::dataSource() const
{
    hgshared::THGInterface* intf = Intf();
    return intf ? intf->SystemName : std::string();
}

int32_t TfrmMain::NextTag()
{
    TagCounter = nextRequestTag(TagCounter);
    return TagCounter;
}

// There is one timer for all requests, so arming it replaces the former watch. The kind of request
// is kept in the timer's Tag, from which tmrMsgFired picks its message.
void TfrmMain::armReplyTimer(ReplyWatch watch, int intervalMs)
{
    tmrMsg->setEnabled(false); // a new request starts the count anew
    tmrMsg->Tag = intptr_t(watch);
    tmrMsg->setInterval(intervalMs);
    tmrMsg->setEnabled(true);
}

void TfrmMain::armReplyTimer(ReplyWatch watch)
{
    armReplyTimer(watch, replyTimeoutInterval(AdminPrefs.TimeOutSecs));
}

void TfrmMain::stopReplyTimer()
{
    tmrMsg->setEnabled(false);
}

// Returns true when the interface took the record, which says nothing about the command's outcome;
// that comes later as a reply under the tag.
bool TfrmMain::SendCLRequest(bool WaitReply, int32_t Code, int32_t Tag, std::string_view Cmd)
{
    const BrowserLink* link = browser();
    // While the browser is loading a list the cursor shows background work, so the user can see
    // that the program still responds.
    setScreenCursor(link && link->listLoading() ? ui::Cursor::AppStart : ui::Cursor::HourGlass);
    // The record has room for 16 bits of the tag: 70000 goes out as 4464. The log line below shows
    // the full number.
    const Bytes record = buildCommandRequest(uint16_t(Tag & 0xFFFF), Code, Cmd);
    const int16_t result = netSend(mainSession(), record);
    if (result != 0)
        GenFuncs::ShowErrorBox("SendCLRequest failed, returning Error Code " + std::to_string(result));
    if (WaitReply)
        armReplyTimer(ReplyWatch::CommandLanguage);
    LogDebug("\r\n>> F" + std::to_string(Tag) + ": " + std::string(Cmd));
    return result == 0;
}

void TfrmMain::SendSQLRequest(int32_t Kind, int32_t ConnID, int32_t Tag, std::string_view SQL)
{
    setScreenCursor(ui::Cursor::SQLWait);
    const Bytes record = buildSQLRequest(uint16_t(Tag & 0xFFFF), Kind, ConnID, SQLRowLimit, SQL);
    // A query may run long; only a statement without rows is watched.
    if (Kind == SQL_STATEMENT)
        armReplyTimer(ReplyWatch::SQLStatement);
    if (const int16_t result = netSend(mainSession(), record); result != 0)
        GenFuncs::ShowErrorBox("E001  SendSQLRequest failed, returning Error Code " + std::to_string(result));
    LogDebug("\r\n>> F" + std::to_string(Tag) + ": " + std::string(SQL));
    // The row limit holds for one request. A caller that wants one sets SQLRowLimit just before
    // calling; the next request starts again from 0.
    SQLRowLimit = 0;
}

// Other codes are sent as well, just without a log line. Tag is overwritten with the new number in
// each case.
void TfrmMain::RequestStatusUpdate(int32_t Code)
{
    Tag = NextTag();
    if (Code == CMD_REFRESH_ALL) {
        LogDebug("\r\n>> F" + std::to_string(Tag) + ": Update All Status");
    } else if (Code == CMD_REFRESH_DEVICES) {
        State = 16;
        LogDebug("\r\n>> F" + std::to_string(Tag) + ": Update Device Status");
    }
    // Answered with pushed documents, not with a reply: no timer.
    (void)netSend(mainSession(), buildStatusRequest(uint16_t(Tag), Code));
}

void TfrmMain::tmrMsgFired()
{
    // Stopped before the box opens, as the timer would otherwise go on firing while the user reads
    // it.
    stopReplyTimer();
    setScreenCursor(ui::Cursor::Default);
    const TimeoutOutcome outcome = replyTimeout(tmrMsg->Tag, StartUpPending);
    LogDebug(outcome.logLine);
    GenFuncs::ShowErrorBox(outcome.boxText);
    // Closing comes after the box, so the user learns the reason before the window goes.
    if (outcome.endsPlugin)
        ClosePlugin();
}

// --- routing ----------------------------------------------------------------------------------------------------

void TfrmMain::ClientReceive(uint32_t session, int32_t size, const char* data) noexcept
{
    // A null pointer or a size of zero or less becomes an empty message, which keeps a negative
    // size from turning into a huge length.
    const std::span<const uint8_t> message(reinterpret_cast<const uint8_t*>(data),
                                           data != nullptr && size > 0 ? size_t(size) : 0);
    try {
        // Exceptions are caught here because the caller is the shell's callback: one leaving this
        // noexcept function would end the whole program.
        routeReceived(session, message);
    } catch (...) {
        AppException(this, std::current_exception());
    }
}

void TfrmMain::routeReceived(uint32_t session, std::span<const uint8_t> message)
{
    // routeMessage only decides. Stopping the timer, resetting the cursor, logging and delivering
    // are carried out here, in that order, so that a box opened below does not appear with the
    // timer still running.
    const Route route = routeMessage(message, session, mainSession(), Tag);
    if (route.stopsReplyTimer)
        stopReplyTimer();
    if (route.msgType == MT_STATUS && route.kind != RouteKind::Dropped)
        setScreenCursor(ui::Cursor::Default);
    if (!route.logLine.empty())
        LogDebug(route.logLine);

    switch (route.kind) {
    // Such a message has had its log line, if it had one, and goes no further.
    case RouteKind::Dropped:
    case RouteKind::PushElsewhere:
        return;
    case RouteKind::QNDisconnected:
        GenFuncs::ShowErrorBox(disconnectedBoxText(dataSource()));
        ClosePlugin();
        return;
    case RouteKind::CommandAborted:
        // The abort of a list the user cancelled in the browser is what the user asked for.
        if (const BrowserLink* link = browser(); link && link->cancelledTag(route.formId)) {
            LogDebug("\r\n>> F" + std::to_string(route.formId) + ": cancelled list aborted");
            return;
        }
        GenFuncs::ShowErrorBox(commandAbortedBoxText(dataSource()));
        return;
    case RouteKind::UnknownType:
        GenFuncs::ShowErrorBox(unknownTypeBoxText(dataSource()));
        return;
    case RouteKind::Push:
        ProcessPushMsg(message);
        return;
    case RouteKind::TaskSession:
        SpecialSessionRecv(session, message);
        return;
    case RouteKind::StartupChain:
        m_startup->reply(message);
        return;
    case RouteKind::Form:
        // Database replies are written out in the debug window on request, before the form handles
        // them and possibly closes.
        if (route.msgType == MT_QDREQUEST && frmDebug && frmDebug->option(DebugOption::DecodeSQL))
            DumpMessage(message);
        deliverToForm(route.formId, message);
        return;
    }
}

void TfrmMain::deliverToForm(uint16_t formId, std::span<const uint8_t> message)
{
    // A copy of the list: the form may close other forms, or open new ones, while it handles the reply.
    for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms()) {
        auto* form = dynamic_cast<TPCForm*>(entry.data());
        // The screen's list can hold forms of other instances, which may use the same tag, so the
        // owner is compared too. The first match takes the message; when no form matches, it is
        // dropped.
        if (form && form->frmMain == this && form->Tag == formId) {
            form->ProcessMsg(message);
            return;
        }
    }
}

void TfrmMain::SpecialSessionRecv(uint32_t session, std::span<const uint8_t> message)
{
    for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms()) {
        // The try block is inside the loop, so an error in one task window is logged and does not
        // end the instance as it would through AppException.
        try {
            auto* form = dynamic_cast<TTaskForm*>(entry.data());
            // Both ids are widened to 64 bits before comparing, so a negative SessionID cannot
            // equal a large unsigned session number.
            if (form && form->frmMain == this && int64_t(form->SessionID) == int64_t(session)) {
                form->ProcessSessionMsg(message);
                return;
            }
        } catch (...) {
            LogDebug("ERROR: Exception in SpecialSessionRecv");
        }
    }
}

void TfrmMain::ClientStatus(uint32_t session, int32_t status) noexcept
{
    try {
        // A status for any session stops the reply timer, not just one for the main session.
        stopReplyTimer();
        // The low 16 bits are read as a signed number: a status of 65535 becomes -1.
        const auto code = int16_t(uint16_t(uint32_t(status) & 0xFFFF));
        // The main session's status drives the start-up; that of another session goes to the task
        // window that owns it.
        if (int64_t(session) != int64_t(mainSession()))
            SpecialSessionStatus(session, code);
        else
            m_startup->sessionStatus(code);
    } catch (...) {
        AppException(this, std::current_exception());
    }
}

void TfrmMain::SpecialSessionStatus(uint32_t session, int16_t status)
{
    for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms()) {
        try {
            auto* form = dynamic_cast<TTaskForm*>(entry.data());
            if (form && form->frmMain == this && int64_t(form->SessionID) == int64_t(session)) {
                form->ProcessSessionStatus(status);
                return;
            }
        } catch (...) {
            LogDebug("ERROR: Exception in SpecialSessionStatus");
        }
    }
}

void TfrmMain::ProcessPushMsg(std::span<const uint8_t> message)
{
    pushReader().ProcessPushMsg(message);
}

// --- diagnostics ------------------------------------------------------------------------------------------------

void TfrmMain::LogDebug(std::string_view text)
{
    // Lines are dropped, not kept for later, while debugging is off or its window is not open.
    if (!AdminPrefs.Debug || !frmDebug)
        return;
    frmDebug->addLine(text);
}

void TfrmMain::DumpMessage(std::span<const uint8_t> message)
{
    for (const std::string& line : dumpMessageLines(message))
        LogDebug(line);
}

// True means the message carried a database error which has already been shown and logged, so the
// caller should not read it as a result.
bool TfrmMain::CheckDBError(std::span<const uint8_t> message)
{
    const std::optional<DatabaseError> error = readDatabaseError(message);
    if (!error)
        return false;
    setScreenCursor(ui::Cursor::Default);
    GenFuncs::ShowErrorBox(databaseErrorBoxText(*error));
    LogDebug(databaseErrorLogLine(*error));
    return true;
}

// --- privileges and command states ------------------------------------------------------------------------------

bool TfrmMain::HasPrivs(uint32_t privs, uint32_t required, int mode)
{
    // The namespace is needed: an unqualified call would find this member first and call itself
    // without end. The same holds for ParsePrivileges below.
    return arkadmin::HasPrivs(privs, required, mode);
}

uint32_t TfrmMain::ParsePrivileges(std::string_view list)
{
    return arkadmin::ParsePrivileges(list);
}

void TfrmMain::setMenuItemState(MenuCommand item, ItemState what, bool value)
{
    QAction* action = menuItem(item);
    if (what == ItemState::Enabled)
        action->setEnabled(value);
    else
        action->setVisible(value);
    // The shell shows copies of the menu items, so a change to the action here would not reach the
    // screen without telling the shell as well.
    hgshared::THGInterface* intf = Intf();
    if (intf && intf->SetMenuItemState)
        intf->SetMenuItemState(action, int32_t(what), value);
}

// Gathers what the rules depend on and applies the changes they return. Items missing from the
// returned lists keep their present state. It has to run after the privileges, versions and
// default group are known.
void TfrmMain::SetMenuStates()
{
    CommandStateInput input;
    input.privs = Privs;
    input.qdRelease = QDVer.Release;
    input.intfVersion = IntfVersion;
    input.isOperator = AdminPrefs.IsOperator;
    input.hasLabelPrn = AdminPrefs.HasLabelPrn;
    input.defGroup = DefGroup;
    const CommandStates states = startupCommandStates(input);
    for (const MenuStateChange& change : states.menu)
        setMenuItemState(change.item, change.what, change.value);
    for (const ToolStateChange& change : states.tools)
        toolButton(change.button)->setEnabled(change.enabled);
}

// Works like SetMenuStates, but from a mask and without looking at the privileges again.
void TfrmMain::SetEditState(std::string_view mask)
{
    const CommandStates states = editCommandStates(mask);
    for (const MenuStateChange& change : states.menu)
        setMenuItemState(change.item, change.what, change.value);
    for (const ToolStateChange& change : states.tools)
        toolButton(change.button)->setEnabled(change.enabled);
}

void TfrmMain::tmiSystemClick()
{
    const BrowserLink* link = browser();
    // When there is nothing to judge by, the item keeps the state it last had.
    if (IntfVersion <= 1 || QDVer.Release.empty() || !link)
        return;
    const std::optional<BrowserLink::DatabaseNode> node = link->currentDatabase();
    if (!node)
        return;
    // Permission decides whether the item is seen, the connection whether it can be used: a
    // permitted but unconnected database shows it greyed out.
    setMenuItemState(MenuCommand::ISQL, ItemState::Visible, node->mayUseSQL);
    setMenuItemState(MenuCommand::ISQL, ItemState::Enabled, node->connected);
}

// --- device list, windows and dialogs ---------------------------------------------------------------------------

bool TfrmMain::ListDevices(std::string_view letters, int length, std::vector<std::string>& list) const
{
    return Devices.ListDevices(letters, length, list);
}

bool TfrmMain::GetLibMedia(std::string_view library, std::vector<std::string>* list) const
{
    return Devices.GetLibMedia(library, list);
}

void TfrmMain::SetDeviceState(std::string_view device, int state)
{
    Devices.SetDeviceState(device, state);
}

bool TfrmMain::IsWindowOpen(const QString& caption) const
{
    hgshared::THGInterface* intf = Intf();
    if (!intf)
        return false;
    // Compares the whole title, including case. Windows already destroyed remain in the list as
    // null pointers and are passed over.
    return std::any_of(intf->WindowList.begin(), intf->WindowList.end(),
                       [&](const QPointer<QWidget>& window) { return window && window->windowTitle() == caption; });
}

void TfrmMain::CentreForm(QWidget* form) const
{
    if (!form)
        return;
    // Top-level windows are placed in screen coordinates, hence the mapping. With the panel's
    // centre at (800, 500), a form of 340 by 220 moves to (630, 390).
    const QPoint centre = pnlClient->mapToGlobal(pnlClient->rect().center());
    form->move(centre - QPoint(form->width() / 2, form->height() / 2));
}

// Cuts the text at the first " on ": "Laser on LPT1" gives "Laser", and a name without it is
// returned whole.
std::string TfrmMain::printerToSelect(std::string_view chosen)
{
    const size_t on = chosen.find(" on ");
    return std::string(on == std::string_view::npos ? chosen : chosen.substr(0, on));
}

bool TfrmMain::ChoosePrinter()
{
    std::optional<std::string> chosen;
    // A function set here takes the place of the print dialog. No value means the choice was
    // cancelled; the result is then false and the printer name is not set.
    if (choosePrinterDialog) {
        chosen = choosePrinterDialog(*m_printer);
    } else {
        QPrintDialog dialog(m_printer.get(), this);
        // Marks a modal call as running, so that a ClosePlugin during the dialog waits with the
        // host's close until exec() has returned.
        const ModalScope modal;
        if (dialog.exec() == QDialog::Accepted)
            chosen = m_printer->printerName().toStdString();
    }
    if (!chosen)
        return false;
    m_printer->setPrinterName(qtext(printerToSelect(*chosen)));
    return true;
}

// --- working windows --------------------------------------------------------------------------------------------

TfrmQNTask* TfrmMain::OpenQNTask(std::string_view Cmd)
{
    auto* task = new TfrmQNTask(pnlClient);
    // Set before the window is connected, so LastTask names it even when a later step fails.
    LastTask = task;
    task->Init(this);
    try {
        // The command is given before Connect, so that it is in place by the time the session's
        // first status arrives.
        task->setCommand(std::string(Cmd));
        if (hgshared::THGInterface* intf = Intf(); intf && intf->AddWorkingWindow)
            intf->AddWorkingWindow(task);
        task->Connect();
        if (hgshared::THGInterface* intf = Intf(); intf && intf->SelectWorkingWindow)
            intf->SelectWorkingWindow(task->windowTitle());
        task->setGeometry(pnlClient->rect());
    } catch (...) {
        // A failure is told to the user, yet the window is neither deleted nor withdrawn. The
        // caller gets a valid pointer in both cases and cannot tell them apart by it; the panel
        // remains its parent.
        GenFuncs::ShowErrorBox("Attempt to create Arkelon Task window failed.");
    }
    return task;
}

} // namespace arkadmin
