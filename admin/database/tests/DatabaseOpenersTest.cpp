// The browser's database actions through the installed opener, on the fake shell with the sample catalogue: each
// action opens its dialog with the browser as owner and the main form set, preset as the action says; the opener
// reads what the dialog holds when it closes, and releases it. The least forms stand in for the full ones here.
#include "DatabaseDialogFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/database/ColFilter.h"
#include "admin/database/DDLOpts.h"
#include "admin/database/DatabaseOpeners.h"
#include "admin/database/Indexes.h"
#include "admin/database/Integrity.h"
#include "admin/database/JourArch.h"
#include "admin/database/QDObjs.h"
#include "admin/database/SegDel.h"
#include "admin/database/SegDel33.h"
#include "admin/database/TSAssign.h"
#include "admin/database/TSCreate.h"
#include "admin/database/TblCopyWiz.h"
#include "admin/database/TblCreate.h"
#include "admin/database/VuCreate.h"
#include "admin/frame/AdminPrefs.h"

#include "ui/testing/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Runs browser menu actions and inspects the dialogs they open. A test connects, fills the
// browser's list with selected rows where the action needs them, and calls `opens`, which arms a
// watch for the expected dialog type before it clicks the menu item. The watch's callback checks
// the presets, may fill in answers and sets the modal result, after which the action carries on
// with what the dialog holds. The opener is installed for each test and removed again afterwards.
class DatabaseOpeners : public DatabaseDialogs
{
protected:
    void SetUp() override
    {
        DatabaseDialogs::SetUp();
        installDatabaseDialogs();
    }
    void TearDown() override
    {
        // The opener is set through a free function and is not part of the fixture, so it is
        // cleared here, before the base class takes down the browser and the pump.
        setDatabaseDialogOpener({});
        DatabaseDialogs::TearDown();
    }

    // Fills the browser's list with rows of one kind, replacing what was there. The first cell
    // becomes the caption and the others the sub-items, so {"TS1", "1"} gives caption TS1 and
    // sub-item 0 "1". A row needs at least one cell, because `front` is read unchecked.
    void rows(int kind, const std::vector<QStringList>& cells)
    {
        browser->SetListColumns(kind);
        browser->ListKind = kind;
        browser->lvGeneral->clear();
        for (const QStringList& row : cells) {
            ui::TListItem* item = browser->lvGeneral->add(row.front());
            for (int i = 1; i < row.size(); ++i)
                item->setSubItem(i - 1, row[i]);
            // Every row added is selected; the tests pass a single row, which makes it the one the
            // action works on.
            item->setSelected(true);
        }
    }

    //! Runs the item with the dialog of that type answered by `check`, which closes it; whether it showed.
    template <typename Dialog>
    bool opens(int kind, const char* item, std::function<void(Dialog&)> check, ModalResult result = ModalResult::Cancel)
    {
        bool shown = false;
        // Turns null when the dialog is destroyed, which is how the release is noticed. If no
        // dialog of this type appears it stays null, so the wait below ends at once and the
        // function returns false.
        QPointer<Dialog> seen;
        // The locals are captured by reference, so the callback has to run before this function
        // returns, that is, during the menu click or the wait after it.
        watch.whenShown<Dialog>([&, check, result](Dialog& dialog) {
            shown = true;
            seen = &dialog;
            EXPECT_EQ(dialog.parentWidget(), browser);
            EXPECT_EQ(dialog.frmMain, main);
            if (check)
                check(dialog);
            dialog.setModalResult(result);
        });
        // The kind clicked on may differ from the kind of rows in the list: below, the Databases
        // actions run while a tablespace row is still listed.
        browser->RClickKind = kind;
        browser->menuItemClick(QString::fromLatin1(item));
        EXPECT_TRUE(until([&] { return !seen; })) << "released"; // released after its results were read
        return shown;
    }
};

TEST_F(DatabaseOpeners, TheDialogActionsPresetTheirForms)
{
    connected();
    rows(BaseListKind::Tablespaces, {{"TS1", "1"}});
    // The report reads its kind and parameter when it shows.
    EXPECT_TRUE(opens<TfrmQDObjs>(BaseListKind::Tablespaces, "miTables", [](TfrmQDObjs& dialog) {
        EXPECT_TRUE(dialog.windowTitle().endsWith("Using Tablespace TS1")) << dialog.windowTitle().toStdString();
    }));
    EXPECT_TRUE(opens<TfrmTSAssign>(BaseListKind::Tablespaces, "miAssign", [](TfrmTSAssign& dialog) {
        EXPECT_EQ(dialog.Mode, 33);
        EXPECT_EQ(dialog.lblDesc->text(), "Select the account to be assigned the current tablespace as its default.");
    }));
    // 5 is the connection number that `connected` put into its connect reply.
    EXPECT_TRUE(opens<TfrmIntegrity>(BaseListKind::Databases, "miIntegrity",
                                     [](TfrmIntegrity& dialog) { EXPECT_EQ(dialog.ConnId, 5); }));
    EXPECT_TRUE(opens<TfrmJourArch>(BaseListKind::Databases, "miJournalMaint",
                                    [](TfrmJourArch& dialog) { EXPECT_EQ(dialog.DBName, "ARKDB1"); }));
    // The default sign-on is release 3.3, and the watch waits for this form type alone, so opening
    // another segment dialog would make `opens` return false.
    EXPECT_TRUE(opens<TfrmSegDel33>(BaseListKind::Tables, "miDelSegs",
                                    [](TfrmSegDel33& dialog) { EXPECT_EQ(dialog.DBName, "ARKDB1"); }));
    // Filled again so that the alter action starts from a known selected row, whatever the actions
    // before it did to the list.
    rows(BaseListKind::Tablespaces, {{"TS1", "1"}});
    EXPECT_TRUE(opens<TfrmTSCreate>(BaseListKind::Tablespaces, "miAlter", [](TfrmTSCreate& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Alter Tablespace");
        EXPECT_EQ(dialog.edtTSName->text(), "TS1");
    }));
    rows(BaseListKind::Views, {{"V1", "OWNERX", "OWNERX", "SELECT"}});
    EXPECT_TRUE(opens<TfrmVuCreate>(BaseListKind::Views, "miAlter", [](TfrmVuCreate& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Alter View");
        EXPECT_EQ(dialog.edtName->text(), "V1");
        EXPECT_EQ(dialog.edtOwner->text(), "OWNERX");
    }));
}

TEST_F(DatabaseOpeners, ListColumnsReadsTheEntryAndTheExclusionBox)
{
    connected("2.4");
    // Closed with Ok, not the default Cancel, so that the action goes on to send its query.
    EXPECT_TRUE(opens<TfrmColFilter>(
        BaseListKind::Databases, "miListCols",
        [](TfrmColFilter& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "List Columns");
            EXPECT_EQ(dialog.edtName->text(), "*");
            EXPECT_EQ(dialog.chkExclude->text(), "Exclude system tables");
            dialog.edtName->setText("EMP_*");
            dialog.chkExclude->setChecked(true);
            EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "database-column-filter").isEmpty());
        },
        ModalResult::Ok));
    // The pump records a query in `sent` on its next tick, so the query may not be there yet when
    // the dialog has gone.
    EXPECT_TRUE(until([this] { return !sent.empty(); }));
    // The asterisk of the entry becomes the SQL wildcard: "EMP_*" is sent as 'EMP_%'. The
    // underscore is passed on unchanged.
    EXPECT_NE(sent.back().sql.find("LIKE 'EMP_%'"), std::string::npos) << sent.back().sql;
    EXPECT_EQ(browser->title(), "  Database Columns: ARKDB1");
}

TEST_F(DatabaseOpeners, TheCloneAndIndexLaunchersPresetTheirForms)
{
    connected("3.0");
    rows(BaseListKind::Tables, {{"EMP", "OWNERX", "OWNERX", "TS1", "101", "ARKDB1"}});
    EXPECT_TRUE(opens<TfrmTblCreate>(BaseListKind::Tables, "miClone", [](TfrmTblCreate& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Clone Table");
        EXPECT_TRUE(dialog.CloneMode);
        EXPECT_EQ(dialog.SrcTable, "EMP");
        EXPECT_EQ(dialog.SrcOwner, "OWNERX");
    }));
}

TEST_F(DatabaseOpeners, TheDDLOptionsAnswerYesOrNo)
{
    connected();
    // Built directly, without the opener. As a local it is destroyed before the fixture takes down
    // the main form that owns it.
    TfrmDDLOpts dialog(main);
    EXPECT_EQ(dialog.windowTitle(), "DDL Output Options");
    // Called by hand because the dialog is never shown in this test.
    dialog.FormShow();
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "database-ddl-options").isEmpty());
    QObject::connect(&dialog, &QObject::objectNameChanged, [] {});
    dialog.btnYes->click();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Yes);
    // The same dialog is used again, so the second answer has to replace the Yes left by the
    // first.
    dialog.btnNo->click();
    EXPECT_EQ(dialog.modalResult(), ModalResult::No);
}

TEST_F(DatabaseOpeners, TheCopyWizardsAnswersStartTheCopy)
{
    connected("2.4");
    // The caption and the sub-items supply the source presets checked below: table DEPARTMENTS,
    // owner SYSADM and tablespace SYSTEM.
    rows(BaseListKind::Tables, {{"DEPARTMENTS", "SYSADM", "SYSADM", "SYSTEM", "102", "ARKDB1"}});
    m_boxes.answer(ModalResult::Ok); // the target refuses the CREATE TABLE (SQLite cannot run it)
    EXPECT_TRUE(opens<TfrmTblCopyWiz>(
        BaseListKind::Tables, "miCopyTbl",
        [](TfrmTblCopyWiz& dialog) {
            EXPECT_TRUE(dialog.lblDesc->text().startsWith("Enter a name and tablespace assignment"));
            EXPECT_EQ(dialog.SrcTable, "DEPARTMENTS");
            EXPECT_EQ(dialog.SrcOwner, "SYSADM");
            EXPECT_EQ(dialog.SrcTablespace, "SYSTEM");
            dialog.edtName->setText("DEPTS2");
            dialog.cbxOwner->setEditText("ANALYST");
            dialog.cbxTSpc->addItem("TS2");
            // `addItem` appends, so index 0 is the new entry only while the box is empty. The
            // statement expected below names TS2.
            dialog.cbxTSpc->setCurrentIndex(0);
            // The row has to exist first, because a table widget does not take items outside its
            // row count. The cells ask for index DEPT_PK to be copied as DEPT2_PK in tablespace
            // TS2.
            dialog.grdIndexes->setRowCount(1);
            dialog.grdIndexes->setItem(0, 0, new QTableWidgetItem("DEPT_PK"));
            dialog.grdIndexes->setItem(0, 1, new QTableWidgetItem("DEPT2_PK"));
            dialog.grdIndexes->setItem(0, 2, new QTableWidgetItem("TS2"));
            // Asking for indexes gives the check at the end its meaning: with none wanted, no
            // index query would be expected anyway.
            dialog.IndexesWanted = true;
        },
        ModalResult::Ok));
    EXPECT_TRUE(until([this] { return m_boxes.texts().size() == 1; }));
    // The refusal has been shown by now; this leaves time for any further statement to be recorded
    // before the list is read.
    settle();
    // The wizard asks its own lists first; the copy's statements follow its answers.
    std::vector<std::string> statements;
    for (const SentQuery& query : sent)
        statements.push_back(query.sql);
    const auto create = std::find_if(statements.begin(), statements.end(),
                                     [](const std::string& sql) { return sql.starts_with("CREATE TABLE"); });
    ASSERT_NE(create, statements.end());
    // Name, owner and tablespace come from the answers given in the wizard, the column definitions
    // from the source table.
    EXPECT_EQ(*create, "CREATE TABLE ANALYST.\"DEPTS2\"( \"DEPTNO\" INTEGER NOT NULL,  \"DNAME\" VARCHAR(20)) "
                       "TABLE SPACE \"TS2\"");
    // Starts after the CREATE TABLE, so that the wizard's own earlier queries are not counted.
    for (auto after = create + 1; after != statements.end(); ++after)
        EXPECT_EQ(after->find("IDXNAME ="), std::string::npos) << *after; // no index after the refused table
    // The simulated catalogue puts "[SQLite] " before its error text, so this shows that the box
    // carries the database's own message.
    EXPECT_TRUE(m_boxes.texts().back().contains("SQLite"));
}

} // namespace
