// The tree's handlers: selections while a request runs, the category selections and their requests, the
// Performance Buffer warning, drag-and-drop refusals, database nodes in list order, drill-down by double click,
// stand-ins that leave the tree usable, and closing.
#include "BrowserFixture.h"

#include <QScrollArea>

#include "ui/testing/Screenshot.h"

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Starts each test after start-up, with databases A and C. The gap between them is what the list
// order test fills with B.
class Tree : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain({"A", "C"});
        // A fatal failure here makes googletest skip the test body, so no test runs while start-up
        // requests are still due.
        ASSERT_FALSE(browser->StartupChain);
    }
};

TEST_F(Tree, SelectionsWhileARequestRunsDoNothing)
{
    for (ui::Cursor busy : {ui::Cursor::HourGlass, ui::Cursor::SQLWait, ui::Cursor::AppStart}) {
        ui::Screen::instance().setCursor(busy);
        // Without this, Groups would still be selected in the second and third round, and
        // selecting it again would not be a change that the handler could ignore.
        browser->tvQNObjects->setSelected(nullptr);
        select("Groups");
        EXPECT_TRUE(shell.takeSent().empty());
        // The title still belongs to the root, so the ignored selection changed neither the wire
        // nor the view.
        EXPECT_EQ(browser->title(), "  ARK1 Resources");
    }
}

TEST_F(Tree, CategorySelectionsListTheirObjects)
{
    select("Accounts");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW ACCOUNT * /FSET /VSET /GROUP /PRIV /XML"});
    EXPECT_EQ(browser->statusText(), " 5 accounts");
    EXPECT_TRUE(browser->inFront(browser->lvAccts));
    select("Groups");
    answerChain();
    EXPECT_EQ(browser->statusText(), " 3 groups");
    EXPECT_EQ(browser->title(), "  Groups");
    select("VSETs");
    answerChain();
    EXPECT_EQ(browser->statusText(), " 3 volume sets total");
    EXPECT_EQ(browser->title(), "  Volume Sets");
    EXPECT_EQ(editState(), "DEDDEE");
    select("Databases");
    // No answer is given for this selection either; the rows below have to be there at once.
    EXPECT_TRUE(shell.takeSent().empty()); // filled from the nodes
    EXPECT_EQ(browser->statusText(), " 2 databases");
    EXPECT_EQ(captions(*browser->lvDBs), (QStringList{"A", "C"}));
    select("Devices");
    EXPECT_EQ(browser->title(), "  Devices");
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"Diagram", "Fixed", "Library", "Network"}));
    // Four rows but three types: the Diagram row is not counted.
    EXPECT_EQ(browser->statusText(), " 3 device types");
    select("VSETs/PRIMARY1");
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"FSETs", "Volumes"}));
    EXPECT_EQ(browser->statusText(), " 2 VSET resources");
    // Checked once at the end: a cursor left busy by an earlier selection would have blocked the
    // later ones.
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(Tree, AccountsWithoutAnyAccountPrivilegeSendNothing)
{
    // Leaves privileges that do not concern accounts. The five rows from start-up stay on show and
    // no new listing is asked for.
    browser->Privs = Priv::CONSOLE | Priv::ANYGROUP;
    select("Accounts");
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(browser->lvAccts->count(), 5);
}

TEST_F(Tree, TheDiagramAsksForTheConfigurationAndLeavesTheTreeUsable)
{
    select("Devices/Diagram");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW CONFIGURATION /XML"});
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_TRUE(browser->inFront(browser->pnlHardware));
    // Selected right after the diagram to prove that its request has ended; under a busy cursor
    // nothing would be sent.
    select("Groups");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP * /XML /PERF_BUF"});
}

TEST_F(Tree, ThePerformanceBufferFSETWarns)
{
    // Added by hand, as the sample site's three VSETs do not include this one.
    ui::TTreeNode* magdisk = browser->tvQNObjects->addChild(browser->tnVSETs, "MAGDISK");
    ui::TTreeNode* fsets = browser->tvQNObjects->addChild(magdisk, "FSETs");
    browser->tvQNObjects->addChild(fsets, "$$BUFFER");
    // The answer must be waiting before the selection, since the handler shows the box before it
    // returns.
    m_boxes.answer(ui::ModalResult::Ok);
    select("VSETs/MAGDISK/FSETs/$$BUFFER");
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("You selected the Performance Buffer VSET and FSET."));
    // The warning takes the place of a listing, so nothing is sent for this FSET.
    EXPECT_TRUE(shell.takeSent().empty());
}

TEST_F(Tree, DatabaseNamesArriveInListOrder)
{
    EXPECT_EQ(childTexts(browser->tnDatabases), (QStringList{"A", "C"}));
    // Set before the request, so that the reply is handled in this context and not as part of
    // start-up.
    browser->tvQNObjects->Tag = TreeContext::Lists;
    browser->RequestDatabaseNames(false);
    ASSERT_EQ(shell.takeSent().back().bytes[0], MT_QDNAMES);
    replyNames(0, {"A", "B", "C"});
    // The reply repeats A and C, which must not appear twice; only B is new, and it goes between
    // them rather than to the end.
    EXPECT_EQ(childTexts(browser->tnDatabases), (QStringList{"A", "B", "C"}));
    // The cast gives null if the node holds data of another type, and the ASSERT then stops before
    // the pointer is used.
    const auto* info = dynamic_cast<const TDBInfo*>(node("Databases/B")->Data());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->State, TDBInfo::NotConnected);
    EXPECT_EQ(node("Databases/B")->ImageIndex(), TDBInfo::kImageNotConnected);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(Tree, DoubleClickInTheRootViewSelectsThatNode)
{
    // The handler works on the selected row, so a row is selected first, as the first click of a
    // double click would do.
    browser->lvGeneral->findCaption("Groups")->setSelected(true);
    browser->lvGeneralDblClick();
    EXPECT_EQ(browser->tvQNObjects->Selected(), node("Groups"));
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP * /XML /PERF_BUF"});
    // In a category view the row's child node is selected.
    select("VSETs/BACKUP1");
    // The same list and handler as above, but the row is now looked for under BACKUP1 instead of
    // the root.
    browser->lvGeneral->findCaption("Volumes")->setSelected(true);
    browser->lvGeneralDblClick();
    EXPECT_EQ(browser->tvQNObjects->Selected(), node("VSETs/BACKUP1/Volumes"));
    // A VSET row selects its node.
    select("VSETs");
    answerChain();
    browser->lvVSETs->findCaption("ARCHIVE1")->setSelected(true);
    browser->lvVSETsDblClick();
    EXPECT_EQ(browser->tvQNObjects->Selected(), node("VSETs/ARCHIVE1"));
}

struct Refusal
{
    const char* name;
    bool fromTree;
    QString text;
};

// The refusals are tried in the order in which the handler reaches them: kind of object,
// privilege, target folder, login. Each step removes the obstacle just met and leaves the next
// one, so a changed order of checks would show another text.
TEST_F(Tree, DragAndDropRefusals)
{
    // A user table in database A, a "User" folder in C (not connected), and a view list in front.
    ui::TTreeNode* a = node("Databases/A");
    ui::TTreeNode* tables = browser->tvQNObjects->addChild(a, "Tables");
    ui::TTreeNode* user = browser->tvQNObjects->addChild(tables, "User");
    ui::TTreeNode* table = browser->tvQNObjects->addChild(user, "T1");
    ui::TTreeNode* cTables = browser->tvQNObjects->addChild(node("Databases/C"), "Tables");
    ui::TTreeNode* cUser = browser->tvQNObjects->addChild(cTables, "User");
    QObject* tree = browser->tvQNObjects;
    QObject* list = browser->lvGeneral;
    // Returns the latest box's text. A drop that shows no box would return the one before it,
    // which is why the boxes are also counted at the end.
    auto drop = [&](QObject* source, ui::TTreeNode* target) {
        m_boxes.answer(ui::ModalResult::Ok);
        browser->tvQNObjectsDragDrop(source, target);
        return m_boxes.texts().empty() ? QString() : m_boxes.texts().back();
    };

    browser->tvQNObjects->setSelected(tables);
    EXPECT_EQ(drop(tree, cUser), "You cannot copy this object using drag 'n' drop.");
    browser->tvQNObjects->setSelected(table);
    // The target is already a valid folder, so only the missing privilege can refuse this drop.
    browser->Privs = 0;
    EXPECT_EQ(drop(tree, cUser), "You do not have sufficient database privileges to copy a user table.");
    browser->Privs = Priv::ALLPRIVILEGE;
    EXPECT_EQ(drop(tree, cTables), "To copy a user table, you must drag it to a \"User\" folder.");
    EXPECT_EQ(drop(tree, cUser), "Before you can copy a user table, you must first log in to the target database by "
                                 "clicking on it.");

    // From here the list is the source, and the title tells which kind of object its rows are.
    browser->setTitle("  Views");
    EXPECT_EQ(drop(list, cUser), "You cannot copy this object using drag 'n' drop.");
    browser->setTitle("  User Tables");
    browser->lvGeneral->clear();
    for (const char* name : {"T1", "T2"}) {
        ui::TListItem* row = browser->lvGeneral->add(name);
        for (const char* sub : {"ADMIN", "ADMIN", "SYSTEM"})
            row->addSubItem(sub);
        // Both rows are selected, which the first drop needs; the single row T1 is left for the
        // others.
        row->setSelected(true);
    }
    EXPECT_EQ(drop(list, cUser), "You can only copy one table at a time.");
    browser->lvGeneral->item(1)->setSelected(false);
    browser->Privs = 0;
    EXPECT_EQ(drop(list, cUser), "You do not have sufficient database privileges to copy a table.");
    browser->Privs = Priv::ALLPRIVILEGE;
    EXPECT_EQ(drop(list, cUser), "You cannot copy system tables.");
    // Replaces SYSTEM, the third subitem, which had made T1 count as a system table. The drop now
    // gets as far as the folder check.
    browser->lvGeneral->item(0)->setSubItem(2, "USERS");
    EXPECT_EQ(drop(list, cTables), "To copy a user table, you must drag it to the \"User\" folder.");
    EXPECT_EQ(drop(list, cUser), "Before you can copy a user table, you must first log in to the target database by "
                                 "clicking on it.");
    // No node under the drop point: nothing.
    browser->tvQNObjectsDragDrop(list, nullptr);
    // Four drops from the tree and six from the list gave a box each; the drop without a target
    // added none.
    EXPECT_EQ(m_boxes.records().size(), 10u);
}

TEST_F(Tree, ClosingFreesTheNodesAndRows)
{
    ui::testing::saveScreenshot(*main, "browser-after-startup");
    // Starts as another value, so that Free can only come from the handler.
    ui::CloseAction action = ui::CloseAction::Hide;
    browser->FormClose(action);
    EXPECT_EQ(action, ui::CloseAction::Free);
    // The tree and list still exist here; closing empties them before the form itself is freed.
    EXPECT_EQ(browser->tvQNObjects->topLevelItemCount(), 0);
    EXPECT_EQ(browser->lvAccts->count(), 0);
}

} // namespace
