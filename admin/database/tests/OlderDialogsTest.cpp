// The database dialogs in the older build (libreladmin.so) against the sample catalogue: Create Table's types,
// tablespace table, Add order, statement and five-column clone; Create Index without a tablespace list or
// deferred form; Create Synonym's list queries; the reports by the older numbering with their own queries.
#include "OlderDialogsFixture.h"

#include "admin/database/Indexes.h"
#include "admin/database/QDObjs.h"
#include "admin/database/SynCreate.h"
#include "admin/database/TblCreate.h"

#include "ui/ListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Opens the older build's dialogs on a simulated catalogue and compares the SQL they send with the
// rows, titles and boxes they show. olderConnected comes first in each test, with extra catalogue
// lines where the sample lacks a case. The dialog is then opened through opened or report, and
// takeSQL hands over the statements recorded so far, so a call whose result is ignored just clears
// the record for the next check. Replies come from the catalogue unless a test installs its own
// script.
class OlderDialogs : public OlderDatabaseDialogs
{
protected:
    template <typename Dialog> Dialog& opened(const std::function<void(Dialog&)>& preset = {})
    {
        return shown<Dialog>(preset);
    }

    // Tag selects the report and Hint carries its parameter: a user, a tablespace or a segment id,
    // depending on the kind. Both are set in the preset because the title and the queries follow
    // from them.
    TfrmQDObjs& report(int kind, const QString& parameter = {})
    {
        return opened<TfrmQDObjs>([&](TfrmQDObjs& objects) {
            objects.Tag = kind;
            objects.Hint = parameter;
        });
    }

    static QStringList rows(const TfrmQDObjs& dialog) { return rowTexts(*dialog.lvObjects); }

    static QStringList items(const QComboBox& box) { return comboTexts(box); }

    static QStringList cells(const TfrmTblCreate& dialog, int index) { return rowCells(*dialog.lvDDL, index); }

    // Enters one column the way a user does, in an order that matters: the type handler runs
    // before the length is filled in, so it cannot undo the length. An empty length leaves the
    // field as that handler left it. The handlers are called directly, since setting a control
    // from code emits neither activated nor clicked.
    static void add(TfrmTblCreate& dialog, const QString& name, const QString& type, const QString& length = {},
                    bool nullOK = true)
    {
        dialog.edtColName->setText(name);
        dialog.cbxColType->setCurrentText(type);
        dialog.cbxColTypeChange();
        if (!length.isEmpty())
            dialog.edtColLength->setText(length);
        dialog.chkColNullOK->setChecked(nullOK);
        dialog.chkColNullOKClick();
        dialog.btnAddClick();
    }
};

TEST_F(OlderDialogs, CreateTableOffersTheOlderTypesAndTablespacesAndSendsTheOlderStatement)
{
    olderConnected();
    auto& dialog = opened<TfrmTblCreate>();
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"SELECT TSNAME FROM SYSADM.SYSQNSPACE ORDER BY TSNAME"}));
    EXPECT_EQ(dialog.cbxColType->count(), 12);
    EXPECT_EQ(dialog.cbxColType->findText("DECIMAL"), -1);
    EXPECT_EQ(dialog.cbxColType->findText("BLOB"), -1);
    EXPECT_EQ(dialog.lvDDL->columnCount(), 5);
    // The same query fills Assign Tablespace with TS1 and TS2 alone; here SYSTEM and TEMP are
    // offered as well.
    EXPECT_EQ(items(*dialog.cbxTSpace), (QStringList{"SYSTEM", "TEMP", "TS1", "TS2"}));

    add(dialog, "ID", "INTEGER", {}, false);
    add(dialog, "NAME", "VARCHAR", "40");
    // The older order: the missing length is named before the duplicate.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    add(dialog, "NAME", "VARCHAR");
    // This call has a length, so it gets past the length check and reaches the duplicate check.
    // Neither refused call adds a row, which leaves the two columns entered first.
    add(dialog, "NAME", "CHARACTER", "10");
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[0], "There is no Column Length entry.");
    EXPECT_TRUE(m_boxes.texts()[1].startsWith("A column named NAME already exists"));
    ASSERT_EQ(dialog.lvDDL->count(), 2);

    // SYSTEM without the DICT clause, no blank before the column list; SQLite's error answers it.
    QTest::keyClicks(dialog.edtTblName, "NEWTBL");
    dialog.cbxTSpace->setCurrentText("SYSTEM");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    settle();
    const std::vector<std::string> sql = takeSQL();
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(sql.empty());
    // ID was added with nullOK false and gets NOT NULL; NAME accepts nulls and gets no clause.
    // INTEGER carries no length, while VARCHAR takes its 40 in brackets.
    EXPECT_EQ(
        sql.back(),
        "CREATE TABLE \"ADMIN\".\"NEWTBL\"( \"ID\" INTEGER NOT NULL, \"NAME\" VARCHAR(40)) TABLESPACE \"SYSTEM\"");
    EXPECT_TRUE(m_boxes.texts().back().startsWith("Database Error: -1")) << m_boxes.texts().back().toStdString();
    EXPECT_EQ(dialog.btnOK->text(), "Done");
}

TEST_F(OlderDialogs, CloneCopiesTypeAndWidthAsStored)
{
    olderConnected(sampleWith("table id=130 owner=ADMIN name=DOCS tablespace=TS1\n"
                              "column name=TITLE type=VARCHAR width=1000 null=N\n"
                              "column name=SCORE type=DOUBLE width=8\n"
                              "column name=PRICE type=DECIMAL width=12 scale=2 default=0\n"));
    perPiece = 2;
    auto& dialog = opened<TfrmTblCreate>([](TfrmTblCreate& clone) {
        clone.CloneMode = true;
        clone.SrcOwner = "ADMIN";
        clone.SrcTable = "DOCS";
    });
    const std::vector<std::string> sql = takeSQL();
    ASSERT_EQ(sql.size(), 2u);
    // The clone reads the columns with a second statement after the tablespace list, ordered by ID
    // so that the new table keeps the source's column order.
    EXPECT_EQ(sql[1], "SELECT COL, COLTYPE, WIDTH, NULLFLAG, DFLT_VALUE FROM SYSADM.SYSCOLUMNS WHERE OWNER='ADMIN' AND "
                      "TBL='DOCS' ORDER BY ID");
    ASSERT_EQ(dialog.lvDDL->count(), 3);
    EXPECT_EQ(cells(dialog, 0), (QStringList{"TITLE", "VARCHAR", "1000", "No", ""}));
    EXPECT_EQ(cells(dialog, 1), (QStringList{"SCORE", "DOUBLE", "8", "Yes", ""}));
    // PRICE keeps DECIMAL although the type list of this build does not offer it. Its width of 12
    // is shown without the scale of 2, for which neither the query nor the five cells have a
    // place. With no null flag given it reads Yes, whereas TITLE with null=N reads No.
    EXPECT_EQ(cells(dialog, 2), (QStringList{"PRICE", "DECIMAL", "12", "Yes", "0"}));
}

TEST_F(OlderDialogs, CreateIndexAsksForTheColumnsAtOnceAndWritesNoTablespace)
{
    olderConnected();
    auto& dialog = opened<TfrmIndexes>([](TfrmIndexes& index) {
        index.IdxTblOwner = "SYSADM";
        index.IdxTable = "EMPLOYEES";
        index.Deferred = true; // never the deferred form in the older build
    });
    EXPECT_EQ(takeSQL(),
              (std::vector<std::string>{
                  "SELECT COL FROM SYSADM.SYSCOLUMNS WHERE OWNER='SYSADM' AND TBL='EMPLOYEES' ORDER BY ID"}));
    EXPECT_TRUE(dialog.cbxTSpace->isHidden());
    const auto name = dialog.lstAvail->findItems("NAME", Qt::MatchExactly);
    ASSERT_FALSE(name.empty());
    dialog.lstAvail->setCurrentItem(name.front());
    // The double-click handler works on the current item, so the item is selected first; NAME then
    // appears in the column list of the statement.
    dialog.lstAvailDblClick();
    dialog.edtName->setText("EMP_N");
    dialog.cbxType->setCurrentText("Range");

    // "not implemented yet" is a database error like any other; only Create is disabled while it runs.
    script = [](const std::string&, uint16_t formId) {
        // This reply goes to whatever statement is sent, so the script is installed only after the
        // dialog has loaded its columns. Set earlier, it would have failed that query too.
        return std::optional(std::vector<Bytes>{
            databaseError(MT_QDREQUEST, formId, -9, "[QD] index on a loaded table not implemented yet")});
    };
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    // The state is read before settle lets the reply in, because Create is enabled again as soon
    // as the error has been handled.
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    EXPECT_TRUE(dialog.btnCancel->isEnabled());
    settle();
    EXPECT_EQ(takeSQL(),
              (std::vector<std::string>{"CREATE RANGE INDEX \"EMP_N\" ON \"SYSADM\".\"EMPLOYEES\"(\"NAME\")"}));
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().startsWith("Database Error: -9")) << m_boxes.texts().back().toStdString();
    EXPECT_TRUE(dialog.btnCreate->isEnabled());

    // Success closes without the deferred box.
    script = [](const std::string&, uint16_t formId) {
        return std::optional(std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 0, {}, {})});
    };
    // The list of box texts keeps growing through the test, so the count is taken now and an equal
    // count afterwards proves that no new box appeared.
    const size_t boxes = m_boxes.texts().size();
    dialog.btnCreateClick();
    settle();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    // Hint carries the outcome back to the caller: a successful creation leaves "Modified" next to
    // the OK result.
    EXPECT_EQ(dialog.Hint, "Modified");
    EXPECT_EQ(m_boxes.texts().size(), boxes);
}

TEST_F(OlderDialogs, CreateSynonymListsWithTheOlderQueries)
{
    olderConnected();
    auto& dialog = opened<TfrmSynCreate>();
    // Three list queries go out as the dialog opens. The first must join tables with tablespaces,
    // and the last must read the views from their own catalogue table.
    const std::vector<std::string> sql = takeSQL();
    ASSERT_EQ(sql.size(), 3u);
    EXPECT_NE(sql[0].find("FROM SYSADM.SYSTABLES, SYSADM.SYSTBLSPACES WHERE"), std::string::npos) << sql[0];
    EXPECT_EQ(sql[2], "SELECT VIEWNAME, OWNER FROM SYSADM.SYSVIEWS ORDER BY VIEWNAME");
    // The tables still come from the catalogue: the query runs as written.
    EXPECT_GT(dialog.lvEquates->count(), 0);
}

TEST_F(OlderDialogs, ReportsGoByTheOlderNumberingWithTheirOwnQueries)
{
    olderConnected(sampleWith("table id=140 owner=ANALYST name=ZLOG tablespace=TS1\n"
                              "column name=ID type=INTEGER width=4\n"
                              "index id=310 name=A_IX columns=ID owner=ANALYST\n"
                              "synonym name=MYEMP owner=ANALYST object=EMPLOYEES object_owner=ANALYST\n"));
    takeSQL();
    // Components owned (9): the indexes by name after the tables, before the synonyms and views.
    auto& owned = report(9, "ANALYST");
    std::vector<std::string> sql = takeSQL();
    ASSERT_EQ(sql.size(), 4u);
    EXPECT_EQ(sql[1], "SELECT IDXNAME FROM SYSADM.SYSINDEXES WHERE IDXOWNER='ANALYST' ORDER BY IDXNAME");
    EXPECT_EQ(owned.windowTitle(), "DB Components Owned By ANALYST");
    // The four queries fill the list one after another: two tables, then the index, then the
    // synonym. ANALYST owns no view, so the fourth adds nothing and the status counts 4.
    EXPECT_EQ(rows(owned), (QStringList{"EMPLOYEES", "ZLOG", "A_IX", "MYEMP"}));
    EXPECT_EQ(owned.lvObjects->item(2)->ImageIndex(), TfrmQDObjs::kImageIndex);
    EXPECT_EQ(owned.pnlStatus->text(), " 4 components");

    // Index names (16): the names alone.
    auto& names = report(16);
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"SELECT DISTINCT IDXNAME FROM SYSADM.SYSINDEXES ORDER BY IDXNAME"}));
    // The index report of the current build has three columns, with table and owner beside the
    // name; here there is one.
    EXPECT_EQ(names.lvObjects->columnCount(), 1);
    EXPECT_EQ(rows(names), (QStringList{"A_IX", "EMP_HIRED_RANGE", "EMP_NAME_HIRED", "EMP_PK"}));
    EXPECT_EQ(names.pnlStatus->text(), " 4 indexes");

    // Tablespace (29): its tables only, counted as tables.
    auto& tables = report(29, "TS2");
    sql = takeSQL();
    // The tablespace name is matched in SYSTBLSPACES and joined to the tables by its id. One row
    // comes back, so the status uses the singular.
    EXPECT_EQ(sql, (std::vector<std::string>{
                       "SELECT TBL, OWNER FROM SYSADM.SYSTABLES, SYSADM.SYSTBLSPACES WHERE SYSADM.SYSTBLSPACES.TSNAME "
                       "= 'TS2' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID ORDER BY TBL"}));
    EXPECT_EQ(tables.windowTitle(), "Tables Using Tablespace TS2");
    EXPECT_EQ(tables.lvObjects->column(0).caption, "Table Name");
    EXPECT_EQ(rows(tables), (QStringList{"EMPLOYEES/ANALYST"}));
    EXPECT_EQ(tables.pnlStatus->text(), " 1 table");

    // Privileges (6).
    EXPECT_EQ(report(6, "ANALYST").windowTitle(), "DB Component Privileges For ANALYST");
    takeSQL();
    // The current build's numbers name no report here (33 is the older VSET report's, VSETReportTest.cpp).
    for (int kind : {8, 11, 18}) {
        // An unknown kind keeps the default title and sends no statement, even though a parameter
        // is given.
        EXPECT_EQ(report(kind, "TS2").windowTitle(), "QD Objects") << kind;
        EXPECT_TRUE(takeSQL().empty()) << kind;
    }

    // A table without range index columns: the older abort text.
    ui::TTreeNode* table = browser->tvQNObjects->addChild(browser->tnRoot, "DEPARTMENTS");
    auto data = std::make_unique<TTblInfo>();
    // The report takes the table's name from the tree node and its owner from the node's data, so
    // both must be in place before tnCurrTbl points to it.
    data->Owner = "SYSADM";
    table->setData(std::move(data));
    browser->tnCurrTbl = table;
    m_boxes.answer(ModalResult::Ok);
    report(24, "1");
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(), "Aborting: No range index information was found");
}

TEST_F(OlderDialogs, IndexNamesOpenFromCreateIndexByTheOlderNumber)
{
    olderConnected();
    auto& indexes = opened<TfrmIndexes>([](TfrmIndexes& dialog) {
        dialog.IdxTblOwner = "SYSADM";
        dialog.IdxTable = "EMPLOYEES";
    });
    takeSQL();
    int columns = 0;
    // The names dialog is modal and opens inside the click below, so the watcher has to be
    // registered first. It reads what it needs while the dialog is up, then sets a result to close
    // it; without that the click would not return.
    watch.whenShown<TfrmQDObjs>([&](TfrmQDObjs& names) {
        EXPECT_TRUE(until([&] { return names.lvObjects->count() == 3; }));
        columns = names.lvObjects->columnCount();
        names.setModalResult(ModalResult::Cancel);
    });
    indexes.btnIdxNamesClick();
    EXPECT_EQ(columns, 1);
}

} // namespace
