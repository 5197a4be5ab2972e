// The Create Index dialog against the sample catalogue: tablespaces without TEMP, then the table's columns in
// catalogue order; choosing columns by double-click and by drops with the insertion rule and the limit of 16;
// Reset; the statements by type and in the deferred form; the database's answers and their mapped text.
#include "DatabaseDialogFixture.h"

#include "admin/database/Indexes.h"

#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Drives the Create Index dialog through its handlers and reads back its lists, buttons, message
// boxes and the SQL it sent. Opening the dialog already sends queries, so a test that checks what
// Create sends first empties the record with takeSQL(). Answers are awaited with settle(), and a
// test that needs other answers than the sample catalogue's assigns its own script. Replies to
// message boxes are queued on m_boxes before the action that raises them.
std::string wideTable()
{
    std::string lines = "table id=120 owner=ADMIN name=WIDE tablespace=TS1\n";
    // Eighteen columns are two more than an index may have. Numbers below 10 get a leading zero
    // (C01, C09, C10), so all names have the same length.
    for (int column = 1; column <= 18; ++column)
        lines +=
            "column name=C" + std::string(column < 10 ? "0" : "") + std::to_string(column) + " type=INTEGER width=4\n";
    return lines;
}

class Indexes : public DatabaseDialogs
{
protected:
    TfrmIndexes& open(const std::string& owner = "SYSADM", const std::string& table = "EMPLOYEES",
                      bool deferred = false)
    {
        // Owner and table are set in the callback because the column query sent on opening already
        // names them.
        return shown<TfrmIndexes>([&](TfrmIndexes& dialog) {
            dialog.IdxTblOwner = owner;
            dialog.IdxTable = table;
            dialog.Deferred = deferred;
        });
    }

    static QStringList texts(const QListWidget& list)
    {
        QStringList entries;
        for (int index = 0; index < list.count(); ++index)
            entries << list.item(index)->text();
        return entries;
    }

    // Selects the entry and calls the handler directly; no mouse event is involved. The ASSERT
    // leaves just this helper when the column is missing, so the calling test records a failure
    // but runs on.
    static void doubleClick(TfrmIndexes& dialog, const QString& column)
    {
        const auto found = dialog.lstAvail->findItems(column, Qt::MatchExactly);
        ASSERT_FALSE(found.empty()) << column.toStdString();
        dialog.lstAvail->setCurrentItem(found.front());
        dialog.lstAvailDblClick();
    }

    // Gives the row of the entry with exactly this text, or -1 when there is none.
    static int rowOf(const QListWidget& list, const QString& text)
    {
        const auto found = list.findItems(text, Qt::MatchExactly);
        return found.empty() ? -1 : list.row(found.front());
    }
};

TEST_F(Indexes, OpensWithTablespacesWithoutTEMPThenTheColumnsInCatalogueOrder)
{
    connected();
    auto& dialog = open();
    EXPECT_EQ(takeSQL(),
              (std::vector<std::string>{
                  "SELECT TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY TSNAME",
                  "SELECT COL FROM SYSADM.SYSCOLUMNS WHERE OWNER='SYSADM' AND TBL='EMPLOYEES' ORDER BY ID"}));
    EXPECT_EQ(dialog.cbxTSpace->count(), 3);
    EXPECT_EQ(dialog.cbxTSpace->currentText(), "SYSTEM");
    // The query above asks for all tablespaces without a condition, so TEMP is dropped by the
    // dialog while it fills the list.
    EXPECT_EQ(dialog.cbxTSpace->findText("TEMP"), -1);
    EXPECT_EQ(texts(*dialog.lstAvail),
              (QStringList{"EMPNO", "NAME", "SALARY", "RATING", "HIRED", "NOTES", "PHOTO", "MEMO"}));
    EXPECT_EQ(dialog.cbxType->currentText(), "Value");
    // Create depends on the assigned list, which is still empty here.
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    EXPECT_EQ(dialog.edtName->text(), "(case sensitive)");
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // Several rows to a piece read the same.
    perPiece = 3;
    // Reset reads the columns again. At three rows to a piece the eight names come as 3, 3 and 2,
    // and the list must hold each once and in the same order.
    dialog.btnResetClick();
    settle();
    EXPECT_EQ(texts(*dialog.lstAvail),
              (QStringList{"EMPNO", "NAME", "SALARY", "RATING", "HIRED", "NOTES", "PHOTO", "MEMO"}));
}

TEST_F(Indexes, SixteenColumnsAtMostByDoubleClickAndByDrop)
{
    connected("3.3", Priv::ALLPRIVILEGE, sampleWith(wideTable()));
    auto& dialog = open("ADMIN", "WIDE");
    ASSERT_EQ(dialog.lstAvail->count(), 18);
    for (int column = 0; column < 16; ++column) {
        // An assigned column leaves the available list and the next one moves up to row 0, so
        // sixteen passes take C01 to C16.
        dialog.lstAvail->setCurrentRow(0);
        dialog.lstAvailDblClick();
    }
    EXPECT_EQ(dialog.lstAssigned->count(), 16);
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    // Two answers for two refusals: one from the double-click on C17, one from the drop of C18.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    doubleClick(dialog, "C17");
    // The arguments are the source list, the row dragged, the target list and the row under the
    // point.
    dialog.lstDragDrop(dialog.lstAvail, rowOf(*dialog.lstAvail, "C18"), dialog.lstAssigned, 3);
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    for (const QString& text : m_boxes.texts())
        EXPECT_EQ(text, TfrmIndexes::kTooManyColumns);
    // A refused column stays where it was; nothing is removed from the available list before the
    // limit is checked or without being put back.
    EXPECT_EQ(texts(*dialog.lstAvail), (QStringList{"C17", "C18"}));
    EXPECT_EQ(dialog.lstAssigned->count(), 16);

    // Reordering inside the full list is no seventeenth column.
    dialog.lstDragDrop(dialog.lstAssigned, rowOf(*dialog.lstAssigned, "C16"), dialog.lstAssigned, 0);
    // C16 goes from row 15 to row 0. The limit concerns columns that come from the other list, so
    // a full list can still be reordered.
    EXPECT_EQ(dialog.lstAssigned->item(0)->text(), "C16");
    EXPECT_EQ(dialog.lstAssigned->count(), 16);

    // Back to the available list: appended there; Reset brings all back in catalogue order.
    dialog.lstDragDrop(dialog.lstAssigned, 0, dialog.lstAvail, 0);
    // C16 ends up last although the drop pointed at row 0: the row under the point does not count
    // in the available list.
    EXPECT_EQ(texts(*dialog.lstAvail), (QStringList{"C17", "C18", "C16"}));
    dialog.btnResetClick();
    settle();
    EXPECT_EQ(dialog.lstAssigned->count(), 0);
    EXPECT_EQ(dialog.lstAvail->count(), 18);
    EXPECT_EQ(dialog.lstAvail->item(0)->text(), "C01");
    EXPECT_EQ(dialog.lstAvail->item(17)->text(), "C18");
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
}

TEST_F(Indexes, DropsInsertBeforeTheEntryUnderThePointAndMovesStepOnce)
{
    connected();
    auto& dialog = open();
    for (const char* column : {"EMPNO", "NAME", "SALARY"})
        doubleClick(dialog, column);
    // From the available list: appended whatever is under the point.
    dialog.lstDragDrop(dialog.lstAvail, rowOf(*dialog.lstAvail, "HIRED"), dialog.lstAssigned, 0);
    EXPECT_EQ(texts(*dialog.lstAssigned), (QStringList{"EMPNO", "NAME", "SALARY", "HIRED"}));
    // Within the assigned list: before the entry under the point, above or below; below the last: appended.
    dialog.lstDragDrop(dialog.lstAssigned, 3, dialog.lstAssigned, 1);
    // HIRED is dragged from row 3 onto row 1, where NAME stood, and so lands directly before NAME.
    EXPECT_EQ(texts(*dialog.lstAssigned), (QStringList{"EMPNO", "HIRED", "NAME", "SALARY"}));
    dialog.lstDragDrop(dialog.lstAssigned, 0, dialog.lstAssigned, 3);
    // EMPNO is dragged from row 0 onto SALARY in row 3. Taking EMPNO out moves SALARY up to row 2,
    // so EMPNO must go in at row 2; inserting at row 3 would put it behind SALARY.
    EXPECT_EQ(texts(*dialog.lstAssigned), (QStringList{"HIRED", "NAME", "EMPNO", "SALARY"}));
    dialog.lstDragDrop(dialog.lstAssigned, 0, dialog.lstAssigned, -1);
    // Row -1 stands for a point below the last entry.
    EXPECT_EQ(texts(*dialog.lstAssigned), (QStringList{"NAME", "EMPNO", "SALARY", "HIRED"}));

    // The counter is a running total, so the test compares it with its value before the click.
    const uint64_t beeps = ui::beepCount();
    dialog.lstAssigned->setCurrentRow(0);
    dialog.lstAssignedMouseUp();
    // Up is enabled even for the first row. The click there beeps and leaves the order alone, as
    // the expected list after the following Down shows.
    EXPECT_TRUE(dialog.btnMoveUp->isEnabled());
    dialog.btnMoveClick(dialog.btnMoveUp);
    EXPECT_EQ(ui::beepCount(), beeps + 1);
    dialog.btnMoveClick(dialog.btnMoveDn);
    EXPECT_EQ(texts(*dialog.lstAssigned), (QStringList{"EMPNO", "NAME", "SALARY", "HIRED"}));
    // The selection follows the moved entry: NAME is now in row 1 and still current, so further
    // clicks would carry on with the same column.
    EXPECT_EQ(dialog.lstAssigned->currentRow(), 1);

    // All back by drops: Create is disabled once the assigned list is empty.
    while (dialog.lstAssigned->count() > 0)
        dialog.lstDragDrop(dialog.lstAssigned, 0, dialog.lstAvail, -1);
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    ui::testing::saveScreenshot(dialog, "create-index");
}

TEST_F(Indexes, CreateSendsTheStatementByTypeAndReadsTheAnswer)
{
    connected();
    auto& dialog = open();
    // Drops the two queries sent on opening, so that the next takeSQL() shows just what Create
    // sends.
    takeSQL();
    doubleClick(dialog, "NAME");
    doubleClick(dialog, "HIRED");
    dialog.cbxType->setCurrentText("Range");
    dialog.cbxTSpace->setCurrentText("TS2");

    // No name, and a pasted name with a quote: refused, nothing sent.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    // The name field still has the text it opened with, "(case sensitive)", and Create treats that
    // as no name.
    dialog.btnCreateClick();
    dialog.edtName->setText("IX\" ON \"X");
    dialog.btnCreateClick();
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<QString>{"Please enter an index name.",
                                    "The Index Name must be 1 to 32 letters, digits or underscores."}));
    settle();
    EXPECT_TRUE(takeSQL().empty());

    // SQLite cannot run the manager's DDL: the database error box; both buttons enabled again.
    dialog.edtName->setText("EMP_NH");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    // This must be read before settle(): Cancel is disabled while the statement waits for its
    // answer and enabled again once the answer is handled.
    EXPECT_FALSE(dialog.btnCancel->isEnabled());
    settle();
    EXPECT_EQ(takeSQL(),
              (std::vector<std::string>{
                  "CREATE RANGE INDEX \"EMP_NH\" ON \"SYSADM\".\"EMPLOYEES\"(\"NAME\", \"HIRED\") TABLESPACE "
                  "\"TS2\""}));
    EXPECT_TRUE(m_boxes.texts().back().startsWith("Database Error: -1")) << m_boxes.texts().back().toStdString();
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    EXPECT_TRUE(dialog.btnCancel->isEnabled());
    // A failed statement leaves the dialog open with its entries, so the user can change them and
    // try again.
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);

    // "not implemented yet" in the database's text gives its own text.
    script = [](const std::string&, uint16_t formId) {
        return std::optional(std::vector<Bytes>{
            databaseError(MT_QDREQUEST, formId, -9, "[QD] index on a loaded table not implemented yet")});
    };
    m_boxes.answer(ModalResult::Ok);
    // Name, columns and tablespace are kept from the failed try, so the second statement differs
    // from the first in the word HASH alone.
    dialog.cbxType->setCurrentText("Hash");
    dialog.btnCreateClick();
    settle();
    // The box shows this text in place of the database's own message.
    EXPECT_EQ(m_boxes.texts().back(), "Index creation failed: you may be trying to create an index for a table "
                                      "that's already had data loaded into it, which is not allowed.");
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "CREATE HASH INDEX \"EMP_NH\" ON \"SYSADM\".\"EMPLOYEES\"(\"NAME\", \"HIRED\") TABLESPACE "
                             "\"TS2\""}));
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    EXPECT_TRUE(dialog.btnCancel->isEnabled());

    // Success closes with Hint "Modified".
    script = [](const std::string&, uint16_t formId) {
        // A single piece without columns or rows is the answer to a statement that succeeds and
        // returns no data.
        return std::optional(std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 0, {}, {})});
    };
    // No box answer is queued this time, since an index that is not deferred closes the dialog
    // without a message.
    dialog.btnCreateClick();
    settle();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    EXPECT_EQ(dialog.Hint, "Modified");
}

TEST_F(Indexes, DeferredOnADataTableAndNoTablespace)
{
    connected("3.1");
    auto& dialog = open("SYSADM", "EMPLOYEES", true);
    takeSQL();
    doubleClick(dialog, "EMPNO");
    dialog.edtName->setText("EMP_NO");
    dialog.cbxTSpace->setCurrentText("TS1");
    script = [](const std::string&, uint16_t formId) {
        return std::optional(std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 0, {}, {})});
    };
    // Unlike the plain form, a deferred index brings up an information box on success, and that
    // box needs an answer before the dialog can close.
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    settle();
    // DEFERRED stands between the column list and the TABLESPACE clause.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "CREATE VALUE INDEX \"EMP_NO\" ON \"SYSADM\".\"EMPLOYEES\"(\"EMPNO\") DEFERRED TABLESPACE "
                             "\"TS1\""}));
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].kind, ui::MessageKind::Information);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Your new \"deferred\" index was created"));
    EXPECT_EQ(dialog.Hint, "Modified");

    // A database with only TEMP: an empty list, and Create says so instead of sending an empty tablespace.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        // Returning nullopt leaves a statement to the sample catalogue. Just the tablespace query
        // is replaced, which is why the eight columns still arrive below.
        if (sql.find("SYSTBLSPACES") == std::string::npos)
            return std::nullopt;
        return std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 1, {"TSNAME"}, {"TEMP"})};
    };
    auto& empty = open();
    EXPECT_EQ(empty.cbxTSpace->count(), 0);
    EXPECT_EQ(empty.lstAvail->count(), 8);
    takeSQL();
    doubleClick(empty, "EMPNO");
    empty.edtName->setText("EMP_NO");
    m_boxes.answer(ModalResult::Ok);
    empty.btnCreateClick();
    settle();
    EXPECT_EQ(m_boxes.texts().back(),
              "No tablespace is available for the new index. Please create a tablespace first.");
    // The refusal comes before anything is sent, even though name and column are both filled in.
    EXPECT_TRUE(takeSQL().empty());
}

} // namespace
