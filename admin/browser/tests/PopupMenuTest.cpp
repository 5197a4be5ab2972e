// The browser's pop-up menu on its lists (the right mouse-up, what stops it, the items shown and the Tag), the
// main form's buttons by the title of the list in front with their privilege boxes, and the Delete and Insert keys.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/frame/AdminPrefs.h"

#include "ui/testing/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Runs the browser form against the fixture's shell and checks what a click or key leads to. SetUp
// swaps the form's popupMenu hook for one that stores the position in opened, so a right-click
// leaves a count and a place instead of a menu on screen. Tests fill or select a list, call its
// mouse-up handler or send a Qt event, then compare opened, shown(), RClickKind, the message boxes
// and the commands sent. Boxes are answered in advance, because the call under test does not
// return until its box is closed.
class PopupMenu : public BrowserTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the browser is started and its startup requests
        // are answered. The assertion stops a test whose startup chain is still running, since
        // later replies would mix with it.
        BrowserTest::SetUp();
        start();
        answerChain();
        ASSERT_FALSE(browser->StartupChain);
        // Replaced after start(), when the browser exists. The lambda keeps this, so the hook
        // writes into the fixture of the running test.
        browser->popupMenu = [this](QPoint at) { opened.push_back(at); };
        AdminPrefs.ConfirmDel = true;
    }
    void TearDown() override
    {
        // The preference is global and outlives the fixture. One test turns it off, so it is put
        // back here for whatever runs next.
        AdminPrefs.ConfirmDel = true;
        BrowserTest::TearDown();
    }

    QStringList shown() const
    {
        // Names are sorted so that a comparison does not depend on the order in the menu. Expected
        // lists must therefore be written alphabetically.
        QStringList names;
        for (const QAction* item : browser->shownMenuItems())
            names << item->objectName();
        names.sort();
        return names;
    }

    void selectRow(ui::TListView& list, const QString& caption)
    {
        // The old selection goes first, so the caption's row ends up as the single one selected. A
        // missing caption fails the test and leaves this helper before the null row is used.
        list.clearSelection();
        ui::TListItem* row = list.findCaption(caption);
        ASSERT_NE(row, nullptr) << caption.toStdString();
        row->setSelected(true);
    }

    //! A locked-file list with one row selected, right-clicked.
    void rightClickALockedFile()
    {
        // The general list serves several kinds, so columns and ListKind are set by hand to the
        // same kind before the click. The row is selected before the mouse-up because the handler
        // looks at the selection.
        browser->lvGeneral->clear();
        browser->SetListColumns(BaseListKind::LockedFiles);
        browser->ListKind = BaseListKind::LockedFiles;
        browser->lvGeneral->setGridLines(true);
        browser->lvGeneral->add("A.DAT")->setSelected(true);
        browser->lvGeneralMouseUp(Qt::RightButton, {});
    }

    // One entry for each time the browser asked for a menu, in global coordinates. Empty means
    // that no click so far got through.
    std::vector<QPoint> opened;
};

TEST_F(PopupMenu, ARightMouseUpOnTheAccountsOpensTheMenu40PixelsRight)
{
    select("Accounts");
    answered();
    selectRow(*browser->lvAccts, "ADMIN");
    // Qt item views receive mouse events on their viewport, so the event goes there and the
    // position is in viewport coordinates. This test covers the path from the event to the
    // handler, which the tests calling the handler directly skip.
    QWidget* viewport = browser->lvAccts->reportView()->viewport();
    const QPoint local(20, 10);
    QMouseEvent up(QEvent::MouseButtonRelease, local, viewport->mapToGlobal(local), Qt::RightButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(viewport, &up);
    ASSERT_EQ(opened.size(), 1u);
    // The click at (20, 10) in the viewport must give a menu at (60, 10), both taken to global
    // coordinates: 40 pixels right and none down.
    EXPECT_EQ(opened[0], viewport->mapToGlobal(local) + QPoint(40, 0));
    EXPECT_EQ(browser->RClickKind, BaseListKind::Accounts);
    EXPECT_EQ(shown(), QStringList({"miClone", "miCopyDef", "miCreate", "miFilter", "miProps", "miRemove", "miSet"}));

    // Shown for a look: the menu as it opens.
    browser->pmRClick->popup(viewport->mapToGlobal(local));
    ui::testing::saveScreenshot(*browser->pmRClick, "browser_account_menu");
    browser->pmRClick->hide();
}

TEST_F(PopupMenu, NoMenuWhileBusyForOtherButtonsOrWithoutTheRowsItNeeds)
{
    select("Accounts");
    answered();
    // The screen cursor is what marks the browser as busy, and both wait cursors must block the
    // menu. It goes back to Default before the next clicks, so that those are refused for their
    // own reasons: the wrong button, or no row selected.
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    browser->lvAcctsMouseUp(Qt::RightButton, {});
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    browser->lvAcctsMouseUp(Qt::RightButton, {});
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    browser->lvAcctsMouseUp(Qt::LeftButton, {});
    browser->lvDevs->clearSelection();
    browser->lvDevsMouseUp(Qt::RightButton, {});
    browser->lvSegmentsMouseUp(Qt::RightButton, {});
    EXPECT_TRUE(opened.empty());
    // The root view is a category view: no menu.
    browser->tvQNObjects->setSelected(browser->tnRoot);
    browser->lvGeneralMouseUp(Qt::RightButton, {});
    EXPECT_TRUE(opened.empty());
    // The counter-check: the same handler that was silent under the wait cursors now opens a menu,
    // so the earlier silence came from the conditions and not from a dead handler.
    browser->lvAcctsMouseUp(Qt::RightButton, {});
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PopupMenu, AChangedVolumeWarnsAndOpensNoMenu)
{
    browser->lvGeneral->clear();
    browser->SetListColumns(BaseListKind::Volumes);
    browser->ListKind = BaseListKind::Volumes;
    browser->lvGeneral->setGridLines(true);
    ui::TListItem* row = browser->lvGeneral->add("TAA001A");
    // The cut mark is what tells a changed volume from an ordinary one here. Kind, columns and
    // selection are set as for a normal right-click.
    row->setCut(true);
    row->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok);
    browser->lvGeneralMouseUp(Qt::RightButton, {});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(m_boxes.texts(),
              std::vector<QString>{"The properties of the selected volume have changed. Please redisplay the volumes "
                                   "list."});
}

TEST_F(PopupMenu, TheMenuOfADeviceNamesItsReadOnlyItem)
{
    browser->lvDevs->clear();
    // The row describes a device that is up and read-only, and the menu offers the way out of each
    // state: miTakeDown for the first, and miReadOnly with the text "Set Read-Write" for the
    // second.
    ui::TListItem* row = browser->lvDevs->add("L00D02");
    row->addSubItem("Up");
    row->addSubItem("READ_ONLY");
    row->setImageIndex(12);
    row->setSelected(true);
    browser->lvDevsMouseUp(Qt::RightButton, {});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(shown(), QStringList({"miReadOnly", "miTakeDown"}));
    EXPECT_EQ(browser->menuItem("miReadOnly")->text(), "Set Read-Write");
    EXPECT_EQ(browser->RClickKind, BaseListKind::Devices);
}

TEST_F(PopupMenu, TheOlderConfigurationLacksItsMissingItems)
{
    // Runs in the fixture's default configuration, where a locked file offers miUnlock.
    // OlderPopupMenu repeats the same steps and gets no item.
    rightClickALockedFile();
    EXPECT_EQ(shown(), QStringList{"miUnlock"});
}

TEST_F(PopupMenu, TitlesSelectTheListKindOfTheButtons)
{
    // The two leading spaces belong to the titles. A title may carry a name at its end, and a
    // longer title must not be taken for a shorter one: "Files in Segment 12" gives SegmentFiles,
    // not Files. System and user tables share one kind, and a title that is no list gives 0.
    const std::pair<const char*, int> titles[] = {
        {"  Accounts", BaseListKind::Accounts},
        {"  Database Accounts", BaseListKind::DBAccounts},
        {"  Database Columns of ARKDB1", BaseListKind::DatabaseColumns},
        {"  Databases", BaseListKind::Databases},
        {"  Library Devices", BaseListKind::Devices},
        {"  File Sets", BaseListKind::FSETs},
        {"  Files", BaseListKind::Files},
        {"  Files in Segment 12", BaseListKind::SegmentFiles},
        {"  Groups", BaseListKind::Groups},
        {"  Indexes", BaseListKind::Indexes},
        {"  Segment Integrity Test", BaseListKind::SegmentIntegrityTest},
        {"  Subspace Resources Test", BaseListKind::SubspaceTest},
        {"  Owner Account Test", BaseListKind::OwnerAccountTest},
        {"  Segment Groups Test", BaseListKind::SegmentIntegrityTest},
        {"  Groups Test", BaseListKind::SegmentGroupsTest},
        {"  Locked Files", BaseListKind::LockedFiles},
        {"  Segments", BaseListKind::Segments},
        {"  Synonyms", BaseListKind::Synonyms},
        {"  System Tables", BaseListKind::Tables},
        {"  Table Columns", BaseListKind::TableColumns},
        {"  Table Privileges", BaseListKind::TablePrivileges},
        {"  Tablespaces", BaseListKind::Tablespaces},
        {"  User Tables", BaseListKind::Tables},
        {"  View Privileges", BaseListKind::ViewPrivileges},
        {"  Views", BaseListKind::Views},
        {"  Volume Sets", BaseListKind::VSETs},
        {"  Volumes", BaseListKind::Volumes},
        {"  Arkelon Resources", 0},
    };
    for (const auto& [title, kind] : titles)
        EXPECT_EQ(TfrmBase::titleListKind(title), kind) << title;
}

TEST_F(PopupMenu, MissingPrivilegesNameThemselvesInTheBox)
{
    const std::string box = "Your account has insufficient privileges for this operation. These are the required "
                            "privilege(s): ";
    struct Case
    {
        const char* title;
        QToolButton* button;
        uint32_t privs;
        const char* names;
    };
    // Each row holds a privilege set that falls short for its button. The box names what the
    // operation requires, not just what is missing: with ACCOUNT held, creating an account still
    // lists ACCOUNT. "and" means that all are needed, so ALLOCATION alone is refused for volume
    // sets, while "or" means that one is enough.
    const Case cases[] = {
        {"  Accounts", main->btnCreate, Priv::ACCOUNT, "ACCOUNT, ANYACCOUNT, ANYGROUP, and SETGROUP"},
        {"  Accounts", main->btnDelete, Priv::ACCOUNT, "ACCOUNT and ANYACCOUNT"},
        {"  Groups", main->btnCreate, Priv::SHOW, "GROUP"},
        {"  Files", main->btnCopy, Priv::PUT, "PUT and GET"},
        {"  Files", main->btnDelete, Priv::PUT, "DELETE"},
        {"  Volume Sets", main->btnDelete, Priv::ALLOCATION, "ALLOCATION and SYSTEM"},
        {"  File Sets", main->btnDelete, Priv::SHOW, "ALLOCATION or SYSTEM"},
        {"  Databases", main->btnCreate, Priv::SHOW, "SQLADMIN"},
    };
    for (const Case& c : cases) {
        browser->Privs = c.privs;
        // Changing the title is enough to change what the button acts on, so no list has to be
        // loaded for these cases.
        browser->setTitle(c.title);
        m_boxes.answer(ui::ModalResult::Ok);
        browser->MainFormBtnClick(c.button);
        // The boxes add up over the loop, so the count expected is one more than the case's index:
        // the fourth case expects 4. The index comes from the address of c, which works because
        // the loop takes it by reference. The assertion also guards the back() calls below.
        ASSERT_EQ(m_boxes.texts().size(), 1u + size_t(&c - cases)) << c.title;
        EXPECT_TRUE(m_boxes.texts().back().toStdString().starts_with(box)) << c.title;
        EXPECT_NE(m_boxes.texts().back().toStdString().find(c.names), std::string::npos)
            << c.title << ": " << m_boxes.texts().back().toStdString();
    }
    EXPECT_TRUE(commands().empty());
}

TEST_F(PopupMenu, TheFileSetsDeleteButtonTakesAllocationAlone)
{
    select("VSETs/PRIMARY1/FSETs");
    answered();
    selectRow(*browser->lvGeneral, "DATA");
    browser->Privs = Priv::ALLOCATION;
    // With confirmation off and the privilege sufficient, no box may appear at all. The command
    // then takes DATA from the selected row and names PRIMARY1, the volume set opened in the tree.
    AdminPrefs.ConfirmDel = false;
    browser->MainFormBtnClick(main->btnDelete);
    EXPECT_EQ(commands(), std::vector<std::string>{"SET FSET DATA /VSET=PRIMARY1 /RELEASE /REPORT"});
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(PopupMenu, DeleteAndInsertKeysActAsTheButtons)
{
    select("Groups");
    answered();
    selectRow(*browser->lvGroups, "USERS");
    // Confirmation is on from SetUp, so the Delete key must ask first. Cancel is the prepared
    // answer, and the test then checks that no command was sent.
    m_boxes.answer(ui::ModalResult::Cancel);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(browser->lvGroups->reportView(), &del);
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "Remove group \"USERS\"?");
    // Cancel is the default button, so a stray Enter in the box does not remove the group.
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ui::ModalResult::Cancel);
    EXPECT_TRUE(commands().empty());
    // Insert: the group dialog's action (a stand-in until it comes) ends cleanly.
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(browser->lvGroups->reportView(), &insert);
    // A wait cursor left behind would make the browser look busy and block its menus.
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

class OlderPopupMenu : public PopupMenu
{
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, where the browser is
    // started.
    OlderPopupMenu() { m_configuration = Configuration::Older; }
};

TEST_F(OlderPopupMenu, LockedFilesOfferNoUnlock)
{
    rightClickALockedFile();
    // The click still asks for a menu once. The configuration changes which items are shown, not
    // whether the hook is called.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(shown().isEmpty());
}

} // namespace

namespace {

TEST_F(PopupMenu, ADatabaseIsConnectedBeforeItsMenuAndAFailedConnectOpensNone)
{
    main->Password.assign("admin1");
    browser->tvQNObjects->setSelected(browser->tnDatabases);
    shell.takeSent();
    // The mouse-up handler waits for the connect reply before it returns, so the answer has to be
    // armed before the click and delivered from the event loop. The browser's Tag is read when the
    // timer fires, not when it is armed, so that the reply carries the tag of the request then
    // waiting.
    const auto answerConnect = [this](bool succeed) {
        QTimer::singleShot(0, browser, [this, succeed] {
            const auto tag = uint16_t(browser->Tag);
            shell.takeSent();
            if (succeed)
                reply(connectReply(tag, 8));
            else
                reply(databaseError(MT_QDCONNECT, tag, 9999, "No connection."));
        });
    };
    browser->lvDBs->findCaption("TESTDB")->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok);
    answerConnect(false);
    browser->lvDBsMouseUp(Qt::RightButton, {});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(m_boxes.texts().size(), 1u);
    // The cursor must be back to Default after the failure, or the second right-click below would
    // be refused as busy.
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    browser->lvDBs->clearSelection();
    browser->lvDBs->findCaption("ARKDB1")->setSelected(true);
    answerConnect(true);
    browser->lvDBsMouseUp(Qt::RightButton, {});
    EXPECT_EQ(opened.size(), 1u);
    // A successful connect also makes the clicked database the current one in the tree, before the
    // menu's items can act on it.
    EXPECT_EQ(browser->tnCurrDB, TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1"));
    EXPECT_EQ(browser->RClickKind, BaseListKind::Databases);
}

} // namespace
