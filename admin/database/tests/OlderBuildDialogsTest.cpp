// Assign Tablespace, Create Database, Create View and the Copy Table Wizard in the older build (libreladmin.so):
// the older tablespace table, no journaling and the older note, the symbols and the unquoted insertion, and the
// wizard's check-box list of indexes.
#include "OlderDialogsFixture.h"
#include "SiteCommandAnswers.h"

#include "admin/database/DBCreate.h"
#include "admin/database/OlderTablespacePanel.h"
#include "admin/database/TSCreate.h"
#include "admin/database/TSAssign.h"
#include "admin/database/TblCopyWiz.h"
#include "admin/database/VuCreate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Drives several dialogs of the older build through their widgets and click handlers, and checks
// the texts shown, the SQL or site command sent and the modal result. Each test first signs on
// with olderConnected, then opens a dialog through shown, whose optional lambda presets its
// fields. Statements are read back with takeSQL, site commands from commandLines, and message
// boxes from m_boxes. The answer to a box and the script for a reply have to be in place before
// the click that leads to them.
class OlderBuildDialogs : public OlderDatabaseDialogs
{
};

TEST_F(OlderBuildDialogs, AssignReadsTheOlderTablespaceTable)
{
    olderConnected();
    auto& dialog = shown<TfrmTSAssign>([](TfrmTSAssign& d) { d.Mode = TfrmTSAssign::kAccountGiven; });
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"SELECT TSNAME FROM SYSADM.SYSQNSPACE ORDER BY TSNAME"}));
    EXPECT_EQ(comboTexts(*dialog.cbxTSpc), (QStringList{"TS1", "TS2"}));
}

TEST_F(OlderBuildDialogs, CreateDatabaseHasNoJournalingAndFailed0IsNoSuccess)
{
    olderConnected();
    // Each site command gets this one reply, whatever its text, so the command line itself is
    // checked separately below.
    commandScript = [](const std::string&, uint16_t formId) {
        return std::vector<Bytes>{commandReply(formId, "syscreate: Failed 0")};
    };
    auto& dialog = shown<TfrmDBCreate>();
    EXPECT_TRUE(dialog.chkJournal->isHidden());
    EXPECT_FALSE(dialog.lblOlderNote->isHidden());
    EXPECT_GT(dialog.edtDBName->maxLength(), 32);
    dialog.edtDBName->setFocus();
    // The name has 34 characters. With a limit of 32 the field would drop the final "40", and the
    // command line expected below would no longer match.
    QTest::keyClicks(dialog.edtDBName, "OLDER_DATABASE_WITH_A_LONG_NAME_40");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnOKClick();
    // The reply arrives through the event loop after the click has returned, so the test waits for
    // the box before it reads the text.
    ASSERT_TRUE(until([&] { return !m_boxes.texts().empty(); }));
    EXPECT_EQ(m_boxes.texts().back(), "syscreate: Failed 0");
    EXPECT_EQ(commandLines, (std::vector<std::string>{"RUN HELMGATE \"./syscreate OLDER_DATABASE_WITH_A_LONG_NAME_40\""}));
    // No result is set, so the dialog stays open after the failure and the user can try again.
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
}

TEST_F(OlderBuildDialogs, CreateViewOffersIntersectAndMinusAndInsertsEntriesUnchanged)
{
    olderConnected(sampleWith("table id=150 owner=ana name=sales tablespace=TS1\ncolumn name=ID type=INTEGER width=4"));
    auto& dialog = shown<TfrmVuCreate>();
    EXPECT_EQ(dialog.lstSymbols->findItems("INTERSECT", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(dialog.lstSymbols->findItems("MINUS", Qt::MatchExactly).size(), 1);
    const auto found = dialog.lstTables->findItems("ana.sales", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dialog.lstTables->setCurrentItem(found.front());
    dialog.lstDblClick(dialog.lstTables);
    // The entry goes in as listed, lower case and without quotes, followed by one blank that
    // separates it from whatever is inserted next.
    EXPECT_EQ(dialog.mmoQuery->toPlainText(), "SELECT ana.sales ");
}

TEST_F(OlderBuildDialogs, TheCopyWizardChecksIndexesAndRefusesOneWithoutANewName)
{
    olderConnected();
    auto& dialog = shown<TfrmTblCopyWiz>([](TfrmTblCopyWiz& d) {
        d.SrcTable = "EMPLOYEES";
        d.SrcOwner = "SYSADM";
        d.SrcTablespace = "TS1";
    });
    // The index rows arrive after the dialog is shown. The wait asks for at least two rows,
    // because rows 0 and 1 are both edited below, and for the timer to have stopped, so that no
    // later filling overwrites those edits.
    ASSERT_TRUE(until([&] { return dialog.grdIndexes->rowCount() > 1 && !dialog.indexTimer()->isActive(); }));
    EXPECT_EQ(dialog.grdIndexes->horizontalHeaderItem(0)->text(), "Using Index Definition");
    EXPECT_EQ(dialog.grdIndexes->horizontalHeaderItem(1)->text(), "New Index Name");
    EXPECT_TRUE(dialog.grdIndexes->isColumnHidden(2));
    EXPECT_EQ(dialog.lblIndexes->text(), "If desired, select indexes to be created for the new table and provide new "
                                         "names for them (index names must be unique within a database).");
    dialog.edtName->setText("EMP_COPY");
    dialog.btnNextClick();
    // Row 0 is checked while it has no new name of its own, which is the case the next click must
    // refuse.
    dialog.grdIndexes->item(0, 0)->setCheckState(Qt::Checked);
    m_boxes.answer(ModalResult::Ok);
    dialog.btnNextClick();
    EXPECT_EQ(m_boxes.texts().back(),
              "You selected an index for duplication but didn't provide a new name for it. Index names are unique "
              "across the database, so the original name can't be reused. You must provide a new index name or "
              "unselect the index.");
    // A name given to an unchecked row is not copied: the browser reads "<new name>" there.
    dialog.grdIndexes->item(0, 1)->setText("EMP_COPY_IDX");
    dialog.grdIndexes->item(1, 1)->setText("NOT_WANTED");
    dialog.btnNextClick();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    bool canClose = true;
    // The close query is called directly, and the wanted flag and the name cells are read after
    // it. Row 0 keeps its name because it is checked; row 1 is back at its placeholder.
    dialog.FormCloseQuery(canClose);
    EXPECT_TRUE(dialog.IndexesWanted);
    EXPECT_EQ(dialog.grdIndexes->item(0, 1)->text(), "EMP_COPY_IDX");
    EXPECT_EQ(dialog.grdIndexes->item(1, 1)->text(), "<new name>");
}

//! The choice made in a list, the entry added first when the browser's list did not hold it.
void choose(QComboBox* box, const QString& text)
{
    // On a combo box that is not editable, setCurrentText ignores a text missing from the list, so
    // the choice would silently stay as it was.
    if (box->findText(text) < 0)
        box->addItem(text);
    box->setCurrentText(text);
}

TEST_F(OlderBuildDialogs, TablespaceNamesStorageForEachObjectGroup)
{
    olderConnected();
    SiteCommandAnswers site;
    commandScript = site.answer();
    for (const bool alter : {false, true}) {
        // For the ALTER pass the name is there before the dialog is shown; for the CREATE pass it
        // is filled in afterwards. Naming TS1 beforehand is the only difference in how the two
        // passes open the dialog.
        auto& dialog = shown<TfrmTSCreate>([alter](TfrmTSCreate& d) {
            if (alter)
                d.edtTSName->setText("TS1");
        });
        EXPECT_TRUE(dialog.lvSubspaces->isHidden());
        EXPECT_TRUE(dialog.btnPrint->isHidden());
        EXPECT_FALSE(dialog.pnlOlderStorage->isHidden());
        EXPECT_TRUE(takeSQL().empty());
        if (!alter)
            dialog.edtTSName->setText("TS9");
        OlderTablespacePanel& panel = *dialog.pnlOlderStorage;
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreateClick();
        EXPECT_EQ(m_boxes.texts().back(), "At least one VSET selection is blank; please make a selection.");
        const char* fsets[] = {"DATA", "LOGFS", "BKFS"};
        for (size_t index = 0; index < 3; ++index) {
            // Groups 0, 1 and 2 become the TABLE, HASH and VALUE clauses in that order, so index 2
            // yields VALUE_VSET "BACKUP1" and VALUE_FSET "BKFS".
            choose(panel.groups[index].vset, index == 2 ? "BACKUP1" : "PRIMARY1");
            choose(panel.groups[index].fset, fsets[index]);
        }
        choose(panel.groups[0].vtf, "Direct");
        choose(panel.groups[2].atf, "Low");
        choose(panel.cbxGroup, "SQLDATA");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreateClick();
        ASSERT_TRUE(until([&] { return !sent.empty(); }));
        settle();
        // Direct in group 0 becomes TABLE_VTF DIRECT and Low in group 2 becomes VALUE_ATF 3.
        // CREATE leaves out the settings nobody chose, while ALTER writes them as DEFAULT or 0.
        // The group chosen appears in CREATE alone, and ALTER ends with EDC D instead.
        const std::string expected =
            alter ? "ALTER TABLESPACE \"TS1\" USING TABLE_VSET \"PRIMARY1\", TABLE_FSET \"DATA\", HASH_VSET "
                    "\"PRIMARY1\", HASH_FSET \"LOGFS\", VALUE_VSET \"BACKUP1\", VALUE_FSET \"BKFS\", TABLE_VTF DIRECT, "
                    "TABLE_ATF 0, HASH_VTF DEFAULT, HASH_ATF 0, VALUE_VTF DEFAULT, VALUE_ATF 3, EDC D"
                  : "CREATE TABLESPACE \"TS9\" USING TABLE_VSET \"PRIMARY1\", TABLE_FSET \"DATA\", HASH_VSET "
                    "\"PRIMARY1\", HASH_FSET \"LOGFS\", VALUE_VSET \"BACKUP1\", VALUE_FSET \"BKFS\", TABLE_VTF DIRECT, "
                    "VALUE_ATF 3, GROUP SQLDATA";
        EXPECT_EQ(takeSQL(), std::vector<std::string>{expected});
        EXPECT_EQ(dialog.modalResult(), ModalResult::None); // SQLite cannot run it: the error box
        dialog.close();
    }
}

} // namespace
