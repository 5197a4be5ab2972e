// The Create View dialog against the sample catalogue: the pick lists, a part inserted at the caret and quoted by
// the reserved-word rule, the duplicate and name checks, the owner change without DBA, and Alter: the view's own
// text read whole, DROP then CREATE, and the previous definition put back when the new one is refused.
#include "DatabaseDialogFixture.h"

#include "admin/database/ViewText.h"
#include "admin/database/VuCreate.h"

#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Added to the sample catalogue: a lower-case owner and table, a table named by a reserved word,
// and a second EMP_NAMES under another owner, whose text must not turn up when SYSADM's view is
// altered.
const std::string kLowerCaseTables = "table id=150 owner=ana name=sales tablespace=TS1\n"
                                     "column name=amount type=INTEGER width=4\n"
                                     "table id=151 owner=ANALYST name=ORDER tablespace=TS1\n"
                                     "column name=ID type=INTEGER width=4\n"
                                     "view owner=ANALYST name=EMP_NAMES text=\"SELECT 'not this one'\"";

class VuCreate : public DatabaseDialogs
{
protected:
    // Makes the entry the current one, which is what lstDblClick() then inserts. A failed ASSERT
    // leaves this helper but not the test that called it, so the checks after a missing entry
    // still run.
    static void pick(QListWidget& list, const QString& entry)
    {
        const auto found = list.findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        list.setCurrentItem(found.front());
    }

    // textCursor() returns a copy, so moving it has no effect on the editor until it is set back.
    static void caretAt(TfrmVuCreate& dialog, int position)
    {
        QTextCursor cursor = dialog.mmoQuery->textCursor();
        cursor.setPosition(position);
        dialog.mmoQuery->setTextCursor(cursor);
    }

    static QStringList entries(const QListWidget& list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->text();
        return texts;
    }

    // The answer to a statement that succeeded and returns no rows, carrying the form id of the
    // dialog that asked.
    static Bytes done(uint16_t formId) { return sqlResult(formId, SEQ_ONLY, 0, {}, {}); }

    // The title, the name and the owner are all that sets an Alter apart from a Create here. The
    // dialog reads the view with them as it opens, so they are filled in through the callback and
    // not afterwards.
    TfrmVuCreate& alter(const QString& name = "EMP_NAMES", const QString& owner = "SYSADM")
    {
        return shown<TfrmVuCreate>([&](TfrmVuCreate& d) {
            d.setWindowTitle("Alter View");
            d.edtName->setText(name);
            d.edtOwner->setText(owner);
        });
    }
};

TEST_F(VuCreate, OpensWithThePickListsAndInsertsPartsQuotedByTheRule)
{
    connected("3.3", Priv::ALLPRIVILEGE, sampleWith(kLowerCaseTables));
    auto& dialog = shown<TfrmVuCreate>();
    // Opening asks for the tables and the synonyms. Columns are not fetched yet; they depend on
    // the table chosen and come with their own tab.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"SELECT TBL, OWNER FROM SYSADM.SYSTABLES ORDER BY OWNER",
                                                   "SELECT SNAME, SOWNER FROM SYSADM.SYSSYNONYMS"}));
    EXPECT_EQ(dialog.windowTitle(), "Create View");
    EXPECT_EQ(dialog.mmoQuery->toPlainText(), "SELECT ");
    // The opening "SELECT " is no query yet, so Create stays off until something is added.
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    // A new view takes its owner from the combo box, starting with the logged-in account. Alter
    // shows the read-only style of field instead, as a later test checks.
    EXPECT_FALSE(dialog.cbxOwner->isHidden());
    EXPECT_TRUE(dialog.edtOwner->isHidden());
    EXPECT_EQ(dialog.cbxOwner->currentText(), "ADMIN");
    EXPECT_EQ(dialog.lstSymbols->count(), 29);
    EXPECT_EQ(dialog.lstSymbols->item(28)->text(), "");
    EXPECT_TRUE(dialog.lstTables->findItems("INTERSECT", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(entries(*dialog.lstTables).contains("SYSADM.EMPLOYEES"));
    ASSERT_NE(dialog.lstTables->currentItem(), nullptr); // the first entry selected
    EXPECT_EQ(dialog.lstTables->currentRow(), 0);
    ui::testing::saveScreenshot(dialog, "create-view-syntax");

    struct Case
    {
        QString entry;
        QString inserted;
    };
    // Owner and name are judged separately: lower case puts both halves of ana.sales in quotes,
    // while in ANALYST.ORDER the reserved word alone gets them.
    const std::vector<Case> cases{
        {"ana.sales", "\"ana\".\"sales\""},
        {"SYSADM.EMPLOYEES", "SYSADM.EMPLOYEES"},
        {"ANALYST.ORDER", "ANALYST.\"ORDER\""},
    };
    for (const Case& c : cases) {
        // Puts the text back to "SELECT " and turns Create off, so that each case starts from the
        // same state.
        dialog.btnResetClick();
        EXPECT_FALSE(dialog.btnCreate->isEnabled());
        pick(*dialog.lstTables, c.entry);
        dialog.lstDblClick(dialog.lstTables);
        EXPECT_EQ(dialog.mmoQuery->toPlainText(), "SELECT " + c.inserted + " ") << c.entry.toStdString();
        EXPECT_TRUE(dialog.btnCreate->isEnabled());
        // The caret ends up behind the added blank, so the next part picked follows on directly.
        EXPECT_EQ(dialog.mmoQuery->textCursor().position(), dialog.mmoQuery->toPlainText().size());
    }
    dialog.pgParts->setCurrentIndex(1);
    ui::testing::saveScreenshot(dialog, "create-view-tables");

    // A symbol with the caret mid-text goes in there; the one blank goes to the very end.
    dialog.mmoQuery->setPlainText("SELECT  FROM X");
    // Position 7 lies between the two blanks, so the star lands there and the text reads "SELECT *
    // FROM X" before the closing blank is added. The caret has to be placed after setPlainText(),
    // which replaces the text it refers to.
    caretAt(dialog, 7);
    pick(*dialog.lstSymbols, "*");
    dialog.lstDblClick(dialog.lstSymbols);
    EXPECT_EQ(dialog.mmoQuery->toPlainText(), "SELECT * FROM X ");

    // The columns of the chosen table, in their order.
    pick(*dialog.lstTables, "ana.sales");
    takeSQL();
    // Turning to this page sends the column query for the current table; settle() then lets the
    // answer fill the list. The earlier queries were taken out first, so the check sees this one
    // alone.
    dialog.pgParts->setCurrentIndex(2);
    settle();
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT COL FROM SYSADM.SYSCOLUMNS WHERE OWNER='ana' AND TBL='sales' ORDER BY ID"}));
    EXPECT_EQ(entries(*dialog.lstColumns), QStringList{"amount"});
    ui::testing::saveScreenshot(dialog, "create-view-columns");
}

TEST_F(VuCreate, CreateChecksTheNameAndTheOwnersObjectsWithoutRegardToCase)
{
    connected();
    auto& dialog = shown<TfrmVuCreate>();
    // Clears the opening queries, so that an empty takeSQL() in the loop proves that a refused
    // name sent nothing.
    takeSQL();
    dialog.cbxOwner->setCurrentText("SYSADM");
    struct Case
    {
        QString name;
        QString box;
    };
    // The hint text "(case sensitive)" counts as no name. The third name would close the quoted
    // identifier and carry on with SQL of its own; the character rule stops it. The last two
    // differ from existing objects in case alone.
    const std::vector<Case> cases{
        {"(case sensitive)", "You must enter a view name..."},
        {"", "You must enter a view name..."},
        {"V\" AS SELECT 1; --", "The View Name must be 1 to 32 letters, digits or underscores."},
        // SYSADM owns the synonym STAFF and the table EMPLOYEES.
        {"staff",
         "Duplicate name not allowed: the name chosen for the new view is the same as that of an existing table, "
         "view, or synonym owned by this account. These names must be unique across the database for this owner. "
         "Please choose another name for the new view."},
        {"Employees",
         "Duplicate name not allowed: the name chosen for the new view is the same as that of an existing table, "
         "view, or synonym owned by this account. These names must be unique across the database for this owner. "
         "Please choose another name for the new view."},
    };
    for (const Case& c : cases) {
        dialog.edtName->setText(c.name);
        // The answer is queued before the click, ready for the message box that the check opens.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreateClick();
        settle();
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), c.box) << c.name.toStdString();
        EXPECT_TRUE(takeSQL().empty()) << c.name.toStdString();
    }
    // A free name: the text goes unchanged, blanks and all; success closes with "Modified".
    script = [](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        // rfind with position 0 tests for a prefix. Other statements fall through to the sample
        // catalogue.
        if (sql.rfind("CREATE VIEW", 0) == 0)
            return std::vector<Bytes>{done(formId)};
        return std::nullopt;
    };
    dialog.edtName->setText("RICH");
    dialog.mmoQuery->setPlainText("SELECT * FROM SYSADM.EMPLOYEES WHERE SALARY > 5000  ");
    dialog.btnCreateClick();
    // Cancel is off while the statement is under way, so the dialog cannot be left before the
    // answer is in.
    EXPECT_FALSE(dialog.btnCancel->isEnabled());
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "CREATE VIEW \"SYSADM\".\"RICH\" AS SELECT * FROM SYSADM.EMPLOYEES WHERE SALARY > 5000  "}));
    EXPECT_EQ(dialog.Hint, "Modified");
}

TEST_F(VuCreate, WithoutDBAAnotherOwnerIsRefused)
{
    connected("3.3", Priv::SQLEXECUTE, sampleCatalogueText(), "CLERK");
    auto& dialog = shown<TfrmVuCreate>();
    // The owner is changed first and the handler called afterwards by the test itself, so the
    // handler finds the new name already in the combo box.
    dialog.cbxOwner->setCurrentText("SYSADM");
    const uint64_t beeps = ui::beepCount();
    m_boxes.answer(ModalResult::Ok);
    dialog.cbxOwnerChange();
    // The beep counter is a running total, so it is compared with the value taken just before.
    EXPECT_GT(ui::beepCount(), beeps);
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(),
              "Your account lacks the DBA privilege required to create a view for a different owner.");
    // The refusal puts the owner back to the logged-in account.
    EXPECT_EQ(dialog.cbxOwner->currentText(), "CLERK");
}

TEST_F(VuCreate, AlterReadsTheViewsOwnTextWholeThenDropsAndCreates)
{
    // Must be set before the dialog opens, since the view's text is read while it opens.
    perPiece = 2; // three rows in two pieces, one of them holding two rows
    connected("3.3", Priv::ALLPRIVILEGE, sampleWith(kLowerCaseTables));
    auto& dialog = alter();
    const std::vector<std::string> sql = takeSQL();
    ASSERT_FALSE(sql.empty());
    // The owner condition keeps ANALYST's view of the same name out, and ORDER BY SEQ brings the
    // rows in the order in which their texts are joined.
    EXPECT_EQ(sql[0], "SELECT CREATOR, OWNER, VIEWTEXT FROM SYSADM.SYSVIEWS WHERE VIEWNAME='EMP_NAMES' AND "
                      "OWNER='SYSADM' ORDER BY SEQ");
    const QString whole = "SELECT EMPNO, NAME, SALARY, RATING, HIRED FROM SYSADM.EMPLOYEES WHERE SALARY > 1000 AND "
                          "RATING > 2.5 AND HIRED > '2020-01-01' AND NAME NOT LIKE 'TEMP%'";
    EXPECT_EQ(dialog.mmoQuery->toPlainText(), whole);
    EXPECT_EQ(dialog.btnCreate->text(), "Alter");
    EXPECT_TRUE(dialog.edtName->isReadOnly());
    EXPECT_TRUE(dialog.cbxOwner->isHidden());
    EXPECT_FALSE(dialog.edtOwner->isHidden());
    // The text is still the stored definition, so there is nothing to alter until it is edited.
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    ui::testing::saveScreenshot(dialog, "alter-view");

    script = [](const std::string&, uint16_t formId) { return std::optional(std::vector<Bytes>{done(formId)}); };
    dialog.mmoQuery->setPlainText(whole + " AND RATING < 5");
    dialog.btnCreateClick();
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    // The DROP has to come first, because the name is taken until the old view is gone. From then
    // until the CREATE succeeds the definition exists in the dialog alone.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"DROP VIEW \"SYSADM\".\"EMP_NAMES\"",
                                                   "CREATE VIEW \"SYSADM\".\"EMP_NAMES\" AS " +
                                                       (whole + " AND RATING < 5").toStdString()}));
    EXPECT_EQ(dialog.Hint, "Modified");
}

TEST_F(VuCreate, ARefusedAlterPutsThePreviousDefinitionBackOrOnlyCreatesNextTime)
{
    connected();
    auto& dialog = alter("TABLE_NAMES");
    takeSQL();
    const std::string kept = "SELECT TBL, OWNER FROM SYSADM.SYSTABLES";
    // The definition as it was read, kept apart from the editor so that editing cannot change what
    // a restore would send.
    EXPECT_EQ(dialog.keptText(), kept);
    bool restoreFails = false;
    const std::string restoreStatement = "CREATE VIEW \"SYSADM\".\"TABLE_NAMES\" AS " + kept;
    // Refuses each CREATE except the exact restore statement, and that one too once restoreFails
    // is set. The flag is captured by reference, so changing it later takes effect without a new
    // script. DROP succeeds throughout.
    script = [&](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        if (sql.rfind("CREATE VIEW", 0) == 0 && (sql != restoreStatement || restoreFails))
            return std::vector<Bytes>{databaseError(MT_QDREQUEST, formId, -201, "[QD] syntax error")};
        return std::vector<Bytes>{done(formId)};
    };

    dialog.mmoQuery->setPlainText("SELEC broken");
    // Two answers for two boxes: the server's error first, then what became of the view.
    m_boxes.answer(ModalResult::Ok);
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    ASSERT_TRUE(until([&] { return m_boxes.texts().size() == 2; }));
    settle();
    EXPECT_TRUE(m_boxes.texts()[0].contains("-201")) << m_boxes.texts()[0].toStdString();
    EXPECT_EQ(m_boxes.texts()[1], "The view could not be altered; its previous definition was restored.");
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"DROP VIEW \"SYSADM\".\"TABLE_NAMES\"",
                                                   "CREATE VIEW \"SYSADM\".\"TABLE_NAMES\" AS SELEC broken",
                                                   restoreStatement}));
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    // Set although the Alter failed: the view was dropped and created again, even if its text is
    // the same as before.
    EXPECT_EQ(dialog.Hint, "Modified");
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    EXPECT_TRUE(dialog.btnCancel->isEnabled());
    EXPECT_EQ(dialog.mmoQuery->toPlainText(), "SELEC broken"); // the user's text stays for another try

    // The restore refused too: the view is gone; the next Alter creates only.
    restoreFails = true;
    m_boxes.answer(ModalResult::Ok);
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    // The texts add up over the whole test, so the second attempt brings the count from 2 to 4.
    ASSERT_TRUE(until([&] { return m_boxes.texts().size() == 4; }));
    settle();
    EXPECT_EQ(m_boxes.texts()[3], "The view SYSADM.TABLE_NAMES no longer exists. Your text is kept; Alter creates it.");
    takeSQL();
    restoreFails = false;
    dialog.mmoQuery->setPlainText("SELECT TBL FROM SYSADM.SYSTABLES");
    script = [](const std::string&, uint16_t formId) { return std::optional(std::vector<Bytes>{done(formId)}); };
    dialog.btnCreateClick();
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    // No DROP this time: the dialog remembers that the view is gone, and dropping it again would
    // fail.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "CREATE VIEW \"SYSADM\".\"TABLE_NAMES\" AS SELECT TBL FROM SYSADM.SYSTABLES"}));
}

TEST(ViewText, TheQuotingRuleTheSymbolsAndTheOlderBuild)
{
    EXPECT_EQ(database::reservedWords().size(), 256u);
    struct Case
    {
        const char* name;
        bool quoted;
    };
    // A name goes without quotes when it starts with an upper-case letter, goes on with upper-case
    // letters, digits or underscores, and is not reserved. A leading underscore or digit, a dollar
    // sign, lower case or an empty name each call for quotes.
    for (const Case& c : std::vector<Case>{{"EMPLOYEES", false},
                                           {"select", true},
                                           {"Select", true},
                                           {"VALUES", true},
                                           {"NEXT", false}, // the manager lists it as "NEXT " with its blank
                                           {"_X", true},
                                           {"9LIVES", true},
                                           {"A$B", true},
                                           {"EMP_2", false},
                                           {"", true}})
        EXPECT_EQ(database::needsQuotes(c.name), c.quoted) << c.name;
    // The entry is split at its first dot and each half judged by itself; a quote inside a quoted
    // half is doubled. In the next case the second dot therefore stays within the name.
    EXPECT_EQ(database::pickedPart("my\"own.T", false), "\"my\"\"own\".T");
    EXPECT_EQ(database::pickedPart("ana.sales.x", false), "\"ana\".\"sales.x\"");
    // With true, for the older build, the entry goes in as listed, without quotes.
    EXPECT_EQ(database::pickedPart("ana.sales", true), "ana.sales");
    // Without a dot the entry is a symbol, not an object, so even reserved words stay bare.
    EXPECT_EQ(database::pickedPart("GROUP BY", false), "GROUP BY");
    const std::vector<std::string> older = database::viewSymbols(true);
    EXPECT_NE(std::find(older.begin(), older.end(), "INTERSECT"), older.end());
    EXPECT_NE(std::find(older.begin(), older.end(), "MINUS"), older.end());
    // INTERSECT and MINUS are the two symbols that the older list has beyond the newer one.
    EXPECT_EQ(older.size(), database::viewSymbols(false).size() + 2);
    EXPECT_EQ(database::insertAtCaret("AB", 1, "x"), "AxB ");
    // A position past the end counts as the end: 9 in a text of two characters puts the x after
    // the B, followed by the blank.
    EXPECT_EQ(database::insertAtCaret("AB", 9, "x"), "ABx ");
}

} // namespace
