// The database catalogue lists end to end: signed on through hgserver2 to the simulated storage manager, whose
// relational sessions reach the sample catalogue (sim/sites/sample.qd) through the SQLite ODBC driver and the
// catalogue extension. The site adds the accounts SYSADM and ANALYST, which the sample site lacks.
#include "admin/browser/Base.h"
#include "admin/browser/SegFilter.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Login.h"

#include "sim/qd/CatalogWriter.h"
#include "ui/Report.h"
#include "ui/testing/ReportPages.h"
#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// The replacement text ends with the very line it replaces, so the RETIRED section keeps its
// header and the two new sections land in front of it. ANALYST's privileges matter later: of the
// four given here, the database accounts list is expected to show just SQLEXECUTE.
const std::vector<std::pair<std::string, std::string>> s_sqlAccounts = {
    {"[account RETIRED]", "[account SYSADM]\nPASSWORD = SYSADM1\nPRIVILEGE = SQLADMIN\n\n"
                          "[account ANALYST]\nPASSWORD = ANALYST1\nPRIVILEGE = SHOW, CONSOLE, ANYGROUP, SQLEXECUTE\n\n"
                          "[account RETIRED]"}};

// Both tests start the site, sign on, connect ARKDB1 and then select tree nodes, reading the
// browser's lists after each selection. A node's children are looked up after the node itself has
// been selected or connected, because that is what fills them in. Lists arrive asynchronously, so
// a check on a list must follow a wait.
class CatalogueEndToEnd : public BrowserSignedOnTest
{
protected:
    // The default cursor stands for "no request running". It is also true before a request has
    // begun, so where a list may fill late the tests wait for its content as well.
    static bool idle() { return ui::Screen::instance().cursor() == ui::Cursor::Default; }

    void select(TfrmBase& base, ui::TTreeNode* node)
    {
        // A fatal check leaves just this helper, not the calling test. It also guards the
        // selection below against a failed FindChildNode lookup.
        ASSERT_NE(node, nullptr);
        base.tvQNObjects->setSelected(node);
        EXPECT_TRUE(QTest::qWaitFor(idle, 30000)) << serverOutput();
    }

    //! The database node connected, its categories shown.
    ui::TTreeNode* connect(TfrmBase& base, const char* name)
    {
        ui::TTreeNode* database = TfrmBase::FindChildNode(base.tnDatabases, name);
        // A fatal assertion needs a function returning void, so the failure is recorded here and
        // null is returned for the caller to assert on.
        EXPECT_NE(database, nullptr);
        if (!database)
            return nullptr;
        base.tvQNObjects->setSelected(database);
        const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
        // Both conditions are needed: the state tells that the session is up, the cursor that the
        // work following it has ended. After a timeout the node is still returned, so a non-null
        // result does not prove a connection.
        EXPECT_TRUE(QTest::qWaitFor([&] { return info->State == TDBInfo::Connected && idle(); }, 30000))
            << serverOutput();
        return database;
    }

    static QStringList cells(const ui::TListItem* row)
    {
        // A caption that was not found gives an empty list, so the comparison fails with a
        // readable difference instead of a crash.
        if (!row)
            return {};
        // The caption takes index 0, so positions here are one ahead of SubItem: cells(row)[2] is
        // SubItem(1).
        QStringList texts{row->Caption()};
        texts << row->SubItems();
        return texts;
    }

    static QStringList children(const ui::TTreeNode* node)
    {
        QStringList texts;
        for (int index = 0; node && index < node->Count(); ++index)
            texts << node->Item(index)->Text();
        return texts;
    }

    //! Prints the list in front as the list kind and saves its pages; the printed texts.
    QStringList printed(TfrmBase& base, int kind, const QString& name)
    {
        std::vector<ui::report::Document> shown;
        // The presenter receives the document in place of a real preview and writes to a local
        // vector by reference, so it must be removed before this method returns.
        ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
        // PrintList is called directly, without the right-click that would otherwise settle which
        // kind of list is meant, so the kind is set by hand.
        base.RClickKind = kind;
        base.PrintList();
        ui::report::setPresenter({});
        // With nothing printed the result is empty, and the caller's contains() check fails.
        if (shown.empty())
            return {};
        EXPECT_TRUE(ui::testing::savePages(shown.back(), name));
        return ui::testing::textsOf(shown.back());
    }

    //! The SYSDBAUTH grantees as the catalogue file holds them.
    std::vector<std::string> catalogueGrantees() const
    {
        std::vector<std::string> grantees;
        sqlite3* db = nullptr;
        const std::string file = m_serverHome.filePath("ARKDB1.sysadm").toStdString();
        // Opening read-only without the create flag means a missing file is an error, not a new
        // empty database, and the check cannot alter what it inspects. On failure the result stays
        // empty.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* rows = nullptr;
            sqlite3_prepare_v2(db, "SELECT GRANTEE FROM QD_DBAUTH_ROWS ORDER BY GRANTEE", -1, &rows, nullptr);
            // If the statement could not be prepared, rows is still null and the loop is skipped;
            // finalizing a null statement does nothing.
            while (rows && sqlite3_step(rows) == SQLITE_ROW)
                grantees.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
            sqlite3_finalize(rows);
        }
        // SQLite normally hands out a handle even when opening fails, so the close stands outside
        // the success branch.
        sqlite3_close(db);
        return grantees;
    }
};

// One long walk through the tree, whose order matters: the box answers are queued just before the
// steps that raise them, and the last check counts the boxes of the whole test.
TEST_F(CatalogueEndToEnd, AdminBrowsesTheCatalogueOfARKDB1)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_sqlAccounts, true, Catalogue::Sample));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ui::TTreeNode* database = connect(*base, "ARKDB1");
    ASSERT_NE(database, nullptr);
    // ADMIN's own row of SYSDBAUTH gives every database authority.
    EXPECT_EQ(dynamic_cast<const TDBInfo*>(database->Data())->DBPrivs, 7);
    ui::TTreeNode* tables = TfrmBase::FindChildNode(database, "Tables");
    select(*base, tables);
    ui::TTreeNode* user = TfrmBase::FindChildNode(tables, "User");
    select(*base, user);
    EXPECT_EQ(base->statusText(), " 3 tables total");
    // EMPLOYEES appears twice because two owners have a table of that name, so a caption alone
    // cannot identify the one wanted below.
    EXPECT_EQ(children(user), (QStringList{"DEPARTMENTS", "EMPLOYEES", "EMPLOYEES"}));
    EXPECT_EQ(children(user->Item(0)), (QStringList{"Columns", "Indexes", "Privileges"}));
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "catalogue-user-tables").isEmpty());
    EXPECT_TRUE(printed(*base, 27, "catalogue-print-tables").contains("DEPARTMENTS"));
    select(*base, TfrmBase::FindChildNode(tables, "System"));
    EXPECT_EQ(base->statusText(), " 40 tables total");
    EXPECT_NE(base->lvGeneral->findCaption("SYSDBAUTH"), nullptr);

    select(*base, TfrmBase::FindChildNode(database, "Views"));
    EXPECT_EQ(base->statusText(), " 2 views total");
    EXPECT_TRUE(base->lvGeneral->findCaption("EMP_NAMES")->SubItem(2).endsWith("..."));
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "catalogue-views").isEmpty());
    select(*base, TfrmBase::FindChildNode(database, "Tablespaces"));
    EXPECT_EQ(base->statusText(), " 2 tablespaces total");
    select(*base, TfrmBase::FindChildNode(database, "Synonyms"));
    EXPECT_EQ(cells(base->lvGeneral->findCaption("STAFF")),
              (QStringList{"STAFF", "Private", "SYSADM", "SYSADM", "SYSADM.EMPLOYEES"}));
    EXPECT_EQ(base->lvGeneral->findCaption("ALL_STAFF")->SubItem(0), "Public");
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "catalogue-synonyms").isEmpty());

    // SYSADM's EMPLOYEES: its columns with the LOB texts, its indexes and its segments.
    ui::TTreeNode* employees = nullptr;
    // The owner and the ID together pick the table. The conditional keeps an earlier match when
    // another SYSADM table, such as DEPARTMENTS, comes later in the loop.
    for (int i = 0; i < user->Count(); ++i)
        if (const auto* info = dynamic_cast<const TTblInfo*>(user->Item(i)->Data()); info && info->Owner == "SYSADM")
            employees = info->ID == "101" ? user->Item(i) : employees;
    ASSERT_NE(employees, nullptr);
    select(*base, TfrmBase::FindChildNode(employees, "Columns"));
    EXPECT_EQ(base->statusText(), " 8 columns total");
    // mid(1, 2) skips the column name and takes the type and its size: precision 10 and scale 2
    // read "10,2".
    EXPECT_EQ(cells(base->lvGeneral->findCaption("SALARY")).mid(1, 2), (QStringList{"NUMERIC", "10,2"}));
    EXPECT_EQ(base->lvGeneral->findCaption("RATING")->SubItem(0), "FLOAT");
    // From index 5 on, the cells tell where a LOB is stored: NOTES out of line in TS2, PHOTO
    // together with NOTES, MEMO inline with the row's data up to a limit.
    EXPECT_EQ(cells(base->lvGeneral->findCaption("NOTES")).mid(5), (QStringList{"NOT INLINE", "In TS: TS2"}));
    EXPECT_EQ(cells(base->lvGeneral->findCaption("PHOTO")).mid(5), (QStringList{"INLINE", "With column: NOTES"}));
    EXPECT_EQ(cells(base->lvGeneral->findCaption("MEMO")).mid(5), (QStringList{"INLINE(1,000)", "With table data"}));
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "catalogue-columns").isEmpty());
    select(*base, TfrmBase::FindChildNode(employees, "Indexes"));
    EXPECT_EQ(base->statusText(), " 3 indexes total");
    EXPECT_EQ(cells(base->lvGeneral->findCaption("EMP_NAME_HIRED")).mid(2),
              (QStringList{"Hash", "TS1", "Deferred", "Ascending", "NAME, HIRED"}));
    EXPECT_EQ(base->lvGeneral->findCaption("EMP_PK")->SubItem(1), "Value");
    EXPECT_EQ(base->lvGeneral->findCaption("EMP_HIRED_RANGE")->SubItem(1), "Range");
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "catalogue-indexes").isEmpty());
    EXPECT_TRUE(printed(*base, 18, "catalogue-print-indexes").contains("EMP_NAME_HIRED"));
    // The handler must be in place before the node is selected, since that selection brings up the
    // filter dialog and waits on its answer.
    whenShown<TfrmSegFilter>(m_pollers.get(), [](TfrmSegFilter& filter) {
        filter.edtTag->setText(QStringLiteral("*")); // every segment
        filter.btnOK->click();
    });
    select(*base, TfrmBase::FindChildNode(employees, "Segments"));
    // The idle wait inside select may end before the segments have come, so the total is awaited
    // separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return base->statusText() == " 2 segments total" && idle(); }, 30000))
        << base->statusText().toStdString();
    ui::TListItem* invalid = base->lvSegments->findCaption("(none)");
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid->TextColor(), QColor(255, 0, 0));
    // The expected text is built with ISODateToStr instead of being spelled out, so the check
    // follows whatever display form that function gives.
    EXPECT_EQ(invalid->SubItem(2), QString::fromStdString(GenFuncs::ISODateToStr("2026-12-01 09:30:00")));
    // The flag is awaited on its own, as the filled list does not show that it has been set.
    EXPECT_TRUE(QTest::qWaitFor([&] { return base->HasRangeIndexes; }, 30000));
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "catalogue-segments").isEmpty());

    // The database accounts: orphan OLDUSER is dimmed and warned about, then deleted.
    m_boxes.answer(ui::ModalResult::Ok);
    select(*base, TfrmBase::FindChildNode(database, "DB Accounts"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return base->lvGeneral->findCaption("OLDUSER") && idle(); }, 30000));
    EXPECT_EQ(cells(base->lvGeneral->findCaption("SYSADM")).mid(1, 3), (QStringList{"Yes", "Yes", "Yes"}));
    // The five cells are three database authorities, the account's SQL privileges on the system
    // and its default tablespace.
    EXPECT_EQ(cells(base->lvGeneral->findCaption("SQLBK")).mid(1, 5),
              (QStringList{"Yes", "Yes", "No", "SQLADMIN, SQLCOMMAND, SQLEXECUTE", "TS2"}));
    EXPECT_EQ(cells(base->lvGeneral->findCaption("ANALYST")).mid(1, 5),
              (QStringList{"No", "Yes", "No", "SQLEXECUTE", "TS1"}));
    // PUBLIC is a grantee but no system account, so it has no system privileges to list.
    EXPECT_EQ(base->lvGeneral->findCaption("PUBLIC")->SubItem(3), "n/a");
    EXPECT_TRUE(base->lvGeneral->findCaption("OLDUSER")->Cut());
    // Stops the test here if no box was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The system still has a record of database privileges"));
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "catalogue-db-accounts").isEmpty());
    EXPECT_TRUE(printed(*base, 11, "catalogue-print-db-accounts").contains("OLDUSER"));
    // DeleteDBPrivRecord works on the selected row, and the answer queued next is for the box it
    // raises.
    base->lvGeneral->findCaption("OLDUSER")->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok);
    base->DeleteDBPrivRecord();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !base->lvGeneral->findCaption("OLDUSER") && idle(); }, 30000));
    EXPECT_NE(base->lvGeneral->findCaption("ANALYST"), nullptr);
    // The list has already dropped OLDUSER; reading the file shows that the row is gone from the
    // catalogue too.
    const std::vector<std::string> grantees = catalogueGrantees();
    EXPECT_EQ(std::count(grantees.begin(), grantees.end(), "OLDUSER"), 0);
    // This also guards the check above: an unreadable file gives no grantees, so OLDUSER would
    // count 0, but ANALYST would then count 0 as well.
    EXPECT_EQ(std::count(grantees.begin(), grantees.end(), "ANALYST"), 1);

    // A table's privileges.
    m_boxes.answer(ui::ModalResult::Ok);
    select(*base, TfrmBase::FindChildNode(employees, "Privileges"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return base->lvGeneral->findCaption("GONEUSER") && idle(); }, 30000));
    // SQLBK and SYSADM both have "Yes" in the first authority column of the accounts list, where
    // ANALYST has "No"; that authority is shown here in place of single grants.
    EXPECT_EQ(base->lvGeneral->findCaption("SQLBK")->SubItem(0), "(Has DBA)");
    EXPECT_EQ(base->lvGeneral->findCaption("SYSADM")->SubItem(0), "(Has DBA)");
    EXPECT_EQ(cells(base->lvGeneral->findCaption("ANALYST")).mid(1),
              (QStringList{"(PUBLIC +)", "No", "Yes/Grant", "Yes"}));
    // CLERK's grant on ANALYST's table of the same name is not EMPLOYEES' of SYSADM.
    EXPECT_EQ(base->lvGeneral->findCaption("CLERK"), nullptr);
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "catalogue-table-privileges").isEmpty());
    // Three boxes in all: the orphan warning of the accounts list, the one for the deletion and
    // the one for the table's privileges. An unexpected extra box fails here.
    EXPECT_EQ(m_boxes.texts().size(), 3u) << m_boxes.texts().back().toStdString();
}

TEST_F(CatalogueEndToEnd, TheSessionsAccountGivesTheOwnDatabasePrivileges)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_sqlAccounts, true, Catalogue::Sample));
    // This must come after start, which sets up the catalogue file, and before connect, which
    // reads the privileges. ANALYST's row then gives 2, where ADMIN's gave 7 in the test above.
    ASSERT_TRUE(qdsim::setSessionAccount(m_serverHome.filePath("ARKDB1.sysadm").toStdString(), "ANALYST"));
    TfrmBase* base = signOn("analyst", "analyst1");
    ASSERT_NE(base, nullptr);
    ui::TTreeNode* database = connect(*base, "ARKDB1");
    ASSERT_NE(database, nullptr);
    // ANALYST's row grants RESOURCE only.
    EXPECT_EQ(dynamic_cast<const TDBInfo*>(database->Data())->DBPrivs, 2);
}

} // namespace
