// The tablespace dialog and its subspace editor: the system defaults from the simulated storage manager, the
// subspace dialog's lists, FSETs and range checks, the list's Add, Properties and Remove, the statement built from
// the rows (and its refusals), Alter listing the catalogue's subspaces, the database's error, and the printed list.
#include "DatabaseDialogFixture.h"
#include "SiteCommandAnswers.h"

#include "admin/database/Subspace.h"
#include "admin/database/TSCreate.h"
#include "admin/database/TablespaceDefinition.h"
#include "admin/frame/AdminPrefs.h"

#include "ui/Report.h"
#include "ui/testing/ReportPages.h"
#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using database::Subspace;
using ui::ModalResult;

namespace {

// Varies only the number, type and group. The fixed VSET and FSET names pass the statement's name
// check, so a case built on this row is refused only for what the case itself changes. Fields not
// set here keep the defaults of Subspace, which reach a statement as ATF 0, VTF DEFAULT, EDC D and
// zeros.
Subspace row(const std::string& number, const std::string& type, const std::string& group = "SQLDATA")
{
    Subspace subspace;
    subspace.number = number;
    subspace.type = type;
    subspace.group = group;
    subspace.vset = "PRIMARY1";
    subspace.fset = "DATA";
    return subspace;
}

TEST(TablespaceStatement, EveryKeywordInOrderAndTheRefusals)
{
    // Each optional field but the special hold is given a value, to show its translation: High
    // becomes ATF 1, Direct becomes DIRECT, No becomes N. The unset special hold still appears, as
    // HOLD_SPECIAL 0, and type All writes no OBJECT_TYPE at all.
    Subspace first = row("0", "All");
    first.atf = "High";
    first.vtf = "Direct";
    first.edc = "No";
    first.extentSize = "100";
    first.hold = "65535";
    EXPECT_EQ(database::tablespaceStatement("TS9", {first}, false).statement,
              "CREATE TABLE SPACE \"TS9\" ( SUBSPACE 0 VSET PRIMARY1 FSET DATA ATF 1 VTF DIRECT EDC N MAX_EXT_SIZE 100 "
              "HOLD 65535 HOLD_SPECIAL 0 GROUP SQLDATA )");
    // The flag changes only the opening words, and their spelling differs: "CREATE TABLE SPACE"
    // against "ALTER TABLESPACE". Several rows share one pair of parentheses, separated by commas,
    // and a type other than All adds its letter, here L and H.
    EXPECT_EQ(database::tablespaceStatement("TS9", {row("0", "LOB"), row("1", "Hash")}, true).statement,
              "ALTER TABLESPACE \"TS9\" ( SUBSPACE 0 OBJECT_TYPE L VSET PRIMARY1 FSET DATA ATF 0 VTF DEFAULT EDC D "
              "MAX_EXT_SIZE 0 HOLD 0 HOLD_SPECIAL 0 GROUP SQLDATA, SUBSPACE 1 OBJECT_TYPE H VSET PRIMARY1 FSET DATA ATF "
              "0 VTF DEFAULT EDC D MAX_EXT_SIZE 0 HOLD 0 HOLD_SPECIAL 0 GROUP SQLDATA )");
    struct Case
    {
        std::string name;
        std::vector<Subspace> rows;
        std::string refusal;
    };
    const std::string reserved = "SYSTEM and TEMP are reserved tablespace names. Please enter a different name.";
    // The hint text "(case sensitive)" counts as no name, and " TEMP " is still recognised as
    // reserved despite its blanks. A double quote would end the quoted name inside the statement,
    // so the name rule refuses it. In the last case row 0 is valid and the blank in row 1's group
    // is at fault, so the message must carry number 1.
    const std::vector<Case> cases{
        {"", {row("0", "All")}, "You must provide a tablespace name."},
        {"(case sensitive)", {row("0", "All")}, "You must provide a tablespace name."},
        {"SYSTEM", {row("0", "All")}, reserved},
        {" TEMP ", {row("0", "All")}, reserved},
        {"TS\" ( SUBSPACE", {row("0", "All")}, "The Tablespace Name must be 1 to 32 letters, digits or underscores."},
        {"TS9", {}, "You must define at least one subspace."},
        {"TS9",
         {row("0", "All"), row("1", "All", "MY GROUP")},
         "Subspace #1: its group, VSET and FSET names may hold only letters, digits, \"$\", \"_\" and \"-\"."},
    };
    for (const Case& c : cases) {
        // A refusal has to come with an empty statement, so that no half-built text can be sent by
        // a caller.
        const auto built = database::tablespaceStatement(c.name, c.rows, false);
        EXPECT_EQ(built.refusal, c.refusal) << c.name;
        EXPECT_TRUE(built.statement.empty()) << c.name;
    }
}

TEST(TablespaceStatement, CatalogueRowsAndNumberFields)
{
    // SELECT * over SYSTBLSPACES and SYSARKSPACES: the values from position 6 on.
    const database::Row catalogue{"4", "TS1", "2", "4", "0", "1", "X", "PRIMARY1", "LOGFS", " default ", "7", "Q",
                                  "SQLDATA", "0", "abc", "12"};
    // Traced from the sixth value: "1" is the number, the unknown type X reads as All, " default "
    // is trimmed and matched whatever its case, and the unknown codes 7 and Q fall back to
    // "(default)". Of the last three numbers, 0 and "abc" read as the default and 12 is kept. The
    // cells come in the list's column order, so the group moves up to third place.
    const Subspace read = database::subspaceFromCatalogue(catalogue);
    EXPECT_EQ(read.cells(), (std::vector<std::string>{"1", "All", "SQLDATA", "PRIMARY1", "LOGFS", "(default)",
                                                      "(default)", "(default)", "(default)", "(default)", "12"}));
    // Default cells go back into the statement as 0, so a row read from the catalogue and sent
    // again unchanged keeps its 12.
    EXPECT_NE(database::tablespaceStatement("TS1", {read}, true).statement.find(" MAX_EXT_SIZE 0 HOLD 0 HOLD_SPECIAL 12"),
              std::string::npos);
    // This row ends at the group, without the three numbers; the fields before them must still be
    // read. It also covers known codes: L, NEXT, 2 and Y. Code 2 is "Moderate" in a row but
    // "Medium" in the system defaults text further down, so the two wordings can't be compared
    // with each other.
    const Subspace lob = database::subspaceFromCatalogue({"", "", "", "", "", "0", "L", "V", "F", "NEXT", "2", "Y", "G"});
    EXPECT_EQ(lob.type, "LOB");
    EXPECT_EQ(lob.vtf, "Next");
    EXPECT_EQ(lob.atf, "Moderate");
    EXPECT_EQ(lob.edc, "Yes");

    struct Range
    {
        std::string extent, hold, holdSpecial;
        bool accepted;
    };
    // An extent size is 0 or 100 to 800, and both hold values are 0 to 65535, with the limits
    // included; "(default)" is accepted in each field. 99999999999 does not fit in 32 bits and has
    // to be refused like other values above the limit. The check's result is false when the
    // numbers are accepted, hence the negation.
    for (const Range& r : std::vector<Range>{{"99", "0", "0", false},
                                             {"801", "0", "0", false},
                                             {"0", "0", "0", true},
                                             {"100", "0", "0", true},
                                             {"800", "0", "0", true},
                                             {"(default)", "(default)", "(default)", true},
                                             {"0", "65535", "65535", true},
                                             {"0", "65536", "0", false},
                                             {"0", "0", "65536", false},
                                             {"0", "99999999999", "0", false}})
        EXPECT_EQ(!database::checkSubspaceNumbers(r.extent, r.hold, r.holdSpecial), r.accepted)
            << r.extent << "/" << r.hold << "/" << r.holdSpecial;
    // 0 and the default text are one value to the list, shown as "(default)". Other input is shown
    // as a number, so "0100" loses its leading zero.
    EXPECT_EQ(database::numberCell("0"), "(default)");
    EXPECT_EQ(database::numberCell("(default)"), "(default)");
    EXPECT_EQ(database::numberCell("0100"), "100");
    // The defaults text is whole whatever order the parameters come in; missing ones read as undefined.
    EXPECT_EQ(database::systemDefaultsText("2", "DIRECT", "TRUE"), "ATF=Medium, VTF=Direct, EDC=Yes");
    EXPECT_EQ(database::systemDefaultsText("", "", "FALSE"), "ATF=Undefined, VTF=Undefined, EDC=No");
}

TEST(TablespaceStatement, TheOlderStatements)
{
    // The hash storage names only its VSET and FSET and the value storage spells out "(default)"
    // for its VTF, so both ways of leaving an attribute at its default are covered.
    database::ObjectGroupStorage table{"PRIMARY1", "DATA", "Direct", "High"};
    database::ObjectGroupStorage hash{"PRIMARY1", "LOGFS"};
    database::ObjectGroupStorage value{"BACKUP1", "BKFS", "(default)", "Low"};
    // Create leaves out attributes that stand at their default: there is no HASH_VTF, HASH_ATF or
    // VALUE_VTF here.
    EXPECT_EQ(database::olderTablespaceStatement("TS9", table, hash, value, "Yes", "SQLDATA", false).statement,
              "CREATE TABLESPACE \"TS9\" USING TABLE_VSET \"PRIMARY1\", TABLE_FSET \"DATA\", HASH_VSET \"PRIMARY1\", "
              "HASH_FSET \"LOGFS\", VALUE_VSET \"BACKUP1\", VALUE_FSET \"BKFS\", TABLE_VTF DIRECT, TABLE_ATF 1, "
              "VALUE_ATF 3, EDC Y, GROUP SQLDATA");
    // Alter writes the defaults out instead, as HASH_VTF DEFAULT, HASH_ATF 0 and EDC D, and drops
    // the GROUP clause although a group is passed.
    EXPECT_EQ(database::olderTablespaceStatement("TS9", table, hash, value, "(default)", "SQLDATA", true).statement,
              "ALTER TABLESPACE \"TS9\" USING TABLE_VSET \"PRIMARY1\", TABLE_FSET \"DATA\", HASH_VSET \"PRIMARY1\", "
              "HASH_FSET \"LOGFS\", VALUE_VSET \"BACKUP1\", VALUE_FSET \"BKFS\", TABLE_VTF DIRECT, TABLE_ATF 1, "
              "HASH_VTF DEFAULT, HASH_ATF 0, VALUE_VTF DEFAULT, VALUE_ATF 3, EDC D");
    // One blank name among the three storages is enough for a refusal. The VSET is put back before
    // the next case so that only the FSET is at fault there, and a single space counts as blank
    // too.
    hash.vset.clear();
    EXPECT_EQ(database::olderTablespaceStatement("TS9", table, hash, value, "Yes", "SQLDATA", false).refusal,
              "At least one VSET selection is blank; please make a selection.");
    hash.vset = "PRIMARY1";
    value.fset = " ";
    EXPECT_EQ(database::olderTablespaceStatement("TS9", table, hash, value, "Yes", "SQLDATA", false).refusal,
              "At least one FSET selection is blank; please make a selection.");
}

class TSCreate : public DatabaseDialogs
{
protected:
    // AdminPrefs is shared by all tests in the program and one test below switches the
    // confirmation off, so it is switched on again before each test.
    void SetUp() override
    {
        DatabaseDialogs::SetUp();
        AdminPrefs.ConfirmDel = true;
    }
    // The Alter test installs a presenter that refers to its own local list. It must be taken away
    // here, or a later print would write to a list that no longer exists.
    void TearDown() override
    {
        ui::report::setPresenter({});
        DatabaseDialogs::TearDown();
    }

    // The site's command answers are installed after connecting. A test that wants answers of its
    // own has to set commandScript after this call, or it would be overwritten.
    void siteConnected(const std::string& qd = "3.3")
    {
        connected(qd);
        commandScript = site.answer();
    }

    // Joins the cells of each row with slashes. An empty cell shows as two slashes in a row, as in
    // "0/Hash//PRIMARY1" for a subspace without a group.
    static QStringList rowsOf(const TfrmTSCreate& dialog)
    {
        QStringList texts;
        for (const Subspace& each : dialog.subspaces()) {
            QStringList cells;
            for (const std::string& cell : each.cells())
                cells << QString::fromStdString(cell);
            texts << cells.join('/');
        }
        return texts;
    }

    //! Fills the subspace dialog once it shows and presses its Add (or OK) button.
    void answerSubspace(const QString& type, const QString& vset, const QString& fset, const QString& extent = {})
    {
        // Only registers the answer, so it has to be called before the click that opens the
        // dialog. The arguments are captured by value because the function has returned by the
        // time the answer runs. Both lists are filled from command replies, so each is waited for
        // before a choice is made, and the change handlers are called by hand after each choice.
        watch.whenShown<TfrmSubspace>([=, this](TfrmSubspace& subspace) {
            ASSERT_TRUE(until([&] { return subspace.cbxVSET->count() > 0; }));
            subspace.cbxType->setCurrentText(type);
            subspace.cbxVSET->setCurrentText(vset);
            subspace.cbxVSETChange();
            ASSERT_TRUE(until([&] { return subspace.cbxFSET->count() > 0 && subspace.cbxFSET->isEnabled(); }));
            subspace.cbxFSET->setCurrentText(fset);
            subspace.cbxFSETChange();
            if (!extent.isEmpty())
                subspace.edtExtSize->setText(extent);
            subspace.btnAdd->click();
        });
    }

    SiteCommandAnswers site;
};

TEST_F(TSCreate, TheSubspaceDialogOffersTheSitesListsAndChecksItsNumbers)
{
    siteConnected();
    Subspace chosen;
    auto& dialog = shown<TfrmSubspace>([&](TfrmSubspace& d) {
        // The dialog writes the accepted subspace through this pointer, so it is set before the
        // dialog shows and the target must outlive it.
        d.Result = &chosen;
        d.lblDefaults->setText("ATF=Medium, VTF=Direct, EDC=Yes");
    });
    ASSERT_TRUE(until([&] { return dialog.cbxVSET->count() > 0; }));
    EXPECT_EQ(comboTexts(*dialog.cbxType), (QStringList{"All", "Hash", "LOB", "Value", "Table"}));
    EXPECT_EQ(dialog.cbxType->currentText(), "All");
    EXPECT_EQ(comboTexts(*dialog.cbxGroup), (QStringList{"USERS", "SQLDATA", "SYSLOG"}));
    EXPECT_EQ(dialog.cbxGroup->currentIndex(), -1); // no "ARK" group on this site
    EXPECT_EQ(comboTexts(*dialog.cbxVSET), (QStringList{"PRIMARY1", "BACKUP1", "ARCHIVE1"}));
    EXPECT_EQ(dialog.cbxATF->currentText(), "(default)");
    // FSETs belong to a VSET, so their list stays disabled until one is chosen, and Add stays
    // disabled until both are.
    EXPECT_FALSE(dialog.cbxFSET->isEnabled());
    EXPECT_FALSE(dialog.btnAdd->isEnabled());
    EXPECT_EQ(dialog.edtExtSize->text(), "(default)");

    dialog.cbxVSET->setCurrentText("PRIMARY1");
    dialog.cbxVSETChange();
    ASSERT_TRUE(until([&] { return dialog.cbxFSET->isEnabled(); }));
    EXPECT_EQ(commandLines.back(), "SHOW FSET * /VSET=PRIMARY1 /XML");
    EXPECT_EQ(comboTexts(*dialog.cbxFSET), (QStringList{"DATA", "LOGFS"}));
    dialog.cbxFSET->setCurrentText("LOGFS");
    dialog.cbxFSETChange();
    EXPECT_TRUE(dialog.btnAdd->isEnabled());
    ui::testing::saveScreenshot(dialog, "add-subspace");

    // A key other than a digit or comma is dropped with the information box; the first digit replaces the default.
    m_boxes.answer(ModalResult::Ok);
    dialog.edtHold->setFocus();
    QTest::keyClicks(dialog.edtHold, "x");
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(), "Only numeric data may be entered. Enter 0 to use the system default.");
    QTest::keyClicks(dialog.edtHold, "30");
    EXPECT_EQ(dialog.edtHold->text(), "30");

    // 801 is one above the limit: the box appears and the dialog stays open. The limit itself,
    // 800, is then accepted.
    dialog.edtExtSize->setText("801");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnAddClick();
    EXPECT_EQ(m_boxes.texts().back(),
              "Invalid maximum extent size value. Value must be within 100 - 800MB, or enter 0 to use system default.");
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    dialog.edtExtSize->setText("800");
    dialog.btnAddClick();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    // The number is empty because the list assigns it, and the group is empty because none was
    // chosen. The typed 800 and 30 come through, and the untouched fields keep "(default)".
    EXPECT_EQ(chosen.cells(), (std::vector<std::string>{"", "All", "", "PRIMARY1", "LOGFS", "(default)", "(default)",
                                                        "(default)", "800", "30", "(default)"}));
}

TEST_F(TSCreate, AVSETWithoutFSETsLeavesTheListEmptyButEnabled)
{
    siteConnected();
    // Only the FSET query is answered with an error; the other commands go on to the simulated
    // site, so the VSET list still fills.
    commandScript = [this](const std::string& line, uint16_t formId) {
        if (line.rfind("SHOW FSET", 0) == 0)
            return std::vector<Bytes>{commandReply(formId, "%QN-E-XTNOFIND, no FSET found")};
        return std::vector<Bytes>{site.relayed(line, formId)};
    };
    auto& dialog = shown<TfrmSubspace>();
    ASSERT_TRUE(until([&] { return dialog.cbxVSET->count() > 0; }));
    dialog.cbxVSET->setCurrentText("ARCHIVE1");
    dialog.cbxVSETChange();
    // The item count stays at 0 here and can't show that the reply has arrived; the list becoming
    // enabled does.
    ASSERT_TRUE(until([&] { return dialog.cbxFSET->isEnabled(); }));
    EXPECT_EQ(dialog.cbxFSET->count(), 0);
    EXPECT_FALSE(dialog.btnAdd->isEnabled());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(TSCreate, CreateFromTheDefaultsToTheStatementWithRowsAddedAndRemoved)
{
    siteConnected("2.9");
    auto& dialog = shown<TfrmTSCreate>();
    EXPECT_EQ(commandLines, (std::vector<std::string>{"SHOW SYSTEM * /XML"}));
    // The sample lists VTF before ATF: the text is whole all the same.
    EXPECT_EQ(dialog.SysDefaults, "ATF=Medium, VTF=Direct, EDC=Yes");
    EXPECT_TRUE(takeSQL().empty());
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    QTest::keyClicks(dialog.edtTSName, "TS9");
    EXPECT_FALSE(dialog.btnCreate->isEnabled()); // no subspace yet
    // The middle row alone has LOGFS, so after its removal the list shows that the right row went:
    // the new #1 is the former #2, with DATA.
    for (const char* fset : {"DATA", "LOGFS", "DATA"}) {
        answerSubspace("Hash", "PRIMARY1", fset);
        dialog.btnAddClick();
    }
    ASSERT_EQ(dialog.lvSubspaces->count(), 3);
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    ui::testing::saveScreenshot(dialog, "create-tablespace");

    // Removing #1 of three asks first; the rows left are 0 and 1.
    dialog.lvSubspaces->item(1)->setSelected(true);
    m_boxes.answer(ModalResult::Ok);
    dialog.btnRemoveClick();
    EXPECT_EQ(m_boxes.texts().back(), "Remove subspace #1?");
    EXPECT_EQ(rowsOf(dialog),
              (QStringList{"0/Hash//PRIMARY1/DATA/(default)/(default)/(default)/(default)/(default)/(default)",
                           "1/Hash//PRIMARY1/DATA/(default)/(default)/(default)/(default)/(default)/(default)"}));

    // No group on this site's offer: the statement names the row.
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    EXPECT_EQ(m_boxes.texts().back(),
              "Subspace #0: its group, VSET and FSET names may hold only letters, digits, \"$\", \"_\" and \"-\".");
    EXPECT_TRUE(takeSQL().empty());

    // Properties of #0: a group chosen, the button reads "Update" after a change.
    dialog.lvSubspaces->clearSelection();
    dialog.lvSubspaces->item(0)->setSelected(true);
    // Registered before btnPropsClick for the same reason as in answerSubspace. The FSET list
    // loads for the row's own VSET without a change handler being called.
    watch.whenShown<TfrmSubspace>([this](TfrmSubspace& subspace) {
        EXPECT_EQ(subspace.windowTitle(), "Properties");
        EXPECT_EQ(subspace.btnAdd->text(), "OK");
        ASSERT_TRUE(until([&] { return subspace.cbxFSET->isEnabled() && subspace.cbxFSET->count() > 0; }));
        EXPECT_EQ(subspace.cbxType->currentText(), "Hash");
        EXPECT_EQ(subspace.cbxVSET->currentText(), "PRIMARY1");
        EXPECT_EQ(subspace.cbxFSET->currentText(), "DATA");
        subspace.cbxGroup->setCurrentText("SQLDATA");
        subspace.cbxClick();
        EXPECT_EQ(subspace.btnAdd->text(), "Update");
        // This change comes after cbxClick and is still taken over: the statement below has no
        // OBJECT_TYPE for subspace 0. The dialog reads its fields when the button is pressed.
        subspace.cbxType->setCurrentText("All");
        subspace.btnAdd->click();
    });
    dialog.btnPropsClick();
    // #1 gets its group too.
    dialog.lvSubspaces->clearSelection();
    dialog.lvSubspaces->item(1)->setSelected(true);
    watch.whenShown<TfrmSubspace>([this](TfrmSubspace& subspace) {
        ASSERT_TRUE(until([&] { return subspace.cbxFSET->isEnabled() && subspace.cbxFSET->count() > 0; }));
        subspace.cbxGroup->setCurrentText("SQLDATA");
        subspace.btnAdd->click();
    });
    dialog.btnPropsClick();

    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    // The statement goes out first and the database's answer follows, so the test waits for the
    // one and then lets the other arrive before it looks at the error box.
    ASSERT_TRUE(until([&] { return !sent.empty(); }));
    settle();
    // SQLite cannot run the manager's DDL: the error box, the dialog open.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "CREATE TABLE SPACE \"TS9\" ( SUBSPACE 0 VSET PRIMARY1 FSET DATA ATF 0 VTF DEFAULT EDC D "
                             "MAX_EXT_SIZE 0 HOLD 0 HOLD_SPECIAL 0 GROUP SQLDATA, SUBSPACE 1 OBJECT_TYPE H VSET PRIMARY1 "
                             "FSET DATA ATF 0 VTF DEFAULT EDC D MAX_EXT_SIZE 0 HOLD 0 HOLD_SPECIAL 0 GROUP SQLDATA )"}));
    EXPECT_TRUE(m_boxes.texts().back().contains("SQLite")) << m_boxes.texts().back().toStdString();
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    EXPECT_TRUE(dialog.btnCreate->isEnabled());

    // Removing every row disables Properties, Remove and Create.
    AdminPrefs.ConfirmDel = false;
    // The rows are renumbered after each removal, so taking item 0 until none is left reaches them
    // all. With the confirmation off, no box needs an answer.
    while (dialog.lvSubspaces->count() > 0) {
        dialog.lvSubspaces->item(0)->setSelected(true);
        dialog.btnRemoveClick();
    }
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    EXPECT_FALSE(dialog.btnProps->isEnabled());
    EXPECT_FALSE(dialog.btnRemove->isEnabled());
}

TEST_F(TSCreate, AlterListsTheCataloguesSubspacesAndPrintsThem)
{
    siteConnected();
    std::vector<ui::report::Document> printed;
    ui::report::setPresenter([&](const ui::report::Document& document) { printed.push_back(document); });
    // The title and the name are set before the dialog shows, as AlterMode is never set by the
    // test and yet is found true below.
    auto& dialog = shown<TfrmTSCreate>([](TfrmTSCreate& d) {
        d.setWindowTitle("Alter Tablespace");
        d.edtTSName->setText("TS1");
    });
    ASSERT_TRUE(until([&] { return dialog.lvSubspaces->count() == 2; }));
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT * FROM SYSADM.SYSTBLSPACES, SYSADM.SYSARKSPACES WHERE TSNAME='TS1' AND "
                             "SYSADM.SYSARKSPACES.TSID = SYSADM.SYSTBLSPACES.ID"}));
    EXPECT_EQ(rowsOf(dialog),
              (QStringList{"0/Table/SQLDATA/PRIMARY1/DATA/Moderate/Direct/Yes/200/30/(default)",
                           "1/All/SQLDATA/PRIMARY1/LOGFS/(default)/(default)/(default)/(default)/(default)/(default)"}));
    EXPECT_TRUE(dialog.AlterMode);
    EXPECT_EQ(dialog.btnCreate->text(), "Alter");
    EXPECT_TRUE(dialog.btnAdd->isHidden());
    EXPECT_TRUE(dialog.btnRemove->isHidden());
    EXPECT_TRUE(dialog.edtTSName->isReadOnly());
    EXPECT_TRUE(dialog.lvSubspaces->item(0)->Selected());
    EXPECT_TRUE(dialog.btnProps->isEnabled());
    ui::testing::saveScreenshot(dialog, "alter-tablespace");

    dialog.btnPrintClick();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, "Arkelon " + QString::fromStdString(main->Intf()->SystemName) + " Subspaces");
    const QStringList texts = ui::testing::textsOf(printed[0]);
    for (const char* expected : {"ARKDB1", "TS1 Subspaces", "#", "Hold Sp", "Ext, MB", "LOGFS", "2 Subspaces"})
        EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join('|').toStdString();
    EXPECT_TRUE(ui::testing::savePages(printed[0], "tablespace-subspaces"));

    // Alter sends every listed subspace, a default extent size as 0.
    script = [](const std::string&, uint16_t formId) {
        // SQLite can't run this DDL, so success is scripted. The script is installed only now,
        // because the catalogue query above has to run on the sample data.
        return std::optional(std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 0, {}, {})});
    };
    dialog.btnCreateClick();
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    // The list's words are turned back into codes: Moderate into ATF 2, Yes into Y, and each
    // "(default)" into 0, DEFAULT or D. Type All again goes without OBJECT_TYPE.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "ALTER TABLESPACE \"TS1\" ( SUBSPACE 0 OBJECT_TYPE T VSET PRIMARY1 FSET DATA ATF 2 VTF "
                             "DIRECT EDC Y MAX_EXT_SIZE 200 HOLD 30 HOLD_SPECIAL 0 GROUP SQLDATA, SUBSPACE 1 VSET "
                             "PRIMARY1 FSET LOGFS ATF 0 VTF DEFAULT EDC D MAX_EXT_SIZE 0 HOLD 0 HOLD_SPECIAL 0 GROUP "
                             "SQLDATA )"}));
    EXPECT_EQ(dialog.Hint, "Modified");
}

TEST_F(TSCreate, AnInvalidDefaultsDocumentGivesItsErrorAndAnEmptyText)
{
    connected();
    commandScript = [](const std::string&, uint16_t formId) {
        // SYSINFO and SYSTEM are never closed, so the reply is not well-formed XML and can't be
        // parsed.
        return std::vector<Bytes>{commandReply(formId, "<SYSTEM><SYSINFO><SYSNAME>ATF</SYSNAME>")};
    };
    m_boxes.answer(ModalResult::Ok);
    auto& dialog = shown<TfrmTSCreate>();
    ASSERT_TRUE(until([&] { return !m_boxes.texts().empty(); }));
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X244)")) << m_boxes.texts().back().toStdString();
    // A document that can't be read leaves the text empty, unlike one that merely lacks
    // parameters, which reads as "Undefined".
    EXPECT_EQ(dialog.SysDefaults, "");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    m_boxes.answer(ModalResult::Ok);
    dialog.btnPrintClick();
    EXPECT_EQ(m_boxes.texts().back(), "There are no items in the list to print.");
}

} // namespace
