// The database object reports against the sample catalogue (and generated ones): each report's columns, rows and
// count, privilege flags, indexes placed under their own tables, the range-table choice by type and width with
// both aborts, a tablespace holding only indexes, and the clipboard copy.
#include "DatabaseDialogFixture.h"

#include "admin/database/Indexes.h"
#include "admin/database/QDObjs.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Opens the object reports by number against a simulated catalogue and checks titles, rows, status
// counts and the statements sent. A test connects first, since currentTable hangs its node below
// the connected database, then calls report, whose preset sets the kind and its parameter. Extra
// catalogue lines supply the edge cases. A script can replace single replies and returns nothing
// for statements the catalogue should answer itself. Because takeSQL also clears its record,
// counts of statements cover just the reports opened since the last call.
class QDObjs : public DatabaseDialogs
{
protected:
    // Tag holds the report number and Hint its parameter, for example 8 with a user or 33 with a
    // tablespace. They are set before the dialog is shown because its title and first query depend
    // on them.
    TfrmQDObjs& report(int kind, const QString& parameter = {})
    {
        auto& dialog = shown<TfrmQDObjs>([&](TfrmQDObjs& objects) {
            objects.Tag = kind;
            objects.Hint = parameter;
        });
        return dialog;
    }

    static QStringList rows(const TfrmQDObjs& dialog) { return rowTexts(*dialog.lvObjects); }

    //! The current table of the browser, as the segment list leaves it.
    void currentTable(const char* name, const std::string& owner)
    {
        // Each call adds a new node and makes it current, so a test can move from one table to the
        // next. The database node must exist already, which makes connected() a precondition.
        ui::TTreeNode* table = browser->tvQNObjects->addChild(browser->tnCurrDB, name);
        auto data = std::make_unique<TTblInfo>();
        data->Owner = owner;
        table->setData(std::move(data));
        browser->tnCurrTbl = table;
    }
};

TEST_F(QDObjs, ComponentPrivilegesTranslateTheirFlags)
{
    connected("3.3", Priv::ALLPRIVILEGE,
              sampleWith("tabauth grantee=ANALYST grantor=SYSADM table=DEPARTMENTS owner=SYSADM del=Y ndx=* upd=x"));
    auto& dialog = report(8, "ANALYST");
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT TBL, DEL, NDX, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE GRANTEE='ANALYST' ORDER "
                             "BY TBL"}));
    EXPECT_EQ(dialog.windowTitle(), "DB Component Privileges For ANALYST");
    EXPECT_EQ(dialog.lvObjects->columnCount(), 6);
    EXPECT_EQ(rows(dialog), (QStringList{"DEPARTMENTS/No/Partial/No/No/No", "EMPLOYEES/No/No/Yes/Grant/Yes/No",
                                         "EMP_NAMES/No/No/No/Yes/No"}));
    EXPECT_EQ(dialog.lvObjects->item(0)->ImageIndex(), TfrmQDObjs::kImageTable);
    EXPECT_EQ(dialog.pnlStatus->text(), " 3 components");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    ui::testing::saveScreenshot(dialog, "report-component-privileges");

    // A user without privileges gives an empty report, and zero is counted in the plural.
    auto& none = report(8, "NOBODY");
    EXPECT_EQ(none.pnlStatus->text(), " 0 components");
    // A grantee with a quote stays inside its quotes.
    takeSQL();
    report(8, "O'X");
    // The quote is doubled, O'X becoming O''X, as SQL writes a quote within a literal. Left
    // single, it would end the literal after the O.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT TBL, DEL, NDX, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE GRANTEE='O''X' ORDER BY "
                             "TBL"}));
}

TEST_F(QDObjs, ComponentsOwnedPlaceIndexesUnderTheOwnersTables)
{
    std::string fixture = sampleWith("table id=140 owner=ANALYST name=ZLOG tablespace=TS1\n"
                                     "column name=ID type=INTEGER width=4\n"
                                     "synonym name=MYEMP owner=ANALYST object=EMPLOYEES object_owner=ANALYST\n");
    // ANALYST's indexes: one on SYSADM's EMPLOYEES, one on its own EMPLOYEES.
    const auto after = [&fixture](const std::string& line, const std::string& added) {
        // Inserts a line below an exact match in the catalogue text; the extra 1 skips the newline
        // that ends the matched line. Position matters, since an index line belongs to the table
        // above it. A failed assertion leaves just this lambda, not the test.
        const auto at = fixture.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        fixture.insert(at + line.size() + 1, added + "\n");
    };
    after("index id=303 name=EMP_HIRED_RANGE method=R columns=HIRED tablespace=TS2",
          "index id=310 name=A_IX columns=NAME owner=ANALYST");
    // Two tables are called EMPLOYEES, so the search text spans the table line with ANALYST as
    // owner and the column line below it. B_IX therefore lands on ANALYST's table.
    after(
        "table id=104 owner=ANALYST name=EMPLOYEES tablespace=TS2 creator=SYSADM\ncolumn name=ID type=INTEGER width=4 "
        "null=N",
        "index id=311 name=B_IX columns=ID owner=ANALYST");
    connected("3.3", Priv::ALLPRIVILEGE, fixture);
    auto& dialog = report(11, "ANALYST");
    const std::vector<std::string> sql = takeSQL();
    ASSERT_EQ(sql.size(), 4u);
    EXPECT_EQ(dialog.windowTitle(), "DB Components Owned By ANALYST");
    // A_IX lies on SYSADM's EMPLOYEES: appended after all tables, not under ANALYST's table of that name.
    EXPECT_EQ(rows(dialog), (QStringList{"EMPLOYEES", "B_IX/ANALYST", "ZLOG", "A_IX/ANALYST", "MYEMP"}));
    EXPECT_EQ(dialog.lvObjects->item(1)->ImageIndex(), TfrmQDObjs::kImageIndex);
    EXPECT_EQ(dialog.lvObjects->item(4)->ImageIndex(), TfrmQDObjs::kImageSynonym);
    EXPECT_EQ(dialog.pnlStatus->text(), " 5 components");
    ui::testing::saveScreenshot(dialog, "report-components-owned");

    // SYSADM's own indexes go directly under their table, each in front of the one before; its synonyms and
    // views come last (the generated catalogue lists no views in SYSTABLES: answered here).
    script = [](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        // Every other statement falls through to the catalogue. The views query is answered in two
        // pieces, with the column title in the first alone, so the report must put both names in
        // one list.
        if (sql.find("TBLTYPE='V'") == std::string::npos)
            return std::nullopt;
        return std::vector<Bytes>{sqlResult(formId, SEQ_FIRST, 1, {"TBL"}, {"EMP_NAMES"}),
                                  sqlResult(formId, SEQ_LAST, 1, {}, {"TABLE_NAMES"})};
    };
    auto& sysadm = report(11, "SYSADM");
    const QStringList listed = rows(sysadm);
    const qsizetype employees = listed.indexOf("EMPLOYEES");
    ASSERT_GE(employees, 0);
    // Taken by name, the indexes arrive as EMP_HIRED_RANGE, EMP_NAME_HIRED, EMP_PK. Each goes in
    // at the row right below the table and pushes the earlier ones down, so the last to arrive,
    // EMP_PK, stands first.
    EXPECT_EQ(listed.mid(employees + 1, 3),
              (QStringList{"EMP_PK/SYSADM", "EMP_NAME_HIRED/SYSADM", "EMP_HIRED_RANGE/SYSADM"}));
    EXPECT_EQ(listed.mid(listed.size() - 3), (QStringList{"STAFF", "EMP_NAMES", "TABLE_NAMES"}));
    EXPECT_EQ(sysadm.lvObjects->item(int(listed.size()) - 1)->ImageIndex(), TfrmQDObjs::kImageView);
    EXPECT_EQ(sysadm.pnlStatus->text().toStdString(), " " + std::to_string(listed.size()) + " components");
}

TEST_F(QDObjs, IndexNamesCountAndCopy)
{
    connected();
    auto& dialog = report(18);
    EXPECT_EQ(dialog.windowTitle(), "Current Index Names In This Database");
    EXPECT_EQ(rows(dialog), (QStringList{"EMP_HIRED_RANGE/EMPLOYEES/SYSADM", "EMP_NAME_HIRED/EMPLOYEES/SYSADM",
                                         "EMP_PK/EMPLOYEES/SYSADM"}));
    EXPECT_EQ(dialog.pnlStatus->text(), " 3 indexes");
    dialog.lvObjects->item(1)->setSelected(true);
    // Of the three cells in the selected row, the first one alone reaches the clipboard.
    dialog.miClipCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "EMP_NAME_HIRED");
    ui::testing::saveScreenshot(dialog, "report-index-names");

    // One index, none, and counts past 999 with their separators.
    struct Case
    {
        int indexes;
        QString status;
    };
    // The cases cover the singular, the plural for zero, and the separator: 1234 is shown as
    // 1,234.
    for (const Case& c : {Case{1, " 1 index"}, Case{0, " 0 indexes"}, Case{1234, " 1,234 indexes"}}) {
        std::string fixture = "database ARKDB1 account=ADMIN\ntablespace id=1 name=SYSTEM\n"
                              "table id=50 owner=ADMIN name=T tablespace=SYSTEM\ncolumn name=C type=INTEGER width=4\n";
        for (int index = 0; index < c.indexes; ++index)
            fixture += "index id=" + std::to_string(1000 + index) + " name=IX" + std::to_string(index) + " columns=C\n";
        // The catalogue is replaced while the connection stays open, so the next report must query
        // again rather than reuse earlier rows. It has to be swapped before the report is opened.
        catalogue = std::make_unique<SimulatedCatalogue>(fixture);
        perPiece = 100;
        auto& counted = report(18);
        EXPECT_EQ(counted.pnlStatus->text(), c.status);
        EXPECT_EQ(counted.lvObjects->count(), c.indexes);
    }
}

TEST_F(QDObjs, RangeValuesChooseTheirTableByTypeAndWidth)
{
    // The two widths sit on either side of the limit: 33 reads SYSRANGES_VARCHAR_LONG and 32 reads
    // SYSRANGES_VARCHAR_SHORT. LONGCODE is a CHARACTER column, so that type shares the VARCHAR
    // tables. DOCS supplies a range index on a CLOB, for which there is no table to choose.
    connected("3.3", Priv::ALLPRIVILEGE,
              sampleWith("table id=150 owner=ADMIN name=CODES tablespace=TS1\n"
                         "column name=LONGCODE type=CHARACTER width=33\n"
                         "column name=SHORTCODE type=VARCHAR width=32\n"
                         "index id=350 name=LONG_R method=R columns=LONGCODE\n"
                         "index id=351 name=SHORT_R method=R columns=SHORTCODE\n"
                         "segment id=1 loaded=\"2026-11-10 02:00:00\" rows=10\n"
                         "range index=LONG_R segment=1 type=VARCHAR_LONG low=AAA high=MMM\n"
                         "range index=SHORT_R segment=1 type=VARCHAR_SHORT low=a high=z\n"
                         "table id=151 owner=ADMIN name=DOCS tablespace=TS1\n"
                         "column name=BODY type=CLOB width=100\n"
                         "index id=352 name=BODY_R method=R columns=BODY\n"));
    currentTable("EMPLOYEES", "SYSADM");
    auto& dates = report(24, "1");
    std::vector<std::string> sql = takeSQL();
    // One statement finds the range indexes of the current table, then one follows for each index
    // found. EMPLOYEES has one and sends two statements; CODES below has two and sends three.
    ASSERT_EQ(sql.size(), 2u);
    EXPECT_NE(sql[0].find("SYSADM.SYSINDEXES.TBL='EMPLOYEES'AND SYSADM.SYSINDEXES.TBLOWNER='SYSADM'AND"),
              std::string::npos);
    EXPECT_EQ(sql[1], "SELECT LOWVAL, HIVAL FROM SYSADM.SYSRANGES_DATE WHERE IDXID = 303 AND COLSEQ = 0 AND SEGID = 1 "
                      "ORDER BY COLSEQ");
    EXPECT_EQ(rows(dates), (QStringList{"EMP_HIRED_RANGE/HIRED/2020-01-01/2026-11-09"}));
    EXPECT_EQ(dates.pnlStatus->text(), " 1 value pair");
    ui::testing::saveScreenshot(dates, "report-range-values");

    currentTable("CODES", "ADMIN");
    auto& codes = report(24, "1");
    sql = takeSQL();
    ASSERT_EQ(sql.size(), 3u);
    EXPECT_NE(sql[1].find("FROM SYSADM.SYSRANGES_VARCHAR_LONG WHERE IDXID = 350"), std::string::npos);
    EXPECT_NE(sql[2].find("FROM SYSADM.SYSRANGES_VARCHAR_SHORT WHERE IDXID = 351"), std::string::npos);
    EXPECT_EQ(rows(codes), (QStringList{"LONG_R/LONGCODE/AAA/MMM", "SHORT_R/SHORTCODE/a/z"}));
    EXPECT_EQ(codes.pnlStatus->text(), " 2 value pairs");

    // A segment without values: the abort box, the rest not asked.
    m_boxes.answer(ModalResult::Ok);
    auto& none = report(24, "2");
    EXPECT_EQ(m_boxes.texts().back(), "Aborting: No range value information was found");
    // CODES has two range indexes, so a full run would send three statements. The first value
    // query comes back empty, the report aborts, and the query for SHORT_R is dropped from the
    // queue.
    EXPECT_EQ(takeSQL().size(), 2u);
    EXPECT_TRUE(none.rangeQueue().empty());

    // A CLOB range column: the abort box, and the dialog closes.
    currentTable("DOCS", "ADMIN");
    m_boxes.answer(ModalResult::Ok);
    auto& clob = report(24, "1");
    EXPECT_EQ(m_boxes.texts().back(), "Aborting: An unknown column data type was returned in GetRIdxValues.");
    EXPECT_EQ(clob.modalResult(), ModalResult::Cancel);
    // Only the index query went out: the column type is judged before any value table is asked.
    EXPECT_EQ(takeSQL().size(), 1u);

    // A segment id that is no whole number sends nothing.
    m_boxes.answer(ModalResult::Ok);
    // The segment id stands without quotes in the SEGID condition, so any further text would
    // become part of the statement. It is therefore checked before the first query, and even the
    // index query is not sent.
    report(24, "1 OR 1=1");
    EXPECT_EQ(m_boxes.texts().back(), "No range index information was found");
    EXPECT_TRUE(takeSQL().empty());
}

TEST_F(QDObjs, TablespaceContentsListIndexesAlsoWithoutTables)
{
    connected("3.3", Priv::ALLPRIVILEGE,
              sampleWith("table id=160 owner=ADMIN name=NOTES tablespace=TS1\n"
                         "column name=ID type=INTEGER width=4\n"
                         "index id=360 name=NOTES_IX columns=ID tablespace=TS2\n"));
    auto& ts2 = report(33, "TS2");
    EXPECT_EQ(ts2.windowTitle(), "Tables & Indexes Using Tablespace TS2");
    // ANALYST's EMPLOYEES lies in TS2 with no index of its own there; SYSADM's range index does, and so does the
    // index of NOTES, whose table lies elsewhere.
    EXPECT_EQ(rows(ts2), (QStringList{"EMPLOYEES/ANALYST", "EMP_HIRED_RANGE/SYSADM", "NOTES_IX/ADMIN"}));
    EXPECT_EQ(ts2.pnlStatus->text(), " 3 objects");
    ui::testing::saveScreenshot(ts2, "report-tablespace-contents");

    script = [](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        // The table query gets an empty result while the index query still goes to the catalogue.
        // The report must carry on to the indexes after finding no tables.
        if (sql.find("SYSADM.SYSTABLES") == std::string::npos)
            return std::nullopt;
        return std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 0, {}, {})};
    };
    auto& onlyIndexes = report(33, "TS2");
    EXPECT_EQ(rows(onlyIndexes), (QStringList{"EMP_HIRED_RANGE/SYSADM", "NOTES_IX/ADMIN"}));
    EXPECT_EQ(onlyIndexes.pnlStatus->text(), " 2 objects");

    // Any other kind: an empty dialog that sends nothing.
    takeSQL();
    auto& other = report(99);
    EXPECT_EQ(other.windowTitle(), "QD Objects");
    EXPECT_TRUE(takeSQL().empty());
}

TEST_F(QDObjs, IndexNamesOpenFromCreateIndex)
{
    connected();
    auto& indexes = shown<TfrmIndexes>([](TfrmIndexes& dialog) {
        dialog.IdxTblOwner = "SYSADM";
        dialog.IdxTable = "EMPLOYEES";
    });
    takeSQL();
    QStringList listed;
    // Registered before the click, because the names dialog runs modally inside it. The rows are
    // copied out while the dialog is open, and setting a result closes it so that the click can
    // return.
    watch.whenShown<TfrmQDObjs>([&](TfrmQDObjs& names) {
        until([&] { return names.lvObjects->count() == 3; });
        listed = rows(names);
        names.setModalResult(ModalResult::Cancel);
    });
    indexes.btnIdxNamesClick();
    EXPECT_EQ(listed, (QStringList{"EMP_HIRED_RANGE/EMPLOYEES/SYSADM", "EMP_NAME_HIRED/EMPLOYEES/SYSADM",
                                   "EMP_PK/EMPLOYEES/SYSADM"}));
}

} // namespace
