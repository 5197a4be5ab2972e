// TfrmBase: the tree skeleton, the root and category views, the database nodes, and the tree's handlers
// (selection, expansion, drag and drop, drill-down by double click).
#include "admin/browser/Base.h"

#include "admin/browser/ReqKinds.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Screen.h"

#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

namespace arkadmin {

namespace {

// The folder pair is more than decoration: tvQNObjectsChange recognises folder nodes by these
// indexes, so a node of another sort must not use them.
constexpr int kFolderImage = 1;
constexpr int kOpenFolderImage = 2;
constexpr int kRootImage = 9;

// Reads the busy state from the screen cursor; there is no separate flag. Code that sets a wait
// cursor therefore also blocks tree selection, and a path that forgets to restore the default
// cursor leaves the tree deaf to clicks.
bool requestRunning()
{
    const ui::Cursor cursor = ui::Screen::instance().cursor();
    return cursor == ui::Cursor::HourGlass || cursor == ui::Cursor::SQLWait || cursor == ui::Cursor::AppStart;
}

// The selected image starts as the closed folder too, and tvQNObjectsChange swaps both images on
// selection. Passing true for hasChildren marks an empty folder as expandable, which is how its
// children can be fetched on first expansion.
ui::TTreeNode* addFolder(ui::TTreeView& tree, ui::TTreeNode* parent, const QString& text, bool hasChildren)
{
    ui::TTreeNode* node = tree.addChild(parent, text);
    node->setImageIndex(kFolderImage);
    node->setSelectedIndex(kFolderImage);
    node->setHasChildren(hasChildren);
    return node;
}

// Tells database nodes from folders by their icon, whichever of the three connection states the
// icon shows.
bool isDatabaseImage(int image)
{
    return image == TDBInfo::kImageNotConnected || image == TDBInfo::kImageFailed || image == TDBInfo::kImageConnected;
}

} // namespace

// One of the three SQL privileges is enough, but the interface version and a known QD release are
// needed as well. BuildTree and ListResources both ask here, so the Databases node and the
// Databases row appear or stay away together.
bool TfrmBase::databaseGate() const
{
    return frmMain &&
           TfrmMain::HasPrivs(Privs, Priv::SQLADMIN | Priv::SQLEXECUTE | Priv::SQLCOMMAND, int(PrivMode::Any)) &&
           frmMain->IntfVersion >= 2 && !frmMain->QDVer.Release.empty();
}

// Looks at direct children and returns the first whose text is exactly equal, case included. A
// null node gives null, so callers can pass a root that was not created.
ui::TTreeNode* TfrmBase::FindChildNode(ui::TTreeNode* node, const QString& name)
{
    if (!node)
        return nullptr;
    for (int index = 0; index < node->Count(); ++index) {
        if (node->Item(index)->Text() == name)
            return node->Item(index);
    }
    return nullptr;
}

// Rebuilds the skeleton from nothing and keeps pointers to the folders that the handlers later
// compare against. Only the fixed folders are made here; databases and VSETs get their nodes
// later.
void TfrmBase::BuildTree()
{
    const QString system = QString::fromStdString(frmMain && frmMain->Intf() ? frmMain->Intf()->SystemName : "");
    tvQNObjects->clearNodes();
    tnRoot = tvQNObjects->addChild(nullptr, system);
    tnRoot->setImageIndex(kRootImage);
    tnRoot->setSelectedIndex(kRootImage);
    addFolder(*tvQNObjects, tnRoot, "Accounts", false);
    // Stays null when the gate is closed, and the handlers that work below this folder rely on
    // that to skip database work.
    tnDatabases = databaseGate() ? addFolder(*tvQNObjects, tnRoot, "Databases", true) : nullptr;
    tnDevices = addFolder(*tvQNObjects, tnRoot, "Devices", true);
    // Diagram goes in ahead of the three device types, so the Devices folder has four children on
    // release 5.2 or later and three before it. ListDeviceTypes uses that count.
    if (frmMain && GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.2"))
        addFolder(*tvQNObjects, tnDevices, "Diagram", false);
    tnFixed = addFolder(*tvQNObjects, tnDevices, "Fixed", false);
    tnLibrary = addFolder(*tvQNObjects, tnDevices, "Library", false);
    tnNetwork = addFolder(*tvQNObjects, tnDevices, "Network", false);
    addFolder(*tvQNObjects, tnRoot, "Groups", false);
    tnVSETs = addFolder(*tvQNObjects, tnRoot, "VSETs", true);
    tnRoot->setHasChildren(false);
    tnRoot->Expand();
    ListResources();
}

// Shows the root's categories as icons. The captions must equal the node texts from BuildTree,
// because a double click in icon view looks the caption up among the root's children.
void TfrmBase::ListResources()
{
    screenCursor(ui::Cursor::HourGlass);
    setTitle("  " + QString::fromStdString(frmMain && frmMain->Intf() ? frmMain->Intf()->SystemName : "") +
             " Resources");
    clearList(lvGeneral);
    SetListColumns(kCategoryListKind);
    lvGeneral->setViewStyle(ui::ViewStyle::Icon);
    ListKind = kCategoryListKind;
    bringToFront(lvGeneral);
    std::vector<QString> rows{"Accounts"};
    if (databaseGate())
        rows.emplace_back("Databases");
    for (const char* row : {"Devices", "Groups", "VSETs"})
        rows.emplace_back(row);
    for (const QString& row : rows)
        lvGeneral->add(row)->setImageIndex(kFolderImage);
    // Counted from the rows: 5 with the Databases entry, 4 when the gate is closed.
    setStatusText(QString(" %1 Arkelon resources").arg(rows.size()));
    // During the startup chain the hourglass stays up for the steps that follow, which also keeps
    // tvQNObjectsChange from reacting in between.
    if (!StartupChain)
        screenCursor(ui::Cursor::Default);
}

// Common body of the category lists. Old rows go first, then the columns are set for the category
// kind, then the new rows come in. Captions double as keys: lvGeneralDblClick searches the
// selected node's children for the same text.
void TfrmBase::categoryView(const QString& title, const std::vector<QString>& rows, const QString& status)
{
    clearList(lvGeneral);
    SetListColumns(kCategoryListKind);
    ListKind = kCategoryListKind;
    setTitle(title);
    for (const QString& row : rows)
        lvGeneral->add(row)->setImageIndex(kFolderImage);
    setStatusText(status);
    bringToFront(lvGeneral);
}

// The row texts are the ones selectLevel3 compares with under a database node, so a change of
// wording has to be made in both places.
void TfrmBase::ListDBResources()
{
    categoryView("  Database Resources", {"DB Accounts", "Synonyms", "Tables", "Tablespaces", "Views"},
                 " 5 database resources");
}

void TfrmBase::ListDeviceTypes()
{
    std::vector<QString> rows;
    // Both the release and the tree must agree: Count() above 3 means that the Diagram node was
    // really added beside Fixed, Library and Network.
    if (frmMain && GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.2") && tnDevices && tnDevices->Count() > 3)
        rows.emplace_back("Diagram");
    for (const char* row : {"Fixed", "Library", "Network"})
        rows.emplace_back(row);
    categoryView("  Devices", rows, " 3 device types");
}

// The tree's Tag picks one of two jobs. With Category, set by a selection, the two categories go
// into the list; with another context, such as ExpandingNode, they become child nodes of Tables.
// Callers must set the Tag first.
void TfrmBase::ListTableCategories()
{
    if (tvQNObjects->Tag == TreeContext::Category) {
        categoryView("  Tables", {"User", "System"}, " 2 table categories");
        return;
    }
    // Relies on position: Item(2) is the third child of the database node, the place Tables also
    // has in ListDBResources. Fewer than three children means that the node isn't filled yet, and
    // children already under Tables stop a second pair from being added.
    ui::TTreeNode* tables = tnCurrDB && tnCurrDB->Count() > 2 ? tnCurrDB->Item(2) : nullptr;
    if (!tables || tables->Count() > 0)
        return;
    for (const char* category : {"User", "System"}) {
        ui::TTreeNode* node = tvQNObjects->addChild(tables, category);
        node->setImageIndex(kFolderImage);
        node->setSelectedIndex(kOpenFolderImage);
        // Marks the empty category as expandable, so that opening it reaches tvQNObjectsExpanding,
        // which then asks for the tables.
        node->setHasChildren(true);
    }
}

void TfrmBase::ListTableResources()
{
    std::vector<QString> rows{"Columns", "Indexes", "Privileges"};
    // Takes its cue from the tree: a table node with exactly four children has a Segments entry,
    // so the list shows 4 rows, otherwise 3.
    if (tnCurrTbl && tnCurrTbl->Count() == 4)
        rows.emplace_back("Segments");
    categoryView("  Table Resources", rows, QString(" %1 table resources").arg(rows.size()));
}

void TfrmBase::ListViewResources()
{
    categoryView("  View Resources", {"Privileges"}, " 1 view resource");
}

void TfrmBase::ListVSETResources()
{
    categoryView("  VSET Resources", {"FSETs", "Volumes"}, " 2 VSET resources");
}

// Inserts the nodes and, while the startup chain is running, goes on to the VSET list. The Tag is
// set before that request, so that its context is in place when the listing starts.
void TfrmBase::AddDBNodes(bool expand)
{
    InsertDBNodes(expand);
    if (StartupChain) {
        tvQNObjects->Tag = TreeContext::Lists;
        ListVSETs("*", false);
    }
}

// Merges the database list into the tree and can be called again: names that have a node are
// skipped, so their TDBInfo and connection state survive. Nodes whose name has left the list are
// not removed.
void TfrmBase::InsertDBNodes(bool expand)
{
    if (!tnDatabases) {
        screenCursor(ui::Cursor::Default);
        return;
    }
    // Read before the insertions, so that a folder the user had open is opened again even when the
    // caller did not ask for it.
    const bool wasExpanded = tnDatabases->Expanded();
    for (int row = 0; row < lvDBs->count(); ++row) {
        const QString name = lvDBs->item(row)->Caption();
        if (FindChildNode(tnDatabases, name))
            continue;
        // Before the node of the next listed name that is already in the tree, so that the nodes keep the list's
        // order; appended when no later name has a node.
        ui::TTreeNode* before = nullptr;
        // With A, B and C listed and nodes for A and C in the tree, B finds C as its next known
        // neighbour and goes in before it. A D listed last finds none and is appended.
        for (int next = row + 1; next < lvDBs->count() && !before; ++next)
            before = FindChildNode(tnDatabases, lvDBs->item(next)->Caption());
        ui::TTreeNode* node =
            before ? tvQNObjects->insertBefore(before, name) : tvQNObjects->addChild(tnDatabases, name);
        // The node takes ownership of the record. Selection and expansion both read its State
        // through node->Data() to decide whether to connect.
        node->setData(std::make_unique<TDBInfo>(frmMain, this));
        node->setImageIndex(TDBInfo::kImageNotConnected);
        node->setSelectedIndex(TDBInfo::kImageNotConnected);
        node->setHasChildren(true);
    }
    if (expand || wasExpanded)
        tnDatabases->Expand();
    if (!StartupChain)
        screenCursor(ui::Cursor::Default);
}

// --- selection --------------------------------------------------------------------------------------------------

void TfrmBase::tvQNObjectsChange(ui::TTreeNode* node)
{
    // A selection made while a request runs is dropped, not queued, and nothing below changes, so
    // the previous node keeps its open folder icon and stays the last selected one.
    if (!node || requestRunning())
        return;
    lblLegend->clear();
    setEditState("DDDDDD");
    lvGeneral->AllocBy = 0;
    // Touches folder nodes alone; the root and the database nodes have other images and keep them.
    if (node->ImageIndex() == kFolderImage || node->SelectedIndex() == kFolderImage) {
        node->setImageIndex(kOpenFolderImage);
        node->setSelectedIndex(kOpenFolderImage);
    }
    // Closes the folder left behind. This must come before tnLastSelected is overwritten, since
    // that pointer is the sole record of which node was open.
    if (tnLastSelected && tnLastSelected != node && tnLastSelected->SelectedIndex() == kOpenFolderImage) {
        tnLastSelected->setImageIndex(kFolderImage);
        tnLastSelected->setSelectedIndex(kFolderImage);
    }
    tnLastSelected = node;
    tvQNObjects->viewport()->update();
    // Depth gives the meaning: 0 is the system, 1 a category, 2 a database, device type or VSET, 3
    // a resource of one of these. Deeper nodes need their ancestors to tell them apart and go to
    // selectDeep.
    switch (node->Level()) {
    case 0:
        ListResources();
        break;
    case 1:
        selectLevel1(node);
        break;
    case 2:
        selectLevel2(node);
        break;
    case 3:
        selectLevel3(node);
        break;
    default:
        selectDeep(node);
        break;
    }
}

void TfrmBase::selectLevel1(ui::TTreeNode* node)
{
    const QString text = node->Text();
    if (text == "Accounts") {
        tvQNObjects->Tag = TreeContext::Accounts;
        // One of the four privileges is enough. Without them the node is still selected, but no
        // listing is requested and no message appears.
        if (TfrmMain::HasPrivs(Privs, Priv::ACCOUNT | Priv::ANYACCOUNT | Priv::SHOACCOUNT | Priv::SHOW,
                               int(PrivMode::Any)))
            ListAccounts("*", true);
    } else if (text == "Databases") {
        tvQNObjects->Tag = TreeContext::Category;
        setTitle("  Databases");
        // Child nodes mean that the names were fetched before, so the list is shown from what is
        // there; otherwise they are requested.
        if (node->Count() > 0)
            ShowDatabaseList();
        else
            RequestDatabaseNames(true);
    } else if (text == "Devices") {
        ListDeviceTypes();
    } else if (text == "Groups") {
        ListGroups("*", true);
    } else if (text == "VSETs") {
        tvQNObjects->Tag = TreeContext::Lists;
        tnVSETs = node;
        ListVSETs("*", true);
    }
}

void TfrmBase::selectLevel2(ui::TTreeNode* node)
{
    ui::TTreeNode* parent = node->Parent();
    if (parent == tnDatabases && isDatabaseImage(node->ImageIndex())) {
        tnCurrDB = node;
        const auto* info = dynamic_cast<const TDBInfo*>(node->Data());
        // A connect already under way counts like a finished one here, so a second click on the
        // node doesn't start another.
        if (info && (info->State == TDBInfo::Connected || info->State == TDBInfo::Connecting)) {
            ListDBResources();
        } else {
            tvQNObjects->Tag = TreeContext::Category;
            ConnectDatabase();
        }
    } else if (parent == tnDevices) {
        if (node->Text() == "Diagram") {
            setTitle("  Devices Diagram");
            RequestConfiguration();
        } else {
            setTitle("  " + node->Text() + " Devices");
            // The device type travels as the first letter of the node text: Fixed gives 'F',
            // Library 'L' and Network 'N'. An empty text gives a blank.
            ShowDeviceList(node->Text().isEmpty() ? ' ' : node->Text().at(0).toLatin1(), true);
        }
    } else if (parent == tnVSETs) {
        ListVSETResources();
    }
}

void TfrmBase::selectLevel3(ui::TTreeNode* node)
{
    const QString text = node->Text();
    ui::TTreeNode* parent = node->Parent();
    // Separates the two subtrees that reach level 3. Comparing the grandparent with tnDatabases
    // keeps resources of a database apart from the FSETs and Volumes of a VSET, and the null test
    // covers a tree without a Databases folder.
    const bool underDatabase = parent && parent->Parent() == tnDatabases && tnDatabases;
    if (text == "FSETs" && !underDatabase) {
        tvQNObjects->Tag = TreeContext::Category;
        tnFSETs = node;
        // The parent is the VSET node, so its text limits the listing to that VSET; the asterisk
        // is the fallback without a parent.
        ListFSETs("*", parent ? parent->Text().toStdString() : std::string("*"));
    } else if (text == "Volumes" && !underDatabase) {
        tvQNObjects->Tag = TreeContext::Lists;
        ListVolumes("", "*", true, parent ? parent->Text().toStdString() : std::string("*"));
    } else if (underDatabase) {
        tnCurrDB = parent;
        if (text == "Tables") {
            // Category makes ListTableCategories fill the list and not the tree.
            tvQNObjects->Tag = TreeContext::Category;
            ListTableCategories();
            return;
        }
        if (text == "DB Accounts") {
            // The account list first, not shown; its reply builds the database account list.
            tvQNObjects->Tag = TreeContext::DBAccounts;
            ListAccounts("*", false);
        } else if (text == "Synonyms") {
            tvQNObjects->Tag = TreeContext::Synonyms;
            ListSynonyms("*");
        } else if (text == "Views") {
            tnViews = node;
            tvQNObjects->Tag = TreeContext::Category;
            ListViews("*");
        } else {
            tvQNObjects->Tag = TreeContext::Category;
            ListTablespaces();
        }
    }
}

void TfrmBase::selectDeep(ui::TTreeNode* node)
{
    const int level = node->Level();
    ui::TTreeNode* parent = node->Parent();
    // Handles the one deep branch outside the databases: a file set, with FSETs as parent and the
    // VSET above it. It returns before tnCurrDB is touched, so browsing files leaves the current
    // database alone.
    if (level == 4 && parent && parent->Text() == "FSETs") {
        const QString vset = parent->Parent() ? parent->Parent()->Text() : QString();
        if (vset == "MAGDISK" && node->Text() == "$$BUFFER") {
            GenFuncs::ShowWarningBox("You selected the Performance Buffer VSET and FSET. Arkelon does not return "
                                     "information about files in the Performance Buffer.");
            return;
        }
        // Without SETGROUP the selection ends quietly and the list keeps its former contents.
        if (!TfrmMain::HasPrivs(Privs, Priv::SETGROUP, int(PrivMode::Any)))
            return;
        if (const auto* info = dynamic_cast<const TVSETInfo*>(parent->Parent()->Data()))
            CurrVSETDir = info->Directory;
        ListFiles("", "", node->Text().toStdString(), vset.toStdString());
        return;
    }
    // The nodes from here on belong to a database, and the listings below work on the current one,
    // so it is set before the branches.
    tnCurrDB = databaseOf(node);
    if (level == 4 && parent && parent->Text() == "Tables") {
        tvQNObjects->Tag = TreeContext::TableList;
        tnTableCat = node;
        ListTables(node->Text() == "User" ? "USER" : "SYSTEM", "*");
    } else if (level == 4) {
        // At level 4 a node that is not under Tables is taken for a view, and its resources are
        // shown.
        ListViewResources();
    } else if (level == 5 && parent && parent->Parent() && parent->Parent()->Text() == "Tables") {
        tnCurrTbl = node;
        ListTableResources();
    } else if (level == 5) {
        tnCurrView = parent;
        tvQNObjects->Tag = TreeContext::ViewPrivileges;
        ListAccounts("*", false);
    } else if (level == 6) {
        // At level 6 the node is a resource such as Columns, so the table is its parent. It has to
        // be set before the branches, since ListTableColumns reads it.
        tnCurrTbl = parent;
        if (node->Text() == "Segments") {
            const std::string release = frmMain ? frmMain->QDVer.Release : std::string();
            if (!GenFuncs::ReleaseAtLeast(release, "2.2")) {
                GenFuncs::ShowWarningBox(
                    "Segment management features are not available because you are working with a Arkelon system "
                    "that has QD Release " +
                    release + " installed. Segment management features require QD Release 2.2 or later.");
                return;
            }
            // The SYSADM account passes by name, without the DBA privilege. The release is tested
            // first, so an unsuitable system is reported before a missing privilege.
            const bool sysadm = frmMain && frmMain->Account == "SYSADM";
            if (!sysadm && !HasDBPriv(TDBInfo::kDBA)) {
                GenFuncs::ShowPrivilegeBox("DBA or using SYSADM");
                return;
            }
            ListSegments("");
            return;
        }
        if (node->Text() == "Indexes") {
            GetTableIndexList();
            return;
        }
        if (node->Text() == "Columns") {
            ListTableColumns();
            return;
        }
        if (node->Text() == "Privileges") {
            // The account list is requested without being shown, as for DB Accounts, and the Tag
            // records that table privileges are what is wanted.
            tvQNObjects->Tag = TreeContext::TablePrivileges;
            ListAccounts("*", false);
            return;
        }
        standIn(("List " + node->Text()).toStdString());
    }
}

// Copies the table name up front, since the lookups below may end with this form destroyed and its
// members gone. The two name lookups come before the column request, and without LOB columns they
// are left out.
void TfrmBase::ListTableColumns()
{
    const std::string table = tnCurrTbl ? tnCurrTbl->Text().toStdString() : std::string();
    if (lobColumnsShown()) {
        // The LOB columns name their tablespace and store-with column by id.
        const auto* info = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr;
        const QPointer<TfrmBase> alive(this);
        GetColumnNames(info ? info->Owner : std::string(), table);
        // Each lookup can let the form go away, so the guard is tested after both and not just
        // once at the end.
        if (!alive)
            return;
        GetTablespaceNames();
        if (!alive)
            return;
    }
    RequestTableColumns(nullptr, table, ReqKind::TableColumns);
}

// Climbs from the node itself until it stands directly below Databases, so a database node gives
// itself and a column folder gives its database. A node outside that subtree gives the current
// database, not null.
ui::TTreeNode* TfrmBase::databaseOf(ui::TTreeNode* node) const
{
    for (ui::TTreeNode* up = node; up; up = up->Parent()) {
        if (up->Parent() && up->Parent() == tnDatabases)
            return up;
    }
    return tnCurrDB;
}

// --- expansion --------------------------------------------------------------------------------------------------

void TfrmBase::tvQNObjectsExpanding(ui::TTreeNode* node)
{
    // Fills the tree on demand: a branch is requested when it is first opened, and the tests for
    // zero children keep a filled branch from being loaded again. The Tag is set before each
    // listing to say that it serves an expansion.
    ui::TTreeNode* parent = node->Parent();
    if (tnDatabases && parent == tnDatabases &&
        (node->ImageIndex() == TDBInfo::kImageNotConnected || node->ImageIndex() == TDBInfo::kImageFailed)) {
        tnCurrDB = node;
        const auto* info = dynamic_cast<const TDBInfo*>(node->Data());
        // A connect already under way (a double click in the database list expands the node it connects) keeps
        // the context its reply answers.
        if (info && info->State == TDBInfo::NotConnected) {
            screenCursor(ui::Cursor::SQLWait);
            tvQNObjects->Tag = TreeContext::ExpandingNode;
            ConnectDatabase();
        }
    } else if (node == tnVSETs && node->Count() == 0) {
        // The VSET folder is marked expandable when the skeleton is built but starts empty, and
        // its nodes are made here.
        FillVSETNodes(false);
    } else if (node->Level() == 3 && parent && parent->Parent() == tnVSETs && node->Count() == 0 &&
               node->Text() == "FSETs") {
        tvQNObjects->Tag = TreeContext::ExpandingNode;
        tnFSETs = node;
        ListFSETs("*", parent->Text().toStdString());
    } else if (node->Level() == 3 && tnDatabases && parent && parent->Parent() == tnDatabases) {
        tnCurrDB = parent;
        if (node->Text() == "Views") {
            tnViews = node;
            if (node->Count() == 0) {
                tvQNObjects->Tag = TreeContext::ExpandingCategory;
                ListViews("*");
            }
        } else if (node->Count() == 0) {
            // A Tag other than Category is what turns ListTableCategories to adding child nodes,
            // so opening the branch doesn't replace the list on the right.
            tvQNObjects->Tag = TreeContext::ExpandingNode;
            ListTableCategories();
        }
    } else if (node->Level() == 4 && tnDatabases && databaseOf(node) != nullptr && parent &&
               parent->Text() == "Tables") {
        // The current database and the category are set even when the tables are already there, so
        // that later actions refer to the branch just opened.
        tnCurrDB = databaseOf(node);
        tnTableCat = node;
        if (node->Count() == 0) {
            tvQNObjects->Tag = TreeContext::ExpandingCategory;
            ListTables(node->Text() == "User" ? "USER" : "SYSTEM", "*");
        }
    }
}

// --- drag and drop ----------------------------------------------------------------------------------------------

bool TfrmBase::tvQNObjectsDragOver(QObject* source) const
{
    // A tree source is taken; a list source keeps the default acceptance of the form library (taken as well).
    return source == tvQNObjects || source == lvGeneral || source == lvDBs;
}

void TfrmBase::tvQNObjectsDragDrop(QObject* source, ui::TTreeNode* target)
{
    if (!target)
        return;
    // Worked out before tnCurrDB changes further down, because databaseOf falls back on tnCurrDB
    // for a target outside the databases.
    ui::TTreeNode* destination = databaseOf(target);
    if (source == tvQNObjects) {
        // The dragged node is taken to be the tree's selected one. It must sit in a User folder
        // below Tables, which rules out system tables, views and folders.
        ui::TTreeNode* table = tvQNObjects->Selected();
        ui::TTreeNode* category = table ? table->Parent() : nullptr;
        if (!table || !category || category->Text() != "User" || !category->Parent() ||
            category->Parent()->Text() != "Tables") {
            GenFuncs::ShowErrorBox("You cannot copy this object using drag 'n' drop.");
            return;
        }
        // Moves to the database of the dragged table before the privileges are tested, since
        // HasDBPriv is not told which database is meant.
        tnCurrDB = databaseOf(table);
        if (!HasDBPriv(TDBInfo::kDBA | TDBInfo::kResource)) {
            GenFuncs::ShowErrorBox("You do not have sufficient database privileges to copy a user table.");
            return;
        }
        if (target->Text() != "User") {
            GenFuncs::ShowErrorBox("To copy a user table, you must drag it to a \"User\" folder.");
            return;
        }
        tnCurrTbl = table;
    } else {
        // Compared untrimmed, unlike in the toolbar handler, so the two leading blanks are part of
        // the title that must be kept.
        if (title() != "  User Tables") {
            GenFuncs::ShowErrorBox("You cannot copy this object using drag 'n' drop.");
            return;
        }
        if (lvGeneral->selCount() > 1) {
            GenFuncs::ShowErrorBox("You can only copy one table at a time.");
            return;
        }
        if (!HasDBPriv(TDBInfo::kDBA | TDBInfo::kResource)) {
            GenFuncs::ShowErrorBox("You do not have sufficient database privileges to copy a table.");
            return;
        }
        const ui::TListItem* row = lvGeneral->selected();
        if (row && row->SubItem(2) == "SYSTEM") {
            GenFuncs::ShowErrorBox("You cannot copy system tables.");
            return;
        }
        if (target->Text() != "User") {
            GenFuncs::ShowErrorBox("To copy a user table, you must drag it to the \"User\" folder.");
            return;
        }
    }
    // The last check for both sources: the target needs a record in state Connected. One that is
    // still connecting is refused as well.
    const auto* info = destination ? dynamic_cast<const TDBInfo*>(destination->Data()) : nullptr;
    if (!info || info->State != TDBInfo::Connected) {
        GenFuncs::ShowErrorBox("Before you can copy a user table, you must first log in to the target database by "
                               "clicking on it.");
        return;
    }
    copyDroppedTable(source, destination);
}

// --- drill-down -------------------------------------------------------------------------------------------------

void TfrmBase::lvAcctsDblClick()
{
    if (lvAccts->selected())
        ShowAccountProps();
}

void TfrmBase::lvDBsDblClick()
{
    if (lvDBs->selCount() != 1 || !tnDatabases)
        return;
    // The folder is opened first, then the node is looked up by the caption of the row. Without a
    // node for that name the double click has no further effect.
    tnDatabases->Expand();
    ui::TTreeNode* node = FindChildNode(tnDatabases, lvDBs->selected()->Caption());
    if (!node)
        return;
    tnCurrDB = node;
    const auto* info = dynamic_cast<const TDBInfo*>(node->Data());
    if (info && info->State == TDBInfo::NotConnected) {
        // The connect has to start before node->Expand(). Once the state is no longer
        // NotConnected, tvQNObjectsExpanding leaves the Tag at Lists and starts no second connect.
        screenCursor(ui::Cursor::SQLWait);
        tvQNObjects->Tag = TreeContext::Lists;
        ConnectDatabase();
    }
    node->Expand();
    tvQNObjects->setSelected(node);
}

void TfrmBase::lvVSETsDblClick()
{
    if (lvVSETs->selCount() != 1 || !tnVSETs)
        return;
    // Opening the folder first gives tvQNObjectsExpanding the chance to create the VSET nodes; if
    // the name still has none, nothing is selected.
    tnVSETs->Expand();
    if (ui::TTreeNode* node = FindChildNode(tnVSETs, lvVSETs->selected()->Caption())) {
        node->Expand();
        tvQNObjects->setSelected(node);
    }
}

void TfrmBase::lvGeneralDblClick()
{
    if (lvGeneral->selCount() != 1)
        return;
    const QString caption = lvGeneral->selected()->Caption();
    // Icon view belongs to the root's resource list, so the caption names a category under the
    // root, and selecting that node opens its list.
    if (lvGeneral->viewStyle() == ui::ViewStyle::Icon) {
        if (ui::TTreeNode* node = FindChildNode(tnRoot, caption))
            tvQNObjects->setSelected(node);
        return;
    }
    // The file lists (kinds 14 and 23) and the volume list (36) open the row's properties.
    if (ListKind == 36) {
        ShowVolumeProps();
        return;
    }
    if (ListKind == 14 || ListKind == 23) {
        standIn("ObjectProperties");
        return;
    }
    ui::TTreeNode* current = tvQNObjects->Selected();
    if (!current)
        return;
    // Closed and opened again so that the expansion handler can run even for a node that was
    // already open, and children not yet loaded are requested before the search below.
    current->Collapse(true);
    current->Expand();
    // The row's caption must equal a child's text. A row without a matching node, or one whose
    // node has not arrived yet, leaves the selection where it was.
    if (ui::TTreeNode* child = FindChildNode(current, caption)) {
        if (child->HasChildren())
            child->Expand();
        tvQNObjects->setSelected(child);
    }
}

} // namespace arkadmin
