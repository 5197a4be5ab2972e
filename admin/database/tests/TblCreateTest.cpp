// The Create Table dialog against the sample catalogue: what opening offers by release, the column editor and its
// list, Create's checks with the name checks answered by the catalogue and the statement answered by SQLite's
// error, the bounded name check, clones with their LOB names by id, and the LOB storage options dialog.
#include "DatabaseDialogFixture.h"

#include "admin/database/StorOpts.h"
#include "admin/database/TblCreate.h"
#include "admin/frame/AdminPrefs.h"

#include "ui/Beep.h"
#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Drives the dialog through its members and handlers: add and addLob fill the editor and call
// btnAddClick, select marks a row, and cells and items read the lists back as texts. A test
// connects first, opens the dialog, and queues an answer in m_boxes before each step that raises a
// message box. It then compares the box texts with m_boxes.texts() and the statements sent with
// takeSQL(). Assigning script answers chosen statements by hand; a script that returns nullopt
// leaves a statement to the catalogue and SQLite.
class TblCreate : public DatabaseDialogs
{
protected:
    // Opening sends statements of its own. They are taken and dropped here, so a later takeSQL()
    // holds only what the test itself caused. The preset is handed on to shown, which is how the
    // clone test names its source table.
    TfrmTblCreate& open(const std::function<void(TfrmTblCreate&)>& preset = {})
    {
        auto& dialog = shown<TfrmTblCreate>(preset);
        takeSQL();
        return dialog;
    }

    //! Types a column into the editor and clicks Add.
    static void add(TfrmTblCreate& dialog, const QString& name, const QString& type, const QString& length = {},
                    bool nullOK = true, const QString& dflt = {})
    {
        dialog.edtColName->setText(name);
        dialog.cbxColType->setCurrentText(type);
        // The handlers are called directly, in the order a user would work: type, length, Null OK,
        // default. A length or default typed before the type was chosen would not show how the
        // editor behaves in use.
        dialog.cbxColTypeChange();
        // An empty length is not written at all, so the dialog supplies its own: an INTEGER added
        // this way is listed with length 4.
        if (!length.isEmpty())
            dialog.edtColLength->setText(length);
        dialog.chkColNullOK->setChecked(nullOK);
        dialog.chkColNullOKClick();
        if (!dflt.isEmpty())
            dialog.edtColDefault->setText(dflt);
        dialog.btnAddClick();
    }

    // Sets the three LOB texts directly, where a user would go through the storage options dialog.
    // They must have the form that dialog gives back, such as "100KB", "Inline: 32KB" and "In TS:
    // TS2", because Create turns them into clauses of the statement.
    static void addLob(TfrmTblCreate& dialog, const QString& name, const QString& type, const std::string& size,
                       const std::string& strategy, const std::string& storage)
    {
        dialog.edtColName->setText(name);
        dialog.cbxColType->setCurrentText(type);
        dialog.cbxColTypeChange();
        dialog.LOBSize = size;
        dialog.LOBStrategy = strategy;
        dialog.LOBStorage = storage;
        dialog.chkColNullOK->setChecked(true);
        dialog.btnAddClick();
    }

    static QStringList cells(const TfrmTblCreate& dialog, int index) { return rowCells(*dialog.lvDDL, index); }

    static QStringList items(const QComboBox& box) { return comboTexts(box); }

    // The old selection is cleared first, so exactly one row is selected when lvDDLClick runs; the
    // tests check the state of the buttons after it.
    static void select(TfrmTblCreate& dialog, int index)
    {
        dialog.lvDDL->clearSelection();
        dialog.lvDDL->item(index)->setSelected(true);
        dialog.lvDDLClick();
    }

    // An answer with no columns and no rows, addressed by form id to the form that asked: success
    // for a statement that has no result set.
    static Bytes done(uint16_t formId) { return sqlResult(formId, SEQ_ONLY, 0, {}, {}); }
};

// Release 3.3 offers 15 types and 7 list columns. Release 2.9 has two fewer of each, 13 and 5,
// with CLOB among the missing types.
TEST_F(TblCreate, OpeningOffersTypesOwnersAndTablespacesByRelease)
{
    connected("3.3");
    auto& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), "Create Table");
    EXPECT_EQ(dialog.cbxColType->count(), 15);
    EXPECT_EQ(dialog.cbxColType->itemText(13), "BLOB");
    EXPECT_EQ(dialog.lvDDL->columnCount(), 7);
    EXPECT_EQ(dialog.lvDDL->column(5).caption, "LOB Strategy");
    EXPECT_EQ(dialog.lvDDL->column(6).width, 150);
    // The accounts holding ALLPRIVILEGE, SQLADMIN or SQLEXECUTE, and SYSADM; the signed-on one selected, and the
    // list enabled (the DBA check on a change decides).
    EXPECT_EQ(items(*dialog.cbxOwner), (QStringList{"ADMIN", "SQLBK", "SYSADM"}));
    EXPECT_EQ(dialog.cbxOwner->currentText(), "ADMIN");
    EXPECT_TRUE(dialog.cbxOwner->isEnabled());
    EXPECT_EQ(items(*dialog.cbxTSpace), (QStringList{"SYSTEM", "TS1", "TS2"}));
    // The prompt text stands in the name field until something is typed. The checks treat it as no
    // entry, so it can never become a table or column name.
    EXPECT_EQ(dialog.edtTblName->text(), "(case sensitive)");
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    // The closing button reads "Cancel" as long as no statement has been tried; after a failed
    // Create it reads "Done".
    EXPECT_EQ(dialog.btnOK->text(), "Cancel");

    // The second connection needs a dialog of its own, because the type list and the columns are
    // compared as they stand after opening.
    connected("2.9");
    auto& older = open();
    EXPECT_EQ(older.cbxColType->count(), 13);
    EXPECT_EQ(older.cbxColType->findText("CLOB"), -1);
    EXPECT_EQ(older.lvDDL->columnCount(), 5);
}

// The steps build on each other. The rows are first ID, NAME, AMT, PIC; after the move they are
// ID, NAME, PIC, AMT, and the later row indexes count on that order.
TEST_F(TblCreate, TheEditorAddsEditsMovesAndDeletesRows)
{
    connected();
    auto& dialog = open();
    // One answer for each of the three refused adds below, queued together and used in turn.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
    add(dialog, "(case sensitive)", "INTEGER");
    // One past the limit of 32705. The same column with exactly 32705 is accepted further down, so
    // both sides of the bound are covered.
    add(dialog, "NAME", "VARCHAR", "32706");
    // Precision without scale is refused; "10,2" passes later.
    add(dialog, "AMT", "NUMERIC", "10");
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<QString>{"There is no Column Name entry.",
                                    "The column length specified exceeds the maximum allowed (32705) for the selected "
                                    "data type.",
                                    "The length value for NUMERIC type columns must specify precision and scale, in "
                                    "the format: <precision>,<scale>"}));
    // A refused add leaves no row behind, and without a row there is nothing to create, so Create
    // stays disabled.
    EXPECT_EQ(dialog.lvDDL->count(), 0);
    EXPECT_FALSE(dialog.btnCreate->isEnabled());

    add(dialog, "ID", "INTEGER", {}, false);
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    // After an accepted add the editor is ready for the next column: the prompt is back and no
    // type is selected, which the combo box reports as index -1.
    EXPECT_EQ(dialog.edtColName->text(), "(case sensitive)");
    EXPECT_EQ(dialog.cbxColType->currentIndex(), -1);
    add(dialog, "NAME", "VARCHAR", "32705");
    add(dialog, "AMT", "NUMERIC", "10,2", false, "0");
    addLob(dialog, "PIC", "BLOB", "100KB", "Inline: 32KB", "In TS: TS2");
    // The cells are name, type, length, Null OK, default, LOB strategy and LOB storage. The last
    // two stay empty for a column that is no LOB.
    EXPECT_EQ(cells(dialog, 0), (QStringList{"ID", "INTEGER", "4", "No", "", "", ""}));
    EXPECT_EQ(cells(dialog, 2), (QStringList{"AMT", "NUMERIC", "10,2", "No", "0", "", ""}));
    EXPECT_EQ(cells(dialog, 3), (QStringList{"PIC", "BLOB", "100KB", "Yes", "", "Inline: 32KB", "In TS: TS2"}));
    // A duplicate.
    m_boxes.answer(ModalResult::Ok);
    // Only the type differs from the existing ID column, which shows that the name alone decides
    // what counts as a duplicate.
    add(dialog, "ID", "SMALLINT");
    EXPECT_TRUE(m_boxes.texts().back().startsWith("A column named ID already exists; no duplicates are allowed."));

    // Moving a LOB column up carries its LOB texts; at the top a beep only.
    select(dialog, 3);
    EXPECT_TRUE(dialog.btnMoveUp->isEnabled());
    // The handler serves more than one button, so the button is passed in to give the direction.
    // PIC goes from row 3 to row 2 and AMT takes its place.
    dialog.btnMoveClick(dialog.btnMoveUp);
    EXPECT_EQ(cells(dialog, 2), (QStringList{"PIC", "BLOB", "100KB", "Yes", "", "Inline: 32KB", "In TS: TS2"}));
    EXPECT_EQ(cells(dialog, 3)[0], "AMT");
    // The beep count runs on from earlier steps, so the difference is compared and not the total.
    const uint64_t beeps = ui::beepCount();
    select(dialog, 0);
    dialog.btnMoveClick(dialog.btnMoveUp);
    EXPECT_EQ(ui::beepCount(), beeps + 1);
    EXPECT_EQ(cells(dialog, 0)[0], "ID");

    // Edit loads a row (a default unchecks Null OK), Replace writes it back.
    select(dialog, 3);
    dialog.btnEditClick();
    EXPECT_TRUE(dialog.EditMode);
    EXPECT_EQ(dialog.edtColName->text(), "AMT");
    EXPECT_EQ(dialog.edtColLength->text(), "10,2");
    EXPECT_EQ(dialog.edtColDefault->text(), "0");
    // AMT has the default 0, and a column with a default may not have Null OK changed, so the box
    // is disabled as well as unchecked.
    EXPECT_FALSE(dialog.chkColNullOK->isEnabled());
    EXPECT_TRUE(dialog.btnReplace->isEnabled());
    dialog.edtColLength->setText("12,4");
    // Replace writes to the row being edited and does not append: AMT is still row 3, now with
    // length 12,4.
    dialog.btnReplaceClick();
    EXPECT_EQ(cells(dialog, 3), (QStringList{"AMT", "NUMERIC", "12,4", "No", "0", "", ""}));

    // Delete selects the row that took its place; the last row gone disables the list's buttons.
    select(dialog, 1);
    // Row 1 is NAME. With it gone PIC moves from row 2 to row 1, and that row is selected.
    dialog.btnDeleteClick();
    EXPECT_EQ(dialog.lvDDL->selected()->Caption(), "PIC");
    // Row 0 is selected anew in each round, so the loop does not depend on which row a delete
    // leaves selected.
    while (dialog.lvDDL->count() > 0) {
        select(dialog, 0);
        dialog.btnDeleteClick();
    }
    EXPECT_FALSE(dialog.btnEdit->isEnabled());
    EXPECT_FALSE(dialog.btnDelete->isEnabled());
}

// The refusals run first, in one dialog, and each must leave Create enabled for the next try. Then
// a free name goes through to the statement, once failing and once succeeding.
TEST_F(TblCreate, CreateChecksNamesInTheCatalogueThenSendsTheStatement)
{
    connected();
    auto& dialog = open();
    add(dialog, "ID", "INTEGER", {}, false);
    addLob(dialog, "DOC", "CLOB", "2GB", "Inline: 32KB", "In TS: TS2");

    // What is typed, the owner chosen, and the exact text of the box expected.
    struct Case
    {
        QString name;
        QString owner;
        QString box;
    };
    // The cases follow the order of the checks. The first three are decided by the text of the
    // name alone and send nothing. EMPLOYEES and STAFF pass those checks and are refused only by
    // what the catalogue holds.
    const std::vector<Case> refused{
        {"(case sensitive)", "ADMIN", "You must enter a table name."},
        {"SYSX", "ADMIN",
         "You cannot create a table whose name begins with \"SYS\". Please enter a different table name."},
        {"T\" (X INTEGER) --", "ADMIN", "The Table Name must be 1 to 32 letters, digits or underscores."},
        // Found in the catalogue: SYSADM's table, then SYSADM's synonym.
        {"EMPLOYEES", "SYSADM",
         "Duplicate name not allowed: the name chosen for the new table is the same as an existing table or view name "
         "owned by this account. These names must be unique across the database for this owner. Please choose "
         "another name for the new table."},
        {"STAFF", "SYSADM",
         "Duplicate name not allowed: the name chosen for the new table is the same as an existing synonym name owned "
         "by this account. These names must be unique across the database for this owner. Please choose another name "
         "for the new table."},
    };
    for (const Case& c : refused) {
        dialog.edtTblName->setText(c.name);
        dialog.cbxOwner->setCurrentText(c.owner);
        // The answer must be queued before the click: the catalogue is asked and the box is shown
        // before btnCreateClick returns.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreateClick();
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), c.box) << c.name.toStdString();
        EXPECT_TRUE(dialog.btnCreate->isEnabled()) << c.name.toStdString();
    }
    settle();
    // EMPLOYEES is found among the tables, so the synonyms are not asked for. STAFF is no table,
    // so a second statement looks for a synonym: three statements for five refusals.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT TBL FROM SYSADM.SYSTABLES WHERE TBL='EMPLOYEES' AND OWNER='SYSADM'",
                             "SELECT TBL FROM SYSADM.SYSTABLES WHERE TBL='STAFF' AND OWNER='SYSADM'",
                             "SELECT SNAME FROM SYSADM.SYSSYNONYMS WHERE SNAME='STAFF' AND SOWNER='SYSADM'"}));

    // MySYS is free: both checks, then the statement, which SQLite cannot run: its text in the box, "Done" on the
    // Cancel button, Create disabled until Add.
    dialog.edtTblName->setText("MySYS");
    // The last refused case left SYSADM as the owner, so it is set back before the free name is
    // tried.
    dialog.cbxOwner->setCurrentText("ADMIN");
    dialog.cbxTSpace->setCurrentText("SYSTEM");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    settle();
    const std::vector<std::string> sql = takeSQL();
    // The table check, the synonym check and the CREATE TABLE statement.
    ASSERT_EQ(sql.size(), 3u);
    // The listed texts are translated on the way: 2GB becomes CLOB(2G) and "Inline: 32KB" becomes
    // INLINE(32K). INTEGER is written without its listed length of 4, and a column that allows
    // nulls gets no clause for it.
    EXPECT_EQ(sql[2], "CREATE TABLE \"ADMIN\".\"MySYS\" ( \"ID\" INTEGER NOT NULL, \"DOC\" CLOB(2G) INLINE(32K) "
                      "TABLESPACE \"TS2\") TABLESPACE \"SYSTEM\" STORAGE_MANAGER 'DICT'");
    EXPECT_TRUE(m_boxes.texts().back().startsWith("Database Error: -1")) << m_boxes.texts().back().toStdString();
    EXPECT_TRUE(m_boxes.texts().back().contains("SQLite"));
    EXPECT_EQ(dialog.btnOK->text(), "Done");
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    // No modal result is set after a failure, so the dialog stays open with its rows and the user
    // can change them and try again.
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    add(dialog, "NAME", "VARCHAR", "40");
    EXPECT_TRUE(dialog.btnCreate->isEnabled());

    // A successful answer closes the dialog with OK.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        // Only CREATE is answered here. The two name checks still go to the catalogue, so the
        // whole path runs again with nothing but the last answer changed.
        if (sql.rfind("CREATE", 0) != 0)
            return std::nullopt;
        return std::vector<Bytes>{done(formId)};
    };
    dialog.btnCreateClick();
    settle();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
}

// Covers three ways a quote can arrive: typed into Add, written into a row by Replace, and held in
// an owner name. The first two are refused, the third is escaped.
TEST_F(TblCreate, QuotesInNamesStayInsideTheirQuotes)
{
    connected();
    auto& dialog = open();
    // A pasted column name or default with a quote is refused on Add.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    add(dialog, "A\"B", "INTEGER");
    // The column name is valid here, so the box can only come from the default value.
    add(dialog, "A", "INTEGER", {}, false, "1' OR '1");
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<QString>{"The Column Name must be 1 to 32 letters, digits or underscores.",
                                    "The Default Value must be at most 32 characters without quote characters."}));
    EXPECT_EQ(dialog.lvDDL->count(), 0);
    // Replace writes without Add's checks; Create checks every row before it sends anything.
    add(dialog, "A", "INTEGER");
    select(dialog, 0);
    dialog.btnEditClick();
    // The quote would end the quoted identifier early if this text reached the statement as it
    // stands.
    dialog.edtColName->setText("A\" INTEGER) --");
    dialog.btnReplaceClick();
    dialog.edtTblName->setText("T1");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    EXPECT_EQ(m_boxes.texts().back(), "The Column Name must be 1 to 32 letters, digits or underscores.");
    settle();
    // Not even the name checks were sent, so the rows are checked before the catalogue is asked.
    EXPECT_TRUE(takeSQL().empty());

    // An owner name with quotes, as a catalogue may hold it, reaches the server doubled.
    select(dialog, 0);
    // The row is repaired by the same Edit and Replace that spoiled it, which leaves the owner as
    // the only name with quotes.
    dialog.btnEditClick();
    dialog.edtColName->setText("A");
    dialog.btnReplaceClick();
    // The name is added to the list first so that it can be selected by its text.
    dialog.cbxOwner->addItem("O'X\"");
    dialog.cbxOwner->setCurrentText("O'X\"");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    settle();
    const std::vector<std::string> sql = takeSQL();
    ASSERT_EQ(sql.size(), 3u);
    // Each kind of quoting doubles its own quote character only. O'X" becomes 'O''X"' as a string
    // value here, and "O'X""" as an identifier in the statement below.
    EXPECT_EQ(sql[0], "SELECT TBL FROM SYSADM.SYSTABLES WHERE TBL='T1' AND OWNER='O''X\"'");
    EXPECT_EQ(sql[2], "CREATE TABLE \"O'X\"\"\".\"T1\" ( \"A\" INTEGER) TABLESPACE \"SYSTEM\" STORAGE_MANAGER 'DICT'");
}

// The wait for the catalogue is bounded by AdminPrefs.TimeOutSecs. When it runs out, Create ends
// with a box and sends no statement.
TEST_F(TblCreate, ANameCheckWithoutAnswerEndsAtItsBound)
{
    connected();
    // AdminPrefs is shared by the tests, so the destructor puts 60 seconds back however this test
    // ends. One second keeps the wait short.
    struct Bound
    {
        Bound() { AdminPrefs.TimeOutSecs = 1; }
        ~Bound() { AdminPrefs.TimeOutSecs = 60; }
    } bound;
    auto& dialog = open();
    add(dialog, "ID", "INTEGER");
    dialog.edtTblName->setText("T1");
    // An empty list and nullopt mean different things: the empty list takes the statement and
    // gives no reply, nullopt passes it on to the usual answer.
    script = [](const std::string& sql, uint16_t) -> std::optional<std::vector<Bytes>> {
        if (sql.find("SYSTABLES") != std::string::npos)
            return std::vector<Bytes>{}; // never answered
        return std::nullopt;
    };
    bool disabledDuringWait = true;
    m_boxes.answer(ModalResult::Ok);
    // btnCreateClick does not return until the wait is over, so the button is looked at from a
    // zero timer, which fires in the event loop that runs during the wait.
    QTimer::singleShot(0, &dialog, [&] { disabledDuringWait = !dialog.btnCreate->isEnabled(); });
    dialog.btnCreateClick();
    EXPECT_TRUE(disabledDuringWait);
    EXPECT_EQ(m_boxes.texts().back(), TfrmTblCreate::kNameCheckTimedOut);
    // The timeout leaves the dialog usable: Create is enabled again and the user can retry.
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    settle();
    EXPECT_EQ(takeSQL().size(), 1u); // the check only; nothing else sent
}

// CLERK holds SQLEXECUTE but not DBA. Choosing another owner is refused as soon as the list
// changes, before any Create, and the signed-on account is selected again.
TEST_F(TblCreate, OwnerChangeNeedsDBA)
{
    connected("3.3", Priv::SQLEXECUTE, sampleCatalogueText(), "CLERK");
    auto& dialog = open();
    const uint64_t beeps = ui::beepCount();
    m_boxes.answer(ModalResult::Ok);
    dialog.cbxOwner->setCurrentText("SYSADM");
    // Called directly after the text is set, as in add.
    dialog.cbxOwnerChange();
    EXPECT_EQ(m_boxes.texts().back(),
              "Your account does not have the DBA privilege required to create a table for a different owner.");
    EXPECT_GT(ui::beepCount(), beeps);
    EXPECT_EQ(dialog.cbxOwner->currentText(), "CLERK");
}

// Two cases that both leave nothing to choose. A catalogue with only TEMP gives an empty list and
// no box; a catalogue with no tablespace at all gives a box and cancels the dialog.
TEST_F(TblCreate, TablespaceListsOfOnlyTEMPAndOfNone)
{
    connected();
    script = [](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        // Only the tablespace statement is replaced; the others that opening sends are answered as
        // usual.
        if (sql.find("SYSTBLSPACES") == std::string::npos)
            return std::nullopt;
        return std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 1, {"TSNAME"}, {"TEMP"})};
    };
    auto& onlyTemp = open();
    EXPECT_EQ(onlyTemp.cbxTSpace->count(), 0);
    EXPECT_EQ(onlyTemp.modalResult(), ModalResult::None);
    EXPECT_TRUE(m_boxes.texts().empty());

    script = [](const std::string&, uint16_t formId) {
        return std::optional(std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 0, {}, {})});
    };
    // The box comes up while the dialog opens, so its answer has to be queued before open.
    m_boxes.answer(ModalResult::Ok);
    auto& none = open();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "No tablespaces exist for this database. You must create a tablespace before you "
                                  "can create a table. Please retry this procedure after creating a tablespace.");
    // The dialog has cancelled itself by the time it is shown, with no click on a button.
    EXPECT_EQ(none.modalResult(), ModalResult::Cancel);
}

// The catalogue's types are shown under the names the dialog offers: DOUBLE as FLOAT, and DECIMAL
// of width 12 and scale 2 as NUMERIC 12,2. A column without null=N is listed as Yes.
TEST_F(TblCreate, CloneReadsTheSourceColumnsWithTheirLOBNamesById)
{
    connected("3.3", Priv::ALLPRIVILEGE,
              sampleWith("table id=130 owner=ADMIN name=DOCS tablespace=TS1\n"
                         "column name=TITLE type=VARCHAR width=1000 null=N\n"
                         "column name=SCORE type=DOUBLE width=8\n"
                         "column name=PRICE type=DECIMAL width=12 scale=2 default=0\n"
                         "column name=BODY type=CLOB width=1048576 inline=2000 lob_tablespace=TS2\n"
                         "column name=SCAN type=BLOB width=4096 store_with=BODY\n"));
    perPiece = 2;
    // The source is set in the preset so that it is known when opening reads the columns; set
    // after open returns, it would be too late.
    auto& dialog = open([](TfrmTblCreate& clone) {
        clone.CloneMode = true;
        clone.SrcOwner = "ADMIN";
        clone.SrcTable = "DOCS";
    });
    EXPECT_EQ(dialog.windowTitle(), "Clone Table");
    ASSERT_EQ(dialog.lvDDL->count(), 5);
    EXPECT_EQ(cells(dialog, 0), (QStringList{"TITLE", "VARCHAR", "1000", "No", "", "", ""}));
    EXPECT_EQ(cells(dialog, 1), (QStringList{"SCORE", "FLOAT", "8", "Yes", "", "", ""}));
    EXPECT_EQ(cells(dialog, 2), (QStringList{"PRICE", "NUMERIC", "12,2", "Yes", "0", "", ""}));
    // TS2 has the id after the catalogue's gap; by position it would name another tablespace.
    EXPECT_EQ(cells(dialog, 3), (QStringList{"BODY", "CLOB", "1048576", "Yes", "", "Inline: 2000", "In TS: TS2"}));
    EXPECT_EQ(cells(dialog, 4)[6], "With column: BODY");
    // The copied rows alone do not enable Create, because the clone still has no name of its own.
    EXPECT_FALSE(dialog.btnCreate->isEnabled());

    // A key in the table name enables Create; the clone's statement writes the lengths as listed.
    QTest::keyClicks(dialog.edtTblName, "DOCS2");
    // Real key events were sent, and the first one replaced the prompt; otherwise the field would
    // hold both texts.
    EXPECT_EQ(dialog.edtTblName->text(), "DOCS2");
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    dialog.cbxTSpace->setCurrentText("TS1");
    // For the box with SQLite's error, as the clone's statement is not answered by a script here.
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    settle();
    const std::vector<std::string> sql = takeSQL();
    ASSERT_FALSE(sql.empty());
    // Only the middle of the statement is compared. FLOAT loses its listed length 8, the numeric
    // default 0 is written quoted, and the CLOB length has no unit letter because it was listed in
    // plain bytes.
    EXPECT_NE(sql.back().find("( \"TITLE\" VARCHAR(1000) NOT NULL, \"SCORE\" FLOAT, \"PRICE\" NUMERIC(12,2) "
                              "DEFAULT '0', \"BODY\" CLOB(1048576) INLINE(2000) TABLESPACE \"TS2\""),
              std::string::npos)
        << sql.back();
    ui::testing::saveScreenshot(dialog, "create-table-lob-rows");
}

TEST_F(TblCreate, StorageOptionsAreCheckedAndGivenBack)
{
    connected();
    auto& dialog = open();
    // DOC is added first so that PIC has another LOB column to be stored with.
    addLob(dialog, "DOC", "CLOB", "1GB", "Default", "With table data");
    dialog.edtColName->setText("PIC");
    dialog.cbxColType->setCurrentText("BLOB");
    dialog.cbxColTypeChange();
    dialog.chkColNullOK->setChecked(true);
    // For a LOB type the length field gives way to the button that opens the storage options.
    EXPECT_FALSE(dialog.btnStorOpts->isHidden());
    EXPECT_TRUE(dialog.edtColLength->isHidden());

    // Registered before the click, because btnStorOptsClick returns only when the options dialog
    // has closed. The lambda plays the user while it is open.
    watch.whenShown<TfrmStorOpts>([&](TfrmStorOpts& options) {
        EXPECT_EQ(options.cbxSize->currentText(), "Bytes");
        EXPECT_FALSE(options.btnOK->isEnabled());
        // A key that is no digit is refused with its box.
        m_boxes.answer(ModalResult::Ok);
        // The x raises a box and is dropped, while the digits around it are kept: 5, then 12,
        // gives 512.
        QTest::keyClicks(options.edtSize, "5x12");
        EXPECT_EQ(options.edtSize->text(), "512");
        EXPECT_EQ(m_boxes.texts().back(), "Only numeric data may be entered.");
        options.cbxSize->setCurrentText("MB");
        options.radInlineLimit->setChecked(true);
        EXPECT_TRUE(options.edtInline->isEnabled());
        // One past the limit of 32 KB. The first OK is refused and the dialog stays open, so the
        // same lambda can correct the value to 32 and click again.
        options.edtInline->setText("33");
        options.cbxInline->setCurrentText("KB");
        options.cbxStoreIn->setCurrentIndex(1);
        // The handler fills the second list to match the storage chosen; for entry 1 these are the
        // other LOB columns, here DOC.
        options.cbxStoreInChange();
        EXPECT_EQ(options.cbxOptions->currentText(), "DOC");
        m_boxes.answer(ModalResult::Ok);
        options.btnOKClick();
        EXPECT_EQ(m_boxes.texts().back(), "Invalid inline data storage size. Value must be between 1 and 32 KB.");
        options.edtInline->setText("32");
        ui::testing::saveScreenshot(options, "lob-storage-options");
        options.btnOKClick();
    });
    dialog.btnStorOptsClick();
    // The number and its unit are joined without a space, the form that addLob uses too.
    EXPECT_EQ(dialog.LOBSize, "512MB");
    EXPECT_EQ(dialog.LOBStrategy, "Inline: 32KB");
    EXPECT_EQ(dialog.LOBStorage, "With column: DOC");
    dialog.btnAddClick();
    EXPECT_EQ(cells(dialog, 1), (QStringList{"PIC", "BLOB", "512MB", "Yes", "", "Inline: 32KB", "With column: DOC"}));

    // Opened for Edit it starts from the selected row.
    select(dialog, 1);
    dialog.btnEditClick();
    // The row's texts are taken apart again: "512MB" fills the number and the unit, "Inline: 32KB"
    // sets the radio button and its field, and "With column: DOC" selects both lists.
    watch.whenShown<TfrmStorOpts>([&](TfrmStorOpts& options) {
        EXPECT_EQ(options.edtSize->text(), "512");
        EXPECT_EQ(options.cbxSize->currentText(), "MB");
        EXPECT_TRUE(options.radInlineLimit->isChecked());
        EXPECT_EQ(options.edtInline->text(), "32");
        EXPECT_EQ(options.cbxStoreIn->currentIndex(), 1);
        EXPECT_EQ(options.cbxOptions->currentText(), "DOC");
        // Only other LOB columns may hold it: with none, the warning and back to the first entry.
        options.cbxStoreIn->setCurrentIndex(2);
        options.cbxStoreInChange();
        EXPECT_EQ(options.cbxOptions->currentText(), "SYSTEM");
        options.setModalResult(ModalResult::Cancel);
    });
    dialog.btnStorOptsClick();
    // After Cancel the field is empty and does not hold the 512MB the options were opened with.
    EXPECT_TRUE(dialog.LOBSize.empty());
}

} // namespace
