/*
 * Runs the product's main window as a child of a host shell: it answers the shell's connection
 * callbacks, opens working windows inside Panel1 and keeps menu, tool bar and status bar in step
 * with the active window. Opening a window hides the splash, suspends painting of the active
 * window, sets the new one up, registers it with the shell and resumes painting. The shell's
 * interface holds the active window and the window list; a timer notices a change of the former
 * and refreshes the actions. Dialogs process events, during which windows may be deleted, so
 * guarded pointers are checked again after them.
 */
#include "reports/Main.h"

#include "reports/ALog.h"
#include "reports/Chart.h"
#include "reports/Combine.h"
#include "reports/PluginState.h"
#include "reports/Preferences.h"
#include "reports/QNActivity.h"
#include "reports/Raw.h"
#include "reports/ReportDefinitions.h"
#include "reports/Select.h"
#include "reports/Settings.h"
#include "reports/ShowInfo.h"
#include "reports/URepts.h"
#include "reports/WorkingWindow.h"

#include "shell/shared/HGAbout.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <exception>

namespace arkeo {

namespace {

// The longest time the splash stays; a click on it or on the work area, or a command that calls
// HideSplash, ends it sooner.
constexpr int SplashMilliseconds = 8000;
//! How soon the action list's update runs again (it compares the shell's active window with the last one).
constexpr int ActionUpdateMilliseconds = 200;
constexpr int ToolImageSize = 22;
const QString StatusProduct = QStringLiteral("Arkelon/Efficiency Observer");

// Keeps the trailing slash so that a file name can be appended: "/opt/eo/module.so" gives
// "/opt/eo/". A path without a slash gives an empty text, and the appended name is then relative.
std::string moduleFolder(const std::string& modulePath)
{
    const size_t slash = modulePath.find_last_of('/');
    return slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
}

void setScreenCursor(ui::Cursor cursor)
{
    ui::Screen::instance().setCursor(cursor);
}

//! The hourglass while a command runs, the normal cursor after it whichever way it ends.
class HourGlass
{
public:
    HourGlass() { setScreenCursor(ui::Cursor::HourGlass); }
    // Sets the normal cursor, not the one found at the start, so these objects are not meant to be
    // nested: the inner one would end the hourglass of the outer.
    ~HourGlass() { setScreenCursor(ui::Cursor::Default); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

void showError(const QString& text)
{
    ui::messageBox(ui::MessageKind::Error, text);
}

// Draws the splash in code, so no picture file is needed. Both texts are centred in shifted
// rectangles: the title in the top 190 pixels, around y = 95, the product line in the lower 180,
// around y = 150.
QPixmap splashPicture()
{
    QPixmap picture(420, 240);
    picture.fill(QColor(0, 64, 96));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(20);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(picture.rect().adjusted(0, 0, 0, -50), Qt::AlignCenter, QStringLiteral("Arkelon/EO"));
    QFont line = painter.font();
    line.setPointSize(11);
    line.setBold(false);
    painter.setFont(line);
    painter.drawText(picture.rect().adjusted(0, 60, 0, 0), Qt::AlignCenter, StatusProduct);
    return picture;
}

void runPageSetup(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

//! Gives every control of the window that has no What's This text its hint, else its caption.
void fillWhatsThis(QWidget* window)
{
    if (!window)
        return;
    // The search goes through nested controls too. A text filled in by an earlier call counts as
    // present, so a hint changed afterwards is not picked up.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->whatsThis().isEmpty())
            continue;
        QString text = control->toolTip();
        // A control without a "text" property yields an empty string here, which leaves its What's
        // This text empty.
        if (text.isEmpty())
            text = control->property("text").toString();
        control->setWhatsThis(text);
    }
}

} // namespace

// --- entry and life cycle ---------------------------------------------------------------------------------------

TfrmMain* RunPlugin(QWidget* parentWnd, hgshared::THGInterface*& intf, const PluginEnvironment& environment)
{
    // If the constructor throws, the count below is not raised, and the destructor, which would
    // lower it, does not run either.
    auto* form = new TfrmMain(parentWnd, intf, environment);
    PluginState& state = pluginState();
    ++state.OpenMainWindows;
    state.AppHandle = intf->AppHandle;

    intf->MainForm = form;
    intf->MainMenu = form->MainMenu1;
    // The shell may still call these handlers after the window is gone. The guarded pointer turns
    // such a call into nothing, where a captured raw pointer would be dangling.
    const QPointer<TfrmMain> target(form);
    intf->OnStatus = [target](uint32_t netId, int32_t status) {
        if (target)
            ui::guarded(target, [&] { target->ClientStatus(netId, int16_t(status)); });
    };
    intf->OnReceive = [target](uint32_t netId, int32_t size, const char* data) {
        if (target)
            ui::guarded(target, [&] { target->ClientReceive(netId, size, data); });
    };

    const std::string folder = moduleFolder(intf->ModulePath);
    // Assigned after the constructor, whose FormCreate has already loaded settings into Current,
    // so the module's folder replaces a data path set there.
    state.Current.DataPath = folder;
    state.HelpFile = folder + "ARKEO.HLP";
    return form;
}

TfrmMain::TfrmMain(QWidget* hostWindow, hgshared::THGInterface*& intf, PluginEnvironment environment)
    : ui::TForm(hostWindow, ui::FormKind::Child), m_intf(intf), m_environment(environment)
{
    setObjectName(QStringLiteral("frmMain"));
    m_counted = true; // RunPlugin counts the window as soon as it exists
    // Page setup goes through a replaceable function; tbPrinterSetupClick does nothing more than
    // hide the splash when it is empty.
    dlgPrintSetup = runPageSetup;

    // The actions come first because the menu and the tool bar are both built from them.
    buildActions();
    buildMenu();
    buildToolBar();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette teal = Panel1->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    Panel1->setPalette(teal);
    // Panel1 and Image1 are plain widgets, so their resizes and clicks are picked up in
    // eventFilter. The picture needs a filter of its own because a click on it goes to it first.
    Panel1->installEventFilter(this);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(splashPicture());
    Image1->adjustSize();
    Image1->installEventFilter(this);

    sbStatus = new QStatusBar;
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    // The last panel stretches over the remaining width; the first three get fixed widths from
    // layoutStatusBar.
    for (size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sbStatus->addWidget(m_panels[i], i + 1 == m_panels.size() ? 1 : 0);
    }

    Timer1 = new ui::TTimer(this);
    Timer1->setInterval(SplashMilliseconds);
    ui::connect(Timer1, &ui::TTimer::fired, this, &TfrmMain::Timer1Timer);
    tmrActionUpdate = new ui::TTimer(this);
    tmrActionUpdate->setInterval(ActionUpdateMilliseconds);
    ui::connect(tmrActionUpdate, &ui::TTimer::fired, this, &TfrmMain::alNewReportUpdate);

    // The tool bar and the status bar were created without a parent; adding them to this layout
    // makes them children of the window, which then owns them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1, 1);
    layout->addWidget(sbStatus);

    // Comes last because it uses the status panels, the splash, the timer and the actions built
    // above.
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The working windows and dialogs go first: their close handlers reach this window.
    std::vector<QPointer<QWidget>> owned;
    // The widgets are collected before the first is deleted, since each deletion changes the list
    // being walked. Panel1's children are put ahead of the window's own, so the status panels that
    // WorkingWindowClosed reaches through UpdateActions still exist while they go.
    for (QObject* child : Panel1->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            owned.emplace_back(widget);
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            owned.emplace_back(widget);
    // Deleting one widget may take another of the list with it; its guarded pointer is null by
    // then, and deleting null does nothing.
    for (const QPointer<QWidget>& widget : owned)
        delete widget.data();
    // Covers a window deleted without having been closed. After FormClose the flag is down, so one
    // window is never subtracted twice.
    if (m_counted) {
        m_counted = false;
        PluginState& state = pluginState();
        if (--state.OpenMainWindows == 0)
            state.AppHandle = nullptr;
    }
}

void TfrmMain::FormCreate()
{
    NoReportYet = true;
    WindowCount = 0;
    setPanelText(3, StatusProduct);
    WriteDefaultSettings(registry());
    LoadLastLogDir(registry(), pluginState().Current);
    Image1->show();
    // The picture must be shown first, because centreSplash leaves a hidden one where it is.
    centreSplash();
    Timer1->setEnabled(true);
    UpdateLocked = false;
    UpdateActions();
}

void TfrmMain::FormClose(ui::CloseAction& action)
{
    if (m_counted) {
        m_counted = false;
        PluginState& state = pluginState();
        // The application handle is shared by the open main windows and is dropped with the last
        // of them.
        if (--state.OpenMainWindows == 0)
            state.AppHandle = nullptr;
    }
    action = ui::CloseAction::Free;
}

void TfrmMain::FormActivate()
{
    UpdateActions();
}

// --- menu and tool bar ------------------------------------------------------------------------------------------

void TfrmMain::buildActions()
{
    // One hint serves as tool tip, status text and What's This text. The window is the action's
    // parent and deletes it.
    const auto action = [this](const char* name, const QString& caption, const QString& hint) {
        auto* item = new QAction(caption, this);
        item->setObjectName(QString::fromLatin1(name));
        item->setToolTip(hint);
        item->setStatusTip(hint);
        item->setWhatsThis(hint);
        return item;
    };
    aNewReport = action("aNewReport", QStringLiteral("&New Report ..."), QStringLiteral("Create a new report."));
    aRawData = action("aRawData", QStringLiteral("&Raw Data ..."), QStringLiteral("Review raw data"));
    aActivityMonitor =
        action("aActivityMonitor", QStringLiteral("&Activity Monitor ..."), QStringLiteral("View real-time activity"));
    aActLogBrowser = action("aActLogBrowser", QStringLiteral("Activity &Log Browser ..."),
                            QStringLiteral("Browse activity log data"));
    aAlogReports = action("aAlogReports", QStringLiteral("&Activity Log Reports ..."),
                          QStringLiteral("Create reports from activity log data"));
    aReportTools = action("aReportTools", QStringLiteral("&Report Tools ..."), QStringLiteral("Display report tools"));
    aZoomIn = action("aZoomIn", QStringLiteral("Zoom &In"), QStringLiteral("Zoom in"));
    aZoomOut = action("aZoomOut", QStringLiteral("Zoom &Out"), QStringLiteral("Zoom out"));
    aPoint = action("aPoint", QStringLiteral("Show &Value At Point"), QStringLiteral("Show value at point"));
    aPoint->setCheckable(true);
    aExport = action("aExport", QStringLiteral("&Export Data ..."), QStringLiteral("Export data"));
    aSaveLayout =
        action("aSaveLayout", QStringLiteral("&Save Report Layout ..."), QStringLiteral("Save the report layout"));
    aPrintSetup = action("aPrintSetup", QStringLiteral("Printer Setup"), QStringLiteral("Set up your printer"));
    aPrint = action("aPrint", QStringLiteral("Print"), QStringLiteral("Print"));
    aHelp = action("aHelp", QStringLiteral("Help"), QStringLiteral("Context sensitive help"));
    // These depend on the active working window, and none exists yet; UpdateActions sets them from
    // then on.
    for (QAction* disabled : {aReportTools, aPrint, aZoomIn, aZoomOut, aPoint, aExport, aSaveLayout, aHelp})
        disabled->setEnabled(false);

    ui::connect(aNewReport, &QAction::triggered, this, &TfrmMain::CreateChart1Click);
    ui::connect(aRawData, &QAction::triggered, this, &TfrmMain::RawData1Click);
    ui::connect(aActivityMonitor, &QAction::triggered, this, &TfrmMain::ActivityMonitor1Click);
    ui::connect(aActLogBrowser, &QAction::triggered, this, &TfrmMain::tbALogClick);
    ui::connect(aAlogReports, &QAction::triggered, this, &TfrmMain::tbALogRepsClick);
    ui::connect(aReportTools, &QAction::triggered, this, &TfrmMain::btnToolsClick);
    ui::connect(aZoomIn, &QAction::triggered, this, &TfrmMain::ZoomIn1Click);
    ui::connect(aZoomOut, &QAction::triggered, this, &TfrmMain::Normal1Click);
    // The handler hangs on `triggered`, which setChecked does not emit, so code can correct the
    // check mark without starting the command again.
    ui::connect(aPoint, &QAction::triggered, this, &TfrmMain::mnuHotGraphClick);
    ui::connect(aExport, &QAction::triggered, this, &TfrmMain::ExportData1Click);
    ui::connect(aSaveLayout, &QAction::triggered, this, &TfrmMain::btnTemplateClick);
    ui::connect(aPrintSetup, &QAction::triggered, this, &TfrmMain::tbPrinterSetupClick);
    ui::connect(aPrint, &QAction::triggered, this, &TfrmMain::btnPrintClick);
    ui::connect(aHelp, &QAction::triggered, this, &TfrmMain::tbHelpClick);
}

void TfrmMain::buildMenu()
{
    // The shell shows copies of the items; this menu itself is never shown.
    MainMenu1 = new QMenu(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The name is put on the submenu and on its action, because inside MainMenu1 the submenu is
    // represented by that action. The group index is a property of the action too.
    const auto topItem = [this](const char* name, const QString& caption) {
        QMenu* menu = MainMenu1->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setProperty(hgshared::MenuGroupIndexProperty, 1);
        return menu;
    };

    QMenu* display = topItem("Display1", QStringLiteral("&Display"));
    // The menu and the tool bar hold the same action objects, so enabling or checking one shows in
    // both places.
    display->addActions({aNewReport, aRawData, aActivityMonitor});
    display->addSeparator();
    display->addActions({aActLogBrowser, aAlogReports});
    display->addSeparator();
    // This command and the three others created here have no tool button, which is why
    // buildActions does not make them.
    Combine1 = display->addAction(QStringLiteral("&Combine Reports ..."));
    Combine1->setObjectName(QStringLiteral("Combine1"));

    QMenu* options = topItem("Options1", QStringLiteral("&Options"));
    options->addActions({aReportTools, aZoomIn, aZoomOut, aPoint, aExport, aSaveLayout});
    options->addSeparator();
    Preferences1 = options->addAction(QStringLiteral("&Preferences ..."));
    Preferences1->setObjectName(QStringLiteral("Preferences1"));

    QMenu* help = topItem("Help1", QStringLiteral("Help"));
    QMenu* product = help->addMenu(QStringLiteral("Arkelon/&EO"));
    product->setObjectName(QStringLiteral("ArkelonEO1"));
    product->menuAction()->setObjectName(QStringLiteral("ArkelonEO1"));
    ReportDefinitions1 = product->addAction(QStringLiteral("&Report Definitions"));
    ReportDefinitions1->setObjectName(QStringLiteral("ReportDefinitions1"));
    product->addSeparator();
    About1 = product->addAction(QStringLiteral("&About Arkelon/EO"));
    About1->setObjectName(QStringLiteral("About1"));

    ui::connect(Combine1, &QAction::triggered, this, &TfrmMain::Combine1Click);
    ui::connect(Preferences1, &QAction::triggered, this, &TfrmMain::Preferences1Click);
    ui::connect(ReportDefinitions1, &QAction::triggered, this, &TfrmMain::ReportDefinitions1Click);
    ui::connect(About1, &QAction::triggered, this, &TfrmMain::About1Click);
}

void TfrmMain::buildToolBar()
{
    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(ToolImageSize, ToolImageSize));
    const auto button = [this](QAction* action, QStyle::StandardPixmap picture) {
        // The icon is set on the shared action, so the menu item built earlier gets it as well.
        action->setIcon(style()->standardIcon(picture));
        ToolBar1->addAction(action);
    };
    button(aNewReport, QStyle::SP_FileDialogNewFolder);
    button(aRawData, QStyle::SP_FileDialogDetailedView);
    button(aActivityMonitor, QStyle::SP_ComputerIcon);
    ToolBar1->addSeparator();
    button(aActLogBrowser, QStyle::SP_FileDialogContentsView);
    button(aAlogReports, QStyle::SP_FileDialogListView);
    ToolBar1->addSeparator();
    button(aPrintSetup, QStyle::SP_DriveFDIcon);
    button(aPrint, QStyle::SP_DialogSaveButton);
    ToolBar1->addSeparator();
    button(aReportTools, QStyle::SP_FileDialogInfoView);
    button(aZoomIn, QStyle::SP_ArrowUp);
    button(aZoomOut, QStyle::SP_ArrowDown);
    button(aPoint, QStyle::SP_DialogApplyButton);
    button(aExport, QStyle::SP_DialogOpenButton);
    button(aSaveLayout, QStyle::SP_DialogSaveButton);
    ToolBar1->addSeparator();
    button(aHelp, QStyle::SP_TitleBarContextHelpButton);
}

// --- the shell's handlers ---------------------------------------------------------------------------------------

void TfrmMain::ClientStatus(uint32_t netId, int16_t status)
{
    // The message box below processes events, and this window may be deleted before it returns.
    const QPointer<TfrmMain> self(this);
    switch (status) {
    case -5: {
        showError(QStringLiteral("Arkelon/EO was unable to contact the desired\nHG Server.  It may not be active "
                                 "or there\nmay be a network problem."));
        if (!self)
            return;
        // Looked up after the box, not before it, because the monitor may have been closed while
        // the box was open. The shell is then asked to close the window, so that its own list can
        // follow.
        TfrmQNActivity* monitor = FindMonitorWindow(netId);
        if (hgshared::THGInterface* intf = Intf(); monitor && intf && intf->CloseWorkingWindow)
            intf->CloseWorkingWindow(monitor);
        return;
    }
    case 3:
        // A status for a connection without a monitor is dropped silently; the window may have
        // closed since.
        if (TfrmQNActivity* monitor = FindMonitorWindow(netId))
            monitor->SendViewerSignon();
        return;
    case 10:
        // A connection no monitor owns any more (its window has closed) has nothing left to report.
        if (TfrmQNActivity* monitor = FindMonitorWindow(netId))
            ShowInfo(QStringLiteral("The HG Server for Window ") + monitor->windowTitle() +
                     QStringLiteral("\nhas terminated the connection.  Monitoring has stopped."));
        return;
    default:
        ShowInfo(QStringLiteral("Invalid qvrnet status: ") + QString::number(status));
        return;
    }
}

void TfrmMain::ClientReceive(uint32_t netId, int32_t size, const char* buffer)
{
    // The pointer is tested before the size, so a null buffer is reported even when the size is 0.
    if (!buffer) {
        ShowInfo(QStringLiteral("Buffer pointer nil on receive."));
        return;
    }
    // The size test must stand first, since an empty message has no first byte to read. Messages
    // that start with another byte than 13 are dropped without notice.
    if (size < 1 || uint8_t(buffer[0]) != 13)
        return;
    // The whole message is handed on, its first byte included.
    if (TfrmQNActivity* monitor = FindMonitorWindow(netId))
        monitor->ProcessMonitorText({reinterpret_cast<const uint8_t*>(buffer), size_t(size)});
}

TfrmQNActivity* TfrmMain::FindMonitorWindow(uint32_t netId) const
{
    hgshared::THGInterface* intf = Intf();
    if (!intf)
        return nullptr;
    // The list holds guarded pointers, so a deleted window reads as null and fails the cast. The
    // sign of ConnNo is tested before the conversion: -1 would become 4294967295 and could match a
    // real number.
    for (const QPointer<QWidget>& window : intf->WindowList)
        if (auto* monitor = dynamic_cast<TfrmQNActivity*>(window.data());
            monitor && monitor->ConnNo > 0 && uint32_t(monitor->ConnNo) == netId)
            return monitor;
    return nullptr;
}

// --- services ---------------------------------------------------------------------------------------------------

void TfrmMain::LockActiveWindow(int kind)
{
    // Kind 1 suspends painting of the active window, kind 2 resumes it. A 2 without a 1 before it
    // does nothing, so error paths may release without knowing whether a lock is held. Locks do
    // not nest: one release ends them all.
    if (kind == 1) {
        hgshared::THGInterface* intf = Intf();
        if (QWidget* active = intf ? intf->ActiveWindow.data() : nullptr) {
            active->setUpdatesEnabled(false);
            // Remembered because another window may be active by the time of the release, and
            // painting has to resume on the one that was suspended.
            m_lockedWindow = active;
        }
        UpdateLocked = true;
    } else if (kind == 2 && UpdateLocked) {
        if (m_lockedWindow)
            m_lockedWindow->setUpdatesEnabled(true);
        m_lockedWindow = nullptr;
        UpdateLocked = false;
    }
}

void TfrmMain::NumberWindow(QWidget* window)
{
    // The number counts windows opened, not windows open: closing window 2 of 3 still makes the
    // next one 4. A title "Report" becomes "4 - Report".
    ++WindowCount;
    window->setWindowTitle(QString::number(WindowCount) + QStringLiteral(" - ") + window->windowTitle());
}

void TfrmMain::disableChartActions(bool printAndHelp)
{
    for (QAction* action : {aReportTools, aZoomIn, aZoomOut, aPoint, aExport, aSaveLayout})
        action->setEnabled(false);
    // Removing the mark also makes the next PushMenuStates clear the readout in the status bar.
    aPoint->setChecked(false);
    aPrint->setEnabled(printAndHelp);
    aHelp->setEnabled(printAndHelp);
}

void TfrmMain::UpdateActions()
{
    hgshared::THGInterface* intf = Intf();
    QWidget* active = intf ? intf->ActiveWindow.data() : nullptr;
    // A chart decides about its own actions. For the other kinds the chart actions go off, and
    // printing and help stay on if there is a working window of a known kind at all.
    if (auto* chart = dynamic_cast<TfrmChart*>(active)) {
        chart->UpdateChartActions();
        // Keeps the settings of the chart seen last, so they are still there after it has closed.
        LastReport = chart->ChartDef;
    } else if (dynamic_cast<TfrmRaw*>(active) || dynamic_cast<TfrmQNActivity*>(active) ||
               dynamic_cast<TfrmCombine*>(active) || dynamic_cast<TfrmALog*>(active)) {
        disableChartActions(true);
    } else if (dynamic_cast<TfrmURepts*>(active)) {
        disableChartActions(true);
        // Must follow disableChartActions, which has just switched the export off.
        aExport->setEnabled(true);
    } else {
        disableChartActions(false);
    }
    PushMenuStates();
}

void TfrmMain::alNewReportUpdate()
{
    hgshared::THGInterface* intf = Intf();
    QWidget* active = intf ? intf->ActiveWindow.data() : nullptr;
    // The timer comes by about five times a second; without this test each tick would push all
    // menu states to the shell again.
    if (active == LastActiveWindow)
        return;
    LastActiveWindow = active;
    UpdateActions();
}

void TfrmMain::PushMenuStates()
{
    hgshared::THGInterface* intf = Intf();
    if (!intf || !intf->SetMenuItemState)
        return;
    // The shell shows copies of the items, which do not follow a change of the action here, so
    // each state is sent to it.
    const auto push = [intf](QAction* item, int32_t what, bool value) { intf->SetMenuItemState(item, what, value); };
    push(aReportTools, hgshared::MenuItemEnabled, aReportTools->isEnabled());
    push(aZoomIn, hgshared::MenuItemEnabled, aZoomIn->isEnabled());
    push(aZoomOut, hgshared::MenuItemEnabled, aZoomOut->isEnabled());
    push(aPoint, hgshared::MenuItemEnabled, aPoint->isEnabled());
    push(aPoint, hgshared::MenuItemChecked, aPoint->isChecked());
    // While the point readout is on, its text stays in the status bar.
    if (!aPoint->isChecked())
        ClearStatus();
    push(aExport, hgshared::MenuItemEnabled, aExport->isEnabled());
    push(aSaveLayout, hgshared::MenuItemEnabled, aSaveLayout->isEnabled());
}

void TfrmMain::ClearStatus()
{
    // Panel 3 is left out because it holds the product name.
    for (int panel = 0; panel < 3; ++panel)
        setPanelText(panel, {});
}

void TfrmMain::CentreDialog(QWidget* form)
{
    // Uses screen coordinates, as a dialog is placed on the screen. For a window of 800 x 600 and
    // a dialog of 300 x 200 the top left corner lies 250 right of and 200 below the window's own.
    const QPoint centre = mapToGlobal(QPoint(width() / 2, height() / 2));
    form->move(centre.x() - form->width() / 2, centre.y() - form->height() / 2);
}

void TfrmMain::WorkingWindowClosed(TWorkingWindow* window)
{
    hgshared::THGInterface* intf = Intf();
    // Both references are dropped before UpdateActions runs; otherwise it would still set the
    // actions for the window that is closing.
    if (intf && intf->ActiveWindow == window)
        intf->ActiveWindow = nullptr;
    if (LastActiveWindow == window)
        LastActiveWindow = nullptr;
    UpdateActions();
}

QPrinter& TfrmMain::printer()
{
    // Created at first use and then kept, so that what the user chooses in the page setup applies
    // to later prints.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

int TfrmMain::panelWidth(int panel) const
{
    // A wrong panel number throws std::out_of_range; a negative one becomes a huge size_t and is
    // caught the same way.
    return m_panels.at(size_t(panel))->width();
}

QString TfrmMain::panelText(int panel) const
{
    return m_panels.at(size_t(panel))->text();
}

void TfrmMain::setPanelText(int panel, const QString& text)
{
    m_panels.at(size_t(panel))->setText(text);
}

// --- working windows --------------------------------------------------------------------------------------------

template <typename Window> Window* TfrmMain::openWorkingWindow(bool numbered)
{
    // On success the window is returned hidden and with painting still suspended: the caller
    // releases the lock and shows it. On failure the window is deleted, the lock is released here
    // and the caller gets null.
    HideSplash();
    LockActiveWindow(1);
    const QPointer<TfrmMain> self(this);
    const QPointer<Window> window = new Window(Panel1);
    const bool ready = window->Setup(*this); // its boxes may outlive this window or the new one
    if (!self)
        return nullptr;
    // Setup may have failed or the new window may have been deleted during one of its boxes; the
    // guarded pointer makes the deletion right in both cases.
    if (!ready || !window) {
        delete window.data();
        LockActiveWindow(2);
        return nullptr;
    }
    // Panel1 has no layout that would size its children, so the first size is set here and later
    // ones in Panel1Resize.
    window->setGeometry(Panel1->rect());
    if (numbered)
        NumberWindow(window);
    if (hgshared::THGInterface* intf = Intf(); intf && intf->AddWorkingWindow)
        intf->AddWorkingWindow(window);
    return window;
}

void TfrmMain::RawData1Click()
{
    TfrmRaw* raw = openWorkingWindow<TfrmRaw>(false);
    if (!raw)
        return;
    // Placed before the window is shown, so the panel does not jump visibly.
    centreRawPanel(raw->pnlRaw);
    LockActiveWindow(2);
    UpdateActions();
    raw->show();
}

void TfrmMain::centreRawPanel(QWidget* panel)
{
    QPoint place = panel->pos();
    // A panel wider than the window keeps its x, which would otherwise turn negative. One of 500
    // in a window of 900 goes to 200.
    if (panel->width() < width())
        place.setX((width() - panel->width()) / 2);
    if (panel->height() < height())
        place.setY((Panel1->height() - panel->height()) / 2);
    panel->move(place);
}

void TfrmMain::ActivityMonitor1Click()
{
    // The number tells several monitors apart, for example in the message about an ended
    // connection, which quotes the window title.
    TfrmQNActivity* monitor = openWorkingWindow<TfrmQNActivity>(true);
    if (!monitor)
        return;
    UpdateActions();
    LockActiveWindow(2);
    monitor->show();
}

void TfrmMain::tbALogClick()
{
    TfrmALog* browser = openWorkingWindow<TfrmALog>(false);
    if (!browser)
        return;
    UpdateActions();
    LockActiveWindow(2);
    browser->show();
}

void TfrmMain::tbALogRepsClick()
{
    const QPointer<TfrmURepts> reports = openWorkingWindow<TfrmURepts>(false);
    if (!reports)
        return;
    UpdateActions();
    // Released before the generation starts, so that the window active until now can repaint while
    // the progress dialog is up.
    LockActiveWindow(2);
    // Its progress dialog processes events: the window may go meanwhile. A generation error still shows the
    // rows written before it reaches the command's handler.
    try {
        reports->Generate();
    } catch (...) {
        if (reports)
            reports->show();
        throw;
    }
    if (reports)
        reports->show();
}

void TfrmMain::Combine1Click()
{
    TfrmCombine* combination = openWorkingWindow<TfrmCombine>(false);
    if (!combination)
        return;
    UpdateActions();
    LockActiveWindow(2);
    combination->show();
}

void TfrmMain::CreateChart1Click()
{
    HideSplash();
    LockActiveWindow(1);
    const QPointer<TfrmMain> self(this);
    // Puts the cursor and the painting back before the box opens, so the user does not face a
    // frozen window behind it. It may run with the lock released already.
    const auto fail = [&](const QString& text) {
        setScreenCursor(ui::Cursor::Default);
        LockActiveWindow(2);
        showError(text);
    };

    QPointer<TfrmSelect> select;
    try {
        select = new TfrmSelect(this);
        select->Setup(*this);
    } catch (const std::exception&) {
        // Null when the constructor itself threw; the deletion then does nothing.
        delete select.data();
        fail(QStringLiteral("Unable to create selection form."));
        return;
    }
    if (!self)
        return;
    // Setup can fail in two ways: by an exception, handled above, or by this flag.
    if (!select || select->SetupFailed) {
        delete select.data();
        fail(QStringLiteral("Cannot create reports. System not configured\ncompletely. Fix configuration and try "
                            "again."));
        return;
    }

    CentreDialog(select);
    ui::ModalResult result = ui::ModalResult::Cancel;
    try {
        result = select->ShowModal();
    } catch (const std::exception&) {
        if (!self)
            return;
        delete select.data();
        fail(QStringLiteral("Unable to show report selection screen."));
        return;
    }
    if (!self)
        return;
    // The lock from the start is held throughout the dialog. Cancelling releases it here, OK only
    // once the chart has been created.
    if (result != ui::ModalResult::Ok || !select) {
        LockActiveWindow(2);
        delete select.data();
        return;
    }

    QPointer<TfrmChart> chart;
    try {
        chart = new TfrmChart(Panel1);
        chart->Setup(*this);
        chart->setGeometry(Panel1->rect());
        // Copied after the chart's Setup and before BuildReport, while the selection dialog still
        // exists.
        chart->ChartDef = select->ChartDef;
    } catch (const std::exception&) {
        delete chart.data();
        delete select.data();
        fail(QStringLiteral("System error.  Unable to create the desired report."));
        return;
    }
    delete select.data(); // the chart and LastReport hold copies of its settings
    LockActiveWindow(2);

    bool built = false;
    try {
        // Lives inside the try block, so the normal cursor is back before an error box appears.
        const HourGlass hourGlass;
        chart->show();
        built = chart->BuildReport();
    } catch (const std::exception&) {
        if (!self)
            return;
        if (chart)
            chart->close();
        fail(QStringLiteral("Unable to produce the desired report.\nArkelon/EO is most likely not\nconfigured "
                            "properly.  Try resetting\nthe system preferences."));
        return;
    }
    if (!self || !chart)
        return;
    // A false result closes the chart without a message here; only an exception leads to the error
    // box above.
    if (!built) {
        chart->close();
        return;
    }
    // Numbered and registered only after a successful build, so an abandoned report uses up no
    // number and never enters the shell's list.
    NumberWindow(chart);
    if (hgshared::THGInterface* intf = Intf(); intf && intf->AddWorkingWindow)
        intf->AddWorkingWindow(chart);
    UpdateActions();
}

// --- commands for the active window -----------------------------------------------------------------------------

namespace {

// Gives null for a window of another kind as well as for none, so a command that arrives at the
// wrong moment does nothing.
template <typename Window> Window* activeAs(hgshared::THGInterface* intf)
{
    return intf ? dynamic_cast<Window*>(intf->ActiveWindow.data()) : nullptr;
}

//! Runs a chart command whose failures the user is not told about (the chart says what it needs itself).
template <typename Command> void quietly(Command&& command)
{
    // Stops exceptions derived from std::exception; others still reach the command's handler.
    try {
        command();
    } catch (const std::exception&) {
    }
}

} // namespace

void TfrmMain::btnToolsClick()
{
    if (TfrmChart* chart = activeAs<TfrmChart>(Intf()))
        quietly([&] { chart->ShowReportTools(); });
}

void TfrmMain::ZoomIn1Click()
{
    TfrmChart* chart = activeAs<TfrmChart>(Intf());
    if (!chart)
        return;
    chart->ZoomIn();
    aZoomIn->setEnabled(true);
    PushMenuStates();
}

void TfrmMain::Normal1Click()
{
    TfrmChart* chart = activeAs<TfrmChart>(Intf());
    if (!chart)
        return;
    chart->ZoomOut();
    aZoomIn->setEnabled(true);
    // The action goes off after one use, and the push below carries this to the shell's copy.
    aZoomOut->setEnabled(false);
    PushMenuStates();
}

void TfrmMain::mnuHotGraphClick()
{
    // The new state is the opposite of the chart's: the tool button has toggled the check mark already, the
    // shell's merged copy of the item has not. The mark is set here from what the chart accepts.
    TfrmChart* chart = activeAs<TfrmChart>(Intf());
    if (!chart) {
        aPoint->setChecked(false);
        return;
    }
    const bool wanted = !chart->pointReadout();
    const QPointer<TfrmMain> self(this);
    // Permission is asked only for switching on; switching off always goes through.
    const bool allowed = !wanted || chart->PointReadoutAllowed(); // a refusal shows the chart's box
    if (!self)
        return;
    if (!allowed) {
        // Takes back the mark a click on the tool button has set: with the readout off, the click
        // marks the button, `wanted` is true, and a refusal has to clear it again.
        aPoint->setChecked(false);
        PushMenuStates();
        return;
    }
    chart = activeAs<TfrmChart>(Intf()); // the box may have let another window come forward
    if (!chart) {
        aPoint->setChecked(false);
        return;
    }
    chart->SetPointReadout(wanted); // its overlay warning is modal
    if (!self)
        return;
    aPoint->setChecked(wanted);
    PushMenuStates();
}

void TfrmMain::ExportData1Click()
{
    hgshared::THGInterface* intf = Intf();
    // Charts and activity log reports each have an export of their own; for other windows the
    // command does nothing.
    if (TfrmChart* chart = activeAs<TfrmChart>(intf))
        quietly([&] { chart->ExportData(); });
    else if (TfrmURepts* reports = activeAs<TfrmURepts>(intf))
        quietly([&] { reports->ExportReport(); });
}

void TfrmMain::btnTemplateClick()
{
    if (TfrmChart* chart = activeAs<TfrmChart>(Intf()))
        quietly([&] { chart->SaveLayout(); });
}

void TfrmMain::btnPrintClick()
{
    TWorkingWindow* window = activeAs<TWorkingWindow>(Intf());
    if (!window)
        return;
    // If printing throws, this still restores the cursor on the way to the command's handler, as
    // nothing is caught here.
    const HourGlass hourGlass;
    window->PrintWindow(printer());
}

void TfrmMain::tbPrinterSetupClick()
{
    HideSplash();
    if (dlgPrintSetup)
        dlgPrintSetup(printer(), this);
}

void TfrmMain::tbHelpClick()
{
    hgshared::THGInterface* intf = Intf();
    // Repeated at each request, so controls created since the last one get their text too. Without
    // an active window just the mode is entered.
    fillWhatsThis(intf ? intf->ActiveWindow.data() : nullptr);
    QWhatsThis::enterWhatsThisMode();
}

void TfrmMain::ReportDefinitions1Click()
{
    HideSplash();
    hgshared::THGInterface* intf = Intf();
    pluginState().HelpFile = moduleFolder(intf ? intf->ModulePath : std::string()) + "ARKEO.HLP";
    // An existing definitions window is brought forward instead of opening a second one. The
    // search is limited to direct children, as the window is created with this one as its parent.
    auto* definitions = findChild<TfrmReportDefinitions*>(QString(), Qt::FindDirectChildrenOnly);
    if (!definitions)
        definitions = new TfrmReportDefinitions(this);
    definitions->show();
    definitions->raise();
}

void TfrmMain::About1Click()
{
    HideSplash();
    LockActiveWindow(1);
    const QPointer<hgshared::TfrmAbout> about = new hgshared::TfrmAbout(this);
    if (hgshared::THGInterface* intf = Intf())
        about->setVersionFile(intf->ModulePath);
    // The lock covers only the creation of the dialog, so the windows behind it can repaint while
    // it is open.
    LockActiveWindow(2);
    about->ShowModal();
    delete about.data(); // gone already when this window went meanwhile
}

void TfrmMain::Preferences1Click()
{
    HideSplash();
    LockActiveWindow(1);
    const QPointer<TfrmMain> self(this);
    const QPointer<TfrmPreferences> preferences = new TfrmPreferences(this);
    CentreDialog(preferences);
    LockActiveWindow(2);
    const ui::ModalResult result = preferences->ShowModal();
    // The dialog is a child of this window and goes with it, so neither may be used if this window
    // has been deleted meanwhile.
    if (!self || !preferences)
        return;
    // Only OK takes the entries over. They go into the shared state and are read while the edit
    // fields still exist.
    if (result == ui::ModalResult::Ok) {
        SourceSettings& current = pluginState().Current;
        current.DataPath = folderSetting(preferences->edtDataPath->text().toStdString());
        current.DefaultPrefix = preferences->edtPrefix->text().toStdString();
    }
    delete preferences.data();
}

// --- splash and sizes -------------------------------------------------------------------------------------------

void TfrmMain::HideSplash()
{
    Image1->hide();
    // Stops the timer so that it does not fire again later; hiding a hidden splash is harmless,
    // and the commands call this without asking.
    Timer1->setEnabled(false);
}

void TfrmMain::Timer1Timer()
{
    HideSplash();
}

void TfrmMain::centreSplash()
{
    if (Image1->isHidden())
        return;
    // In a work area of 1000 x 700 the picture of 420 x 240 goes to (290, 230).
    Image1->move((Panel1->width() - Image1->width()) / 2, (Panel1->height() - Image1->height()) / 2);
}

void TfrmMain::FormResize()
{
    layoutStatusBar();
}

void TfrmMain::layoutStatusBar()
{
    // The status bar spans the window; its own width is laid out only after this resize.
    const int width = (this->width() - 170 * logicalDpiX() / 96) / 3;
    // Leaves 170 pixels, scaled by the screen's dpi, to the last panel: a window of 800 at 96 dpi
    // gives (800 - 170) / 3 = 210 for each of the three. A window of 100 would give -23, which
    // becomes 0.
    for (size_t panel = 0; panel < 3; ++panel)
        m_panels[panel]->setFixedWidth(std::max(width, 0));
}

void TfrmMain::Panel1Resize()
{
    // Every working window fills the work area, so that the one the shell brings forward next fits too.
    for (QObject* child : Panel1->children())
        if (auto* window = dynamic_cast<TWorkingWindow*>(child))
            window->setGeometry(Panel1->rect());
    centreSplash();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The handlers run inside ui::guarded, as the shell's callbacks do. The event is not consumed
    // by them: it goes on to the base class in either case.
    if (watched == Panel1 && event->type() == QEvent::Resize)
        ui::guarded(this, [this] { Panel1Resize(); });
    else if ((watched == Panel1 || watched == Image1) && event->type() == QEvent::MouseButtonPress)
        ui::guarded(this, [this] { HideSplash(); });
    return ui::TForm::eventFilter(watched, event);
}

} // namespace arkeo
