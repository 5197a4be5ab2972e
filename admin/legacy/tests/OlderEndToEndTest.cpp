// The older build end to end: the simulated storage manager with a model for the older build (the sample site with
// relational-manager release 2.2 and three locks, one on a file that is gone), the console server hgserver2 in
// front of it, and an older instance whose main session goes through the shell's network component over the real
// transport. It signs on with plain-text replies only, lists and releases locks in the File Locks dialog, runs
// an FSET's file listing through the In Progress dialog, and browses a table of the sample catalogue.
#include "admin/browser/Base.h"
#include "admin/browser/SegFilter.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Login.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/Status.h"
#include "admin/legacy/FileLocks.h"
#include "admin/legacy/FileWaitOpener.h"
#include "admin/legacy/OlderPlugin.h"

#include "ui/ListView.h"
#include "ui/Report.h"
#include "ui/Screen.h"
#include "ui/testing/ReportPages.h"
#include "ui/testing/Screenshot.h"

#include "OlderSignedOnFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::testing;
using namespace std::chrono_literals;

namespace {

TEST_F(OlderEndToEnd, SignsOnWithPlainTextRepliesAndTheAccountsMenus)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_olderModel));
    TfrmBase* browser = signOnOlder("oper", "OPER1");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(m_main->OlderBuild());
    EXPECT_FALSE(m_main->XMLReplies);
    EXPECT_EQ(m_main->QDVer.Release, "2.2");
    EXPECT_EQ(m_main->Account, "OPER");
    EXPECT_EQ(m_main->DefGroup, "USERS");
    EXPECT_NE(m_main->Privs & Priv::OPERATOR, 0u);
    ASSERT_FALSE(m_shell->intf->WindowList.empty());
    EXPECT_EQ(m_shell->intf->WindowList.front()->windowTitle(), "Arkelon Resources");
    EXPECT_EQ(browser->statusText().trimmed().endsWith("Arkelon resources"), true)
        << browser->statusText().toStdString();
    for (MenuCommand menu : {MenuCommand::User, MenuCommand::Storage, MenuCommand::System})
        EXPECT_TRUE(m_main->menuItem(menu)->isEnabled()) << int(menu);
    ASSERT_NE(locksItem(), nullptr);
    EXPECT_TRUE(locksItem()->isEnabled());
    // The plug-in's requests: the plain user information, nothing with /XML.
    const std::string log = storageManagerLog();
    EXPECT_NE(log.find("SHOW USER /FULL"), std::string::npos) << log;
    for (const char* listed : {"SHOW USER", "SHOW ACCOUNT", "SHOW GROUP", "SHOW VSET"})
        for (const std::string& line : commandsLogged(listed))
            EXPECT_EQ(line.find("/XML"), std::string::npos) << line;
    // The start-up chain filled the lists from the plain listings; OPER has no SQL privilege, so no databases.
    EXPECT_EQ(browser->statusText(), " 4 Arkelon resources");
    EXPECT_EQ(browser->lvAccts->count(), 1); // OPER sees its own account only
    EXPECT_EQ(browser->lvGroups->count(), 3);
    EXPECT_EQ(browser->tnVSETs->Count(), 3);
    for (const char* command : {"SHOW SYSTEM RELEASE /XML", "RETENTION_MODE", "RPLLIST"})
        EXPECT_EQ(log.find(command), std::string::npos) << command;
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "reladmin-signed-on").isEmpty());
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(OlderEndToEnd, AnAccountWithoutTheConsolePrivilegesIsStopped)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_olderModel));
    m_boxes.answer(ui::ModalResult::Ok);
    EXPECT_EQ(signOnOlder("clerk", "CLERK1"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_shell->intf->CloseNoAsk; }, 30000));
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().contains("missing one of the following Arkelon privileges"));
}

TEST_F(OlderEndToEnd, FileLocksAreListedRefusedReleasedAndPrinted)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_olderModel));
    ASSERT_NE(signOnOlder("oper", "OPER1"), nullptr);
    std::vector<ui::report::Document> previews;
    ui::report::setPresenter([&](const ui::report::Document& document) { previews.push_back(document); });
    bool ran = false;
    whenShown<legacy::TfrmFileLocks>(m_pollers.get(), [&](legacy::TfrmFileLocks& dialog) {
        ran = true;
        // Centred on the main form's client area.
        const QPoint centre = dialog.geometry().center();
        const QPoint clientCentre = m_main->pnlClient->mapToGlobal(m_main->pnlClient->rect().center());
        EXPECT_LE((centre - clientCentre).manhattanLength(), 2);
        EXPECT_EQ(dialog.windowTitle(), "File Locks");
        auto waitCount = [&](const char* text) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.pnlCount->text() == text; }, 30000))
                << dialog.pnlCount->text().toStdString();
        };
        // An empty field becomes "*".
        dialog.edtFileID->clear();
        dialog.btnFind->click();
        EXPECT_EQ(dialog.edtFileID->text(), "*");
        waitCount(" 3 locked files found");
        ASSERT_EQ(dialog.lvLocks->count(), 3);
        EXPECT_EQ(dialog.lvLocks->item(0)->Caption(), "40.1");
        EXPECT_EQ(dialog.lvLocks->item(0)->SubItem(0), "DB1.T.0001.0001");
        EXPECT_EQ(dialog.lvLocks->item(0)->SubItem(2), "SQLBK");
        EXPECT_EQ(dialog.lvLocks->item(1)->SubItem(0), "payroll/2026/jan.dat");
        EXPECT_EQ(dialog.lvLocks->item(2)->Caption(), "91.1");
        EXPECT_EQ(dialog.lvLocks->item(2)->SubItem(0), "(deleted file)");
        EXPECT_TRUE(dialog.btnFind->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "reladmin-file-locks").isEmpty());

        // Print: the preview's pages, saved.
        dialog.btnPrint->click();
        ASSERT_EQ(previews.size(), 1u);
        EXPECT_EQ(previews[0].title, "Arkelon ARK1 Locked Files");
        const QStringList texts = ui::testing::textsOf(previews[0]);
        EXPECT_TRUE(texts.contains("(deleted file)")) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains("3 Files")) << texts.join('|').toStdString();
        EXPECT_TRUE(ui::testing::savePages(previews[0], "reladmin-locked-files"));

        // Letters typed are dropped; a pasted "1 /X" is refused and nothing is sent.
        dialog.edtFileID->clear();
        QTest::keyClicks(dialog.edtFileID, "4a0.b1");
        EXPECT_EQ(dialog.edtFileID->text(), "40.1");
        dialog.btnFind->click();
        waitCount(" 1 locked file found");
        const size_t showsBefore = commandsLogged("SHOW LOCKS").size();
        dialog.edtFileID->setText("1 /X");
        m_boxes.answer(ui::ModalResult::Ok);
        dialog.btnFind->click();
        EXPECT_EQ(m_boxes.texts().size(), 1u);
        EXPECT_EQ(dialog.lvLocks->count(), 1); // the list stays as it was
        dialog.edtFileID->setText("*");
        dialog.btnFind->click();
        waitCount(" 3 locked files found");
        EXPECT_EQ(commandsLogged("SHOW LOCKS").size(), showsBefore + 1);

        // Every lock released in list order, each after the reply to the one before, then one list again.
        for (int row = 0; row < dialog.lvLocks->count(); ++row)
            dialog.lvLocks->item(row)->setSelected(true);
        dialog.miUnlock->trigger();
        waitCount(" 0 locked files found");
        const std::vector<std::string> unlocks = commandsLogged("UNLOCK ");
        ASSERT_EQ(unlocks.size(), 3u);
        EXPECT_NE(unlocks[0].find("UNLOCK 40.1 /REPORT"), std::string::npos) << unlocks[0];
        EXPECT_NE(unlocks[1].find("UNLOCK 77.1 /REPORT"), std::string::npos) << unlocks[1];
        EXPECT_NE(unlocks[2].find("UNLOCK 91.1 /REPORT"), std::string::npos) << unlocks[2];
        EXPECT_EQ(commandsLogged("SHOW LOCKS").size(), showsBefore + 2);

        // Nothing to print now.
        m_boxes.answer(ui::ModalResult::Ok);
        dialog.btnPrint->click();
        EXPECT_EQ(m_boxes.texts().back(), "There is nothing in the list to print.");

        // A lock the list still shows but the storage manager no longer holds: the advisory, and the end.
        dialog.lvLocks->add("40.1")->setSelected(true);
        dialog.lvLocks->add("77.1")->setSelected(true);
        m_boxes.answer(ui::ModalResult::Ok);
        const size_t boxes = m_boxes.texts().size();
        dialog.miUnlock->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() > boxes; }, 30000));
        EXPECT_TRUE(m_boxes.texts().back().startsWith("Arkelon returned the following advisory message"))
            << m_boxes.texts().back().toStdString();
        QTest::qWait(200); // nothing else may follow; a later request would show in the log
        EXPECT_EQ(commandsLogged("UNLOCK ").size(), 4u);
        EXPECT_EQ(commandsLogged("SHOW LOCKS").size(), showsBefore + 2);
        dialog.btnCancel->click();
    });
    ASSERT_NE(locksItem(), nullptr);
    locksItem()->trigger();
    ui::report::setPresenter({});
    EXPECT_TRUE(ran);
}

TEST_F(OlderEndToEnd, AnFSETsFilesInProgress)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_olderModel));
    m_boxes.answer(ui::ModalResult::Ok); // no data source: the start-up's database step says so
    TfrmBase* browser = signOnOlder("admin", "admin1");
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    legacy::ListFSETFiles(*browser, "PRIMARY1", "DATA");
    ASSERT_EQ(browser->lvGeneral->count(), 3) << browser->statusText().toStdString();
    EXPECT_EQ(browser->statusText(), " 3 files found, using 1,225 KB of storage");
    EXPECT_EQ(browser->lvGeneral->Hint, "SHOW FILE * /BRIEF /GROUP=* /VSET=PRIMARY1 /FSET=DATA /VERS=* /ORDER=ANY");
    // Sorted by name: both versions of the payroll file after the segment file.
    EXPECT_EQ(browser->lvGeneral->item(0)->Caption(), "DB1.T.0001.0001");
    EXPECT_EQ(browser->lvGeneral->item(1)->Caption(), "payroll/2026/jan.dat");
    EXPECT_EQ(browser->lvGeneral->item(2)->Caption(), "payroll/2026/jan.dat");
    EXPECT_NE(browser->lvGeneral->item(1)->SubItem(0), browser->lvGeneral->item(2)->SubItem(0));
    EXPECT_EQ(browser->LastCount, 3);
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "reladmin-fset-files").isEmpty());

    legacy::ShowFileWait(*browser, legacy::ListingMode::Files,
                         "SHOW FILE NOSUCH* /BRIEF /GROUP=* /VSET=PRIMARY1 /FSET=DATA /VERS=* /ORDER=ANY");
    EXPECT_EQ(browser->statusText(), " 0 files");
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    EXPECT_EQ(m_boxes.records().size(), 1u) << m_boxes.texts().back().toStdString();
}

bool browserIdle()
{
    return ui::Screen::instance().cursor() == ui::Cursor::Default;
}

QStringList cells(const ui::TListItem* row)
{
    if (!row)
        return {};
    QStringList texts{row->Caption()};
    texts << row->SubItems();
    return texts;
}

QStringList columnCaptions(const ui::TListView& list)
{
    QStringList texts;
    for (int index = 0; index < list.columnCount(); ++index)
        texts << list.column(index).caption;
    return texts;
}

TEST_F(OlderEndToEnd, TheCatalogueListsOfARKDB1ReadTheOlderCatalogue)
{
    // The sample catalogue holds the segments twice: in the current table and in the older one, without load time.
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_olderModel, true, Catalogue::Sample));
    TfrmBase* base = signOnOlder("admin", "admin1");
    ASSERT_NE(base, nullptr);
    const auto select = [&](ui::TTreeNode* node) {
        ASSERT_NE(node, nullptr);
        base->tvQNObjects->setSelected(node);
        EXPECT_TRUE(QTest::qWaitFor(browserIdle, 30000)) << serverOutput();
    };
    // The start-up chain added the database nodes.
    ui::TTreeNode* database = TfrmBase::FindChildNode(base->tnDatabases, "ARKDB1");
    ASSERT_NE(database, nullptr);
    base->tvQNObjects->setSelected(database);
    const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return info->State == TDBInfo::Connected && browserIdle(); }, 30000))
        << serverOutput();
    ui::TTreeNode* tables = TfrmBase::FindChildNode(database, "Tables");
    select(tables);
    ui::TTreeNode* user = TfrmBase::FindChildNode(tables, "User");
    select(user);
    ui::TTreeNode* employees = nullptr;
    for (int i = 0; i < user->Count(); ++i)
        if (const auto* table = dynamic_cast<const TTblInfo*>(user->Item(i)->Data()); table && table->ID == "101")
            employees = user->Item(i);
    ASSERT_NE(employees, nullptr) << base->statusText().toStdString();

    select(TfrmBase::FindChildNode(employees, "Columns"));
    EXPECT_EQ(base->statusText(), " 8 columns total");
    EXPECT_EQ(columnCaptions(*base->lvGeneral).back(), "Default Value");
    EXPECT_EQ(cells(base->lvGeneral->findCaption("NOTES")), (QStringList{"NOTES", "CLOB", "0", "Yes", ""}));
    EXPECT_EQ(cells(base->lvGeneral->findCaption("SALARY")).mid(1, 2), (QStringList{"NUMERIC", "10,2"}));

    select(TfrmBase::FindChildNode(employees, "Indexes"));
    EXPECT_EQ(base->statusText(), " 3 indexes total");
    EXPECT_EQ(base->lvGeneral->column(4).caption, "Unique");
    EXPECT_EQ(cells(base->lvGeneral->findCaption("EMP_NAME_HIRED")).mid(2),
              (QStringList{"Hash", "TS1", "No", "Ascending", "NAME, HIRED"}));

    whenShown<TfrmSegFilter>(m_pollers.get(), [](TfrmSegFilter& filter) {
        filter.edtTag->setText(QStringLiteral("*")); // every segment
        filter.btnOK->click();
    });
    select(TfrmBase::FindChildNode(employees, "Segments"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return base->statusText() == " 2 segments total" && browserIdle(); }, 30000))
        << base->statusText().toStdString() << serverOutput();
    EXPECT_EQ(columnCaptions(*base->lvSegments),
              (QStringList{"Load ID or Tag", "Row Count", "Invalidated", "Segment ID"}));
    const ui::TListItem* invalid = base->lvSegments->findCaption("(none)");
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid->SubItem(1), QString::fromStdString(GenFuncs::ISODateToStr("2026-12-01 09:30:00")));
    EXPECT_EQ(invalid->ImageIndex(), 26);
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "reladmin-catalogue-segments").isEmpty());
}

} // namespace

namespace {

// The status window of the older build: the pushed device list as in the current build, Current Users from the
// plain SHOW USER listing, and the Usage list ending with "Growth remaining".
TEST_F(OlderEndToEnd, TheStatusWindowReadsThePlainUserListing)
{
    m_definitionValues = {{"MonitorInterval", "1"}, {"DevStatsInterval", "1"}};
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_olderModel));
    m_boxes.answer(ui::ModalResult::Ok); // no data source: the start-up's database step says so
    ASSERT_NE(signOnOlder("admin", "ADMIN1"), nullptr);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    auto status = [&] { return m_main ? dynamic_cast<TfrmStatus*>(m_main->frmStatus.data()) : nullptr; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() && status()->lstDevices->count() > 0; }, 90000))
        << serverOutput();
    TfrmStatus* window = status();
    window->show();
    window->FormActivate();
    EXPECT_EQ(window->pnlCount->text(), " 7 devices");
    auto choose = [&](const char* category) {
        window->cbxStats->setCurrentIndex(window->cbxStats->findText(category));
        window->cbxStatsChange();
        EXPECT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000));
    };

    choose("Current Users");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->lvStats->count() > 0; }, 30000)) << serverOutput();
    int admin = -1;
    for (int row = 0; row < window->lvStats->count(); ++row)
        if (window->lvStats->item(row)->Caption() == "ADMIN")
            admin = row;
    ASSERT_GE(admin, 0);
    EXPECT_EQ(window->lvStats->item(admin)->SubItem(1), "USERS");
    // The current command (verb and object) comes quoted, with its blank, and is read whole.
    const QString command = window->lvStats->item(admin)->SubItem(5);
    EXPECT_TRUE(command.startsWith("SHOW ") && command.size() > 5) << command.toStdString();
    EXPECT_TRUE(window->lvStats->item(admin)->SubItem(4) == "Yes" || window->lvStats->item(admin)->SubItem(4) == "No");
    const std::vector<std::string> asked = commandsLogged("SHOW USER * /FULL");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().find("/XML"), std::string::npos) << asked.back();

    // The server pushes its monitor document; the older build reads it and names the last Usage row its own way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_main->pushReader().monitorDocument().empty(); }, 120000))
        << serverOutput();
    choose("Usage");
    ASSERT_GE(window->lvStats->count(), 12);
    EXPECT_EQ(window->lvStats->item(window->lvStats->count() - 1)->Caption(), "Growth remaining");
    EXPECT_FALSE(ui::testing::saveScreenshot(*window, "reladmin-status-usage").isEmpty());
    EXPECT_EQ(m_boxes.records().size(), 1u);
}

} // namespace
