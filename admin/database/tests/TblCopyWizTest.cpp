// The Copy Table Wizard: the target's tablespaces (TEMP left out, the source's pre-selected) and then, a second
// later, the source table's indexes on the source's connection (the browser's copy databases when it names them);
// the grid's six starting rows that the indexes fill and grow beyond, its empty rows left alone, and its drop-down
// over the tablespace cell; the pages; the checks of Next and Finish; IndexesWanted as the browser reads it.
#include "DatabaseDialogFixture.h"

#include "admin/database/TblCopyWiz.h"

#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

//! A source table with nine indexes (the grid's first six rows and three more).
std::string nineIndexes()
{
    // Single-digit numbers keep the names in the same order as text and as numbers; a tenth index
    // would sort between ORD_IDX1 and ORD_IDX2 and upset the checks on the first and last row.
    std::string lines = "table id=160 owner=SYSADM name=ORDERS tablespace=TS2\n"
                        "column name=ID type=INTEGER width=4\ncolumn name=PLACED type=DATE width=4\n";
    for (int index = 1; index <= 9; ++index)
        lines += "index id=" + std::to_string(360 + index) + " name=ORD_IDX" + std::to_string(index) +
                 " columns=ID,PLACED tablespace=TS2\n";
    return lines;
}

class TblCopyWiz : public DatabaseDialogs
{
protected:
    // Opens the dialog with the fields the browser would set. A source of 0 names no connection;
    // the last test shows the browser's copy nodes supplying it then.
    TfrmTblCopyWiz& opened(const std::string& table = "ORDERS", const std::string& tablespace = "TS2",
                           int32_t source = 0)
    {
        auto& dialog = shown<TfrmTblCopyWiz>([&](TfrmTblCopyWiz& d) {
            d.SrcTable = table;
            d.SrcOwner = "SYSADM";
            d.SrcTablespace = tablespace;
            d.SourceConnId = source;
            d.lblDesc->setText("Enter a name and tablespace assignment for the new table (which will be created "
                               "using the schema of the selected table):");
        });
        return dialog;
    }

    //! Waits until the grid shows that many source indexes (the rows after them are empty).
    bool indexesIn(TfrmTblCopyWiz& dialog, int indexes)
    {
        // Three things must hold: the timer has fired, the last expected row is filled and the row
        // after it is empty, so that too many indexes fail as well as too few. The row count is
        // compared first, and the cases 0 and "all rows" skip a cell that would not exist.
        return until([&] {
            const QTableWidget& grid = *dialog.grdIndexes;
            return !dialog.indexTimer()->isActive() && grid.rowCount() >= indexes &&
                   (indexes == 0 || !grid.item(indexes - 1, 0)->text().isEmpty()) &&
                   (indexes == grid.rowCount() || grid.item(indexes, 0)->text().isEmpty());
        });
    }

    // Calls text() on each cell without a test, so each row must have an item in that column; the
    // grid's empty rows have items with empty text.
    static QStringList column(const QTableWidget& grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid.rowCount(); ++row)
            texts << grid.item(row, column)->text();
        return texts;
    }
};

TEST_F(TblCopyWiz, NineIndexesGiveNineRowsFromTheSourcesConnection)
{
    connected("3.3", Priv::ALLPRIVILEGE, sampleWith(nineIndexes()));
    // The source connection is 7 while the target is 5, so the queries recorded in sent show which
    // of the two each one used.
    auto& dialog = opened("ORDERS", "TS2", 7);
    EXPECT_EQ(dialog.nbClone->currentIndex(), 0);
    EXPECT_EQ(dialog.edtDBName->text(), "ARKDB1");
    EXPECT_TRUE(dialog.edtDBName->isReadOnly());
    EXPECT_EQ(dialog.cbxOwner->currentText(), "ADMIN");
    EXPECT_FALSE(dialog.btnNext->isEnabled());
    EXPECT_FALSE(dialog.btnPrev->isEnabled());
    // The wait has to come before the look at sent, because the index query goes out only when the
    // timer fires, some time after the one for the tablespaces.
    ASSERT_TRUE(indexesIn(dialog, 9));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (SentQuery{"SELECT TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY TSNAME", 5}));
    EXPECT_EQ(sent[1], (SentQuery{"SELECT DISTINCT IDXNAME FROM SYSADM.SYSINDEXES WHERE TBL ='ORDERS' AND "
                                  "TBLOWNER='SYSADM' ORDER BY IDXNAME",
                                  7}));
    EXPECT_EQ(comboTexts(*dialog.cbxTSpc), (QStringList{"SYSTEM", "TS1", "TS2"}));
    EXPECT_EQ(dialog.cbxTSpc->currentText(), "TS2");
    EXPECT_EQ(comboTexts(*dialog.cbxIdxTSpace), comboTexts(*dialog.cbxTSpc));
    EXPECT_EQ(column(*dialog.grdIndexes, 0).front(), "ORD_IDX1");
    EXPECT_EQ(column(*dialog.grdIndexes, 0).back(), "ORD_IDX9");
    // Each index row starts with the placeholder as its new name and with the tablespace of the
    // source table.
    EXPECT_EQ(column(*dialog.grdIndexes, 1), QStringList(9, "<new name>"));
    EXPECT_EQ(column(*dialog.grdIndexes, 2), QStringList(9, "TS2"));
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    ui::testing::saveScreenshot(dialog, "copy-table-names");

    // The pages: Next waits for a key, then for a valid name.
    QTest::keyClicks(dialog.edtName, "ORD-COPY");
    EXPECT_EQ(dialog.edtName->text(), "ORDCOPY");
    EXPECT_TRUE(dialog.btnNext->isEnabled());
    dialog.edtName->setText("ORD COPY"); // pasted
    // The answer is given before the click because the message box appears inside it. The text was
    // set without key strokes, past the filter that dropped the hyphen above, so Next has to check
    // the name itself.
    m_boxes.answer(ModalResult::Ok);
    dialog.btnNextClick();
    EXPECT_EQ(m_boxes.texts().back(), "The Table Name must be 1 to 32 letters, digits or underscores.");
    EXPECT_EQ(dialog.nbClone->currentIndex(), 0);
    dialog.edtName->setText("ORD_COPY");
    dialog.btnNextClick();
    // One button serves both steps: on the second page its text is Finish, and the same handler
    // then completes the dialog instead of turning the page.
    EXPECT_EQ(dialog.nbClone->currentIndex(), 1);
    EXPECT_EQ(dialog.btnNext->text(), "Finish");
    EXPECT_TRUE(dialog.btnPrev->isEnabled());
    dialog.btnPrevClick();
    EXPECT_EQ(dialog.btnNext->text(), "Next >");
    EXPECT_FALSE(dialog.btnPrev->isEnabled());
    dialog.btnNextClick();

    // The tablespace cell: the drop-down over it, 2 pixels in; a choice goes into the cell.
    dialog.grdIndexes->setCurrentCell(1, 2);
    // The drop-down is moved by 2 pixels but keeps the cell's full width and height, so it reaches
    // 2 pixels beyond the cell on the right and at the bottom.
    const QRect rect = dialog.grdIndexes->visualItemRect(dialog.grdIndexes->item(1, 2));
    EXPECT_TRUE(dialog.cbxIdxTSpace->isVisible());
    EXPECT_EQ(dialog.cbxIdxTSpace->geometry(), QRect(rect.left() + 2, rect.top() + 2, rect.width(), rect.height()));
    EXPECT_EQ(dialog.cbxIdxTSpace->currentText(), "TS2");
    ui::testing::saveScreenshot(dialog, "copy-table-indexes");
    // The handler is called directly to play the user's choice. It writes to the current cell, so
    // the grid must still stand on row 1, column 2.
    dialog.cbxIdxTSpace->setCurrentText("TS1");
    dialog.cbxIdxTSpaceChange();
    EXPECT_EQ(dialog.grdIndexes->item(1, 2)->text(), "TS1");
    // Editing depends on the current column: the new name can be typed, the name of the source
    // index cannot. Leaving the tablespace column also hides the drop-down.
    dialog.grdIndexes->setCurrentCell(1, 1);
    EXPECT_FALSE(dialog.cbxIdxTSpace->isVisible());
    EXPECT_NE(dialog.grdIndexes->editTriggers(), QAbstractItemView::NoEditTriggers);
    dialog.grdIndexes->setCurrentCell(1, 0);
    EXPECT_EQ(dialog.grdIndexes->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Finish refuses a new index name the database could not take, naming the row.
    dialog.grdIndexes->item(1, 1)->setText("NEW IDX\"");
    // The message counts rows from 1, so the grid's row 1 is "row 2". The other rows still hold
    // "<new name>", which is no valid name either, but the placeholder is passed over and does not
    // stop Finish.
    m_boxes.answer(ModalResult::Ok);
    dialog.btnNextClick();
    EXPECT_EQ(m_boxes.texts().back(),
              "The new name of index ORD_IDX2 (row 2) must be 1 to 32 letters, digits or underscores.");
    // A refusal leaves the modal result at None, which keeps the dialog open for a correction.
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    dialog.grdIndexes->item(1, 1)->setText("ORD_COPY_IDX2");
    dialog.btnNextClick();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    // IndexesWanted is read after the close query, as it would be when the dialog really closes.
    bool canClose = true;
    dialog.FormCloseQuery(canClose);
    EXPECT_TRUE(dialog.IndexesWanted);
}

TEST_F(TblCopyWiz, NoNewIndexNameMeansNoIndexesWantedAndNoTablespaceIsRefused)
{
    connected("3.3", Priv::ALLPRIVILEGE, sampleWith(nineIndexes()));
    // The source's tablespace is not in the target, which has several: none selected.
    auto& dialog = opened("ORDERS", "ELSEWHERE");
    ASSERT_TRUE(indexesIn(dialog, 9));
    // With several tablespaces and no match nothing is chosen for the user. The missing choice
    // does not hold up Next on the first page; it is reported at Finish.
    EXPECT_EQ(dialog.cbxTSpc->currentIndex(), -1);
    dialog.edtName->setText("ORD_COPY");
    dialog.btnNextClick();
    // An emptied name and the untouched placeholder count alike: neither asks for the index to be
    // copied.
    dialog.grdIndexes->item(0, 1)->setText("");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnNextClick();
    EXPECT_EQ(m_boxes.texts().back(), "Please select a tablespace for the new table.");
    dialog.cbxTSpc->setCurrentText("TS1");
    dialog.btnNextClick();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    bool canClose = true;
    dialog.FormCloseQuery(canClose);
    // No row has a real new name, so no index is wanted, yet the table itself can still be copied.
    EXPECT_FALSE(dialog.IndexesWanted);
}

TEST_F(TblCopyWiz, OnlyTempInTheTargetClosesTheWizardAndOneTablespaceIsSelected)
{
    connected();
    for (const bool onlyTemp : {true, false}) {
        // Answers only the tablespace query and returns nullopt for others. The flag is captured
        // by value because the script is kept in the fixture beyond the end of a pass.
        script = [onlyTemp](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
            if (sql.find("SYSTBLSPACES") == std::string::npos)
                return std::nullopt;
            std::vector<std::string> values{"TEMP"};
            if (!onlyTemp)
                values.push_back("ONLYONE");
            return std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 1, {"TSNAME"}, values)};
        };
        // A box is expected only in the pass with TEMP alone, so only that pass gets an answer
        // ready.
        if (onlyTemp)
            m_boxes.answer(ModalResult::Ok);
        auto& dialog = opened("EMPLOYEES", "TS1");
        if (onlyTemp) {
            ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Cancel; }));
            EXPECT_EQ(m_boxes.texts().back(),
                      "You must create a tablespace in the target database before you can copy a table.");
            // A cancelled wizard must not ask for the indexes afterwards, so the timer has to be
            // off.
            EXPECT_FALSE(dialog.indexTimer()->isActive());
            dialog.close();
            continue;
        }
        // The source's TS1 is not in this target, but a single tablespace leaves no choice and is
        // selected anyway.
        EXPECT_EQ(comboTexts(*dialog.cbxTSpc), QStringList{"ONLYONE"});
        EXPECT_EQ(dialog.cbxTSpc->currentText(), "ONLYONE");
        // EMPLOYEES has two indexes; closing before the second stops the request.
        dialog.close();
        settle();
        EXPECT_FALSE(dialog.indexTimer()->isActive());
    }
}

TEST_F(TblCopyWiz, ATableWithoutIndexesSaysSo)
{
    connected();
    auto& dialog = opened("DEPARTMENTS", "SYSTEM");
    // The disabled grid is the sign that the reply has arrived. indexesIn with 0 would not do, as
    // it is satisfied once the timer stops while the first row is still empty.
    ASSERT_TRUE(until([&] { return !dialog.grdIndexes->isEnabled(); }));
    EXPECT_EQ(dialog.lblIndexes->text(), "The table being copied has no indexes.");
    EXPECT_EQ(dialog.grdIndexes->rowCount(), 6);
    EXPECT_EQ(column(*dialog.grdIndexes, 0), QStringList(6, ""));
}

TEST_F(TblCopyWiz, FewIndexesFillTheFirstOfSixRowsAndTheEmptyRowsCannotBeEdited)
{
    connected();
    auto& dialog = opened("EMPLOYEES", "TS1");
    // The reply for EMPLOYEES has three indexes, so rows 0 to 2 are filled and rows 3 to 5 stay
    // empty.
    ASSERT_TRUE(indexesIn(dialog, 3));
    QTableWidget& grid = *dialog.grdIndexes;
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(column(grid, 0), (QStringList{"EMP_HIRED_RANGE", "EMP_NAME_HIRED", "EMP_PK", "", "", ""}));
    EXPECT_EQ(column(grid, 1), (QStringList{"<new name>", "<new name>", "<new name>", "", "", ""}));
    EXPECT_EQ(column(grid, 2), (QStringList{"TS1", "TS1", "TS1", "", "", ""}));
    // The border between the two kinds of row: 2 is the last index and can be edited, 3 is the
    // first empty row and must refuse it in all three columns.
    EXPECT_TRUE(grid.item(2, 1)->flags() & Qt::ItemIsEditable);
    for (int column = 0; column < 3; ++column)
        EXPECT_FALSE(grid.item(3, column)->flags() & Qt::ItemIsEditable) << column;
    dialog.edtName->setText("EMP_COPY");
    dialog.btnNextClick();
    // The drop-down shows over an index's tablespace cell, not over an empty row's.
    grid.setCurrentCell(0, 2);
    EXPECT_TRUE(dialog.cbxIdxTSpace->isVisible());
    grid.setCurrentCell(4, 2);
    EXPECT_FALSE(dialog.cbxIdxTSpace->isVisible());
    // One real name is enough for IndexesWanted, although the other two indexes keep the
    // placeholder.
    grid.item(0, 1)->setText("EMP_COPY_RANGE");
    dialog.btnNextClick();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    bool canClose = true;
    dialog.FormCloseQuery(canClose);
    EXPECT_TRUE(dialog.IndexesWanted);
}

TEST_F(TblCopyWiz, TheBrowsersCopyDatabasesGiveTheTargetAndTheSourceConnection)
{
    connected();
    // A drag and drop from ARKDB1 (connection 5) onto TESTDB, connected as connection 8.
    ui::TTreeNode* testdb = browser->tvQNObjects->addChild(browser->tnDatabases, "TESTDB");
    // The node takes the information over with std::move, so the connection number has to be set
    // before that.
    auto info = std::make_unique<TDBInfo>(main, browser);
    info->ConnId = 8;
    testdb->setData(std::move(info));
    // Both nodes are set before the dialog opens, because the title of the target and the first
    // query already depend on them. The queries must then split: tablespaces from connection 8,
    // the target, and indexes from connection 5, the source.
    browser->tnCopySrcDB = browser->tnCurrDB;
    browser->tnCopyDestDB = testdb;
    auto& dialog = opened("EMPLOYEES", "TS1");
    ASSERT_TRUE(indexesIn(dialog, 3));
    EXPECT_EQ(dialog.edtDBName->text(), "TESTDB");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].connection, 8);
    EXPECT_EQ(sent[1].connection, 5);
    browser->tnCopySrcDB = browser->tnCopyDestDB = nullptr;
}

} // namespace
