// The browser's actions on a database's objects end to end: signed on as ADMIN through hgserver2 to the simulated
// storage manager, whose relational sessions reach the sample catalogue through the SQLite ODBC driver and the
// catalogue extension. What SQLite runs (the catalogue queries, the UPDATE and DELETE of catalogue rows) runs for
// real and is read back from the catalogue file; what it cannot run (DROP TABLE of a table that is only a catalogue
// row, GRANT and REVOKE, CREATE TABLE with a tablespace) shows its error path. The DDL export writes its files into
// a folder of the test's own; the segment deletion below release 3.3 deletes the segment's files in the storage
// manager, whose site holds the segment files the catalogue names.
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseDialogs.h"
#include "admin/browser/SegFilter.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ExpFmt.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/WorkstationFormats.h"

#include "sim/qd/CatalogFixture.h"
#include "sim/qd/CatalogWriter.h"
#include "ui/FileChooser.h"
#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <fstream>
#include <sstream>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

constexpr int s_wait = 60000;

//! The accounts SYSADM and ANALYST beside the sample's.
const std::pair<std::string, std::string> s_sqlAccounts = {
    "[account RETIRED]", "[account SYSADM]\nPASSWORD = SYSADM1\nPRIVILEGE = SQLADMIN\n\n"
                         "[account ANALYST]\nPASSWORD = ANALYST1\nPRIVILEGE = SHOW, CONSOLE, ANYGROUP, SQLEXECUTE\n\n"
                         "[account RETIRED]"};

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DatabaseActionsEndToEnd : public BrowserSignedOnTest
{
protected:
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_scriptDir = AdminPrefs.ScriptDir;
        AdminPrefs.ScriptDir = m_folder.path().toStdString();
        ui::setFileChooser([this](QWidget*, const ui::FileRequest&) {
            return std::optional<QStringList>(QStringList{m_folder.path()});
        });
        setDatabaseDialogOpener([this](TfrmBase&, DatabaseDialogKind kind, const DatabaseDialogPreset&) {
            opened.push_back(kind);
            return dialogResult;
        });
    }
    void TearDown() override
    {
        BrowserSignedOnTest::TearDown();
        setDatabaseDialogOpener({});
        ui::setFileChooser({});
        AdminPrefs.ScriptDir = m_scriptDir;
        AdminPrefs.ConfirmDel = true;
    }

    //! Signed on with the sample catalogue and the site with each change made; ARKDB1 connected.
    void signOn(std::vector<std::pair<std::string, std::string>> siteChanges = {})
    {
        siteChanges.push_back(s_sqlAccounts);
        ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, siteChanges, true, Catalogue::Sample));
        m_browser = BrowserSignedOnTest::signOn("admin", "admin1");
        ASSERT_NE(m_browser, nullptr);
        ASSERT_TRUE(idle());
        m_browser->popupMenu = [](QPoint) {}; // the items are run by name below
        m_browser->Clock = [] { return *makeDateTime(2026, 12, 5, 14, 30, 0); };
        m_database = TfrmBase::FindChildNode(m_browser->tnDatabases, "ARKDB1");
        ASSERT_NE(m_database, nullptr);
        m_browser->tvQNObjects->setSelected(m_database);
        const auto* info = dynamic_cast<const TDBInfo*>(m_database->Data());
        ASSERT_TRUE(QTest::qWaitFor([&] { return info->State == TDBInfo::Connected && idle(); }, s_wait))
            << serverOutput();
    }

    static bool idle()
    {
        return QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, s_wait);
    }

    void select(ui::TTreeNode* node)
    {
        ASSERT_NE(node, nullptr);
        m_browser->tvQNObjects->setSelected(node);
        ASSERT_TRUE(idle()) << serverOutput();
    }

    ui::TTreeNode* node(const char* path) const
    {
        ui::TTreeNode* found = m_database;
        for (const QString& name : QString::fromLatin1(path).split('/'))
            found = found ? TfrmBase::FindChildNode(found, name) : nullptr;
        return found;
    }

    //! The user tables listed, the node of SYSADM's EMPLOYEES (ANALYST has a table of that name too).
    ui::TTreeNode* userTables()
    {
        select(node("Tables"));
        ui::TTreeNode* user = node("Tables/User");
        select(user);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("DEPARTMENTS") && idle(); }, s_wait));
        return employees();
    }
    //! SYSADM's EMPLOYEES among the user tables' nodes (which a refresh of the list builds anew).
    ui::TTreeNode* employees() const
    {
        ui::TTreeNode* user = node("Tables/User");
        for (int i = 0; user && i < user->Count(); ++i)
            if (const auto* info = dynamic_cast<const TTblInfo*>(user->Item(i)->Data()); info && info->ID == "101")
                return user->Item(i);
        return nullptr;
    }

    //! Selects the general list's rows of these tables, each of the owner SYSADM.
    void selectTables(const QStringList& captions)
    {
        m_browser->lvGeneral->clearSelection();
        for (int i = 0; i < m_browser->lvGeneral->count(); ++i)
            if (ui::TListItem* row = m_browser->lvGeneral->item(i);
                captions.contains(row->Caption()) && row->SubItem(1) == QLatin1String("SYSADM"))
                row->setSelected(true);
        EXPECT_EQ(m_browser->lvGeneral->selCount(), captions.size());
    }

    //! Runs the item as the menu of the list does, with `boxes` answers to the boxes it shows; the texts of the
    //! boxes shown meanwhile.
    QStringList run(ui::TListView* list, const char* item, size_t boxes)
    {
        return runMenuItem(*m_browser, list, item, boxes);
    }

    //! The rows of a query on ARKDB1's catalogue file, each value as text.
    std::vector<std::vector<std::string>> catalogueRows(const std::string& query) const
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3* db = nullptr;
        const std::string file = m_serverHome.filePath("ARKDB1.sysadm").toStdString();
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
            while (statement && sqlite3_step(statement) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                    const unsigned char* text = sqlite3_column_text(statement, column);
                    row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
                }
                rows.push_back(std::move(row));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return rows;
    }

    //! The segments of EMPLOYEES listed, every tag.
    void listSegments(ui::TTreeNode* table)
    {
        whenShown<TfrmSegFilter>(m_pollers.get(), [](TfrmSegFilter& filter) {
            filter.edtTag->setText(QStringLiteral("*"));
            filter.btnOK->click();
        });
        select(TfrmBase::FindChildNode(table, "Segments"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvSegments->count() > 0 && idle(); }, s_wait));
    }

    TfrmBase* m_browser = nullptr;
    ui::TTreeNode* m_database = nullptr;
    std::vector<DatabaseDialogKind> opened;
    DatabaseDialogResult dialogResult;
    QTemporaryDir m_folder;

private:
    std::string m_scriptDir;
};

TEST_F(DatabaseActionsEndToEnd, ADropAndAGrantTheCatalogueRefusesShowTheirErrorsAndChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(signOn());
    // The storage manager's accounts, which the privilege checks look up.
    ASSERT_NO_FATAL_FAILURE(select(TfrmBase::FindChildNode(m_browser->tnRoot, "Accounts")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvAccts->findCaption("ANALYST") && idle(); }, s_wait));
    ASSERT_NE(userTables(), nullptr);

    // DROP TABLE of DEPARTMENTS, which is a catalogue row only: asked, refused, and the list again holds it
    // under its own caption.
    selectTables({"DEPARTMENTS"});
    const QStringList dropped = run(m_browser->lvGeneral, "miDrop", 2);
    ASSERT_EQ(dropped.size(), 2);
    EXPECT_TRUE(dropped[1].contains("DEPARTMENTS")) << dropped[1].toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("DEPARTMENTS") && idle(); }, s_wait));
    for (int i = 0; i < m_browser->lvGeneral->count(); ++i)
        EXPECT_FALSE(m_browser->lvGeneral->item(i)->Caption().startsWith("(dropped)"));
    EXPECT_EQ(catalogueRows("SELECT TBL FROM SYSTABLES WHERE TBL = 'DEPARTMENTS'").size(), 1u);

    // Select for ANALYST on EMPLOYEES: the revoke and the grant are refused; the error is shown and the list stays.
    m_boxes.answer(ui::ModalResult::Ok); // GONEUSER is no account of the storage manager
    ASSERT_NE(employees(), nullptr);
    ASSERT_NO_FATAL_FAILURE(select(TfrmBase::FindChildNode(employees(), "Privileges")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("ANALYST") && idle(); }, s_wait));
    const auto cells = [&] {
        QStringList texts;
        for (int i = 0; i < m_browser->lvGeneral->count(); ++i)
            texts << m_browser->lvGeneral->item(i)->Caption() + "|" +
                         m_browser->lvGeneral->item(i)->SubItems().join('|');
        return texts;
    };
    const QStringList before = cells();
    m_browser->lvGeneral->clearSelection();
    m_browser->lvGeneral->findCaption("ANALYST")->setSelected(true);
    m_browser->listMouseUp(m_browser->lvGeneral, Qt::RightButton, {});
    // The Select submenu shows ANALYST's privilege checked.
    QAction* selectPrivilege = m_browser->menuItem("miSelectPriv");
    ASSERT_TRUE(selectPrivilege && selectPrivilege->menu());
    EXPECT_FALSE(ui::testing::saveScreenshot(*selectPrivilege->menu(), "database-actions-select-privilege").isEmpty());
    const QStringList refused = run(m_browser->lvGeneral, "miSelectPriv.Yes", 1);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_FALSE(refused[0].isEmpty());
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(catalogueRows("SELECT SEL FROM SYSTABAUTH WHERE GRANTEE = 'ANALYST' AND TBL = 'EMPLOYEES' AND "
                            "TBLOWNER = 'SYSADM'"),
              (std::vector<std::vector<std::string>>{{"y"}}));

    // The database accounts' menu on ANALYST.
    m_boxes.answer(ui::ModalResult::Ok); // OLDUSER is no account of the storage manager
    ASSERT_NO_FATAL_FAILURE(select(node("DB Accounts")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("ANALYST") && idle(); }, s_wait));
    m_browser->lvGeneral->clearSelection();
    m_browser->lvGeneral->findCaption("ANALYST")->setSelected(true);
    m_browser->listMouseUp(m_browser->lvGeneral, Qt::RightButton, {});
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_browser->pmRClick, "database-actions-account-menu").isEmpty());
}

TEST_F(DatabaseActionsEndToEnd, TheDDLOfTwoTablesTheCatalogueTablesAsCSVAndACopyTheCatalogueCannotCreate)
{
    ASSERT_NO_FATAL_FAILURE(signOn());
    ASSERT_NE(userTables(), nullptr);
    whenShown<TfrmExpFmt>(m_pollers.get(), [](TfrmExpFmt& chooser) { chooser.btnOK->click(); });
    dialogResult.result = ui::ModalResult::No; // a file per table
    selectTables({"EMPLOYEES", "DEPARTMENTS"});
    const QStringList boxes = run(m_browser->lvGeneral, "miExpTblIdx", 1);
    EXPECT_EQ(boxes, QStringList{"Export completed."});
    EXPECT_EQ(opened, std::vector<DatabaseDialogKind>{DatabaseDialogKind::DDLOptions});
    const std::filesystem::path folder = m_folder.path().toStdString();
    const std::string date = dateTimeText(m_browser->Clock());
    // Release 3.3: the LOB columns get their clauses, a LOB tablespace other than the table's is named.
    EXPECT_EQ(fileText(folder / "EMPLOYEES.ddl"),
              "/* EMPLOYEES.ddl   " + date +
                  " */\r\n\r\n"
                  "CREATE TABLE \"SYSADM\".\"EMPLOYEES\"\r\n(\r\n"
                  "\t\"EMPNO\" INTEGER NOT NULL, \r\n"
                  "\t\"NAME\" VARCHAR(20), \r\n"
                  "\t\"SALARY\" DECIMAL(10,2) DEFAULT '0', \r\n"
                  "\t\"RATING\" FLOAT(8), \r\n"
                  "\t\"HIRED\" DATE DEFAULT '2026-01-01', \r\n"
                  "\t\"NOTES\" CLOB(0) NOT INLINE TABLESPACE \"TS2\", \r\n"
                  "\t\"PHOTO\" BLOB(0) INLINE STORE WITH \"NOTES\", \r\n"
                  "\t\"MEMO\" CLOB(0) INLINE(1000)\r\n"
                  ")\r\n"
                  "TABLE SPACE \"TS1\";\r\n"
                  "\r\n"
                  "CREATE RANGE INDEX \"EMP_HIRED_RANGE\"\r\n\tON \"SYSADM\".\"EMPLOYEES\"(\"HIRED\") TABLE SPACE "
                  "\"TS2\";\r\n"
                  "\r\n"
                  "CREATE HASH INDEX \"EMP_NAME_HIRED\"\r\n\tON \"SYSADM\".\"EMPLOYEES\"(\"NAME\", \"HIRED\") TABLE "
                  "SPACE \"TS1\";\r\n"
                  "\r\n"
                  "CREATE VALUE INDEX \"EMP_PK\"\r\n\tON \"SYSADM\".\"EMPLOYEES\"(\"EMPNO\") TABLE SPACE \"TS1\";\r\n");
    EXPECT_EQ(fileText(folder / "DEPARTMENTS.ddl"), "/* DEPARTMENTS.ddl   " + date +
                                                        " */\r\n\r\n"
                                                        "CREATE TABLE \"SYSADM\".\"DEPARTMENTS\"\r\n(\r\n"
                                                        "\t\"DEPTNO\" INTEGER NOT NULL, \r\n"
                                                        "\t\"DNAME\" VARCHAR(20)\r\n"
                                                        ")\r\n"
                                                        "TABLE SPACE \"SYSTEM\" STORAGE_MANAGER 'DICT';\r\n");

    // The metadata of two catalogue tables: a CSV file each, with a header line and a line a row.
    ASSERT_NO_FATAL_FAILURE(select(node("Tables/System")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("SYSTBLSPACES") && idle(); }, s_wait));
    whenShown<TfrmExpFmt>(m_pollers.get(), [](TfrmExpFmt& chooser) { chooser.btnOK->click(); });
    m_browser->lvGeneral->clearSelection();
    for (const char* table : {"SYSTBLSPACES", "SYSTABLES"})
        m_browser->lvGeneral->findCaption(table)->setSelected(true);
    EXPECT_EQ(run(m_browser->lvGeneral, "miExportMData", 1), QStringList{"Export completed."});
    EXPECT_EQ(m_browser->statusText(), " 2 system tables exported");
    const QStringList tablespaces =
        QString::fromStdString(fileText(folder / "SYSTBLSPACES.csv")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(tablespaces.size(), 5) << tablespaces.join('\n').toStdString();
    EXPECT_TRUE(tablespaces[0].startsWith("\"ID\",\"TSNAME\"")) << tablespaces[0].toStdString();
    EXPECT_TRUE(tablespaces.contains("\"4\",\"TS1\",\"2\"")) << tablespaces.join('\n').toStdString();
    EXPECT_NE(fileText(folder / "SYSTABLES.csv").find("\"DEPARTMENTS\""), std::string::npos);

    // The copy of DEPARTMENTS: its columns are read, the CREATE TABLE with its tablespace is refused, and the copy
    // ends on the target's user tables.
    ASSERT_NO_FATAL_FAILURE(select(node("Tables/User")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("DEPARTMENTS") && idle(); }, s_wait));
    opened.clear();
    dialogResult.result = ui::ModalResult::Ok;
    dialogResult.name = "DEPTCOPY";
    dialogResult.owner = "SYSADM";
    dialogResult.tablespace = "TS1";
    selectTables({"DEPARTMENTS"});
    // The columns were read (else the box would say so), so the CREATE TABLE was sent and refused.
    const QStringList copyBoxes = run(m_browser->lvGeneral, "miCopyTbl", 1);
    ASSERT_EQ(copyBoxes.size(), 1);
    EXPECT_FALSE(copyBoxes[0].startsWith("No column definitions")) << copyBoxes[0].toStdString();
    EXPECT_EQ(opened, std::vector<DatabaseDialogKind>{DatabaseDialogKind::TableCopy});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("DEPARTMENTS") && idle(); }, s_wait));
    EXPECT_EQ(m_browser->tvQNObjects->Selected(), node("Tables/User"));
    EXPECT_EQ(m_browser->title(), "  User Tables");
    EXPECT_EQ(m_browser->lvGeneral->findCaption("DEPTCOPY"), nullptr);
    EXPECT_EQ(m_browser->lvWork->count(), 0);
    for (ui::TTreeNode* open : {m_browser->tnDatabases, m_database, node("Tables")})
        open->Expand();
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "database-actions-after-copy").isEmpty());
}

TEST_F(DatabaseActionsEndToEnd, BelowRelease33AnInvalidatedSegmentShowsRedAndADeletedOnesRowsAndFilesGo)
{
    // The storage manager's site holds the segment files the sample catalogue names.
    auto catalogue = qdsim::loadCatalogFixture(qdsim::sampleCataloguePath());
    ASSERT_TRUE(catalogue) << catalogue.error().text;
    const std::string site = fileText(siteFile());
    const std::string added = qdsim::siteWithSegmentFiles(site, *catalogue).substr(site.size());
    ASSERT_NE(added.find("[file \"DB1.T.0001.0002\"]"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(signOn({{"ARKELON_REL = \"3.3\"", "ARKELON_REL = \"3.2\""},
                                    {"[file \"DB1.T.0001.0001\"]", added + "\n[file \"DB1.T.0001.0001\"]"}}));
    ASSERT_NE(userTables(), nullptr);
    ASSERT_NO_FATAL_FAILURE(listSegments(employees()));
    ASSERT_EQ(m_browser->lvSegments->count(), 2);
    // Invalidating LOAD2026A stores the time and lists it red.
    ui::TListItem* loaded = m_browser->lvSegments->findCaption("LOAD2026A");
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->TextColor(), QColor(255, 0, 0));
    m_browser->lvSegments->clearSelection();
    loaded->setSelected(true);
    run(m_browser->lvSegments, "miInvalidate", 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ui::TListItem* row = m_browser->lvSegments->findCaption("LOAD2026A");
            return row && row->TextColor() == QColor(255, 0, 0) && idle();
        },
        s_wait))
        << serverOutput();
    EXPECT_EQ(catalogueRows("SELECT INVALID_FLAG, INVALID_TIME FROM SYSARKSEGMENTS WHERE SEGID = 1"),
              (std::vector<std::vector<std::string>>{{"Y", "2026-12-05 14:30:00"}}));
    EXPECT_EQ(m_browser->lvSegments->findCaption("LOAD2026A")->SubItem(2),
              QString::fromStdString(GenFuncs::ISODateToStr("2026-12-05 14:30:00")));
    // The invalid segment 2 (no tag) with its table file and its range row.
    ui::TListItem* invalid = m_browser->lvSegments->findCaption("(none)");
    ASSERT_NE(invalid, nullptr);
    m_browser->lvSegments->clearSelection();
    invalid->setSelected(true);
    const QStringList boxes = run(m_browser->lvSegments, "miDelete", 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Delete selected segments and all related table and index files?"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_browser->lvSegments->count() == 1 && !m_browser->SegmentDeleting; }, s_wait))
        << serverOutput();
    ASSERT_TRUE(idle());
    EXPECT_NE(m_browser->lvSegments->findCaption("LOAD2026A"), nullptr);
    EXPECT_EQ(m_boxes.texts().size(), 2u) << m_boxes.texts().back().toStdString(); // the two questions only
    EXPECT_TRUE(catalogueRows("SELECT * FROM SYSARKSEGMENTS WHERE SEGID = 2").empty());
    EXPECT_TRUE(catalogueRows("SELECT * FROM SYSARKFILES WHERE SEGID = 2").empty());
    EXPECT_TRUE(catalogueRows("SELECT * FROM SYSRANGES_DATE WHERE SEGID = 2").empty());
    EXPECT_EQ(catalogueRows("SELECT * FROM SYSRANGES_DATE WHERE SEGID = 1").size(), 1u);
    EXPECT_EQ(catalogueRows("SELECT * FROM SYSARKFILES WHERE SEGID = 1").size(), 4u);
    EXPECT_NE(storageManagerLog().find("DELETE \\\"DB1.T.0001.0002\\\" /GROUP=SQLDATA /VERSION=0"), std::string::npos)
        << storageManagerLog();
    EXPECT_EQ(storageManagerLog().find("DELETE \\\"DB1.T.0001.0001\\\""), std::string::npos);
}

} // namespace
