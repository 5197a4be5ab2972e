// The browser's pop-up menu: its items (one action per item, named as the handlers know them), the right mouse-up
// on each list that shows the items the list offers (MenuVisibility.h) and opens it, and the key handler of the
// lists (Delete and Insert act as the main form's Delete and Create).
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/MenuVisibility.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ReplyWait.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>

namespace arkadmin {

namespace {

// Builds one menu a single time and reshapes it for each right click. The item table becomes named
// actions, and an event filter on the lists sends mouse releases to listMouseUp, which turns away
// clicks that must not open a menu. preparePopup then gathers the state into MenuInputs, asks
// offeredMenuItems what to show, and leaves the kind in RClickKind for whatever acts on the menu
// later. Object names tie the table, the offered entries and menuItemClick together. Some steps
// wait for replies or show boxes, and the browser may be destroyed meanwhile, so they watch it
// through a QPointer.
constexpr int kMenuOffset = 40; // the menu opens this far right of the mouse

// One row of the menu table. The name becomes the action's object name and the text handed to
// menuItemClick; the name "-" stands for a separator.
struct ItemSpec
{
    const char* name;
    const char* caption;
    const char* submenu = nullptr; //!< the submenu the item belongs to
};

// Captions as shown; "&&" shows a single ampersand. Items with a submenu are listed before their choices.
constexpr ItemSpec kItems[] = {
    {"miDBA", "DBA"},
    {"miAllPriv", "All"},
    {"miDeletePriv", "Delete"},
    {"miIndexPriv", "Index"},
    {"miInsertPriv", "Insert"},
    {"miSelectPriv", "Select"},
    {"miUpdatePriv", "Update"},
    {"miRes", "Resource"},
    {"miScan", "Scan"},
    {"miProps", "Properties"},
    {"-", ""},
    {"miAlter", "Alter..."},
    {"miArchiveSeg", "Archive..."},
    {"miAssign", "Assign..."},
    {"miBackupSeg", "Backup..."},
    {"miBringUp", "Bring Up..."},
    {"miCatalog", "Catalog..."},
    {"miCatVSET", "Catalog VSET..."},
    {"miClone", "Clone..."},
    {"miDBComp", "Components"},
    {"miCompPrivs", "Component Privs"},
    {"miCopyTbl", "Copy..."},
    {"miCopyDef", "Copy Defaults"},
    {"miCopyID", "Copy ID"},
    {"miCopyName", "Copy Name"},
    {"miCopyMove", "Copy/Move..."},
    {"miCreate", "Create..."},
    {"miDelete", "Delete..."},
    {"miDelSegs", "Delete Segments..."},
    {"miDrop", "Drop..."},
    {"miEnable", "Enable"},
    {"miErase", "Erase..."},
    {"miExport", "Export..."},
    {"miExportMData", "Export Metadata..."},
    {"miExportDDL", "Export DDL"},
    {"miExpTbl", "Table...", "miExportDDL"},
    {"miExpTblIdx", "Table && Indexes...", "miExportDDL"},
    {"miExportList", "Export List..."},
    {"miExtents", "Extents"},
    {"miFiles", "Files"},
    {"miFilter", "Filter List..."},
    {"miImportInto", "Import Into..."},
    {"miImportVSET", "Import VSET..."},
    {"miIndexes", "Indexes"},
    {"miIntegrity", "Integrity Tests..."},
    {"miInvalidate", "Invalidate..."},
    {"miISQL", "ISQL..."},
    {"miJournalMaint", "Journal Maintenance ..."},
    {"miListCols", "List Columns..."},
    {"miLoadIndex", "Load Index..."},
    {"miLock", "Lock..."},
    {"miMergeSegs", "Merge..."},
    {"miMetadata", "Metadata"},
    {"miMDB", "Backup...", "miMetadata"},
    {"miMove", "Move..."},
    {"miPartitions", "Partitions"},
    {"miPrint", "Print List..."},
    {"miRangeValues", "Range Values"},
    {"miReadOnly", "Read-Only"},
    {"miRelease", "Release..."},
    {"miRemove", "Remove..."},
    {"miRevalidate", "Revalidate..."},
    {"miFullText", "See Full Text"},
    {"miSet", "Set..."},
    {"miSize", "Size"},
    {"miStage", "Stage..."},
    {"miTables", "Tables && Indexes"},
    {"miTblSpace", "Tablespace..."},
    {"miTakeDown", "Take Down..."},
    {"miUncat", "Uncatalog..."},
    {"miUndelete", "Undelete..."},
    {"miUnlock", "Unlock"},
    {"miValidate", "Validate..."},
};

// Read twice by buildPopupMenu: first to make these items submenus, then to fill each with its
// three choices. miTblPrivsClick cuts the privilege out of the name by position, so each must keep
// the form "mi", privilege, "Priv".
constexpr const char* kPrivilegeSubmenus[] = {"miAllPriv",    "miDeletePriv", "miIndexPriv",
                                              "miInsertPriv", "miSelectPriv", "miUpdatePriv"};

//! The list views' right mouse-ups and keys go to the browser's handlers.
class ListEvents : public QObject
{
public:
    // The browser is the filter's QObject parent and so deletes it. The list is kept because the
    // watched object is a view or a viewport, which does not tell the handlers which list it
    // belongs to.
    ListEvents(TfrmBase* browser, ui::TListView* list) : QObject(browser), m_browser(browser), m_list(list) {}

    // A mouse release is reported and still goes on to the view, while Delete and Insert stop
    // here. The devices list is left out of the key handling, so its keys reach the view as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Releases of every button are passed on; listMouseUp decides which ones count.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_browser->listMouseUp(m_list, mouse->button(), mouse->globalPosition().toPoint());
        } else if (event->type() == QEvent::KeyPress && m_list != m_browser->lvDevs) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Insert) {
                // The key is consumed even when the handler does nothing with it, such as Delete
                // with no row selected.
                m_browser->lvGenericKeyDown(m_list, key);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmBase* m_browser;
    ui::TListView* m_list;
};

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// Creates the actions in table order, then adds the privilege choices, which need their submenus
// to exist already. Everything starts visible; preparePopup decides what an opening really shows.
void TfrmBase::buildPopupMenu()
{
    for (const ItemSpec& spec : kItems) {
        QMenu* parent = pmRClick;
        // The parent is looked up by name among the actions made so far and used without a test. A
        // submenu's row must therefore stand before the rows that name it, and must be one that
        // hasSubmenu accepts.
        if (spec.submenu)
            parent = menuItem(latin(spec.submenu))->menu();
        if (latin(spec.name) == QLatin1String("-")) {
            QAction* separator = parent->addSeparator();
            // Separators get a name of their own so that shownMenuItems can leave them out.
            separator->setObjectName(QStringLiteral("miSep"));
            continue;
        }
        QAction* item = nullptr;
        const bool hasSubmenu =
            std::string_view(spec.name) == "miExportDDL" || std::string_view(spec.name) == "miMetadata" ||
            std::ranges::any_of(kPrivilegeSubmenus,
                                [&](const char* name) { return std::string_view(name) == spec.name; });
        if (hasSubmenu) {
            QMenu* submenu = parent->addMenu(latin(spec.caption).replace("&&", "&"));
            // The QMenu gets the suffixed name and its action the plain one, so
            // menuItem("miMetadata") finds the action, and its menu() leads to the submenu.
            submenu->setObjectName(latin(spec.name) + "Menu");
            item = submenu->menuAction();
        } else {
            item = parent->addAction(latin(spec.caption).replace("&&", "&"));
        }
        item->setObjectName(latin(spec.name));
        // A copy for the lambda to hold, since it runs long after this loop has ended. Submenu
        // actions are not connected; only their choices report a click.
        const QString name = latin(spec.name);
        if (!hasSubmenu)
            connect(item, &QAction::triggered, this, [this, name] { menuItemClick(name); });
    }
    for (const char* submenu : kPrivilegeSubmenus) {
        QMenu* menu = menuItem(latin(submenu))->menu();
        for (const char* choice : {"Yes", "Yes/Grant", "No"}) {
            QAction* item = menu->addAction(latin(choice));
            // Gives names such as "miSelectPriv.Yes/Grant". miTblPrivsClick splits them at the dot
            // into submenu and choice.
            const QString name = latin(submenu) + '.' + latin(choice);
            item->setObjectName(name);
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, name] { menuItemClick(name); });
        }
    }
    // Being checkable lets preparePopup show whether the account holds the privilege. Qt also
    // toggles such an item by itself when it is clicked.
    for (const char* checkable : {"miDBA", "miRes", "miScan"})
        menuItem(latin(checkable))->setCheckable(true);
    // listMouseUp opens the menu only through this callable. popup() returns at once, so the
    // choice arrives later through the triggered signal.
    popupMenu = [this](QPoint at) { pmRClick->popup(at); };
    for (ui::TListView* list : {lvAccts, lvDBs, lvDevs, lvGroups, lvVSETs, lvSegments, lvGeneral}) {
        auto* events = new ListEvents(this, list);
        // Both objects need the filter: Qt delivers mouse events to an item view's viewport and
        // key events to the view itself. The loop below does the same for the list's QListView
        // children.
        list->reportView()->viewport()->installEventFilter(events);
        list->reportView()->installEventFilter(events);
        for (QListView* icons : list->findChildren<QListView*>()) {
            icons->viewport()->installEventFilter(events);
            icons->installEventFilter(events);
        }
    }
}

// Searches recursively, so the items and choices inside submenus are found too. Returns null for
// an unknown name.
QAction* TfrmBase::menuItem(const QString& name) const
{
    return pmRClick->findChild<QAction*>(name); // submenus are the menu's children
}

// Reads each action's own visible flag, so it gives what the last preparePopup set, whether or not
// the menu is open. Items inside submenus are included, separators and unnamed actions are not.
std::vector<QAction*> TfrmBase::shownMenuItems() const
{
    std::vector<QAction*> shown;
    for (QAction* item : pmRClick->findChildren<QAction*>())
        if (item->isVisible() && !item->objectName().isEmpty() && item->objectName() != QLatin1String("miSep"))
            shown.push_back(item);
    return shown;
}

// Six lists always show the same kind of thing. Any other list, in practice lvGeneral, is reused
// for many kinds, so its answer is the current ListKind.
int TfrmBase::listKindOf(const ui::TListView* list) const
{
    if (list == lvAccts)
        return BaseListKind::Accounts;
    if (list == lvDBs)
        return BaseListKind::Databases;
    if (list == lvDevs)
        return BaseListKind::Devices;
    if (list == lvGroups)
        return BaseListKind::Groups;
    if (list == lvSegments)
        return BaseListKind::Segments;
    if (list == lvVSETs)
        return BaseListKind::VSETs;
    return ListKind;
}

// Collects what decides the offered items. The ownership and privilege tests are handed over as
// callables, so one that may wait for the catalogue runs only if the decision asks for it.
MenuInputs TfrmBase::menuInputs(int kind, const ui::TListView* list)
{
    MenuInputs in;
    in.kind = kind;
    in.privs = Privs;
    // Without a main form, releases and account keep their defaults, and the SYSADM test below
    // compares the default account.
    if (frmMain) {
        in.qnRelease = frmMain->QNVer.Release;
        in.qdRelease = frmMain->QDVer.Release;
        in.olderBuild = frmMain->OlderBuild();
        in.account = frmMain->Account;
    }
    in.sysadm = in.account == "SYSADM";
    in.dba = HasDBPriv(TDBInfo::kDBA);
    in.resource = HasDBPriv(TDBInfo::kResource);
    in.dbaAndResource = HasDBPriv(TDBInfo::kDBA | TDBInfo::kResource);
    in.selected = list->selCount();
    // With no selected row in.row keeps its defaults; the caption used by the ownership tests
    // below is then empty.
    if (const ui::TListItem* row = list->selected()) {
        in.row.caption = row->Caption();
        in.row.subItems = row->SubItems();
        in.row.image = row->ImageIndex();
        in.row.dimmed = row->Cut();
    }
    in.deletedFiles = FileQualifiers.find("/DELETED") != std::string::npos;
    in.rangeIndexes = HasRangeIndexes;
    in.systemNode = selectedNodeIs("System");
    // A table counts as a system table when its node hangs under one named "System". With no
    // current table the answer is "user table".
    const ui::TTreeNode* tableCategory = tnCurrTbl ? tnCurrTbl->Parent() : nullptr;
    in.userTable = !(tableCategory && tableCategory->Text() == QLatin1String("System"));
    if (kind == BaseListKind::TablePrivileges || kind == BaseListKind::ViewPrivileges)
        in.fullPrivileges = privilegeObject().full;
    const std::string account = in.account;
    const std::string selected = in.row.caption.toStdString();
    // In the index list the selected row is an index and its table is the tree's current one; in
    // the other lists the selected caption itself is tested as the table. The lambdas copy these
    // strings because they outlive this function, and they hold this, so they may run only while
    // the browser lives.
    if (kind == BaseListKind::Indexes) {
        const std::string table = tnCurrTbl ? tnCurrTbl->Text().toStdString() : std::string();
        in.isTableOwner = [this, account, table] { return IsTableOwner(account, table); };
        in.hasIndexPrivilege = [this, account] { return HasObjectPrivilege(tnCurrTbl, account, "NDX"); };
        in.isIndexOwner = [this, account, selected] { return IsIndexOwner(account, selected); };
    } else {
        in.isTableOwner = [this, account, selected] { return IsTableOwner(account, selected); };
    }
    return in;
}

// Sets the menu up for one opening and returns false when none should open: a stale volume row, or
// a browser that went away while the items were being decided.
bool TfrmBase::preparePopup(int kind, ui::TListView* list)
{
    MenuInputs inputs = menuInputs(kind, list);
    // A dimmed row marks a volume whose properties have changed since it was listed, so it gets a
    // warning in place of a menu.
    if (kind == BaseListKind::Volumes && inputs.selected == 1 && inputs.row.dimmed) {
        GenFuncs::ShowWarningBox(
            "The properties of the selected volume have changed. Please redisplay the volumes list.");
        return false;
    }
    const QPointer<TfrmBase> self(this);
    const std::vector<OfferedItem> offered = offeredMenuItems(inputs); // may wait for existence checks
    if (!self)
        return false;
    // Every opening starts from nothing shown and nothing checked, or items of the previous list
    // would remain. setChecked does not emit triggered, so no click is reported.
    for (QAction* item : pmRClick->findChildren<QAction*>()) {
        item->setVisible(false);
        if (item->isCheckable())
            item->setChecked(false);
    }
    for (QAction* separator : pmRClick->actions())
        if (separator->isSeparator())
            separator->setVisible(false);
    for (const OfferedItem& entry : offered) {
        // One offered "-" shows all separators of the top level, whatever its place among the
        // entries.
        if (entry.name == QLatin1String("-")) {
            for (QAction* separator : pmRClick->actions())
                if (separator->isSeparator())
                    separator->setVisible(true);
            continue;
        }
        // An offered name that the table does not contain is passed over.
        QAction* item = menuItem(entry.name);
        if (!item)
            continue;
        item->setVisible(true);
        // An empty caption means the item keeps the text it has.
        if (!entry.caption.isEmpty())
            item->setText(entry.caption);
        if (item->isCheckable())
            item->setChecked(entry.checked);
    }
    // Set only once the menu is ready, so a refused opening leaves the former kind. PrintList
    // chooses its report by this value.
    RClickKind = kind;
    return true;
}

// The tests run from cheap to costly, and the ones that may wait come last. For the database list
// the connection must stand before preparePopup, because the offered items depend on the
// privileges held there.
void TfrmBase::listMouseUp(ui::TListView* list, Qt::MouseButton button, QPoint global)
{
    // A busy cursor means a request is still running; a second one must not be started from the
    // menu.
    const ui::Cursor cursor = ui::Screen::instance().cursor();
    if (cursor == ui::Cursor::HourGlass || cursor == ui::Cursor::SQLWait)
        return;
    // The middle button on a database does the same as a double click.
    if (list == lvDBs && button == Qt::MiddleButton) {
        lvDBsDblClick();
        return;
    }
    if (button != Qt::RightButton)
        return;
    // These two lists offer nothing without a selected row; the others may still open a menu.
    if ((list == lvDevs || list == lvSegments) && list->selCount() == 0)
        return;
    if (list == lvGeneral && !lvGeneral->GridLines())
        return; // a category view
    if (list == lvDBs && !connectSelectedDatabase())
        return;
    const QPointer<TfrmBase> self(this);
    // preparePopup returns false if the browser went during its wait, and self is tested as well
    // before the member popupMenu is used.
    if (!preparePopup(listKindOf(list), list) || !self)
        return;
    popupMenu(global + QPoint(kMenuOffset, 0));
}

// True means that the menu may go on, which includes having nothing to connect: no single selected
// row, no matching tree node, or a connection that already stands. False means the attempt failed
// or the browser is gone.
bool TfrmBase::connectSelectedDatabase()
{
    if (lvDBs->selCount() != 1 || !tnDatabases)
        return true;
    ui::TTreeNode* node = FindChildNode(tnDatabases, lvDBs->selected()->Caption());
    if (!node)
        return true;
    // Made current even when already connected, so the menu's actions apply to the database
    // clicked.
    tnCurrDB = node;
    auto* info = dynamic_cast<TDBInfo*>(node->Data());
    if (!info || info->State == TDBInfo::Connected)
        return true;
    screenCursor(ui::Cursor::SQLWait);
    // Set before the request goes out, because replies are read according to this tag.
    tvQNObjects->Tag = TreeContext::ExpandingNode;
    ConnectDatabase();
    // The wait holds no user input and ends at the reply time-out at the latest. The node is found again by its
    // name each time: a reply may rebuild the tree meanwhile.
    const QPointer<TfrmBase> self(this);
    const QString name = node->Text();
    // A missing browser, node or info counts as NotConnected, which ends the wait below instead of
    // prolonging it.
    const auto state = [&]() -> int32_t {
        ui::TTreeNode* found = self && self->tnDatabases ? FindChildNode(self->tnDatabases, name) : nullptr;
        const auto* current = found ? dynamic_cast<const TDBInfo*>(found->Data()) : nullptr;
        return current ? current->State : TDBInfo::NotConnected;
    };
    const QDeadlineTimer deadline = replyDeadline();
    waitUntil([&] { return !self || state() != TDBInfo::Connecting || deadline.hasExpired(); },
              QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return false;
    // Also catches the time-out, when the state is still Connecting.
    if (state() != TDBInfo::Connected) {
        screenCursor(ui::Cursor::Default);
        return false;
    }
    return true;
}

// This and the similar handlers down to lvGeneralMouseUp only bind their list; all rules are in
// listMouseUp, which the event filter calls directly.
void TfrmBase::lvAcctsMouseUp(Qt::MouseButton button, QPoint global)
{
    listMouseUp(lvAccts, button, global);
}

void TfrmBase::lvDBsMouseUp(Qt::MouseButton button, QPoint global)
{
    listMouseUp(lvDBs, button, global);
}

void TfrmBase::lvDevsMouseUp(Qt::MouseButton button, QPoint global)
{
    listMouseUp(lvDevs, button, global);
}

void TfrmBase::lvGroupsMouseUp(Qt::MouseButton button, QPoint global)
{
    listMouseUp(lvGroups, button, global);
}

void TfrmBase::lvSegmentsMouseUp(Qt::MouseButton button, QPoint global)
{
    listMouseUp(lvSegments, button, global);
}

void TfrmBase::lvVSETsMouseUp(Qt::MouseButton button, QPoint global)
{
    listMouseUp(lvVSETs, button, global);
}

void TfrmBase::lvGeneralMouseUp(Qt::MouseButton button, QPoint global)
{
    listMouseUp(lvGeneral, button, global);
}

// Delete needs at least one selected row, Insert does not. Without a main form there are no
// buttons to stand for, and the key does nothing.
void TfrmBase::lvGenericKeyDown(ui::TListView* list, int key)
{
    if (!frmMain)
        return;
    if (key == Qt::Key_Delete && list->selCount() > 0)
        MainFormBtnClick(frmMain->btnDelete);
    else if (key == Qt::Key_Insert)
        MainFormBtnClick(frmMain->btnCreate);
}

} // namespace arkadmin
