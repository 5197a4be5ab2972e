// The dialogs that change a database's tablespaces, views and default tablespaces, the copy table wizard and
// Create Database end to end: signed on through hgserver2 to the simulated storage manager's sample site, ARKDB1
// (and TESTDB) connected through the browser, their relational sessions reaching the sample catalogue through the
// SQLite ODBC driver and the catalogue extension. The storage manager's own lists (its parameters, groups, VSETs
// and FSETs) fill the tablespace dialogs; the catalogue fills the rest. The default-tablespace rows are written
// for real and read back from the catalogue file; the manager's tablespace and view statements, which SQLite
// cannot run, come back as its errors.
#include "admin/browser/Base.h"
#include "admin/database/DBCreate.h"
#include "admin/database/DatabaseOpeners.h"
#include "admin/database/Subspace.h"
#include "admin/database/TSAssign.h"
#include "admin/database/TSCreate.h"
#include "admin/database/TblCopyWiz.h"
#include "admin/database/VuCreate.h"

#include "admin/browser/DatabaseDialogs.h"
#include "sim/qd/CatalogExtension.h"
#include "ui/ListView.h"
#include "ui/Report.h"
#include "ui/testing/ReportPages.h"
#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <sqlite3.h>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

constexpr int s_wait = 60000;

QStringList comboTexts(const QComboBox& box)
{
    QStringList texts;
    for (int index = 0; index < box.count(); ++index)
        texts << box.itemText(index);
    return texts;
}

QStringList gridColumn(const QTableWidget& grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row)
        texts << (grid.item(row, column) ? grid.item(row, column)->text() : QString());
    return texts;
}

class CatalogueDialogsEndToEnd : public BrowserSignedOnTest
{
protected:
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installDatabaseDialogs(); // the browser's database actions open the real dialogs
    }
    void TearDown() override
    {
        BrowserSignedOnTest::TearDown();
        setDatabaseDialogOpener({});
        ui::report::setPresenter({});
    }

    static bool idle() { return ui::Screen::instance().cursor() == ui::Cursor::Default; }
    static bool waitIdle() { return QTest::qWaitFor(idle, s_wait); }

    //! Signed on, each database connected through its node; the browser, or null after a failure.
    TfrmBase* connected(const QStringList& databases = {"ARKDB1"})
    {
        start(StorageManager::Running, {}, true, Catalogue::Sample);
        m_browser = signOn("admin", "admin1");
        if (!m_browser)
            return nullptr;
        for (const QString& name : databases) {
            ui::TTreeNode* database = TfrmBase::FindChildNode(m_browser->tnDatabases, name);
            EXPECT_NE(database, nullptr) << name.toStdString();
            if (!database)
                return nullptr;
            m_browser->tvQNObjects->setSelected(database);
            const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
            if (!QTest::qWaitFor([&] { return info->State == TDBInfo::Connected && idle(); }, s_wait)) {
                ADD_FAILURE() << name.toStdString() << " not connected\n" << serverOutput();
                return nullptr;
            }
        }
        return m_browser;
    }

    ui::TTreeNode* database(const QString& name) const { return TfrmBase::FindChildNode(m_browser->tnDatabases, name); }

    //! Selects the category of ARKDB1 and then the row of its list.
    void selectRow(const QString& category, const QString& caption)
    {
        ui::TTreeNode* node = TfrmBase::FindChildNode(database("ARKDB1"), category);
        ASSERT_NE(node, nullptr) << category.toStdString();
        m_browser->tvQNObjects->setSelected(node);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption(caption) && idle(); }, s_wait))
            << caption.toStdString() << "\n"
            << serverOutput();
        m_browser->lvGeneral->clearSelection();
        m_browser->lvGeneral->findCaption(caption)->setSelected(true);
    }

    //! Runs the item of the browser's pop-up menu on its list as a right-click does.
    void runMenuItem(const char* item)
    {
        m_browser->popupMenu = [](QPoint) {};
        m_browser->listMouseUp(m_browser->lvGeneral, Qt::RightButton, {});
        m_browser->menuItemClick(QString::fromLatin1(item));
    }

    //! Waits for the next message box; its text.
    QString nextBox(size_t before)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() > before && idle(); }, s_wait))
            << serverOutput();
        return m_boxes.texts().size() > before ? m_boxes.texts()[before] : QString();
    }

    //! Runs the action, answering the one box it leads to with OK; the box's text.
    QString boxAfter(const std::function<void()>& action)
    {
        const size_t before = m_boxes.texts().size();
        m_boxes.answer(ui::ModalResult::Ok);
        action();
        return nextBox(before);
    }

    //! The rows of ARKDB1's SYSQNUSERS for the account as the catalogue file holds them.
    std::vector<std::string> defaultTablespaces(const std::string& account) const
    {
        std::vector<std::string> values;
        sqlite3* db = nullptr;
        const std::string file =
            qdsim::catalogueFileOf((std::filesystem::path(m_serverHome.path().toStdString()) / "ARKDB1").string());
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* rows = nullptr;
            sqlite3_prepare_v2(db, "SELECT DEFAULT_TS FROM SYSQNUSERS WHERE ACCOUNTID=?", -1, &rows, nullptr);
            sqlite3_bind_text(rows, 1, account.c_str(), -1, SQLITE_TRANSIENT);
            while (rows && sqlite3_step(rows) == SQLITE_ROW)
                values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
            sqlite3_finalize(rows);
        }
        sqlite3_close(db);
        return values;
    }

    TfrmBase* m_browser = nullptr;
};

TEST_F(CatalogueDialogsEndToEnd, TablespacesAndViewsTakeTheirListsAndShowSQLitesErrors)
{
    ASSERT_NE(connected(), nullptr);

    // Create: the defaults from the storage manager's parameters (VTF listed before ATF on this site).
    auto& createSpace = shown<TfrmTSCreate>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !createSpace.SysDefaults.empty() && idle(); }, s_wait)) << serverOutput();
    EXPECT_EQ(createSpace.SysDefaults, "ATF=Medium, VTF=Direct, EDC=Yes");
    QTest::keyClicks(createSpace.edtTSName, "TS9");
    // The subspace dialog: groups and VSETs of the site, the FSETs of the VSET chosen.
    QStringList groups, vsets, fsets;
    whenShown<TfrmSubspace>(m_pollers.get(), [&](TfrmSubspace& subspace) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return subspace.cbxVSET->count() > 0 && idle(); }, s_wait));
        groups = comboTexts(*subspace.cbxGroup);
        vsets = comboTexts(*subspace.cbxVSET);
        EXPECT_EQ(subspace.lblDefaults->text(), "ATF=Medium, VTF=Direct, EDC=Yes");
        subspace.cbxGroup->setCurrentText("SQLDATA");
        subspace.cbxVSET->setCurrentText("PRIMARY1");
        subspace.cbxVSETChange();
        EXPECT_TRUE(QTest::qWaitFor([&] { return subspace.cbxFSET->count() > 0 && idle(); }, s_wait));
        fsets = comboTexts(*subspace.cbxFSET);
        subspace.cbxFSET->setCurrentText("LOGFS");
        subspace.cbxFSETChange();
        subspace.edtExtSize->setText("100");
        subspace.btnAdd->click();
    });
    createSpace.btnAddClick();
    EXPECT_EQ(groups, (QStringList{"USERS", "SQLDATA", "SYSLOG"}));
    EXPECT_EQ(vsets, (QStringList{"PRIMARY1", "BACKUP1", "ARCHIVE1"}));
    EXPECT_EQ(fsets, (QStringList{"DATA", "LOGFS"}));
    ASSERT_EQ(createSpace.lvSubspaces->count(), 1);
    const std::vector<size_t> asked{storageManagerLog().find("SHOW SYSTEM * /XML"),
                                    storageManagerLog().find("SHOW FSET * /VSET=PRIMARY1 /XML")};
    EXPECT_NE(asked[0], std::string::npos) << storageManagerLog();
    EXPECT_NE(asked[1], std::string::npos) << storageManagerLog();
    ui::testing::saveScreenshot(createSpace, "end-to-end-create-tablespace");
    // SQLite cannot run the manager's statement: its error in the database error box, the dialog open.
    QString box = boxAfter([&] { createSpace.btnCreateClick(); });
    EXPECT_TRUE(box.startsWith("Database Error") && box.contains("SQLite")) << box.toStdString();
    EXPECT_EQ(createSpace.modalResult(), ui::ModalResult::None);
    createSpace.close();

    // Alter: the catalogue's two subspaces of TS1, printed, and the statement refused the same way.
    std::vector<ui::report::Document> printed;
    ui::report::setPresenter([&](const ui::report::Document& document) { printed.push_back(document); });
    auto& alterSpace = shown<TfrmTSCreate>([](TfrmTSCreate& dialog) {
        dialog.setWindowTitle("Alter Tablespace");
        dialog.edtTSName->setText("TS1");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return alterSpace.lvSubspaces->count() == 2 && idle(); }, s_wait))
        << serverOutput();
    EXPECT_TRUE(alterSpace.AlterMode);
    QStringList cells{alterSpace.lvSubspaces->item(0)->Caption()};
    cells << alterSpace.lvSubspaces->item(0)->SubItems();
    EXPECT_EQ(cells.join('/'), "0/Table/SQLDATA/PRIMARY1/DATA/Moderate/Direct/Yes/200/30/(default)");
    alterSpace.btnPrintClick();
    ASSERT_EQ(printed.size(), 1u);
    const QStringList texts = ui::testing::textsOf(printed[0]);
    for (const char* expected : {"TS1 Subspaces", "#", "Type", "Group", "VSET", "FSET", "ATF", "VTF", "EDC", "Ext, MB",
                                 "Hold", "Hold Sp", "LOGFS", "2 Subspaces"})
        EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join('|').toStdString();
    EXPECT_TRUE(ui::testing::savePages(printed[0], "end-to-end-tablespace-subspaces"));
    box = boxAfter([&] { alterSpace.btnCreateClick(); });
    EXPECT_TRUE(box.startsWith("Database Error") && box.contains("SQLite")) << box.toStdString();
    EXPECT_EQ(alterSpace.modalResult(), ui::ModalResult::None);
    alterSpace.close();

    // Views. Alter: the view's text is read whole from its three rows, then the DROP is refused by SQLite (the
    // catalogue's views are rows, not views of its own): the error, the dialog open, nothing created.
    auto& alterView = shown<TfrmVuCreate>([](TfrmVuCreate& dialog) {
        dialog.setWindowTitle("Alter View");
        dialog.edtName->setText("EMP_NAMES");
        dialog.edtOwner->setText("SYSADM");
    });
    const QString whole = "SELECT EMPNO, NAME, SALARY, RATING, HIRED FROM SYSADM.EMPLOYEES WHERE SALARY > 1000 AND "
                          "RATING > 2.5 AND HIRED > '2020-01-01' AND NAME NOT LIKE 'TEMP%'";
    ASSERT_TRUE(QTest::qWaitFor([&] { return alterView.mmoQuery->toPlainText() == whole && idle(); }, s_wait))
        << alterView.mmoQuery->toPlainText().toStdString() << "\n"
        << serverOutput();
    alterView.mmoQuery->setPlainText(whole + " AND RATING < 5");
    box = boxAfter([&] { alterView.btnCreateClick(); });
    EXPECT_TRUE(box.startsWith("Database Error") && box.contains("no such view")) << box.toStdString();
    EXPECT_EQ(alterView.modalResult(), ui::ModalResult::None);
    EXPECT_TRUE(alterView.Hint.isEmpty());
    EXPECT_EQ(alterView.keptText(), whole.toStdString());
    alterView.close();

    // Create: the catalogue's tables to pick from; SYSADM's synonym STAFF refuses the name "staff";
    // a view of ADMIN's reaches SQLite, which knows no database of that name.
    auto& createView = shown<TfrmVuCreate>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return createView.lstTables->count() > 0 && idle(); }, s_wait)) << serverOutput();
    EXPECT_FALSE(createView.lstTables->findItems("SYSADM.EMPLOYEES", Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(createView.lstTables->findItems("SYSADM.DEPARTMENTS", Qt::MatchExactly).isEmpty());
    createView.lstTables->setCurrentItem(createView.lstTables->findItems("SYSADM.EMPLOYEES", Qt::MatchExactly).front());
    createView.lstDblClick(createView.lstTables);
    EXPECT_EQ(createView.mmoQuery->toPlainText(), "SELECT SYSADM.EMPLOYEES ");
    createView.pgParts->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return createView.lstColumns->count() == 8 && idle(); }, s_wait))
        << serverOutput();
    ui::testing::saveScreenshot(createView, "end-to-end-create-view-columns");
    createView.cbxOwner->setCurrentText("SYSADM");
    createView.edtName->setText("staff");
    EXPECT_TRUE(boxAfter([&] {
                    createView.btnCreateClick();
                }).startsWith("Duplicate name not allowed: the name chosen for the new view"));
    createView.cbxOwner->setCurrentText("ADMIN");
    createView.edtName->setText("RICH");
    createView.mmoQuery->setPlainText("SELECT * FROM SYSADM.EMPLOYEES WHERE SALARY > 5000");
    box = boxAfter([&] { createView.btnCreateClick(); });
    EXPECT_TRUE(box.startsWith("Database Error") && box.contains("ADMIN")) << box.toStdString();
    EXPECT_EQ(createView.modalResult(), ui::ModalResult::None);
    createView.close();
}

TEST_F(CatalogueDialogsEndToEnd, AssignWritesTheDefaultRowsAndCreateDatabaseRunsTheSitesScript)
{
    ASSERT_NE(connected(), nullptr);
    ASSERT_TRUE(defaultTablespaces("ADMIN").empty());

    // The database accounts: the catalogue holds privileges of accounts that are gone, and every listing says so.
    const QString orphans = boxAfter([&] { selectRow("DB Accounts", "ADMIN"); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(orphans.contains("'orphaned' database privilege records")) << orphans.toStdString();
    // ADMIN has no row: the first Assign inserts one, the second updates it; the browser lists the accounts again
    // with the new default.
    for (const char* tablespace : {"TS2", "TS1"}) {
        m_browser->lvGeneral->clearSelection();
        m_browser->lvGeneral->findCaption("ADMIN")->setSelected(true);
        QStringList offered;
        QString refusal;
        whenShown<TfrmTSAssign>(m_pollers.get(), [&, tablespace](TfrmTSAssign& dialog) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.cbxTSpc->count() > 0 && idle(); }, s_wait));
            offered = comboTexts(*dialog.cbxTSpc);
            const size_t shown = m_boxes.texts().size();
            m_boxes.answer(ui::ModalResult::Ok);
            dialog.btnOKClick(); // nothing chosen
            refusal = m_boxes.texts().size() > shown ? m_boxes.texts()[shown] : QString();
            dialog.cbxTSpc->setCurrentText(tablespace);
            m_boxes.answer(ui::ModalResult::Ok); // the listing afterwards
            dialog.btnOKClick();
        });
        runMenuItem("miTblSpace");
        EXPECT_EQ(offered, (QStringList{"TS1", "TS2"})); // SYSTEM and TEMP are never a default
        EXPECT_EQ(refusal, "Please select a tablespace.");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const ui::TListItem* row = m_browser->lvGeneral->findCaption("ADMIN");
                return m_boxes.pendingAnswers() == 0 && row && row->SubItems().size() == 5 &&
                       row->SubItems().back() == tablespace && idle();
            },
            s_wait))
            << serverOutput();
        EXPECT_EQ(defaultTablespaces("ADMIN"), std::vector<std::string>{tablespace});
    }

    // The tablespaces: the accounts, then PUBLIC, which gets a row of its own.
    ASSERT_NO_FATAL_FAILURE(selectRow("Tablespaces", "TS2"));
    QStringList offered;
    whenShown<TfrmTSAssign>(m_pollers.get(), [&](TfrmTSAssign& dialog) {
        offered = comboTexts(*dialog.cbxTSpc);
        ui::testing::saveScreenshot(dialog, "end-to-end-assign-tablespace");
        dialog.cbxTSpc->setCurrentText("PUBLIC");
        dialog.btnOKClick();
    });
    runMenuItem("miAssign");
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.back(), "PUBLIC");
    EXPECT_TRUE(offered.contains("ADMIN"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return defaultTablespaces("PUBLIC") == std::vector<std::string>{"TS2"}; }, s_wait));
    EXPECT_EQ(defaultTablespaces("ADMIN"), std::vector<std::string>{"TS1"});
    ASSERT_TRUE(waitIdle());

    // Create Database: the journaling box from this release on; the site's script adds the database, which the
    // browser then lists.
    bool journalShown = false;
    whenShown<TfrmDBCreate>(m_pollers.get(), [&](TfrmDBCreate& dialog) {
        journalShown = !dialog.chkJournal->isHidden() && dialog.chkJournal->isChecked();
        dialog.edtDBName->setFocus();
        QTest::keyClicks(dialog.edtDBName, "NEWDB");
        dialog.btnOKClick();
    });
    m_browser->CreateDatabase();
    EXPECT_TRUE(journalShown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return database("NEWDB") && idle(); }, s_wait)) << storageManagerLog();
    EXPECT_NE(storageManagerLog().find("RUN HELMGATE \\\"./syscreate -j NEWDB\\\""), std::string::npos)
        << storageManagerLog();

    // An existing name: the site's answer in its box.
    const size_t before = m_boxes.texts().size();
    whenShown<TfrmDBCreate>(m_pollers.get(), [&](TfrmDBCreate& dialog) {
        m_boxes.answer(ui::ModalResult::Ok);
        dialog.edtDBName->setFocus();
        QTest::keyClicks(dialog.edtDBName, "TESTDB");
        dialog.btnOKClick();
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() > before && idle(); }, s_wait));
        if (dialog.isVisible())
            dialog.btnCancel->click();
    });
    m_browser->CreateDatabase();
    EXPECT_EQ(nextBox(before), "A database with that name already exists.");
    EXPECT_TRUE(waitIdle());
}

TEST_F(CatalogueDialogsEndToEnd, TheCopyWizardTakesTheTargetsTablespacesAndTheSourcesNineIndexes)
{
    ASSERT_NE(connected({"ARKDB1", "TESTDB"}), nullptr);
    // TESTDB's ORDERS dropped on ARKDB1: ARKDB1's tablespaces (TEMP left out, TESTSPACE not among them, so none
    // chosen) and TESTDB's nine indexes.
    QStringList tablespaces, sources, names, refusals;
    QString target;
    int chosen = 0;
    whenShown<TfrmTblCopyWiz>(m_pollers.get(), [&](TfrmTblCopyWiz& wizard) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return wizard.grdIndexes->rowCount() == 9 && wizard.grdIndexes->item(8, 0) &&
                       !wizard.grdIndexes->item(8, 0)->text().isEmpty() && !wizard.indexTimer()->isActive() && idle();
            },
            s_wait))
            << serverOutput();
        target = wizard.edtDBName->text();
        tablespaces = comboTexts(*wizard.cbxTSpc);
        chosen = wizard.cbxTSpc->currentIndex();
        sources = gridColumn(*wizard.grdIndexes, 0);
        names = gridColumn(*wizard.grdIndexes, 1);
        wizard.edtName->setText("ORD_COPY");
        wizard.btnNextClick();
        wizard.grdIndexes->setCurrentCell(8, 2);
        ui::testing::saveScreenshot(wizard, "end-to-end-copy-table-indexes");
        wizard.grdIndexes->item(8, 1)->setText("ORD COPY9"); // pasted: a name the database could not take
        for (int box = 0; box < 2; ++box)
            m_boxes.answer(ui::ModalResult::Ok);
        const size_t before = m_boxes.texts().size();
        wizard.btnNextClick(); // no tablespace for the table yet
        wizard.cbxTSpc->setCurrentText("TS1");
        wizard.btnNextClick();
        for (size_t index = before; index < m_boxes.texts().size(); ++index)
            refusals << m_boxes.texts()[index];
        wizard.grdIndexes->item(8, 1)->setText("ORD_COPY9");
        wizard.btnNextClick();
    });
    // The browser then copies; SQLite cannot run the manager's CREATE TABLE, and the copy ends at its error.
    m_boxes.answer(ui::ModalResult::Ok);
    const size_t before = m_boxes.texts().size();
    m_browser->CopyTable(database("TESTDB"), database("ARKDB1"), "ORDERS", "SYSADM", "TESTSPACE");
    EXPECT_EQ(target, "ARKDB1");
    EXPECT_EQ(tablespaces, (QStringList{"SYSTEM", "TS1", "TS2"}));
    EXPECT_EQ(chosen, -1);
    ASSERT_EQ(sources.size(), 9);
    EXPECT_EQ(sources.front(), "ORD_IDX1");
    EXPECT_EQ(sources.back(), "ORD_IDX9");
    EXPECT_EQ(names, QStringList(9, "<new name>"));
    EXPECT_EQ(refusals, (QStringList{"Please select a tablespace for the new table.",
                                     "The new name of index ORD_IDX9 (row 9) must be 1 to 32 letters, digits or "
                                     "underscores."}));
    const QString box = nextBox(before + 2);
    EXPECT_TRUE(box.contains("SQLite")) << box.toStdString();
}

TEST_F(CatalogueDialogsEndToEnd, BelowRelease33CreateDatabaseHasNoJournalingAndAMissingRunnerIsNamed)
{
    ASSERT_NO_FATAL_FAILURE(
        start(StorageManager::Running,
              {{"NO_XML = NO", "NO_XML = NO\nNO_HELMGATE = YES"}, {"ARKELON_REL = \"3.3\"", "ARKELON_REL = \"3.2\""}},
              true, Catalogue::Sample));
    m_browser = signOn("admin", "admin1");
    ASSERT_NE(m_browser, nullptr);
    bool journalHidden = false;
    whenShown<TfrmDBCreate>(m_pollers.get(), [&](TfrmDBCreate& dialog) {
        journalHidden = dialog.chkJournal->isHidden();
        dialog.edtDBName->setFocus();
        QTest::keyClicks(dialog.edtDBName, "NEWDB");
        EXPECT_EQ(boxAfter([&] { dialog.btnOKClick(); }),
                  "The Arkelon system is missing the script \"HELMGATE\". Please ask Quorvane Customer Support to "
                  "install this file.");
        EXPECT_EQ(dialog.modalResult(), ui::ModalResult::None);
        dialog.btnCancel->click();
    });
    m_browser->CreateDatabase();
    EXPECT_TRUE(journalHidden);
    EXPECT_NE(storageManagerLog().find("RUN HELMGATE \\\"./syscreate NEWDB\\\""), std::string::npos)
        << storageManagerLog();
    EXPECT_EQ(database("NEWDB"), nullptr);
}

} // namespace
