// The browser's lists: lvGeneral's columns by list kind on the form, sorting by column clicks (the sample site's
// accounts by their last access), row colours and the edit toolbar's state for the list in front.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ListSort.h"
#include "admin/browser/PrintKinds.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"

#include "ui/Beep.h"
#include "ui/Report.h"

#include "ui/testing/ReportPages.h"

#include <QHeaderView>
#include <QLabel>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::testing::textsOf;

namespace {

class Lists : public BrowserTest
{
protected:
    // The base fixture is set up first, then the browser is started and its startup chain
    // answered. The assertion makes sure the chain is over, so that lines and answers seen later
    // belong to the test itself.
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain({"A", "C"});
        ASSERT_FALSE(browser->StartupChain);
    }

    // The path is walked down from tnRoot one caption at a time, so "VSETs/PRIMARY1" takes two
    // steps. Selecting the node is what makes the browser send its request; the caller still has
    // to answer it.
    void select(const QString& path)
    {
        ui::TTreeNode* at = browser->tnRoot;
        for (const QString& step : path.split('/'))
            at = TfrmBase::FindChildNode(at, step);
        ASSERT_NE(at, nullptr) << path.toStdString();
        browser->tvQNObjects->setSelected(at);
    }

    //! The list's values of the column (captions for 0).
    static QStringList column(const ui::TListView& list, int index)
    {
        // Column 0 is the caption and sub-items count from 0 behind it, so column 6 is read from
        // SubItem(5).
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << (index == 0 ? list.item(row)->Caption() : list.item(row)->SubItem(index - 1));
        return texts;
    }

    // Replaces the rows of a list whose columns are already set. Each row needs at least one text,
    // because the first becomes the caption; text 1 then goes to sub-item 0, text 2 to sub-item 1
    // and so on.
    static void fill(ui::TListView& list, const std::vector<QStringList>& rows)
    {
        list.clear();
        for (const QStringList& texts : rows) {
            ui::TListItem* item = list.add(texts.front());
            for (qsizetype index = 1; index < texts.size(); ++index)
                item->setSubItem(int(index - 1), texts[index]);
        }
    }
};

TEST(SortList, KeysReadOnceGiveTheOrderOfCompareListItems)
{
    // Dates with "never" and unreadable texts, numbers with texts that are none, equal values: a stable sort by
    // CompareListItems is the order expected, ties included.
    const QString early = QString::fromStdString(GenFuncs::QNDateToStr("01-JAN-2020 10:00:00"));
    const QString late = QString::fromStdString(GenFuncs::QNDateToStr("05-DEC-2026 14:30:00"));
    // The rows hold ties on purpose: "alpha" twice as caption, "900" twice as size, "10,2" twice
    // as length, and "never" in two spellings. An unstable sort, or one that treats ties
    // differently by direction, could then show up as a wrong order.
    const std::vector<QStringList> rows = {
        {"delta", late, "1,200", "10,2"}, {"alpha", "never", "900", "9,4"}, {"Echo", "garbage", "n/a", "x"},
        {"bravo", early, "900", "10,2"},  {"charlie", "NEVER", "", "9,40"}, {"alpha", late, " 12 ", "1"},
    };
    ui::TListView list;
    for (const char* caption : {"Name", "Modified", "Size KB", "Length"})
        list.addColumn(caption, 80);
    // The last two digits name the column and the hundreds the comparison: 0 sorts by caption, 101
    // by "Modified", 202 by "Size KB", 303 by "Length". Under 401 all rows compare equal, so the
    // order in which they were added has to stay.
    for (int code : {0, 101, 202, 303, 401}) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(::testing::Message() << code << (ascending ? " ascending" : " descending"));
            // The list is filled anew for each pass, because sortList reorders the rows in place
            // and the next pass would otherwise start from sorted rows.
            list.clear();
            for (const QStringList& texts : rows) {
                ui::TListItem* item = list.add(texts[0]);
                for (int sub = 1; sub < 4; ++sub)
                    item->setSubItem(sub - 1, texts[sub]);
            }
            // The expected order is kept as pointers to the list's own items, so the check below
            // also proves that rows are moved and not rebuilt. The pointers must be collected
            // before sortList runs.
            std::vector<const ui::TListItem*> expected;
            for (int index = 0; index < list.count(); ++index)
                expected.push_back(list.item(index));
            // Descending order negates the comparison instead of reversing the sorted result.
            // Reversing would also turn ties around; with the sign, equal rows keep their order of
            // entry in both directions.
            const int sign = ascending ? 1 : -1;
            std::stable_sort(expected.begin(), expected.end(), [&](const ui::TListItem* a, const ui::TListItem* b) {
                return sign * CompareListItems(*a, *b, code) < 0;
            });
            list.item(2)->setSelected(true);
            // The item is remembered by pointer, not by position, since index 2 may hold another
            // row after the sort. The selection has to travel with the item.
            const ui::TListItem* selected = list.item(2);
            sortList(list, code, ascending);
            ASSERT_EQ(list.count(), int(expected.size()));
            for (int index = 0; index < list.count(); ++index)
                EXPECT_EQ(list.item(index), expected[size_t(index)]) << index;
            EXPECT_EQ(list.selected(), selected);
        }
    }
}

TEST_F(Lists, AFilterRequestMarksTheFixedListFiltered)
{
    // Each list is checked with its own kind number, as the kind tells isFilteredList which plain
    // caption to expect in the first column.
    for (auto [list, kind] : {std::pair{browser->lvAccts, 1}, {browser->lvGroups, 16}, {browser->lvVSETs, 37}})
        EXPECT_FALSE(isFilteredList(*list, kind)) << kind; // as the form builds them
    // No answer is given to the requests in this test, so the mask must reach the caption when the
    // list is requested and not when the reply arrives.
    browser->ListAccounts("A*", true);
    EXPECT_EQ(browser->lvAccts->column(0).caption, "Account ID: A*");
    EXPECT_TRUE(isFilteredList(*browser->lvAccts, 1));
    // The mask "*" lets all names through, so it must leave the plain caption and the list counts
    // as unfiltered.
    browser->ListGroups("*", true);
    EXPECT_FALSE(isFilteredList(*browser->lvGroups, 16));
    browser->ListVSETs("P*", true);
    EXPECT_TRUE(isFilteredList(*browser->lvVSETs, 37));

    // lvGeneral: the first caption of its layout is the plain one; a filter on it marks the list filtered.
    browser->SetListColumns(15);
    EXPECT_FALSE(isFilteredList(*browser->lvGeneral, 15));
    browser->lvGeneral->setColumnCaption(0, filteredCaption("FSET Name", "D*", false));
    EXPECT_TRUE(isFilteredList(*browser->lvGeneral, 15));
    EXPECT_FALSE(isFilteredList(*browser->lvGeneral, 18)); // a kind without a filter
    // Kind 999 leaves lvGeneral without columns. The check must cope with a list that has no first
    // caption to read and answer false.
    browser->SetListColumns(999);
    EXPECT_FALSE(isFilteredList(*browser->lvGeneral, 15)); // no columns
}

TEST_F(Lists, SetListColumnsOnTheForm)
{
    // The resolution must be set before the columns are laid out, as the widths depend on it. 144
    // is one and a half times the usual 96, so the 276 and 36 pixels expected below correspond to
    // 184 and 24 there.
    browser->PixelsPerInch = 144;
    // A leftover legend from an earlier list; laying out the new columns has to clear it.
    browser->lblLegend->setText("Red = Invalidated");
    browser->SetListColumns(14);
    ASSERT_EQ(browser->lvGeneral->columnCount(), 8); // the session is QN 5.6
    EXPECT_EQ(browser->lvGeneral->column(0).width, 276);
    EXPECT_EQ(browser->lvGeneral->column(1).width, 36);
    EXPECT_EQ(browser->lvGeneral->column(2).alignment, Qt::AlignRight);
    EXPECT_TRUE(browser->lvGeneral->GridLines());
    EXPECT_TRUE(browser->lblLegend->text().isEmpty());
    // Both indexes count sub-items, not columns. With 8 columns the sub-items run from 0 to 6, so
    // group and VSET are the last two, 5 and 6.
    EXPECT_EQ(main->FileGroupIndex, 5);
    EXPECT_EQ(main->FileVSETIndex, 6);
    // Under release 5.5 the layout has two columns fewer, both of them in front of the group. The
    // indexes therefore move from 5 and 6 to 3 and 4; code that reads a file's group through a
    // fixed index would pick the wrong cell.
    main->QNVer.Release = "5.5";
    browser->SetListColumns(14);
    EXPECT_EQ(browser->lvGeneral->columnCount(), 6);
    EXPECT_EQ(main->FileGroupIndex, 3);
    EXPECT_EQ(main->FileVSETIndex, 4);

    browser->SetListColumns(23);
    // isHidden is asked rather than isVisible, because in Qt a widget is not visible while one of
    // its parents is not shown, whatever its own state.
    EXPECT_FALSE(browser->imgBack->isHidden());
    browser->SetListColumns(21);
    EXPECT_TRUE(browser->imgBack->isHidden());
    EXPECT_FALSE(browser->lvGeneral->GridLines());
    // A kind without a layout leaves no columns, and it also has to bring back the grid lines that
    // kind 21 switched off.
    browser->SetListColumns(99);
    EXPECT_EQ(browser->lvGeneral->columnCount(), 0);
    EXPECT_TRUE(browser->lvGeneral->GridLines());
}

TEST_F(Lists, AccountsSortByLastAccessWithNeverAtTheEnds)
{
    select("Accounts");
    answered();
    ui::TListView& accounts = *browser->lvAccts;
    ASSERT_EQ(accounts.count(), 5);
    ASSERT_EQ(accounts.column(6).caption, "Last Access");
    // Three of the five accounts have never logged in. They tie in this column, so their order
    // among themselves is not part of the test.
    const QStringList never = {"CLERK", "RETIRED", "SQLBK"};
    // Takes a slice of the captions and sorts it, so that it can be compared with the alphabetical
    // list above whatever order the ties came in.
    auto neverRows = [&](int from, int count) {
        QStringList names = column(accounts, 0).mid(from, count);
        names.sort();
        return names;
    };
    // Through the heading's click signal, as a user's click arrives.
    emit accounts.reportView()->header()->sectionClicked(6);
    // The first click on a column that was not the last one sorted goes descending. "never" is the
    // lowest value, so its three rows fill positions 2 to 4.
    EXPECT_FALSE(TfrmBase::sortedAscending(&accounts));
    EXPECT_EQ(neverRows(2, 3), never) << column(accounts, 0).join(",").toStdString();
    emit accounts.reportView()->header()->sectionClicked(6);
    // The second click on the same column turns the direction round, and the same three rows move
    // to positions 0 to 2.
    EXPECT_TRUE(TfrmBase::sortedAscending(&accounts));
    EXPECT_EQ(neverRows(0, 3), never) << column(accounts, 0).join(",").toStdString();
    ui::testing::saveScreenshot(*browser, "browser_accounts_by_last_access");
}

TEST_F(Lists, ClickOrderAndUnsortableColumns)
{
    ui::TListView& list = *browser->lvGeneral;
    browser->SetListColumns(18); // the last column has no caption
    // Captions and last cells run in different orders: by caption the rows are A, B, C, by the
    // last cell C, B, A. The middle cells are equal, as they play no part.
    fill(list, {{"B", "o", "t", "s", "u", "r", "c", "2"},
                {"C", "o", "t", "s", "u", "r", "c", "1"},
                {"A", "o", "t", "s", "u", "r", "c", "3"}});
    // A fresh browser sorted column 0 last: its first click sorts ascending.
    browser->ListViewColumnClick(&list, 0);
    EXPECT_EQ(column(list, 0), (QStringList{"A", "B", "C"}));
    browser->ListViewColumnClick(&list, 0);
    EXPECT_EQ(column(list, 0), (QStringList{"C", "B", "A"}));
    browser->ListViewColumnClick(&list, 7); // no caption: nothing happens
    EXPECT_EQ(column(list, 0), (QStringList{"C", "B", "A"}));
    // The ignored click must not be stored as the last sorted column either, or the next click on
    // column 0 would count as a click on a new column.
    EXPECT_EQ(browser->SortColumn, 0);

    // Another list: a new column sorts descending first, the list keeps its own direction.
    ui::TListView& vsets = *browser->lvVSETs;
    // The sizes tell a numeric sort from a text sort: descending by number gives 1,200, 900, 50
    // and so V2, V1, V3, while descending text would start with "900" and give V1, V3, V2.
    fill(vsets,
         {{"V1", "d", "m", "1", "900", "1"}, {"V2", "d", "m", "1", "1,200", "1"}, {"V3", "d", "m", "1", "50", "1"}});
    browser->ListViewColumnClick(&vsets, 4);
    EXPECT_EQ(column(vsets, 0), (QStringList{"V2", "V1", "V3"}));
    browser->ListViewColumnClick(&vsets, 4);
    EXPECT_EQ(column(vsets, 0), (QStringList{"V3", "V1", "V2"}));
    // The direction belongs to the list. Both clicks on the VSETs came after the general list was
    // left descending, and must not have changed it.
    EXPECT_FALSE(TfrmBase::sortedAscending(&list));
    EXPECT_TRUE(TfrmBase::sortedAscending(&vsets));
}

TEST_F(Lists, DateColumnWithAnUnreadableTextSortsWithoutABox)
{
    ui::TListView& list = *browser->lvGeneral;
    // Kind 36 has its date in column 6, which is why each row below carries seven texts.
    browser->SetListColumns(36);
    fill(list, {{"V1", "s", "d", "l", "1", "1", QString::fromStdString(GenFuncs::QNDateToStr("01-JAN-2020 10:00:00"))},
                {"V2", "s", "d", "l", "1", "1", "not a date"},
                {"V3", "s", "d", "l", "1", "1", "never"}});
    // The number of boxes is taken before the clicks, so that boxes recorded earlier do not count
    // against the sort.
    const size_t boxes = m_boxes.records().size();
    browser->ListViewColumnClick(&list, 6);
    browser->ListViewColumnClick(&list, 6);
    // The first click sorted descending, the second ascending. That puts "never" first, then the
    // unreadable text, which counts as 1970, then the date of 2020.
    EXPECT_EQ(column(list, 0), (QStringList{"V3", "V2", "V1"}));
    EXPECT_EQ(m_boxes.records().size(), boxes);
}

TEST_F(Lists, StoredRowColours)
{
    ui::TListView& list = *browser->lvGeneral;
    browser->SetListColumns(202);
    fill(list, {{"RED", "G"}, {"BLUE", "G"}, {"PLAIN", "G"}, {"NEGATIVE", "G"}});
    // The stored number has red in its lowest byte and blue in the third: 255 is pure red and
    // 0xFF0000 pure blue, the reverse of the usual RGB notation. 0 and -1 both stand for no colour
    // of its own, so black cannot be stored as a row colour.
    TfrmBase::setRowColour(list.item(0), 255);
    TfrmBase::setRowColour(list.item(1), 0xFF0000);
    TfrmBase::setRowColour(list.item(2), 0);
    TfrmBase::setRowColour(list.item(3), -1);
    EXPECT_EQ(list.item(0)->TextColor(), QColor(Qt::red));
    EXPECT_EQ(list.item(1)->TextColor(), QColor(Qt::blue));
    EXPECT_FALSE(list.item(2)->TextColor().isValid());
    EXPECT_FALSE(list.item(3)->TextColor().isValid());
    EXPECT_EQ(list.item(0)->foreground(0).color(), QColor(Qt::red));
    // Column 1 is asked here and column 0 above, as the colour has to cover the sub-items as well
    // as the caption.
    EXPECT_EQ(list.item(1)->foreground(1).color(), QColor(Qt::blue));
    browser->bringToFront(&list);
    ui::testing::saveScreenshot(*browser, "browser_row_colours");
}

TEST_F(Lists, EditStateFollowsTheListInFront)
{
    select("Accounts");
    answered();
    // Without a selection the state differs from the one with a row selected, so the test starts
    // from a cleared list and lets FormActivate work the state out.
    browser->lvAccts->clearSelection();
    browser->FormActivate();
    // One letter stands for each of six toolbar states, E for enabled and D for disabled.
    // Selecting a row turns the first, third and fourth letters from D to E.
    EXPECT_EQ(editState(), "DEDDEE");
    browser->lvAccts->item(0)->setSelected(true); // the selection handler updates it
    EXPECT_EQ(editState(), "EEEEEE");

    // Segments: an invalidated (red) selected segment enables Delete.
    browser->setTitle("  Segments");
    browser->bringToFront(browser->lvSegments);
    fill(*browser->lvSegments, {{"L1", "c", "1", "i", "1"}, {"L2", "c", "1", "", "2"}});
    TfrmBase::setRowColour(browser->lvSegments->item(0), 255);
    browser->lvSegments->item(0)->setSelected(true);
    EXPECT_EQ(editState(), "DDDEEE");
    // The red row is deselected first, so that the state depends on the plain row alone. The
    // fourth letter, Delete, then falls back to D.
    browser->lvSegments->clearSelection();
    browser->lvSegments->item(1)->setSelected(true);
    EXPECT_EQ(editState(), "DDDDEE");

    // A title outside the table, and the root view, leave the toolbar.
    browser->setTitle("  Something Else");
    browser->FormActivate();
    EXPECT_EQ(editState(), "DDDDEE");
    select("Accounts");
    answered();
    browser->tvQNObjects->setSelected(browser->tnRoot);
    ASSERT_EQ(browser->lvGeneral->viewStyle(), ui::ViewStyle::Icon);
    // A state set by hand, different from those seen before. If FormActivate wrote anything for
    // the root view, it would show as a change from "DDDDDE".
    main->SetEditState("DDDDDE");
    browser->FormActivate();
    EXPECT_EQ(editState(), "DDDDDE");
}

TEST_F(Lists, PrintingTheFixedListsOfTheSampleSite)
{
    std::vector<ui::report::Document> shown;
    // The presenter takes the place of the print preview and keeps a copy of each document, so
    // that its pages can be examined after PrintList has returned.
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    struct Case
    {
        const char* node;
        int kind;
        const char* title;
        const char* total;
    };
    for (const Case& c :
         {Case{"Accounts", 1, "Arkelon ARK1 Accounts", "5 Accounts"},
          Case{"Groups", 16, "Arkelon ARK1 Groups", "3 Groups"}, Case{"VSETs", 37, "Arkelon ARK1 VSETs", "3 VSETs"}}) {
        SCOPED_TRACE(c.node);
        select(c.node);
        answerChain();
        // PrintList takes the kind from RClickKind. No menu is opened here, so the test sets it;
        // it must match the list the node brought to the front.
        browser->RClickKind = c.kind;
        browser->PrintList();
        ASSERT_FALSE(shown.empty());
        // The vector is not cleared between the nodes, so the latest document is the last element.
        const ui::report::Document& document = shown.back();
        EXPECT_EQ(document.title, c.title);
        const QStringList texts = textsOf(document);
        EXPECT_TRUE(texts.contains(c.total)) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains("Arkelon System \"ARK1\""));
        const auto* list = static_cast<const ui::TListView*>(browser->frontControl());
        EXPECT_TRUE(texts.contains(list->column(0).caption));
        EXPECT_TRUE(texts.contains(list->item(0)->Caption()));
        EXPECT_TRUE(ui::testing::savePages(document, QStringLiteral("print_%1").arg(QString(c.node).toLower())));
    }
    // The presenter refers to the local vector, so it is taken out before the vector goes.
    ui::report::setPresenter({});
}

TEST_F(Lists, PrintingEachKindOfTheGeneralList)
{
    std::vector<ui::report::Document> shown;
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    // The nodes and the volume file supply the names that appear in titles and subtitles, such as
    // "Table "ORDERS" Indexes". They are set once, as the cases below differ in kind and title but
    // share these names.
    ui::TTreeNode* database = browser->tvQNObjects->addChild(browser->tnRoot, "ARKDB1");
    browser->tnCurrDB = database;
    browser->tnCurrTbl = browser->tvQNObjects->addChild(database, "ORDERS");
    browser->tnCurrView = browser->tvQNObjects->addChild(database, "V1");
    browser->VolumeFile = "DATA.F";
    // All measures are in inches: the band starts at 0.5 and is 7.5 wide, so it ends at 8.0 in
    // portrait and at 10.5 in landscape.
    const double bandRight = 0.5 + 7.5; // portrait; landscape adds 2.5
    struct Case
    {
        int kind;
        const char* title;
        const char* total;
        const char* subTitle;
        bool database;
        const char* suffix;
        bool landscape;
        int printed; //!< columns printed (-1: all)
        bool spread;
    };
    // One row is printed per case, so totals appear in their singular form: the caption "Columns"
    // of kind 7 becomes "1 Column". Where a printed count is given, it is smaller than or equal to
    // the number of columns on screen.
    const Case cases[] = {
        {7, "  Database Columns: ARKDB1", "1 Column", "All Database Columns", true, " DB \"ARKDB1\" Columns", true, -1,
         true},
        {11, "  Database Accounts", "1 DB Account", "Database Accounts", true, " DB \"ARKDB1\" Accounts", false, -1,
         false},
        {14, "  Files", "1 File", "Files", false, " Files", true, -1, true},
        {18, "  Indexes", "1 Indexe", "Table \"ORDERS\" Indexes", true, " Indexes", false, 7, false},
        {25, "  Synonyms", "1 Synonym", "Synonyms", true, " Synonyms", false, 5, false},
        {27, "  User Tables", "1 Table", "User Tables", true, " User Tables", false, -1, true},
        {28, "  Table Columns", "1 Column", "Table \"ORDERS\" Columns", true, " Columns", true, -1, true},
        {33, "  Tablespaces", "1 Tablespace", "Tablespaces", true, " Tablespaces", false, 2, true},
        {34, "  View Privileges", "1 Account", "View \"V1\" Privileges", true, " View Privileges", false, -1, true},
        {35, "  Views", "1 View", "Views", true, " Views", true, 4, false},
        {36, "  Volumes", "1 Volume", "Volumes Containing File: DATA.F", false, " Volumes", false, -1, true},
        {203, "  Segment Integrity Test", "1 Item", "Segment Integrity Test", true, " Seg Integ Test", false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        browser->lvGeneral->clear();
        browser->SetListColumns(c.kind);
        browser->bringToFront(browser->lvGeneral);
        browser->setTitle(c.title);
        const int columns = browser->lvGeneral->columnCount();
        ui::TListItem* row = browser->lvGeneral->add("value1");
        // Each cell carries the number of its column counted from 1, so a printed text tells which
        // column it came from.
        for (int column = 1; column < columns; ++column)
            row->setSubItem(column - 1, QStringLiteral("value%1").arg(column + 1));
        browser->RClickKind = c.kind;
        // Cleared per case, so that exactly one document is expected from each PrintList and index
        // 0 is the current one.
        shown.clear();
        browser->PrintList();
        ASSERT_EQ(shown.size(), 1u);
        const ui::report::Document& document = shown[0];
        EXPECT_EQ(document.title, "Arkelon ARK1" + QString(c.suffix));
        EXPECT_EQ(document.orientation == QPageLayout::Landscape, c.landscape);
        const QStringList texts = textsOf(document);
        EXPECT_TRUE(texts.contains(c.total)) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(c.subTitle));
        EXPECT_EQ(texts.contains("Database: ARKDB1"), c.database);
        // Kind 18 has eight columns and prints seven: "value7" must be on the page and "value8"
        // must not. With -1 all columns are printed, and the text after the last one was never
        // entered.
        const int printed = c.printed < 0 ? columns : c.printed;
        EXPECT_TRUE(texts.contains(QStringLiteral("value%1").arg(printed)));
        EXPECT_FALSE(texts.contains(QStringLiteral("value%1").arg(printed + 1)));
        // Without spread the last printed column takes the rest of the band; with it, no column is wider than
        // its list width.
        const double listInches = browser->lvGeneral->column(printed - 1).width / double(browser->PixelsPerInch);
        // Of all placed texts the loop looks at the cell in the last printed column, the one whose
        // width depends on whether the spread is kept.
        for (const ui::report::PlacedText& text : document.pages.at(0).texts) {
            if (text.text != QStringLiteral("value%1").arg(printed))
                continue;
            if (c.spread) {
                EXPECT_LE(text.rect.width(), listInches + 1e-6);
            } else {
                EXPECT_NEAR(text.rect.right(), bandRight + (c.landscape ? 2.5 : 0), 1e-6);
            }
        }
    }
    ui::report::setPresenter({});
}

TEST_F(Lists, PrintingAnEmptyListOrAKindWithoutEntry)
{
    int presented = 0;
    ui::report::setPresenter([&](const ui::report::Document&) { ++presented; });
    browser->bringToFront(browser->lvGeneral);
    browser->lvGeneral->clear();
    // The answer is queued before the call, because the box comes up while PrintList is still
    // running.
    m_boxes.answer(ui::ModalResult::Ok);
    // The kind does not belong to the list in front, but an empty list is reported before the kind
    // matters.
    browser->RClickKind = 1;
    browser->PrintList();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"There are no items in the list to print."});
    browser->tvQNObjects->setSelected(browser->tnRoot); // the root view: kind 21
    // The root view must have rows, or the box for an empty list would appear in place of the
    // beep.
    ASSERT_GT(browser->lvGeneral->count(), 0);
    browser->RClickKind = 21;
    // The counter runs on through the whole program, so the test compares it with its value just
    // before the call.
    const uint64_t beeps = ui::beepCount();
    browser->PrintList();
    EXPECT_EQ(ui::beepCount(), beeps + 1);
    EXPECT_EQ(presented, 0);
    ui::report::setPresenter({});
}

TEST(PrintKinds, EntriesOfThePrintTable)
{
    // The last name, the volume file, is left empty, which gives kind 36 the short subtitle
    // "Volumes".
    const PrintNames names{"User Tables", "ARKDB1", "ORDERS", "V1", {}};
    struct Case
    {
        int kind;
        const char* total;
        const char* subTitle;
        bool database;
        const char* suffix;
        bool landscape;
        int leftOut;
        bool spread;
    };
    for (const Case& c :
         {Case{7, "Columns", "All Database Columns", true, " DB \"ARKDB1\" Columns", true, 0, true},
          Case{11, "DB Accounts", "Database Accounts", true, " DB \"ARKDB1\" Accounts", false, 0, false},
          Case{18, "Indexes", "Table \"ORDERS\" Indexes", true, " Indexes", false, 1, false},
          Case{27, "Tables", "User Tables", true, " User Tables", false, 0, true},
          Case{34, "Accounts", "View \"V1\" Privileges", true, " View Privileges", false, 0, true},
          Case{35, "Views", "Views", true, " Views", true, 1, false},
          Case{36, "Volumes", "Volumes", false, " Volumes", false, 0, true},
          Case{204, "Items", "Subspace Resources Test", true, " Subspace Integ Test", false, 0, true}}) {
        SCOPED_TRACE(c.kind);
        const std::optional<PrintEntry> entry = printEntry(c.kind, names);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->totalCaption, c.total);
        EXPECT_EQ(entry->subTitle, c.subTitle);
        EXPECT_EQ(entry->database, c.database);
        EXPECT_EQ(entry->titleSuffix, c.suffix);
        EXPECT_EQ(entry->orientation == QPageLayout::Landscape, c.landscape);
        EXPECT_EQ(entry->leftOut, c.leftOut);
        EXPECT_EQ(entry->keepSpread, c.spread);
    }
    // Kind 33 states a fixed number of columns to print, while kinds 18 and 35 state how many to
    // leave out at the end through leftOut.
    EXPECT_EQ(printEntry(33, names)->columns, 2);
    EXPECT_EQ(printEntry(36, {.volumeFile = "DATA.F"})->subTitle, "Volumes Containing File: DATA.F");
    // These kinds give an empty optional. PrintList answers kind 21 with a beep, so a caller has
    // to test the entry before using it.
    for (int kind : {0, 21, 22, 99})
        EXPECT_FALSE(printEntry(kind, names)) << kind;
}

} // namespace
