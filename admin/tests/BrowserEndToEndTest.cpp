// The resource browser end to end: signed on through hgserver2 to the simulated storage manager's sample site, the
// browser's start-up chain runs over the real transport, with and without an ODBC data source on the server; then
// the category lists, the category views and drill-down, as a person would click them.
#include "admin/browser/Base.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/Login.h"

#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

class BrowserEndToEnd : public BrowserSignedOnTest
{
protected:
    //! Selects the node and waits until its request has ended.
    void select(TfrmBase& base, ui::TTreeNode* node)
    {
        ASSERT_NE(node, nullptr);
        base.tvQNObjects->setSelected(node);
        EXPECT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000))
            << serverOutput();
    }

    //! Selects the database node with OK for the box its connect ends with, and waits for that box; the node's
    //! session, or nullptr when there is no such node or no box came.
    const TDBInfo* connectUntilBox(TfrmBase& base, const QString& name)
    {
        ui::TTreeNode* database = TfrmBase::FindChildNode(base.tnDatabases, name);
        const auto* info = database ? dynamic_cast<const TDBInfo*>(database->Data()) : nullptr;
        if (!info)
            return nullptr;
        const size_t boxes = m_boxes.records().size();
        m_boxes.answer(ui::ModalResult::Ok);
        base.tvQNObjects->setSelected(database);
        if (!QTest::qWaitFor([&] { return m_boxes.records().size() > boxes; }, 60000))
            return nullptr;
        return info;
    }

    static QStringList children(const ui::TTreeNode* node)
    {
        QStringList texts;
        for (int index = 0; node && index < node->Count(); ++index)
            texts << node->Item(index)->Text();
        return texts;
    }
};

TEST_F(BrowserEndToEnd, AdminWithADataSourceSeesEveryCategoryAndTheDatabases)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_FALSE(m_shell->intf->WindowList.empty());
    EXPECT_EQ(m_shell->intf->WindowList.front(), base);
    EXPECT_EQ(base->title(), "  ARK1 Resources");
    EXPECT_TRUE(base->inFront(base->lvGeneral));
    EXPECT_EQ(base->statusText(), " 5 Arkelon resources");
    EXPECT_EQ(children(base->tnVSETs), (QStringList{"PRIMARY1", "BACKUP1", "ARCHIVE1"}));
    for (int index = 0; index < base->tnVSETs->Count(); ++index)
        EXPECT_EQ(children(base->tnVSETs->Item(index)), (QStringList{"FSETs", "Volumes"}));
    EXPECT_EQ(children(base->tnDatabases), (QStringList{"ARKDB1", "TESTDB"}));
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "browser-signed-on").isEmpty());

    select(*base, TfrmBase::FindChildNode(base->tnRoot, "Accounts"));
    EXPECT_EQ(base->statusText(), " 5 accounts");
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "browser-accounts").isEmpty());
    select(*base, TfrmBase::FindChildNode(base->tnRoot, "Groups"));
    EXPECT_EQ(base->statusText(), " 3 groups");
    EXPECT_EQ(base->lvGroups->findCaption("SQLDATA")->SubItem(1), "512K");
    select(*base, base->tnVSETs);
    EXPECT_EQ(base->statusText(), " 3 volume sets total");
    base->tnVSETs->Expand();
    base->tnVSETs->Item(0)->Expand();
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "browser-vsets").isEmpty());
    select(*base, base->tnDatabases);
    EXPECT_EQ(base->statusText(), " 2 databases");

    select(*base, base->tnDevices);
    EXPECT_EQ(base->title(), "  Devices");
    select(*base, base->tnVSETs->Item(1));
    EXPECT_EQ(base->title(), "  VSET Resources");
    // A double click in the root view selects that node.
    select(*base, base->tnRoot);
    base->lvGeneral->findCaption("Groups")->setSelected(true);
    base->lvGeneralDblClick();
    EXPECT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000));
    EXPECT_EQ(base->tvQNObjects->Selected()->Text(), "Groups");
    // "Fixed" lists the devices the main form knows (none pushed here); the tree stays usable.
    select(*base, base->tnFixed);
    EXPECT_EQ(base->statusText(), " 0 devices total");
    select(*base, TfrmBase::FindChildNode(base->tnRoot, "Accounts"));
    EXPECT_EQ(base->statusText(), " 5 accounts");
    EXPECT_TRUE(m_boxes.records().empty()) << m_boxes.texts().front().toStdString();

    // A VSET's FSETs, their nodes, the files of one FSET (after its confirmation), and a VSET's volumes.
    base->Clock = [] { return *makeDateTime(2026, 12, 5, 14, 30); };
    ui::TTreeNode* fsets = TfrmBase::FindChildNode(base->tnVSETs->Item(0), "FSETs");
    select(*base, fsets);
    EXPECT_EQ(base->statusText(), " 2 FSETs");
    EXPECT_EQ(base->lvGeneral->findCaption("LOGFS")->SubItem(6), "30 days");
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "browser-fsets").isEmpty());
    fsets->Expand();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fsets->Count() == 2; }, 30000));
    m_boxes.answer(ui::ModalResult::Ok);
    select(*base, TfrmBase::FindChildNode(fsets, "DATA"));
    EXPECT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(base->statusText(), " 3 files found, using 1,225 KB of storage");
    EXPECT_EQ(base->lvGeneral->findCaption("DB1.T.0001.0001")->TextColor(), QColor(0, 0, 255));
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "browser-files").isEmpty());
    select(*base, TfrmBase::FindChildNode(base->tnVSETs->Item(1), "Volumes"));
    EXPECT_EQ(base->statusText(), " 2 volumes");
    EXPECT_EQ(base->lvGeneral->findCaption("TFA001:A")->ImageIndex(), 19);
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "browser-volumes").isEmpty());
}

TEST_F(BrowserEndToEnd, SelectingADatabaseConnectsItThroughTheServersDataSource)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    // The account list holds ADMIN, so its own privileges are asked for once the session is open.
    select(*base, TfrmBase::FindChildNode(base->tnRoot, "Accounts"));
    // The data source's database has no catalogue: the own-privileges query comes back as a database error,
    // whose box is answered; what ALLPRIVILEGE gave stays.
    const TDBInfo* info = connectUntilBox(*base, "ARKDB1");
    ASSERT_NE(info, nullptr) << serverOutput();
    ui::TTreeNode* database = TfrmBase::FindChildNode(base->tnDatabases, "ARKDB1");
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Database Error: ")) << m_boxes.texts()[0].toStdString();
    EXPECT_TRUE(m_boxes.texts()[0].contains("SYSADM.SYSDBAUTH")) << m_boxes.texts()[0].toStdString();
    EXPECT_EQ(info->State, TDBInfo::Connected);
    EXPECT_NE(info->ConnId, 0);
    EXPECT_EQ(info->DBPrivs, 3);
    EXPECT_EQ(database->ImageIndex(), TDBInfo::kImageConnected);
    EXPECT_EQ(children(database), (QStringList{"DB Accounts", "Synonyms", "Tables", "Tablespaces", "Views"}));
    EXPECT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000));

    // Selected again, the open session is kept: nothing more is asked and no second set of categories appears.
    select(*base, base->tnDatabases);
    EXPECT_EQ(base->lvDBs->findCaption("ARKDB1")->ImageIndex(), TDBInfo::kImageConnected);
    select(*base, database);
    EXPECT_EQ(database->Count(), 5);
    EXPECT_EQ(m_boxes.records().size(), 1u);
}

TEST_F(BrowserEndToEnd, WhenTheServerAllowsNoDatabaseSessionsTheConnectFails)
{
    m_definitionValues = {{"MaxQDSessions", "0"}};
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    const TDBInfo* info = connectUntilBox(*base, "ARKDB1");
    ASSERT_NE(info, nullptr) << serverOutput();
    ui::TTreeNode* database = TfrmBase::FindChildNode(base->tnDatabases, "ARKDB1");
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Database Error: 9999")) << m_boxes.texts()[0].toStdString();
    EXPECT_TRUE(m_boxes.texts()[0].contains("Too many RelAdmin users are connected to Arkelon ARK1"));
    EXPECT_EQ(database->ImageIndex(), TDBInfo::kImageFailed);
    EXPECT_EQ(info->State, TDBInfo::NotConnected);
    EXPECT_EQ(database->Count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000));
    // The browser goes on: the storage lists still answer.
    select(*base, TfrmBase::FindChildNode(base->tnRoot, "Accounts"));
    EXPECT_EQ(base->statusText(), " 5 accounts");
    EXPECT_EQ(m_boxes.records().size(), 1u);
}

//! The sample site answering SHOW FILE only after a pause, with so many more files in DATA that a list of them
//! comes in several pieces.
std::vector<std::pair<std::string, std::string>> slowFileListSite()
{
    std::string files;
    for (int index = 0; index < 200; ++index)
        files += "[file \"BULK" + std::to_string(1000 + index) +
                 ".DAT\"]\nGROUP = USERS\nVSET = PRIMARY1\nFSET = DATA\n\n[version]\nSIZE = 4096\n"
                 "DATE = 01-DEC-2026 10:00:00\nMODIFIED_FILE = 01-DEC-2026 10:00:00\nRETENTION = 0\n\n";
    return {{"SLOW_MS = 0", "SLOW_MS = 3000"},
            {"SLOW_COMMANDS =\n", "SLOW_COMMANDS = SHOW FILE\n"},
            {"[lock 40.1]", files + "[lock 40.1]"}};
}

TEST_F(BrowserEndToEnd, ACancelledFileListEndsItsRequestAndTheBrowserGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, slowFileListSite()));
    m_boxes.answer(ui::ModalResult::Ok); // no ODBC data source on the server
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    base->Clock = [] { return *makeDateTime(2026, 12, 5, 14, 30); };
    ui::TTreeNode* fsets = TfrmBase::FindChildNode(base->tnVSETs->Item(0), "FSETs");
    select(*base, fsets);
    fsets->Expand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fsets->Count() == 2; }, 30000));
    ui::TTreeNode* data = TfrmBase::FindChildNode(fsets, "DATA");
    const size_t boxesBefore = m_boxes.records().size();

    // Cancelled while the storage manager holds the command back: the server aborts it there, and what it still
    // sends of the list changes nothing and shows no box.
    m_boxes.answer(ui::ModalResult::Ok);
    base->tvQNObjects->setSelected(data);
    EXPECT_TRUE(base->listLoading());
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::AppStart);
    // What the storage manager's log holds from the file list's command on.
    const auto sinceFileList = [&] {
        const std::string log = storageManagerLog();
        const size_t command = log.find("received 2034 \"SHOW FILE");
        return command == std::string::npos ? std::string() : log.substr(command);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sinceFileList().empty(); }, 30000)) << serverOutput();
    base->btnCancel->click();
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    EXPECT_FALSE(base->listLoading());
    EXPECT_TRUE(base->statusText().endsWith(" (operation cancelled)")) << base->statusText().toStdString();
    const int rowsAtCancel = base->lvGeneral->count();
    // The abort message reaches the storage manager.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sinceFileList().find("received 2030") != std::string::npos; }, 60000));

    // The browser goes on; the next list is answered after everything the server sent of the cancelled one.
    select(*base, TfrmBase::FindChildNode(base->tnRoot, "Accounts"));
    EXPECT_EQ(base->statusText(), " 5 accounts");
    EXPECT_EQ(base->lvGeneral->count(), rowsAtCancel);
    EXPECT_EQ(m_boxes.records().size(), boxesBefore + 1); // the confirmation only

    // Cancelled while its rows are read: the first row's arrival presses Cancel, which is handled while the
    // reading lets messages through; the rows read so far stay.
    select(*base, fsets);
    QObject::connect(
        base->lvGeneral->reportView()->model(), &QAbstractItemModel::rowsInserted, base,
        [base] { QTimer::singleShot(0, base->btnCancel, &QPushButton::click); }, Qt::SingleShotConnection);
    m_boxes.answer(ui::ModalResult::Ok);
    base->tvQNObjects->setSelected(data);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !base->listLoading(); }, 60000)) << serverOutput();
    EXPECT_TRUE(base->statusText().endsWith(" (operation cancelled)")) << base->statusText().toStdString();
    EXPECT_GT(base->lvGeneral->count(), 0);
    EXPECT_LT(base->lvGeneral->count(), 203);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    EXPECT_EQ(m_boxes.records().size(), boxesBefore + 2);
}

TEST_F(BrowserEndToEnd, WithoutADataSourceTheServerSaysSoAndTheVSETsStillLoad)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    m_boxes.answer(ui::ModalResult::Ok);
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("The HG Server does not have a properly configured ODBC driver"));
    EXPECT_EQ(base->tnVSETs->Count(), 3);
    EXPECT_EQ(base->statusText(), " 5 Arkelon resources");
}

TEST_F(BrowserEndToEnd, AnOperatorWithoutSQLHasNoDatabases)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn("oper", "oper1");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->statusText(), " 4 Arkelon resources");
    EXPECT_EQ(base->tnDatabases, nullptr);
    EXPECT_EQ(base->tnVSETs->Count(), 3);
}

} // namespace
