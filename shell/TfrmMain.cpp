/*
 * Runs the main window: it builds the menus, tool bar, launcher and document area, fills the
 * launcher from the registry and opens the entries the user picks. An entry travels as its
 * caption, which is split back into module and shortcut name, resolved to a target and then
 * started as a program or loaded into a host child window. The hosts share one current interface,
 * m_currentIntf, which says whose working windows the combo box and the window commands act on.
 * The rows of that combo box, the interface's WindowList and the host's recent-window list use the
 * same positions and have to change together. Network traffic passes through one router, which
 * must outlive the hosts and wizards that own connections. Work that must wait for the present
 * messages is posted to the frame or queued.
 */
#include "shell/TfrmMain.h"

#include "shell/DataSourceRegistry.h"
#include "shell/LauncherSplitter.h"
#include "shell/ProgramLauncher.h"
#include "shell/ShortcutBar.h"
#include "shell/ShortcutCaption.h"
#include "shell/ShortcutList.h"
#include "shell/TImageList.h"
#include "shell/TfrmConfigWizard.h"
#include "shell/TfrmDLL.h"
#include "shell/TfrmProperties.h"
#include "shell/TfrmSystems.h"
#include "shell/Tqvrnetmt.h"
#include "shell/shared/HGAbout.h"
#include "shell/shared/THGInterface.h"
#include "shell/shared/VersionInfo.h"

#include "ui/DialogService.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/ToolIcons.h"
#include "ui/WindowMessages.h"

#include "platform/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace hgframe {

namespace {

// The splash panel: white, with the product's picture and a gradient strip; the picture takes the panel's width.
class SplashPanel final : public QWidget
{
public:
    explicit SplashPanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("pnlSplash")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The strip ends at a third of the height and the title starts 12 pixels below its last
        // row. A panel 600 high has the strip on rows 172 to 199 and the title from row 211.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const int stripHeight = 28;
        const QRect strip(0, height() / 3 - stripHeight, width(), stripHeight);
        QLinearGradient gradient(strip.topLeft(), strip.topRight());
        gradient.setColorAt(0.0, QColor(0, 0, 128));
        gradient.setColorAt(1.0, Qt::white);
        painter.fillRect(strip, gradient);

        QFont title = font();
        title.setBold(true);
        // The title grows with the panel: a width of 700 gives 50 pixels, while widths below 224
        // stay at the minimum of 16.
        title.setPixelSize(std::max(16, width() / 14));
        painter.setFont(title);
        painter.setPen(QColor(0, 0, 128));
        const QRect picture(0, strip.bottom() + 12, width(), title.pixelSize() * 2);
        painter.drawText(picture, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Quorvane Helmgate"));
    }
};

QAction* addItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

void setGroup(QMenu* menu, int group)
{
    // The number goes on the menu's own action, since that action is what rebuildMenuBar puts on
    // the bar and sorts by group.
    menu->menuAction()->setProperty(hgshared::MenuGroupIndexProperty, group);
}

// Gives no value when the file has no readable version information, so the caller can tell that
// from an empty version text. LoadShortcuts also passes this function on, to have the versions of
// other files read.
std::optional<std::string> fileVersionOf(const std::string& path)
{
    hgshared::TrecVersionInfo info;
    if (!hgshared::GetVersionInfo(path, info))
        return std::nullopt;
    return info.FileVersion;
}

} // namespace

// --- creating the frame -----------------------------------------------------------------------------------------

TfrmMain::TfrmMain(platform::Registry& registry, NetworkTransport& transport, QWidget* parent)
    : ui::TForm(parent, ui::FormKind::Window), m_registry(registry), m_consoles(registry)
{
    // The order matters: the transport component comes before the router that refers to it, the
    // controls before the settings that size and style them, and the settings before the
    // shortcuts, which are loaded from m_settings.modules.
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane Helmgate"));
    setWindowFlags(Qt::Window);

    qvrnetmt1 = new Tqvrnetmt(this, transport);
    qvrnetmt1->setObjectName(QStringLiteral("qvrnetmt1"));
    m_router = std::make_unique<ConnectionRouter>(
        *qvrnetmt1, [](const QString& text) { ui::messageBox(ui::MessageKind::Warning, text, {ui::ModalResult::Ok}); });
    // Connect, disconnect and error events share one handler, because the router takes them as one
    // status step and the code tells them apart.
    const auto status = [this](Tqvrnetmt*, uint16_t netId, int16_t code) { m_router->routeStatus(netId, code); };
    qvrnetmt1->OnConnect = status;
    qvrnetmt1->OnDisconnect = status;
    qvrnetmt1->OnError = status;
    qvrnetmt1->OnReceive = [this](Tqvrnetmt*, uint16_t netId, int32_t size, const char* data) {
        m_router->routeReceive(netId, size, data);
    };
    m_messages = new ui::WindowMessages(this, [this](const platform::Message& message) { frameMessage(message); });

    createControls();
    m_about = new hgshared::TfrmAbout(this);
    m_ownFolder = QCoreApplication::applicationDirPath().toStdString();

    ReadConsoleSettings();
    LoadShortcuts();
    // Posted rather than called, so the default module opens from the message loop and not inside
    // the constructor. An empty defaultShortcut means that nothing is opened at the start.
    if (!m_settings.defaultShortcut.empty())
        post(WM_HG_AUTOSTART);
}

TfrmMain::~TfrmMain()
{
    // The hosts go first, while everything they call on the way out is still here.
    m_exiting = true;
    // A wizard still here holds connections of the router, which goes before the frame's children.
    for (ui::TForm* form : findChildren<ui::TForm*>(Qt::FindDirectChildrenOnly))
        if (auto* wizard = dynamic_cast<TfrmConfigWizard*>(form))
            delete wizard;
    // Deleting a sub-window deletes its host, whose destructor calls hostDestroyed. That call uses
    // the router, the combo box and the tool bar, so it has to happen here, before the members and
    // child widgets are destroyed.
    for (QMdiSubWindow* window : mdiArea->subWindowList())
        delete window;
    m_currentIntf = nullptr;
}

void TfrmMain::createControls()
{
    // The images come first because createLauncher hands them to its lists. The menus and tool bar
    // are built before the layout below that places them.
    createImages();
    createMenus();
    createToolBar();
    createLauncher();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("pnlClient"));
    auto* clientLayout = new QGridLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    mdiArea = new QMdiArea(client);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // The splash panel and the document area share one grid cell, so the panel covers the area
    // while it is visible. showSplash uncovers the hosts just by hiding it.
    pnlSplash = new SplashPanel(client);
    clientLayout->addWidget(mdiArea, 0, 0);
    clientLayout->addWidget(pnlSplash, 0, 0);
    pnlSplash->raise();
    // A host that becomes active makes its interface the current one and posts a menu redraw. With
    // no active window, or one that holds no host, the bar is rebuilt at once without module
    // items.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        ui::guarded(this, [&] {
            if (auto* host = window ? qobject_cast<TfrmDLL*>(window->widget()) : nullptr)
                host->hostActivated();
            else
                rebuildMenuBar();
        });
    });

    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(sbLauncher);
    bodyLayout->addSpacing(1);
    bodyLayout->addWidget(Splitter1);
    bodyLayout->addWidget(client, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mnuMain);
    layout->addWidget(tbMain);
    layout->addWidget(body, 1);
    resize(800, 600);
}

void TfrmMain::createImages()
{
    ilLargeIcons = new TImageList(QSize(32, 32), this);
    ilSmallIcons = new TImageList(QSize(16, 16), this);
    // Image 0 stands for modules and applications, image 1 for documents.
    for (QStyle::StandardPixmap picture : {QStyle::SP_ComputerIcon, QStyle::SP_FileIcon}) {
        // Both lists get the same picture in the same turn, so one image index is valid in either
        // size.
        const QIcon icon = style()->standardIcon(picture);
        ilLargeIcons->add(icon.pixmap(32, 32));
        ilSmallIcons->add(icon.pixmap(16, 16));
    }
}

void TfrmMain::createMenus()
{
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // Keeps the bar inside the frame window on platforms that would otherwise move it to a
    // system-wide menu bar.
    mnuMain->setNativeMenuBar(false);

    File1 = new QMenu(QStringLiteral("&File"), this);
    File1->setObjectName(QStringLiteral("File1"));
    // The groups set the order on the bar: File and Selections share 0, Window has 98 and Help 99.
    // A module menu of group 50 therefore lands between Selections and Window, while one of group
    // 0 replaces both File and Selections.
    setGroup(File1, 0);
    ConfigurationWizard1 =
        addItem(File1, QStringLiteral("ConfigurationWizard1"), QStringLiteral("Configuration &Wizard ..."));
    ConfigureSystems1 = addItem(File1, QStringLiteral("ConfigureSystems1"), QStringLiteral("&Data Source Manager ..."));
    ui::connect(ConfigurationWizard1, &QAction::triggered, this, &TfrmMain::ConfigurationWizard1Click);
    ui::connect(ConfigureSystems1, &QAction::triggered, this, &TfrmMain::ConfigureSystems1Click);
    File1->addSeparator();
    SelectionBar1 = addItem(File1, QStringLiteral("SelectionBar1"), QStringLiteral("&Selection Bar"));
    SelectionBar1->setCheckable(true);
    SelectionBar1->setChecked(true);
    File1->addSeparator();
    Exit1 = addItem(File1, QStringLiteral("Exit1"), QStringLiteral("E&xit"));
    ui::connect(SelectionBar1, &QAction::triggered, this, &TfrmMain::tbConsoleOldClick);
    ui::connect(Exit1, &QAction::triggered, this, &TfrmMain::Exit1Click);

    Selections1 = new QMenu(QStringLiteral("&Selections"), this);
    Selections1->setObjectName(QStringLiteral("Selections1"));
    setGroup(Selections1, 0);

    Window1 = new QMenu(QStringLiteral("&Window"), this);
    Window1->setObjectName(QStringLiteral("Window1"));
    setGroup(Window1, 98);
    miTileVertical = addItem(Window1, QStringLiteral("miTileVertical"), QStringLiteral("Tile &Vertical"));
    miTileHorizontal = addItem(Window1, QStringLiteral("miTileHorizontal"), QStringLiteral("Tile &Horizontal"));
    miCascade = addItem(Window1, QStringLiteral("miCascade"), QStringLiteral("C&ascade"));
    miClose = addItem(Window1, QStringLiteral("miClose"), QStringLiteral("&Close"));
    miCloseAll = addItem(Window1, QStringLiteral("miCloseAll"), QStringLiteral("Close &All"));
    // These commands need an open host, so they start disabled; EnableWindowCommands turns them on
    // after a successful load or when a host is activated.
    for (QAction* item : {miTileVertical, miTileHorizontal, miCascade, miClose, miCloseAll})
        item->setEnabled(false);
    ui::connect(miTileVertical, &QAction::triggered, this, &TfrmMain::miTileVerticalClick);
    ui::connect(miTileHorizontal, &QAction::triggered, this, &TfrmMain::miTileHorizontalClick);
    ui::connect(miCascade, &QAction::triggered, this, &TfrmMain::miCascadeClick);
    ui::connect(miClose, &QAction::triggered, this, &TfrmMain::miCloseClick);
    ui::connect(miCloseAll, &QAction::triggered, this, &TfrmMain::miCloseAllClick);
    // The list of open hosts is rebuilt each time the menu is about to show, so opening, closing
    // or renaming a host needs no update here.
    ui::connect(Window1, &QMenu::aboutToShow, this, &TfrmMain::fillWindowMenu);

    Help1 = new QMenu(QStringLiteral("&Help"), this);
    Help1->setObjectName(QStringLiteral("Help1"));
    setGroup(Help1, 99);
    About1 = addItem(Help1, QStringLiteral("About1"), QStringLiteral("&About..."));
    ui::connect(About1, &QAction::triggered, this, &TfrmMain::About1Click);

    tvPopUp = new QMenu(this);
    tvPopUp->setObjectName(QStringLiteral("tvPopUp"));
    LargeIconView1 = addItem(tvPopUp, QStringLiteral("LargeIconView1"), QStringLiteral("Large Icon View"));
    SmallIconView1 = addItem(tvPopUp, QStringLiteral("SmallIconView1"), QStringLiteral("Small Icon View"));
    tvPopUp->addSeparator();
    NewItem1 = addItem(tvPopUp, QStringLiteral("NewItem1"), QStringLiteral("New Shortcut ..."));
    Delete1 = addItem(tvPopUp, QStringLiteral("Delete1"), QStringLiteral("Delete"));
    Properties1 = addItem(tvPopUp, QStringLiteral("Properties1"), QStringLiteral("Properties"));
    ui::connect(LargeIconView1, &QAction::triggered, this, &TfrmMain::LargeIconView1Click);
    ui::connect(SmallIconView1, &QAction::triggered, this, &TfrmMain::SmallIconView1Click);
    ui::connect(Delete1, &QAction::triggered, this, &TfrmMain::Delete1Click);
    ui::connect(NewItem1, &QAction::triggered, this, &TfrmMain::NewItem1Click);
    ui::connect(Properties1, &QAction::triggered, this, &TfrmMain::Properties1Click);

    // This first call runs before the document area is created. activeHost checks mdiArea for null
    // for that reason, and the bar then gets just the frame's own menus.
    rebuildMenuBar();
}

void TfrmMain::createToolBar()
{
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setIconSize(QSize(20, 20));
    // Creates a button, adds it to the end of the tool bar and returns it; the order of the calls
    // below is therefore the order on screen.
    const auto button = [this](const QString& name, ui::ToolIcon icon, const QString& hint) {
        auto* tool = new QToolButton(tbMain);
        tool->setObjectName(name);
        tool->setIcon(ui::toolIcon(icon));
        tool->setIconSize(tbMain->iconSize());
        tool->setToolTip(hint);
        tool->setAutoRaise(true);
        tbMain->addWidget(tool);
        return tool;
    };
    tbConsole =
        button(QStringLiteral("tbConsole"), ui::ToolIcon::SelectionBar, QStringLiteral("Show/hide selection bar"));
    tbConsole->setCheckable(true);
    tbConsole->setChecked(true);
    tbMain->addSeparator();
    cbWinList = new QComboBox(tbMain);
    cbWinList->setObjectName(QStringLiteral("cbWinList"));
    cbWinList->setToolTip(QStringLiteral("HG Module's working window list"));
    cbWinList->setMinimumWidth(220);
    tbMain->addWidget(cbWinList);
    tbWinClose = button(QStringLiteral("tbWinClose"), ui::ToolIcon::CloseWorkingWindow,
                        QStringLiteral("Close a HG Module's working window"));
    tbWinClose->setEnabled(false);
    tbMain->addSeparator();
    btnClose = button(QStringLiteral("btnClose"), ui::ToolIcon::CloseModule, QStringLiteral("Close the HG Module"));
    btnClose->setEnabled(false);
    tbExit = button(QStringLiteral("tbExit"), ui::ToolIcon::Exit, QStringLiteral("Exit Helmgate"));

    ui::connect(tbConsole, &QToolButton::clicked, this, &TfrmMain::tbConsoleOldClick);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so the
    // code that refills or moves the combo box does not call back into the window selection.
    ui::connect(cbWinList, &QComboBox::activated, this, &TfrmMain::cbWinListChange);
    ui::connect(tbWinClose, &QToolButton::clicked, this, &TfrmMain::tbWinCloseClick);
    ui::connect(btnClose, &QToolButton::clicked, this, &TfrmMain::btnCloseOldClick);
    ui::connect(tbExit, &QToolButton::clicked, this, &TfrmMain::Exit1Click);
}

void TfrmMain::createLauncher()
{
    sbLauncher = new TShortcutBar(this);
    sbLauncher->setObjectName(QStringLiteral("sbLauncher"));
    sbLauncher->setOptions(TShortcutOption::soFlatTabs | TShortcutOption::soButtonTabs |
                           TShortcutOption::soAnimatedSheets);
    sbLauncher->setColor(palette().color(QPalette::Dark));
    sbLauncher->setFixedWidth(77);
    sbLauncher->setContextMenuPolicy(Qt::CustomContextMenu);

    // Builds one sheet with its list and returns both, so that std::tie can store them in the two
    // members. The lists share the click handler and the two image lists.
    const auto sheet = [this](const QString& name, const QString& caption, const QString& listName) {
        TShortcutSheet* page = sbLauncher->addSheet(caption);
        page->setObjectName(name);
        auto* list = new TShortcutList(page);
        list->setObjectName(listName);
        list->setLargeImages(ilLargeIcons);
        list->setSmallImages(ilSmallIcons);
        list->setAllowReorder(false);
        QPalette colours = list->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        list->setPalette(colours);
        list->OnClick = [this](TShortcutList* sender) { slHGClick(sender); };
        // Page and list both ask for the menu, so a right click beside the list works too. The
        // point is in the coordinates of the widget that was clicked, hence target and not list
        // does the mapping.
        for (QWidget* target : {static_cast<QWidget*>(page), static_cast<QWidget*>(list)}) {
            target->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(target, &QWidget::customContextMenuRequested, this, [this, list, target](const QPoint& point) {
                ui::guarded(this, [&] { showPopUp(list, target->mapToGlobal(point)); });
            });
        }
        return std::pair{page, list};
    };
    // The order of the three sheets carries meaning: setActiveListStyle stores the style under the
    // sheet's position, and NewItem1Click casts that position to a wizard shortcut type. Adding a
    // sheet in between would shift both.
    std::tie(ShortcutSheet1, slHG) =
        sheet(QStringLiteral("ShortcutSheet1"), QStringLiteral("HG Modules"), QStringLiteral("slHG"));
    std::tie(ShortcutSheet2, slDocs) =
        sheet(QStringLiteral("ShortcutSheet2"), QStringLiteral("Online Docs"), QStringLiteral("slDocs"));
    std::tie(ShortcutSheet3, slUserApps) =
        sheet(QStringLiteral("ShortcutSheet3"), QStringLiteral("Applications"), QStringLiteral("slUserApps"));
    sbLauncher->setActiveSheet(ShortcutSheet1);

    Splitter1 = new LauncherSplitter(this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The new width is worked out from the current width, the dragged distance and the screen's
    // width, with 800 used when the frame has no screen. It is stored on each move, so no separate
    // save is needed on exit.
    Splitter1->OnMoved = [this](int distance) {
        const QScreen* screen = this->screen();
        const int width = draggedLaunchWidth(sbLauncher->width(), distance, screen ? screen->size().width() : 800);
        sbLauncher->setFixedWidth(width);
        m_consoles.writeLaunchWidth(width);
    };
}

// --- settings and shortcuts -------------------------------------------------------------------------------------

void TfrmMain::ReadConsoleSettings()
{
    // Refreshes m_settings and applies what is present in it. A missing width or sheet style
    // leaves the control as it is, which on a reload means the value last in use. A stored width
    // below LauncherSplitter::MinSize is raised to it, so the launcher cannot come back too narrow
    // to use.
    m_settings = m_consoles.readSettings();
    if (m_settings.launchWidth)
        sbLauncher->setFixedWidth(std::max(LauncherSplitter::MinSize, *m_settings.launchWidth));
    for (int sheet = 0; sheet < SheetCount; ++sheet)
        if (const std::optional<bool> small = m_settings.smallImages[size_t(sheet)])
            listOf(SheetKind(sheet))->setStyle(*small ? TShortcutStyle::ssSmallImages : TShortcutStyle::ssLargeImages);
}

void TfrmMain::LoadShortcuts()
{
    // Starts from empty lists, because this also runs on a reload and would otherwise show the
    // entries twice. Item pointers taken before the call are no longer valid after it.
    for (TShortcutList* list : {slHG, slDocs, slUserApps})
        list->items().clear();
    // Clearing the menu deletes the actions it owns, and their caption handlers go with them.
    Selections1->clear();
    // The frame's own file version is passed along with the function that reads the versions of
    // other files; loadShortcuts gets no value here when the executable has no version
    // information.
    const std::optional<std::string> ownVersion = fileVersionOf(QCoreApplication::applicationFilePath().toStdString());
    const std::vector<ShortcutEntry> entries = m_consoles.loadShortcuts(m_settings.modules, ownVersion, fileVersionOf);
    for (const ShortcutEntry& entry : entries)
        AddShortcut(entry.sheet, entry.path, entry.shortcut, entry.module);
    // The machine registry is a database file here: the text names it, as an administrator would look for it.
    if (entries.empty())
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("There are either no Helmgate modules installed or\nthe current account does "
                                      "not have authority to use the\nregistry database ") +
                           QString::fromStdString(m_registry.databaseFile().string()) +
                           QStringLiteral(".  See\nyour system administrator for permission."));
}

void TfrmMain::AddShortcut(SheetKind sheet, const std::string&, const std::string& shortcutName,
                           const std::string& moduleName)
{
    // Files here carry no icons: documents get image 1, the others image 0.
    const int image = sheet == SheetKind::OnlineDocs ? 1 : 0;
    // The caption is the entry's identity: the list item and the menu action both carry it,
    // OpenByCaption looks for an open host by it, and splitShortcutCaption takes module and
    // shortcut name back out of it.
    const QString caption = QString::fromStdString(shortcutCaption(moduleName, shortcutName));
    listOf(sheet)->items().add(caption, image);
    QAction* item = Selections1->addAction(caption);
    ui::connect(item, &QAction::triggered, this, [this, caption] { OpenByCaption(caption); });
}

void TfrmMain::ReloadShortcuts()
{
    // The settings are read again before the entries, since the set of modules to load comes from
    // them. Callers that need the chosen item's name have to copy it first, because the items are
    // rebuilt here.
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    ReadConsoleSettings();
    LoadShortcuts();
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

TShortcutList* TfrmMain::listOf(SheetKind sheet) const
{
    // Applications leaves the switch and shares the last return, so the function yields a list for
    // a value outside the enumeration as well.
    switch (sheet) {
    case SheetKind::Modules:
        return slHG;
    case SheetKind::OnlineDocs:
        return slDocs;
    case SheetKind::Applications:
        break;
    }
    return slUserApps;
}

TShortcutList* TfrmMain::activeList() const
{
    TShortcutSheet* sheet = sbLauncher->activeSheet();
    return sheet ? sheet->shortcutList() : nullptr;
}

int TfrmMain::moduleEntryIndex(const QString& caption) const
{
    // The caption must match exactly, including case. A result of -1 means there is no such entry;
    // a host that hands over to another module then posts nothing.
    for (int i = 0; i < slHG->items().count(); ++i)
        if (slHG->items().item(i)->caption() == caption)
            return i;
    return -1;
}

// --- opening entries --------------------------------------------------------------------------------------------

void TfrmMain::slHGClick(TShortcutList* sender)
{
    // A click that leaves no current item is ignored.
    if (TShortcutItem* item = sender->currentItem())
        OpenByCaption(item->caption());
}

void TfrmMain::OpenByCaption(const QString& caption)
{
    // An entry that is already open is brought to the front instead of being loaded a second time.
    // A host that hands over to another module clears its caption beforehand, so it is not found
    // here while it is still closing and the entry is loaded anew.
    for (TfrmDLL* host : hosts())
        if (host->caption() == caption) {
            host->subWindow()->show();
            mdiArea->setActiveSubWindow(host->subWindow());
            return;
        }
    // No open host has this caption, so it is split into its two names; the shortcut name is empty
    // for a plain module entry.
    const ShortcutName name = splitShortcutCaption(caption.toStdString());
    OpenShortcut(name.module, name.shortcut);
}

void TfrmMain::OpenShortcut(const std::string& module, const std::string& shortcut)
{
    // The registry decides what the names stand for. Without a target the request is logged and
    // dropped, with no message to the user.
    const std::optional<ShortcutTarget> target = m_consoles.shortcutTarget(module, shortcut);
    if (!target) {
        qWarning().noquote() << "Refused to open" << QString::fromStdString(shortcutCaption(module, shortcut));
        return;
    }
    // Documents and applications are started outside the frame and get no host window. A start
    // that fails at once comes back as an error, and one that fails later arrives through the
    // callback; both end in tellWhy, which logs the reason and shows it.
    if (!target->isModule) {
        const QString refusal = QStringLiteral("Unable to Execute ") + QString::fromStdString(target->path);
        // The box says why: a document's opener reports only when it ends, so that box may come later.
        const auto tellWhy = [refusal](const std::string& reason) {
            qWarning().noquote() << refusal << QString::fromStdString(reason);
            ui::messageBox(ui::MessageKind::Error, refusal + QStringLiteral("\n\n") + QString::fromStdString(reason));
        };
        if (auto started = startProgramOrDocument(target->path, target->params, target->workingDir, this, tellWhy);
            !started)
            tellWhy(started.error().text);
        return;
    }
    // The data source is checked before a window is created, so a module without a usable one
    // leaves no empty child behind.
    if (CheckDataSource(module, shortcut))
        OpenModule(module, shortcut, target->system, target->path, target->params);
}

bool TfrmMain::CheckDataSource(const std::string& module, const std::string& shortcut)
{
    // True means the module may open now. Where the wizard is offered or started the answer is
    // false even if the user completes it, so the request ends there and the entry has to be
    // opened again.
    const DataSourceDecision decision = decideDataSource(m_consoles.dataSourceState(module, shortcut), module);
    switch (decision.action) {
    case DataSourceAction::Allow:
        return true;
    case DataSourceAction::AskToConfigure:
        if (ui::messageBox(ui::MessageKind::Information, QString::fromStdString(decision.message),
                           {ui::ModalResult::Ok, ui::ModalResult::Cancel}) == ui::ModalResult::Ok)
            startWizard(module);
        return false;
    case DataSourceAction::StartWizard:
        startWizard(module);
        return false;
    }
    return false;
}

void TfrmMain::startWizard(const std::string& module)
{
    RunWizard(WizardShortcutType::Module, module);
}

TfrmConfigWizard* TfrmMain::createWizard(WizardShortcutType presetType, const std::string& presetModule)
{
    // Fills the wizard before it is shown. The module names come from the captions of the module
    // sheet, where one module can appear several times with different shortcuts; addModule and
    // addServer ignore repeated values, so no filtering is done here.
    auto* wizard = new TfrmConfigWizard(this, m_registry, *m_router, presetType);
    for (int i = 0; i < slHG->items().count(); ++i) {
        const std::string module = splitShortcutCaption(slHG->items().item(i)->caption().toStdString()).module;
        wizard->addModule(module, m_consoles.needsSystem(module));
    }
    DataSourceRegistry sources(m_registry);
    const std::vector<std::string> names = sources.names();
    for (const std::string& name : names)
        wizard->addServer(sources.read(name).serverAddress);
    wizard->setDataSourceNames(names);
    // Comes last because selectModule runs the wizard's module change at once, and that must find
    // the modules, servers and data source names in place.
    if (!presetModule.empty())
        wizard->selectModule(presetModule);
    return wizard;
}

void TfrmMain::RunWizard(WizardShortcutType presetType, const std::string& presetModule)
{
    // The wizard runs its own message loop, in which it may be destroyed, for example with the
    // frame. The guarded pointer then reads null and the delete does nothing.
    QPointer<TfrmConfigWizard> wizard = createWizard(presetType, presetModule);
    const ui::ModalResult result = wizard->ShowModal();
    delete wizard.data();
    if (result != ui::ModalResult::Ok)
        return;
    // Only OK reaches this point. The waiting messages, such as repaints of the area the wizard
    // covered, run before the lists are rebuilt. The reload is needed because the wizard writes
    // new entries to the registry and not to the launcher.
    QCoreApplication::processEvents();
    ReloadShortcuts();
}

bool TfrmMain::OpenModule(const std::string& module, const std::string& shortcut, const std::string& system,
                          const std::string& path, const std::string& params)
{
    // Creates the child window, activates it and only then loads the module. The result tells
    // whether the load succeeded; on failure the host is closed again, after LoadModule has shown
    // the reason.
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // Painting is held back until the end, so the user does not see the half-built child or the
    // menu changes. The early paths below all meet at the lines that turn it on again.
    setUpdatesEnabled(false);
    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(ilSmallIcons->image(0)));
    auto* host = new TfrmDLL(*this, window);
    // Set before loading, because the caption is how an open entry is recognised and what the
    // Window menu shows.
    host->setCaption(QString::fromStdString(shortcutCaption(module, shortcut)));
    mdiArea->addSubWindow(window);
    window->show();
    mdiArea->setActiveSubWindow(window); // a new child is the active one
    // The module's entry is foreign code that may run messages and so bring its own host down. The
    // host is touched after the load only if it still exists.
    QPointer<TfrmDLL> alive(host);
    const bool loaded = host->LoadModule(path, shortcut, system, params);
    if (alive) {
        if (loaded) {
            EnableWindowCommands(true);
            // Stored after the load; on a hand-over the host uses it to save the new module path
            // and to find the entry again.
            host->ModuleName = module;
        } else {
            // The interface object exists even after a failed load. CloseNoAsk keeps the host from
            // asking whether to close a module that never opened.
            if (hgshared::THGInterface* intf = host->interfaceObject())
                intf->CloseNoAsk = true;
            host->close();
        }
    }
    setUpdatesEnabled(true);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    return loaded;
}

// --- hosts ------------------------------------------------------------------------------------------------------

std::vector<TfrmDLL*> TfrmMain::hosts() const
{
    // Returns a copy in creation order, so a caller can go through it while windows are closing.
    // It is empty while the document area does not exist yet, and child windows that hold no host
    // are left out.
    std::vector<TfrmDLL*> list;
    if (!mdiArea)
        return list;
    for (QMdiSubWindow* window : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* host = qobject_cast<TfrmDLL*>(window->widget()))
            list.push_back(host);
    return list;
}

TfrmDLL* TfrmMain::activeHost() const
{
    // Null when no child is active, when the active child holds no host, or while the frame is
    // still being built.
    QMdiSubWindow* window = mdiArea ? mdiArea->activeSubWindow() : nullptr;
    return window ? qobject_cast<TfrmDLL*>(window->widget()) : nullptr;
}

TfrmDLL* TfrmMain::hostOf(const hgshared::THGInterface* intf) const
{
    // Finds the host by the address of its interface object, without reading through the pointer
    // that was passed in.
    if (!intf)
        return nullptr;
    for (TfrmDLL* host : hosts())
        if (host->interfaceObject() == intf)
            return host;
    return nullptr;
}

void TfrmMain::hostDestroyed(TfrmDLL* host)
{
    // Called from the host's destructor while its interface object still exists, which is what
    // makes this comparison possible. Without the reset, m_currentIntf would point to freed memory
    // as soon as the destructor goes on.
    if (host->interfaceObject() && host->interfaceObject() == m_currentIntf)
        m_currentIntf = nullptr;
    // Ends the host's tie to the router, so that no later traffic is delivered to a destroyed
    // owner.
    m_router->forgetOwner(host);
    // The window list is emptied only if no interface is current; when another host is current,
    // the list shown belongs to that one and stays.
    if (!m_currentIntf) {
        cbWinList->clear();
        tbWinClose->setEnabled(false);
    }
}

void TfrmMain::showSplash(bool show)
{
    pnlSplash->setVisible(show);
    // Windows added to the same cell later could lie above the panel, so it is raised each time it
    // is shown.
    if (show)
        pnlSplash->raise();
}

void TfrmMain::menusChanged()
{
    rebuildMenuBar();
}

platform::WindowHandle TfrmMain::windowHandle() const
{
    return m_messages->handle();
}

void TfrmMain::post(uint32_t message, uintptr_t wParam)
{
    // Returns at once; the message is handled later in frameMessage. Hosts rely on this to ask for
    // work that must not run inside their own handlers.
    platform::postMessage(windowHandle(), message, wParam, 0);
}

void TfrmMain::frameMessage(const platform::Message& message)
{
    // The three messages come from different places: the menu redraw from a host that was
    // activated, the auto start from the constructor, and the entry to open, with its list index
    // in wParam, from a host that hands over.
    switch (message.message) {
    case WM_HG_REDRAWMENU:
        rebuildMenuBar();
        break;
    case WM_HG_AUTOSTART:
        autoStart();
        break;
    case WM_HG_OPENENTRY:
        openModuleEntry(int(message.wParam));
        break;
    default:
        break;
    }
}

void TfrmMain::autoStart()
{
    // The launcher starts visible, so this toggle hides it and leaves the room to the default
    // module.
    tbConsoleOldClick();
    // The rest runs after the messages that are waiting now.
    QMetaObject::invokeMethod(
        this,
        [this] { ui::guarded(this, [this] { OpenShortcut(m_settings.defaultShortcut, m_settings.defaultSource); }); },
        Qt::QueuedConnection);
}

void TfrmMain::openModuleEntry(int index)
{
    // The index was worked out when the message was posted; if it finds no item now, the request
    // is dropped.
    TShortcutItem* item = slHG->items().item(index);
    if (!item)
        return;
    slHG->setHotItem(item);
    // The caption is copied because the item may be gone by the time the queued call runs, for
    // instance after a reload of the lists. The delay also lets the host that handed over finish
    // its close first.
    const QString caption = item->caption();
    QMetaObject::invokeMethod(
        this, [this, caption] { ui::guarded(this, [&] { OpenByCaption(caption); }); }, Qt::QueuedConnection);
}

// --- menus ------------------------------------------------------------------------------------------------------

void TfrmMain::rebuildMenuBar()
{
    struct Entry
    {
        int group;
        QAction* action;
    };
    // Collects the titles of the frame and of the active host's module, sorts them by group and
    // puts them on an emptied bar. Only the active host contributes, so the bar has to be rebuilt
    // whenever another host takes over.
    std::vector<Entry> entries;
    std::vector<QAction*> moduleItems;
    if (TfrmDLL* host = activeHost())
        moduleItems = host->mergedMenu().topLevel();
    // A module's items take the place of the frame's items of the same group.
    const auto moduleHasGroup = [&moduleItems](int group) {
        return std::any_of(moduleItems.begin(), moduleItems.end(),
                           [group](const QAction* item) { return MenuMerger::groupIndex(item) == group; });
    };
    for (QMenu* menu : {File1, Selections1, Window1, Help1}) {
        const int group = MenuMerger::groupIndex(menu->menuAction());
        if (!moduleHasGroup(group))
            entries.push_back({group, menu->menuAction()});
    }
    for (QAction* item : moduleItems)
        entries.push_back({MenuMerger::groupIndex(item), item});
    // The sort must be stable: File and Selections are both in group 0 and keep their order only
    // because equal groups are not swapped. The same holds for several module items of one group.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& left, const Entry& right) { return left.group < right.group; });
    // The actions are taken off the bar but not deleted; they belong to their menus or to the
    // host's merged menu and are used again on the next rebuild.
    for (QAction* action : mnuMain->actions())
        mnuMain->removeAction(action);
    for (const Entry& entry : entries)
        mnuMain->addAction(entry.action);
}

void TfrmMain::fillWindowMenu()
{
    // Removes what the last showing added, including its separator, and leaves the fixed commands
    // above untouched.
    for (QAction* entry : m_windowMenuEntries)
        delete entry;
    m_windowMenuEntries.clear();
    const std::vector<TfrmDLL*> children = hosts();
    if (children.empty())
        return;
    m_windowMenuEntries.push_back(Window1->addSeparator());
    int number = 1;
    for (TfrmDLL* host : children) {
        // The ampersand makes the number the access key, so the first host reads "&1" followed by
        // its caption.
        QAction* entry = Window1->addAction(QStringLiteral("&%1 %2").arg(number++).arg(host->caption()));
        entry->setCheckable(true);
        entry->setChecked(host == activeHost());
        // The entry stays in the menu until the next showing, and its window may be closed before
        // that, so it is held by a guarded pointer and checked when the entry is chosen.
        QPointer<QMdiSubWindow> window(host->subWindow());
        ui::connect(entry, &QAction::triggered, this, [this, window] {
            if (window)
                mdiArea->setActiveSubWindow(window);
        });
        m_windowMenuEntries.push_back(entry);
    }
}

void TfrmMain::SetMenuItemState(QAction* item, int32_t what, bool value)
{
    try {
        TfrmDLL* host = activeHost();
        if (!host || !item)
            return;
        // The module passes its own menu item, but the bar shows the merged copy. The tag property
        // links the two, and an item without a copy in the active host's menu is ignored.
        QAction* copy = host->mergedMenu().copyOf(item->property(hgshared::MenuItemTagProperty).toLongLong());
        if (!copy)
            return;
        switch (what) {
        case hgshared::MenuItemChecked:
            // Checking an item makes it checkable first. Unchecking leaves a plain item plain, so
            // it does not gain an empty check box.
            copy->setCheckable(copy->isCheckable() || value);
            copy->setChecked(value);
            break;
        case hgshared::MenuItemEnabled:
            copy->setEnabled(value);
            break;
        case hgshared::MenuItemVisible:
            copy->setVisible(value);
            rebuildMenuBar();
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

// --- working windows --------------------------------------------------------------------------------------------

void TfrmMain::RefreshWindowList()
{
    // Rebuilds the combo box from the current interface. Row i stands for WindowList[i], and other
    // methods use the row number as a list index. A window that is gone therefore still gets a
    // row, with an empty text, so that the rows after it keep their positions.
    cbWinList->clear();
    if (!m_currentIntf)
        return;
    int active = -1;
    for (size_t i = 0; i < m_currentIntf->WindowList.size(); ++i) {
        QWidget* window = m_currentIntf->WindowList[i];
        cbWinList->addItem(window ? window->windowTitle() : QString());
        if (window && window == m_currentIntf->ActiveWindow)
            active = int(i);
    }
    // With no active window the index stays at -1 and the box shows no choice.
    cbWinList->setCurrentIndex(active);
}

void TfrmMain::EnableWindowCommands(bool on)
{
    // Turning the commands off is refused while more than one host exists, because the others
    // still need them. A host that is closing still counts, so the last one closes with a count of
    // 1 and the commands do go off.
    if (!on && hosts().size() > 1)
        return;
    for (QAction* item : {miClose, miCloseAll, miTileHorizontal, miTileVertical, miCascade})
        item->setEnabled(on);
    btnClose->setEnabled(on);
}

void TfrmMain::updateCloseWindowButton()
{
    // Qt's strong and wheel focus policies include the tab bit too, so windows with those policies
    // also disable the button. Without an active window it is disabled as well.
    QWidget* active = m_currentIntf ? m_currentIntf->ActiveWindow.data() : nullptr;
    // Modules mark the windows that the tool bar must not close with a tab stop.
    tbWinClose->setEnabled(active && !(active->focusPolicy() & Qt::TabFocus));
}

void TfrmMain::AddWorkingWindow(QWidget* window)
{
    // The window goes to the current interface, whichever module calls. That is why LoadModule
    // makes its interface current before it runs the module's entry.
    hgshared::THGInterface* intf = m_currentIntf;
    if (!intf || !window)
        return;
    try {
        intf->WindowList.emplace_back(window);
    } catch (const std::bad_alloc&) {
        try {
            // A second try with room for just 8 more entries: for a long list this asks for less
            // memory than the vector's usual growth. Only if that fails too is the user told, and
            // the lists are then left unchanged.
            intf->WindowList.reserve(intf->WindowList.size() + 8);
            intf->WindowList.emplace_back(window);
        } catch (const std::bad_alloc&) {
            ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to add window to list"));
            return;
        }
    }
    // The new window becomes the active one. It was appended to WindowList, so it gets the last
    // combo row and enters the recent list under that same position.
    intf->ActiveWindow = window;
    cbWinList->addItem(window->windowTitle());
    cbWinList->setCurrentIndex(cbWinList->count() - 1);
    updateCloseWindowButton();
    if (TfrmDLL* host = hostOf(intf))
        host->recentWindows().bringToFront(int(intf->WindowList.size()) - 1);
}

void TfrmMain::CloseWorkingWindow(QWidget* window)
{
    if (!m_currentIntf || !window)
        return;
    // Turns the window into its position in the list. A window that is not listed, for example
    // because it is being closed already, is ignored, which ends a repeated call from the window's
    // own close.
    const auto& list = m_currentIntf->WindowList;
    const auto it = std::find(list.begin(), list.end(), window);
    if (it != list.end())
        CloseWorkingWindowAt(int(it - list.begin()));
}

void TfrmMain::SelectWorkingWindow(const QString& caption)
{
    // The first row with this caption wins, whatever its case. If none fits, the index becomes -1
    // and the call below just brings the present active window forward again.
    int found = -1;
    for (int i = 0; i < cbWinList->count() && found < 0; ++i)
        if (cbWinList->itemText(i).compare(caption, Qt::CaseInsensitive) == 0)
            found = i;
    cbWinList->setCurrentIndex(found);
    SelectWorkingWindowAt(cbWinList->currentIndex());
}

void TfrmMain::SelectWorkingWindowAt(int index)
{
    hgshared::THGInterface* intf = m_currentIntf;
    if (!intf || intf->WindowList.empty())
        return;
    // An index out of range changes neither the active window nor the recent order; the step after
    // this still raises the window that was active.
    if (index >= 0 && size_t(index) < intf->WindowList.size()) {
        intf->ActiveWindow = intf->WindowList[size_t(index)];
        cbWinList->setCurrentIndex(index);
        if (TfrmDLL* host = hostOf(intf))
            host->recentWindows().bringToFront(index);
    }
    // The active window can be null if it was destroyed meanwhile, and then nothing is shown or
    // focused.
    if (QWidget* active = intf->ActiveWindow) {
        active->show();
        active->raise();
        updateCloseWindowButton();
        active->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmMain::CloseWorkingWindowAt(int index)
{
    hgshared::THGInterface* intf = m_currentIntf;
    if (!intf || intf->WindowList.empty() || index < 0 || size_t(index) >= intf->WindowList.size())
        return;
    // The recent list holds positions in WindowList, so it must drop this one together with the
    // erase below. In a list of A, B and C, closing index 1 leaves A and C, and C moves from
    // position 2 to 1.
    TfrmDLL* host = hostOf(intf);
    if (host)
        host->recentWindows().remove(index);
    // Out of the list first: the window's own close may call back into the shell.
    const QPointer<QWidget> window = intf->WindowList[size_t(index)];
    intf->WindowList.erase(intf->WindowList.begin() + index);
    if (window)
        window->close();
    // Closing a window can run module code that ends the whole module. hostDestroyed then clears
    // m_currentIntf, so a mismatch means that intf and host must not be touched again.
    if (m_currentIntf != intf)
        return; // the module went meanwhile
    RefreshWindowList();
    // The closed window must not stay active. The next one is the most recently used of those
    // left, which need not be its neighbour in the list.
    intf->ActiveWindow = nullptr;
    std::optional<int> next = host ? host->recentWindows().mostRecent() : std::nullopt;
    // A position beyond the shortened list counts as no window, since it would otherwise index
    // past the end.
    if (next && size_t(*next) >= intf->WindowList.size())
        next.reset();
    if (next) {
        QWidget* active = intf->WindowList[size_t(*next)];
        intf->ActiveWindow = active;
        if (active) {
            active->show();
            active->raise();
            active->setFocus(Qt::OtherFocusReason);
        }
        updateCloseWindowButton();
    } else {
        // No working window is left to go to, so the close button goes off and the module's main
        // form takes the focus.
        tbWinClose->setEnabled(false);
        if (QWidget* form = intf->MainForm) {
            form->show();
            form->setFocus(Qt::OtherFocusReason);
        }
    }
    // Comes after RefreshWindowList, which ran before the next window was known and may have left
    // the box without a choice.
    cbWinList->setCurrentIndex(next.value_or(-1));
}

void TfrmMain::cbWinListChange(int index)
{
    SelectWorkingWindowAt(index);
}

void TfrmMain::tbWinCloseClick()
{
    // The combo row is the list index. With nothing selected it is -1, which CloseWorkingWindowAt
    // rejects.
    CloseWorkingWindowAt(cbWinList->currentIndex());
}

// --- connections ------------------------------------------------------------------------------------------------

int16_t TfrmMain::ShellNetSend(uint16_t netId, const void* data, int32_t length)
{
    return m_router->netSend(netId, data, length);
}

int32_t TfrmMain::ShellNetConnect(QWidget* requester, const std::string& serverAddress)
{
    // Finds who will receive the connection's traffic. A module names its main form, which is
    // matched to its host, so a module that connects from its entry must have stored MainForm
    // first. Another form can ask only if it is a ConnectionOwner itself.
    ConnectionOwner* owner = nullptr;
    for (TfrmDLL* host : hosts()) {
        hgshared::THGInterface* intf = host->interfaceObject();
        if (intf && requester && intf->MainForm == requester) {
            owner = host;
            break;
        }
    }
    if (!owner)
        owner = dynamic_cast<ConnectionOwner*>(requester);
    // Traffic must have somewhere to go: a form that is neither a module's main form nor an owner of its own
    // gets no connection.
    if (!owner)
        return NR_BAD_PARAMETER;
    return m_router->netConnect(owner, serverAddress);
}

void TfrmMain::ShellNetDisconnect(int32_t netId)
{
    m_router->netDisconnect(netId);
}

// --- commands ---------------------------------------------------------------------------------------------------

void TfrmMain::tbConsoleOldClick()
{
    // isVisibleTo asks whether the launcher would show inside the frame, which gives the right
    // answer even before the frame itself is on screen; isVisible would be false there.
    const bool shown = !sbLauncher->isVisibleTo(this);
    // The menu item and the button both lead here, and the one that was clicked has already
    // changed its own check mark. Setting both from the launcher's state keeps them equal, and
    // setChecked does not trigger this handler again.
    SelectionBar1->setChecked(shown);
    tbConsole->setChecked(shown);
    sbLauncher->setVisible(shown);
    Splitter1->setVisible(shown);
}

void TfrmMain::btnCloseOldClick()
{
    // Closing the sub-window also closes the host in it, so the host's close query runs and the
    // user can still refuse.
    if (QMdiSubWindow* window = mdiArea->activeSubWindow())
        window->close();
}

void TfrmMain::miCloseClick()
{
    btnCloseOldClick();
}

void TfrmMain::miCloseAllClick()
{
    // Goes from the newest host to the oldest. A host whose user keeps it open does not stop the
    // others from closing.
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
}

void TfrmMain::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    // Minimized and hidden windows take no part, so they get no empty slot in the tiling.
    for (QMdiSubWindow* window : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    // The position is multiplied before it is divided, so the rounding does not add up. An area
    // 1000 wide with 3 windows puts them at 0, 333 and 666, each 333 wide, which leaves one pixel
    // free at the right.
    const QRect area = mdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        // A maximized window has to return to its normal state before it can take the new
        // geometry; hosts are maximized when they load.
        window->showNormal();
        if (orientation == Qt::Vertical) // side by side
            window->setGeometry(area.width() * i / count, 0, area.width() / count, area.height());
        else
            window->setGeometry(0, area.height() * i / count, area.width(), area.height() / count);
    }
}

void TfrmMain::miTileVerticalClick()
{
    tile(Qt::Vertical);
}

void TfrmMain::miTileHorizontalClick()
{
    tile(Qt::Horizontal);
}

void TfrmMain::miCascadeClick()
{
    // Hosts are maximized when they load, so they are restored first; otherwise the cascade could
    // not show them overlapped.
    for (QMdiSubWindow* window : mdiArea->subWindowList())
        window->showNormal();
    mdiArea->cascadeSubWindows();
}

void TfrmMain::Exit1Click()
{
    // Set before close, because the hosts look at it in their close query and then skip the
    // confirmation. When the frame is closed by its title bar the flag is not yet set, and each
    // host may ask.
    m_exiting = true;
    close();
}

void TfrmMain::FormCloseQuery(bool& canClose)
{
    // The hosts close first; one whose user keeps it open keeps the frame open.
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    // The loop goes on after a refusal, so the other hosts still close and only the refused ones
    // remain with the frame.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->close())
            canClose = false;
}

void TfrmMain::FormClose(ui::CloseAction& action)
{
    m_exiting = true;
    // The frame is hidden, not freed, so it remains valid for its owner until the destructor runs.
    action = ui::CloseAction::Hide;
}

void TfrmMain::showPopUp(TShortcutList* list, const QPoint& globalPoint)
{
    // The commands are enabled for the list that was clicked before the menu appears.
    tvPopUpPopup(list);
    tvPopUp->popup(globalPoint);
}

void TfrmMain::tvPopUpPopup(TShortcutList* list)
{
    // Delete and Properties need a current item, while New Shortcut is offered only without one. A
    // null list counts as having no item.
    const bool hasItem = list && list->currentItem();
    Delete1->setEnabled(hasItem);
    Properties1->setEnabled(hasItem);
    NewItem1->setEnabled(!hasItem);
}

void TfrmMain::setActiveListStyle(bool smallImages)
{
    TShortcutList* list = activeList();
    if (!list)
        return;
    // The style is applied and stored in one step, under the sheet's position, so that
    // ReadConsoleSettings can restore it at the next start.
    list->setStyle(smallImages ? TShortcutStyle::ssSmallImages : TShortcutStyle::ssLargeImages);
    m_consoles.writeSheetStyle(sbLauncher->indexOfSheet(sbLauncher->activeSheet()), smallImages);
}

void TfrmMain::LargeIconView1Click()
{
    setActiveListStyle(false);
}

void TfrmMain::SmallIconView1Click()
{
    setActiveListStyle(true);
}

void TfrmMain::Delete1Click()
{
    TShortcutList* list = activeList();
    TShortcutItem* item = list ? list->currentItem() : nullptr;
    if (!item)
        return;
    const ShortcutName name = splitShortcutCaption(item->caption().toStdString());
    // A module entry without a shortcut name stands for the installed module itself, so it cannot
    // be deleted here; a shortcut to that module can.
    if (list == slHG && name.shortcut.empty()) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("You must remove ") +
                                                   QString::fromStdString(name.module) +
                                                   QStringLiteral(" by\nuninstalling it using Control Panel"));
        return;
    }
    if (ui::messageBox(ui::MessageKind::Warning,
                       QStringLiteral("Are you sure you want to delete\nthis entry from the shortcut bar?"),
                       {ui::ModalResult::Yes, ui::ModalResult::No}) == ui::ModalResult::No)
        return;
    // The names were copied from the caption earlier, so they remain valid while the reload
    // replaces the items.
    m_consoles.deleteEntry(name.module, name.shortcut);
    ReloadShortcuts();
}

void TfrmMain::About1Click()
{
    m_about->ShowModal();
}

void TfrmMain::ConfigurationWizard1Click()
{
    RunWizard();
}

void TfrmMain::ConfigureSystems1Click()
{
    TfrmSystems systems(this, m_registry);
    systems.ShowModal();
}

void TfrmMain::NewItem1Click()
{
    // The position of the active sheet presets the wizard's type, so a new shortcut on the second
    // sheet starts with the second type. With no active sheet the module type is used.
    const int sheet = sbLauncher->indexOfSheet(sbLauncher->activeSheet());
    RunWizard(sheet >= 0 && sheet < SheetCount ? WizardShortcutType(sheet) : WizardShortcutType::Module);
}

void TfrmMain::Properties1Click()
{
    TShortcutList* list = activeList();
    TShortcutItem* item = list ? list->currentItem() : nullptr;
    if (!item)
        return;
    const ShortcutName name = splitShortcutCaption(item->caption().toStdString());
    const bool isModule = list == slHG;
    // A module must have a usable data source before its properties open. If not, the check may
    // have run the wizard and rebuilt the lists, so the item pointer is not used after this point.
    if (isModule && !CheckDataSource(name.module, name.shortcut))
        return;
    QPointer<TfrmProperties> properties = new TfrmProperties(this, m_registry);
    // The default entry is kept as a pair in which defaultShortcut holds the module name and
    // defaultSource the shortcut name. Both must match for the box to be ticked.
    properties->ckDefault->setChecked(name.module == m_settings.defaultShortcut &&
                                      name.shortcut == m_settings.defaultSource);
    properties->Init(isModule, name.module, name.shortcut);
    const ui::ModalResult result = properties->ShowModal();
    // The dialog may already be gone after its message loop, in which case the guarded pointer is
    // null. Only OK brings a reload, since a cancelled dialog gives no reason to read the registry
    // again.
    delete properties.data();
    if (result == ui::ModalResult::Ok)
        ReloadShortcuts();
}

} // namespace hgframe
