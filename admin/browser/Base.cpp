/*
 * Builds and runs the resource browser's child form: a tree on the left, a stack of lists and a
 * hardware panel on the right, and a status bar below. The constructor creates and wires the
 * controls, and StartUp then ties the form to the main window and fills the tree and the account
 * list. Until StartUp has set frmMain, calls that pass logs or edit states to the main window do
 * nothing. Tree and list events go to handler methods, while drops on the tree pass through an
 * event filter. Closing clears the node pointers before the nodes they point to.
 */
#include "admin/browser/Base.h"

#include "admin/browser/BrowserImages.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/CommandStates.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/LeastBrowser.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Screen.h"

#include <QAbstractButton>
#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr int kTitleHeight = 28;
constexpr int kLegendMargin = 5;
// The first width is a starting value, since FormResize gives panel 0 whatever the other two leave
// over.
constexpr std::array<int, 3> kPanelWidths = {90, 182, 50};
// Has to change together with kPanelWidths: 182 + 50 = 232.
constexpr int kPanelsAfterFirst = 232; // the widths of panels 1 and 2

} // namespace

// The image lists are built in the initialiser list because buildControls hands out pointers to
// them and already takes an icon from imgSmall.
TfrmBase::TfrmBase(QWidget* parent)
    : TPCForm(parent, ui::FormKind::Child), imgSmall(makeBrowserImages(16)), imgLarge(makeBrowserImages(32)),
      imgDevices(makeDeviceImages())
{
    setObjectName(QStringLiteral("frmBase"));
    setWindowTitle(QStringLiteral("Arkelon Resources"));
    buildControls();
    // Without a primary screen PixelsPerInch keeps the value it had.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        PixelsPerInch = int(screen->logicalDotsPerInch());
}

TfrmBase::~TfrmBase() = default;

// Makes one page of the stack. The list is a child of pnlBase, which must therefore exist before
// the first call and which deletes the list through Qt's ownership. Columns appear in the order
// given.
ui::TListView* TfrmBase::makeList(const char* name, std::initializer_list<ui::TListColumn> columns, bool multiSelect)
{
    auto* list = new ui::TListView(pnlBase);
    list->setObjectName(QString::fromLatin1(name));
    list->setSmallImages(&imgSmall);
    list->setLargeImages(&imgLarge);
    list->setMultiSelect(multiSelect);
    list->setGridLines(true); // the fixed lists; lvGeneral's come with its list kind
    for (const ui::TListColumn& column : columns)
        list->addColumn(column.caption, column.width, column.alignment);
    pnlBase->addWidget(list);
    return list;
}

// The order matters: a parent is made before its children, and the lists exist before the loop
// that attaches their handlers. Nothing here uses frmMain, which is not yet set.
void TfrmBase::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Keeps the user from dragging either side down to nothing.
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1, 1);

    tvQNObjects = new ui::TTreeView(Splitter1);
    tvQNObjects->setObjectName(QStringLiteral("tvQNObjects"));
    tvQNObjects->setImages(&imgSmall);
    tvQNObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    tvQNObjects->setDragEnabled(true);
    tvQNObjects->setAcceptDrops(true);
    tvQNObjects->viewport()->setAcceptDrops(true);
    // Qt delivers drag and drop events to the viewport, not to the tree widget, so the filter has
    // to sit there to see them first.
    tvQNObjects->viewport()->installEventFilter(this);
    tvQNObjects->OnChange = [this](ui::TTreeNode* node) { tvQNObjectsChange(node); };
    tvQNObjects->OnExpanding = [this](ui::TTreeNode* node) { tvQNObjectsExpanding(node); };
    // A right click selects the node under the mouse before the menu.
    connect(tvQNObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // itemAt gives null over the empty area, and the selection then stays as it was. The cast
        // relies on the tree holding no items but TTreeNode objects.
        if (auto* node = static_cast<ui::TTreeNode*>(tvQNObjects->itemAt(point)))
            tvQNObjects->setSelected(node);
    });

    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    pnlTitle = new QLabel(right);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setFixedHeight(kTitleHeight);
    pnlTitle->setAutoFillBackground(true);
    QPalette titleColours = pnlTitle->palette();
    titleColours.setColor(QPalette::Window, titleColours.color(QPalette::Dark)); // the button-shadow colour
    titleColours.setColor(QPalette::WindowText, Qt::white);
    pnlTitle->setPalette(titleColours);
    QFont bold = pnlTitle->font();
    bold.setBold(true);
    pnlTitle->setFont(bold);
    // The legend and the back image are in no layout. They lie on top of the title label, and
    // FormResize gives them their places.
    lblLegend = new QLabel(pnlTitle);
    lblLegend->setObjectName(QStringLiteral("lblLegend"));
    lblLegend->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    imgBack = new QLabel(pnlTitle);
    imgBack->setObjectName(QStringLiteral("imgBack"));
    imgBack->setToolTip(QStringLiteral("Back"));
    imgBack->setPixmap(imgSmall.icon(2).pixmap(16, 16));
    imgBack->hide();
    rightLayout->addWidget(pnlTitle);

    pnlBase = new QStackedWidget(right);
    pnlBase->setObjectName(QStringLiteral("pnlBase"));
    rightLayout->addWidget(pnlBase, 1);
    // The first widget added to a QStackedWidget becomes its current page, so this list is in
    // front until StartUp brings up lvGeneral.
    lvAccts = makeList("lvAccts",
                       {{"Account ID", 100},
                        {"Status", 70},
                        {"Group", 80},
                        {"VSET", 80},
                        {"FSET", 80},
                        {"Rights", 60},
                        {"Last Access", 140}},
                       true);
    lvDBs = makeList("lvDBs", {{"Database Name", 200}}, false);
    // Only this list and lvGeneral start drags, and eventFilter knows the same two. Another list
    // that gets dragging must be added there as well.
    lvDBs->reportView()->setDragEnabled(true);
    lvDevs = makeList("lvDevs", {{"Device ID", 90}, {"Status", 90}, {"Mode", 120}, {"Media", 200}}, false);
    lvGroups = makeList("lvGroups", {{"Group Name", 200}}, false);
    lvVSETs = makeList("lvVSETs",
                       {{"VSET Name", 100},
                        {"Directory", 80},
                        {"Media", 60, Qt::AlignHCenter},
                        {"Sides", 50, Qt::AlignHCenter},
                        {"Size KB", 100, Qt::AlignRight},
                        {"Free KB", 100, Qt::AlignRight}},
                       true);
    lvSegments = makeList(
        "lvSegments",
        {{"Load ID or Tag", 120}, {"Load Confirmed", 140}, {"Row Count", 90}, {"Invalidated", 140}, {"Segment ID", 90}},
        true);
    // Starts without columns, because its content changes with the kind of list shown.
    lvGeneral = makeList("lvGeneral", {}, true);
    lvGeneral->reportView()->setDragEnabled(true);
    pnlHardware = new QScrollArea(pnlBase);
    pnlHardware->setObjectName(QStringLiteral("pnlHardware"));
    pnlHardware->setAutoFillBackground(true);
    QPalette hardware = pnlHardware->palette();
    hardware.setColor(QPalette::Window, QColor(0xFF, 0xFA, 0xEC)); // 15531519 as the form library writes it
    pnlHardware->setPalette(hardware);
    pnlBase->addWidget(pnlHardware);

    // The list is captured by value, so each handler passes on its own list and not the last one
    // of the loop. lvWork takes no part and is not created until later.
    for (ui::TListView* list : {lvAccts, lvDBs, lvDevs, lvGroups, lvVSETs, lvSegments, lvGeneral}) {
        list->OnColumnClick = [this, list](int column) { ListViewColumnClick(list, column); };
        list->OnSelectItem = [this, list] { ListViewSelectItem(list); };
    }
    lvAccts->OnDblClick = [this] { lvAcctsDblClick(); };
    lvDBs->OnDblClick = [this] { lvDBsDblClick(); };
    lvVSETs->OnDblClick = [this] { lvVSETsDblClick(); };
    lvGeneral->OnDblClick = [this] { lvGeneralDblClick(); };

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    for (size_t panel = 0; panel < kPanelWidths.size(); ++panel) {
        statusPanels[panel] = new QLabel(StatusBar);
        statusPanels[panel]->setFixedWidth(kPanelWidths[panel]);
        StatusBar->addWidget(statusPanels[panel]);
    }
    layout->addWidget(StatusBar);
    // The bar and the Cancel button are children of the status bar but are not added to its
    // layout. FormResize sets their geometry by hand, over panels 1 and 2.
    pbStatus = new QProgressBar(StatusBar);
    pbStatus->setObjectName(QStringLiteral("pbStatus"));
    pbStatus->setRange(0, 100);
    pbStatus->hide();
    btnCancel = new QPushButton(QStringLiteral("Cancel"), StatusBar);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    lvWork = new ui::TListView(this);
    lvWork->setObjectName(QStringLiteral("lvWork"));
    lvWork->setCheckboxes(true);
    lvWork->hide();
    pmRClick = new QMenu(this);
    pmRClick->setObjectName(QStringLiteral("pmRClick"));
    buildPopupMenu();
    dlgSave = new QFileDialog(this, QStringLiteral("Export List To"));
    dlgSave->setObjectName(QStringLiteral("dlgSave"));
    dlgSave->setAcceptMode(QFileDialog::AcceptSave);
    dlgSave->setDefaultSuffix(QStringLiteral("csv"));
    dlgSave->hide();

    // When the form grows, the right side takes the extra width and the tree keeps its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The signal comes when the handle is moved, not from setSizes, so restoring the width in
    // StartUp does not call back into Splitter1Moved.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
}

// Decides about drags over the tree in place of the tree itself. Returning true ends the event
// here, and whatever is not handled goes on to the base class.
bool TfrmBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tvQNObjects->viewport())
        return TPCForm::eventFilter(watched, event);
    // A drag from the tree itself or from a list's report view; the lists' views stand for their list.
    auto sourceOf = [this](QObject* view) -> QObject* {
        // Qt names the widget that began the drag, which is an inner view of the list. The
        // handlers get the TListView itself, whichever of its views is showing.
        for (ui::TListView* list : {lvGeneral, lvDBs})
            if (view == list->reportView() || view == list->activeView())
                return list;
        return view;
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both kinds. Both must be
        // answered, because a refused enter would keep the later moves from arriving.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (tvQNObjectsDragOver(sourceOf(drag->source())))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Over the empty area the target is null, and it is passed on as null.
        auto* target = static_cast<ui::TTreeNode*>(tvQNObjects->itemAt(drop->position().toPoint()));
        // With a move action the source view could remove the dragged item after the drop. The
        // action is therefore set and accepted before the handler runs.
        drop->setDropAction(Qt::IgnoreAction); // the tree never takes the dragged item itself
        drop->accept();
        tvQNObjectsDragDrop(sourceOf(drop->source()), target);
        return true;
    }
    default:
        return TPCForm::eventFilter(watched, event);
    }
}

QWidget* TfrmBase::frontControl() const
{
    return pnlBase->currentWidget();
}

void TfrmBase::bringToFront(QWidget* control)
{
    // The control must already be a page of the stack. QStackedWidget leaves the current page as
    // it is when given any other widget.
    pnlBase->setCurrentWidget(control);
}

QString TfrmBase::title() const
{
    return pnlTitle->text();
}

void TfrmBase::setTitle(const QString& text)
{
    pnlTitle->setText(text);
}

QString TfrmBase::statusText() const
{
    return statusPanels[0]->text();
}

void TfrmBase::setStatusText(const QString& text)
{
    statusPanels[0]->setText(text);
}

void TfrmBase::setEditState(std::string_view mask)
{
    if (frmMain)
        frmMain->SetEditState(mask);
}

void TfrmBase::log(std::string_view text)
{
    if (frmMain)
        frmMain->LogDebug(text);
}

// Meant to run once per form, after the constructor: a second call would add the two group columns
// again. frmMain and Privs are set before the tree is built and the accounts are listed.
void TfrmBase::StartUp(TfrmMain* main)
{
    StartupChain = true;
    ListCancelled = false;
    screenCursor(ui::Cursor::HourGlass);
    frmMain = main;
    Privs = main->Privs;
    ColumnNames.clear();
    TablespaceNames.clear();
    ViewTexts.clear();
    lblLegend->clear();
    // Takes the client panel's width, or the form's own if there is no panel, and leaves the right
    // side at least one pixel. A tree width of 200 in a panel of 150 gives room 201 and the sizes
    // 200 and 1.
    const int room = std::max(main->pnlClient ? main->pnlClient->width() : width(), main->TreeWidth + 1);
    Splitter1->setSizes({main->TreeWidth, room - main->TreeWidth});
    if (GenFuncs::ReleaseAtLeast(main->QNVer.Release, "5.3")) {
        lvGroups->setColumnWidth(0, 120);
        lvGroups->addColumn("PB Used", 100, Qt::AlignRight);
        lvGroups->addColumn("PB Reserved", 100, Qt::AlignRight);
    }
    BuildTree();
    bringToFront(lvGeneral);
    // The buffers are switched before ListAccounts below, so that they are already set when the
    // first list is asked for.
    if (main->OlderBuild()) {
        olderSegmentColumns();
        // Its lists are plain listings, read by line.
        XMLBuffer.setLineBreakBetweenPieces(true);
        m_fsetBuffer.setLineBreakBetweenPieces(true);
    }
    ListAccounts("*", false);
}

bool TfrmBase::listLoading() const
{
    // Uses the button's own hidden flag and not isVisible(), which would also be false whenever
    // the form itself is hidden. The Cancel button thus doubles as the loading state.
    return !btnCancel->isHidden();
}

void TfrmBase::FormResize()
{
    // Resizing just on a difference stops the form from setting off another resize event once it
    // fits the panel.
    if (frmMain && frmMain->pnlClient && size() != frmMain->pnlClient->size())
        resize(frmMain->pnlClient->size());
    lblLegend->setGeometry(0, 0, std::max(pnlTitle->width() - kLegendMargin, 0), pnlTitle->height());
    // A 16 pixel image with 8 pixels to its right makes 24. In a title 28 high the top is (28 -
    // 16) / 2 = 6.
    imgBack->move(std::max(pnlTitle->width() - 24, 0), (pnlTitle->height() - 16) / 2);
    // With a status bar 800 wide, panel 0 gets 800 - 232 = 568. The progress bar then starts at
    // 572 with a width of 178, and the Cancel button starts at 568 + 182 + 7 = 757. The lower
    // bound of 0 keeps a narrow bar from giving a negative width.
    statusPanels[0]->setFixedWidth(std::max(StatusBar->width() - kPanelsAfterFirst, 0));
    const int top = 4;
    const int afterFirst = statusPanels[0]->width();
    btnCancel->setGeometry(afterFirst + kPanelWidths[1] + 7, top, 60, std::max(StatusBar->height() - top, 10));
    pbStatus->setGeometry(afterFirst + 4, top, kPanelWidths[1] - 4, std::max(StatusBar->height() - top - 2, 8));
}

void TfrmBase::Splitter1Moved()
{
    // Stored in the main window, where StartUp reads it, so a browser opened later begins with the
    // same tree width.
    if (frmMain)
        frmMain->TreeWidth = tvQNObjects->width();
}

bool TfrmBase::cancelledTag(uint16_t formId) const
{
    // A tag of 0 means that nothing was cancelled. Without the first test a form id of 0 would
    // match it.
    return CancelledTag != 0 && formId == CancelledTag;
}

// Gives nothing when no database is current or when the node's data is not a TDBInfo. The first
// value is true with either the DBA or the resource privilege.
std::optional<BrowserLink::DatabaseNode> TfrmBase::currentDatabase() const
{
    if (!tnCurrDB)
        return std::nullopt;
    const auto* info = dynamic_cast<const TDBInfo*>(tnCurrDB->Data());
    if (!info)
        return std::nullopt;
    return DatabaseNode{HasDBPriv(TDBInfo::kDBA) || HasDBPriv(TDBInfo::kResource), info->State == TDBInfo::Connected,
                        tnCurrDB->text(0).toStdString(), info->ConnId};
}

// The general list in icon style is taken to be the root view.
void TfrmBase::FormActivate()
{
    // The root view has no list kind: its edit state is the one its building set.
    if (inFront(lvGeneral) && lvGeneral->viewStyle() == ui::ViewStyle::Icon)
        return;
    UpdateEditState();
}

void TfrmBase::FormDeactivate()
{
    setEditState("DDDDDD");
}

void TfrmBase::FormCloseQuery(bool& canClose)
{
    // The form disappears before the main window shows its notice, and closing is never refused.
    hide();
    if (frmMain)
        frmMain->ShowTerminating();
    canClose = true;
}

void TfrmBase::FormClose(ui::CloseAction& action)
{
    // Nodes and rows own their data objects: clearing them frees every node object and TAcctInfo.
    tnCurrDB = tnCurrTbl = tnCurrView = tnTableCat = tnViews = tnFSETs = tnLastSelected = nullptr;
    tnRoot = tnDatabases = tnDevices = tnFixed = tnLibrary = tnNetwork = tnVSETs = nullptr;
    // Clearing the tree can change its current item, which would call tvQNObjectsChange while the
    // nodes are being freed and the pointers above are already null.
    tvQNObjects->OnChange = nullptr;
    tvQNObjects->clearNodes();
    for (ui::TListView* list : {lvAccts, lvDBs, lvDevs, lvGroups, lvVSETs, lvSegments, lvGeneral, lvWork})
        list->clear();
    // takeWidget gives up the scroll area's ownership, so the diagram has to be deleted here.
    // deleteLater lets events still pending for it finish first.
    if (QWidget* diagram = pnlHardware->takeWidget())
        diagram->deleteLater();
    ColumnNames.clear();
    TablespaceNames.clear();
    ViewTexts.clear();
    action = ui::CloseAction::Free;
}

} // namespace arkadmin
