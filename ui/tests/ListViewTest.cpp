/*
 * Exercises the list view and the tree view through their rows and nodes, and now and then through
 * the Qt views beneath them. Both kinds of item own the data object set on them, which Counted
 * makes visible by keeping a count of live objects. The list tests cover one model shared by
 * several view styles, sorting that carries row state along, and nested updates. The tree tests
 * cover node positions, children filled in on expanding, and pictures that follow the selection.
 */
#include "ui/ListView.h"
#include "ui/TreeView.h"

#include <QListView>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Raises the counter when made and lowers it when destroyed, so the counter shows whether a view
// has freed its items' data. It holds a reference, so the int must outlive the view.
struct Counted : ui::ItemData
{
    explicit Counted(int& alive) : alive(alive) { ++alive; }
    ~Counted() override { --alive; }
    int& alive;
};

ui::TImageList pictures(int size, int count)
{
    ui::TImageList list(QSize(size, size));
    for (int index = 0; index < count; ++index) {
        QPixmap pixmap(size, size);
        // Each index gets its own hue, 30 degrees apart: 0, 30 and 60 for three pictures. Hues
        // repeat from the thirteenth on.
        pixmap.fill(QColor::fromHsv(index * 30 % 360, 200, 200));
        list.add(QIcon(pixmap));
    }
    return list;
}

TEST(ListView, RowsKeepCaptionSubItemsImageAndOwnTheirData)
{
    int alive = 0;
    // Declared before the view, so it is destroyed after it. The view is handed only a pointer to
    // the list.
    ui::TImageList small = pictures(16, 3);
    ui::TListView list;
    list.setSmallImages(&small);
    list.addColumn("Name", 100);
    list.addColumn("Size", 60, Qt::AlignRight);
    ui::TListItem* row = list.add("A");
    // Sub-items start at the second column: SubItem(0) is shown under column 1, "Size", while the
    // caption takes column 0.
    row->addSubItem("10");
    row->setImageIndex(2);
    row->setData(std::make_unique<Counted>(alive));
    list.add("B")->setData(std::make_unique<Counted>(alive));
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(row->SubItem(0), "10");
    // An index past the last sub-item gives an empty string and no failure.
    EXPECT_EQ(row->SubItem(5), "");
    EXPECT_EQ(row->ImageIndex(), 2);
    EXPECT_FALSE(row->icon(0).isNull());
    EXPECT_EQ(list.column(1).alignment, Qt::AlignRight);
    EXPECT_TRUE(Qt::Alignment(row->textAlignment(1)) & Qt::AlignRight);
    EXPECT_EQ(list.reportView()->headerItem()->text(1), "Size");
    EXPECT_EQ(list.findCaption("B")->Index(), 1);
    // The search is case-sensitive, and a miss gives a null pointer.
    EXPECT_EQ(list.findCaption("b"), nullptr);

    // row dangles after this call. Only its own data is freed, so one counted object is left for
    // clear() to release.
    list.deleteItem(row);
    EXPECT_EQ(alive, 1);
    list.clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list.count(), 0);
}

TEST(ListView, StylesShareOneModelAndOneSelection)
{
    ui::TListView list;
    list.setMultiSelect(true);
    for (const char* caption : {"Accounts", "Devices", "Groups"})
        list.add(caption);
    // Selected before the style changes, so the check on the icon view below proves that the
    // selection carries over.
    list.item(1)->setSelected(true);
    list.setViewStyle(ui::ViewStyle::Icon);
    auto* icons = qobject_cast<QListView*>(list.activeView());
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->viewMode(), QListView::IconMode);
    EXPECT_EQ(icons->model()->rowCount(), 3);
    EXPECT_TRUE(icons->selectionModel()->isRowSelected(1, {}));
    // This time the selection is made in the Qt view and read back through the list. With rows 1
    // and 2 selected, selected() gives the first, "Devices".
    icons->selectionModel()->select(icons->model()->index(2, 0), QItemSelectionModel::Select);
    EXPECT_EQ(list.selCount(), 2);
    EXPECT_EQ(list.selected()->Caption(), "Devices");
    list.setViewStyle(ui::ViewStyle::Report);
    EXPECT_EQ(list.activeView(), list.reportView());
}

TEST(ListView, DoubleClickReachesTheHandlerInEveryStyle)
{
    ui::TListView list;
    list.resize(300, 200);
    list.add("Accounts");
    int clicks = 0;
    list.OnDblClick = [&clicks] { ++clicks; };
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    for (ui::ViewStyle style : {ui::ViewStyle::Report, ui::ViewStyle::Icon}) {
        list.setViewStyle(style);
        QAbstractItemView* view = list.activeView();
        // Lets the newly chosen view finish its layout, since the click position is taken from
        // visualRect.
        QCoreApplication::processEvents();
        const QRect rect = view->visualRect(view->model()->index(0, 0));
        ASSERT_FALSE(rect.isEmpty());
        // A user's double click starts with a single one. Each pair has to raise OnDblClick once,
        // so the two styles make two.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    EXPECT_EQ(clicks, 2);
}

TEST(ListView, CustomSortIsStableAndKeepsSelectionColourCutAndChecks)
{
    ui::TListView list;
    list.setCheckboxes(true);
    list.setMultiSelect(true);
    const std::vector<std::pair<QString, QString>> rows{{"b", "2"}, {"a", "1"}, {"c", "2"}, {"d", "1"}};
    for (const auto& [caption, key] : rows)
        list.add(caption)->addSubItem(key);
    list.findCaption("c")->setSelected(true);
    list.findCaption("c")->setTextColor(Qt::red);
    list.findCaption("d")->setCut(true);
    list.findCaption("a")->setChecked(true);
    // Only the sub-item is compared, so rows with equal keys must keep their order: a and d have
    // key 1, b and c have key 2, which gives a, d, b, c.
    list.customSort([](const ui::TListItem& x, const ui::TListItem& y) { return x.SubItem(0).compare(y.SubItem(0)); });
    QStringList order;
    for (int index = 0; index < list.count(); ++index)
        order << list.item(index)->Caption();
    EXPECT_EQ(order, (QStringList{"a", "d", "b", "c"}));
    // Row c moves from index 2 to 3. Its selection and colour must move with it and not stay at
    // the old index.
    EXPECT_EQ(list.selected()->Caption(), "c");
    EXPECT_EQ(list.findCaption("c")->TextColor(), QColor(Qt::red));
    EXPECT_TRUE(list.findCaption("d")->Cut());
    EXPECT_TRUE(list.findCaption("a")->Checked());
    EXPECT_FALSE(list.findCaption("b")->Checked());
}

TEST(ListView, UpdatesNestAndColumnsCanBeRebuilt)
{
    ui::TListView list;
    list.beginUpdate();
    list.beginUpdate();
    list.endUpdate();
    // Two begins and one end leave one level open, so the list still counts as updating.
    EXPECT_TRUE(list.updating());
    list.endUpdate();
    EXPECT_FALSE(list.updating());
    list.endUpdate(); // one too many changes nothing
    EXPECT_FALSE(list.updating());

    list.addColumn("Account ID", 80);
    list.setColumnCaption(0, "Account ID: A*");
    list.setColumnWidth(0, 120);
    EXPECT_EQ(list.column(0).caption, "Account ID: A*");
    EXPECT_EQ(list.reportView()->columnWidth(0), 120);
    list.setGridLines(true);
    EXPECT_TRUE(list.GridLines());
    list.clearColumns();
    EXPECT_EQ(list.columnCount(), 0);
}

TEST(TreeView, NodesKnowLevelParentAndOwnTheirData)
{
    int alive = 0;
    ui::TTreeView tree;
    // A null parent makes a top-level node at level 0, so VSETs is at level 1 and PRIMARY1 at
    // level 2.
    ui::TTreeNode* root = tree.addChild(nullptr, "ARK1");
    ui::TTreeNode* vsets = tree.addChild(root, "VSETs");
    ui::TTreeNode* primary = tree.addChild(vsets, "PRIMARY1");
    primary->setData(std::make_unique<Counted>(alive));
    ui::TTreeNode* archive = tree.addChild(vsets, "ARCHIVE1");
    archive->setData(std::make_unique<Counted>(alive));
    // BACKUP1 takes ARCHIVE1's index 1 and pushes it to 2.
    ui::TTreeNode* backup = tree.insertBefore(archive, "BACKUP1");
    EXPECT_EQ(primary->Level(), 2);
    EXPECT_EQ(primary->Parent(), vsets);
    EXPECT_EQ(backup->Index(), 1);
    EXPECT_EQ(vsets->Item(2), archive);
    EXPECT_EQ(alive, 2);
    tree.deleteNode(primary);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(vsets->Count(), 2);
    // Removes BACKUP1 and ARCHIVE1, and with the latter the last counted object.
    vsets->deleteChildren();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(vsets->HasChildren());
}

TEST(TreeView, MarkedNodeShowsChildrenFilledWhileExpanding)
{
    ui::TTreeView tree;
    tree.show();
    ui::TTreeNode* fsets = tree.addChild(nullptr, "FSETs");
    // The mark makes a node look expandable while Count() is still 0, so children need not be
    // loaded until someone opens it.
    fsets->setHasChildren(true);
    EXPECT_TRUE(fsets->HasChildren());
    EXPECT_EQ(fsets->Count(), 0);
    int calls = 0;
    tree.OnExpanding = [&](ui::TTreeNode* node) {
        ++calls;
        // The handler runs at each expansion, so it must check for existing children or DEFAULT
        // would be added again.
        if (node->Count() == 0)
            tree.addChild(node, "DEFAULT");
    };
    // OnExpanding runs before the node opens, so the child it adds is there when Expand returns.
    fsets->Expand();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(fsets->Expanded());
    EXPECT_EQ(fsets->Item(0)->Text(), "DEFAULT");
    fsets->Collapse();
    EXPECT_FALSE(fsets->Expanded());
    // The user's click on the expand button runs the handler once as well.
    tree.expandItem(fsets);
    EXPECT_EQ(calls, 2);
}

TEST(TreeView, SelectionReportsTheNodeAndSwapsToTheSelectedPicture)
{
    ui::TImageList images = pictures(16, 3);
    ui::TTreeView tree;
    tree.setImages(&images);
    ui::TTreeNode* a = tree.addChild(nullptr, "A");
    ui::TTreeNode* b = tree.addChild(nullptr, "B");
    for (ui::TTreeNode* node : {a, b}) {
        node->setImageIndex(1);
        node->setSelectedIndex(2);
    }
    std::vector<QString> changes;
    // The node may be null when nothing is selected, hence the test before Text() is called.
    tree.OnChange = [&changes](ui::TTreeNode* node) { changes.push_back(node ? node->Text() : "none"); };
    tree.setSelected(a);
    tree.setSelected(b);
    // Moving from A to B is reported once, for the new node. There is no separate report for A
    // losing the selection.
    EXPECT_EQ(changes, (std::vector<QString>{"A", "B"}));
    EXPECT_EQ(tree.Selected(), b);
    // Equal cache keys mean the same icon, so no pixels need comparing. The selected b shows
    // picture 2, while a has gone back to picture 1.
    EXPECT_EQ(b->icon(0).cacheKey(), images.icon(2).cacheKey());
    EXPECT_EQ(a->icon(0).cacheKey(), images.icon(1).cacheKey());
}

} // namespace
