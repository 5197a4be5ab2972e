// The catalogue lists of a database with scripted replies: tables with their tree nodes, views spread over text
// rows, tablespaces, synonyms, the columns of a table and of the database (LOB texts through names by id), indexes
// continued by name across pieces, segments with their dates and the range-index query, and every error path.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/Conversions.h"

#include "ui/FileChooser.h"

#include <QFontMetrics>
#include <QTemporaryDir>

#include <fstream>

#include <array>
#include <random>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

using Values = std::vector<std::string>;

// The nine values of one index row, in the order in which the replies here give them. The readers
// go by position: the tests of the Unique column send these same names although their statement
// asks for IDXTYPE, and the fourth value still decides the cell.
const Values s_indexNames{"IDXNAME",  "IDXOWNER", "IDXMETHOD", "IDXCOMPRESS", "TSID",
                          "IDXORDER", "COLNAME",  "IDXSEQ",    "TSNAME"};

// A test here makes the browser send a statement, takes what was sent with queries(), and answers
// with rows(). The order matters: rows() puts the browser's current Tag in the record, so a reply
// has to be built after the request it answers. queries() also empties the sent list, which lets a
// later check see just the follow-up statements.
class CatalogueLists : public BrowserTest
{
protected:
    void SetUp() override { BrowserTest::SetUp(); }

    //! Signed on with the relational release, ARKDB1 connected (connection 5).
    void connected(const std::string& qd = "3.3")
    {
        // The default session signs on with relational release 2.4, so the release is set before
        // start() copies it into the main form. Tests pass 2.9, 3.0 or 3.3 to stand on either side
        // of the releases at which the lists change.
        Session session;
        session.qd = qd;
        start(session);
        answerChain({"ARKDB1"});
        // The password is in place before the node is selected, because selecting the database is
        // what starts the connect answered below. The sent messages are dropped after each step,
        // so that a test's first queries() holds its own statement alone.
        main->Password.assign("admin1");
        browser->tvQNObjects->setSelected(database());
        shell.takeSent();
        reply(connectReply(uint16_t(browser->Tag), 5));
        shell.takeSent();
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {})); // own privileges: no row
    }

    // These three helpers look a node up by its text on each call, each starting from the one
    // before: tables("User") goes from ARKDB1 to Tables to User. They need connected() to have
    // run, since the ARKDB1 node comes from the names reply.
    ui::TTreeNode* database() const { return TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1"); }
    ui::TTreeNode* category(const char* name) const { return TfrmBase::FindChildNode(database(), name); }
    ui::TTreeNode* tables(const char* which) const { return TfrmBase::FindChildNode(category("Tables"), which); }

    //! A table node below User as the current table.
    ui::TTreeNode* currentTable(const char* name, const std::string& owner, const std::string& tablespace)
    {
        // The node is added by hand and made current without being selected, so no statement is
        // sent and the caller's next queries() sees its own request only.
        ui::TTreeNode* table = browser->tvQNObjects->addChild(tables("User"), name);
        auto data = std::make_unique<TTblInfo>();
        // The fixed id turns up again in the expected statements, as in "WHERE TBLID = 101" for
        // segments and "WHERE ID = 101" for a segment's files.
        data->ID = "101";
        data->Owner = owner;
        data->Tablespace = tablespace;
        // The node owns the data from here on; the local pointer is empty after the move.
        table->setData(std::move(data));
        browser->tnCurrTbl = table;
        return table;
    }

    // The caption is cell 0 and the subitems follow, so a cell's index here equals its column
    // index, while SubItem(n) is column n + 1. Cell 4 of an index row, for example, is column(4)
    // and SubItem(3).
    QStringList row(const ui::TListItem* item) const
    {
        QStringList cells{item->Caption()};
        cells << item->SubItems();
        return cells;
    }

    // The expected text comes from the conversion itself and not from a literal, so the tests
    // check which date lands in which cell and hold for whatever form the conversion gives.
    static QString workstationDate(const char* iso) { return QString::fromStdString(GenFuncs::ISODateToStr(iso)); }

    //! The index list without compression status: IDXTYPE asked for, and "Yes" in the Unique column only for a
    //! unique index of a catalogue table.
    void expectTheUniqueRule()
    {
        // Both passes use the same owner, tablespace and reply row, with "U" as the fourth value.
        // Only the table's name differs, so the name alone must turn "Yes" into "No".
        for (const auto& [table, expected] :
             std::vector<std::pair<const char*, QString>>{{"SYSTABLES", "Yes"}, {"EMPLOYEES", "No"}}) {
            currentTable(table, "SYSADM", "SYSTEM");
            browser->GetTableIndexList();
            const std::vector<std::string> sent = queries();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_NE(sent[0].find("IDXTYPE"), std::string::npos) << sent[0];
            EXPECT_EQ(sent[0].find("IDXCOMPRESS"), std::string::npos) << sent[0];
            EXPECT_EQ(browser->lvGeneral->column(4).caption, "Unique");
            // Traced through the row: "B" shows as Value, "A" as Ascending, and the ninth value,
            // the tablespace name, moves up to the fourth cell. The tablespace id "1" and the
            // column sequence "0" are read past and not shown.
            rows(SEQ_ONLY, 9, s_indexNames, {"IX", "SYSADM", "B", "U", "1", "A", "ID", "0", "SYSTEM"});
            EXPECT_EQ(row(browser->lvGeneral->item(0)),
                      (QStringList{"IX", "SYSADM", "Value", "SYSTEM", expected, "Ascending", "ID"}))
                << table;
        }
    }

    static QStringList columnCaptions(const ui::TListView& list)
    {
        QStringList texts;
        for (int index = 0; index < list.columnCount(); ++index)
            texts << list.column(index).caption;
        return texts;
    }
};

//! The same lists in the older build. Its relational manager's catalogue has neither LOB columns nor an index
//! compression status, and keeps segments in another table without a load time. The tests sign on with a release
//! at which the current build would show all of them.
class OlderCatalogueLists : public CatalogueLists
{
protected:
    // The build is chosen in the constructor because the test framework constructs the fixture
    // before it calls SetUp, and SetUp opens the instance from m_configuration. Setting it in a
    // test body would be too late.
    OlderCatalogueLists() { m_configuration = Configuration::Older; }
};

// Serves the replies to both table statements, although the second one asks for OWNER before
// CREATOR. The values are taken by position, so what a test must keep in the statement's order is
// the values, not these names.
const Values s_tableNames{"TBL", "CREATOR", "OWNER", "TSNAME", "ID"};

TEST_F(CatalogueLists, TablesAreListedThenBuiltIntoTheTree)
{
    connected();
    browser->tvQNObjects->setSelected(tables("User"));
    const std::vector<std::string> list = queries();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0].find("SELECT TBL, CREATOR, OWNER, TSNAME"), std::string::npos);
    // The second row continues in the last piece.
    rows(SEQ_FIRST, 5, s_tableNames, {"DEPARTMENTS", "SYSADM", "SYSADM", "SYSTEM", "102", "EMPLOYEES", "SYSADM"});
    // The first piece holds seven values for five columns: one whole row and two values of the
    // next. Only the whole row is counted, and the trailing dots say that more is to come.
    EXPECT_EQ(browser->statusText(), " 1 table...");
    // The three values left over complete the second row, 7 + 3 = 2 x 5. A continuing piece
    // carries no column names.
    rows(SEQ_LAST, 5, {}, {"SYSADM", "TS1", "101"});
    EXPECT_EQ(browser->statusText(), " 2 tables total");
    ASSERT_EQ(browser->lvGeneral->count(), 2);
    // The sixth cell is not in the reply; it names the database the table was listed from.
    EXPECT_EQ(row(browser->lvGeneral->item(1)), (QStringList{"EMPLOYEES", "SYSADM", "SYSADM", "TS1", "101", "ARKDB1"}));
    EXPECT_EQ(browser->lvGeneral->item(0)->ImageIndex(), 3);

    // The list had rows and User no children: the same statement again, for the nodes (TBL, OWNER, CREATOR).
    EXPECT_EQ(browser->tvQNObjects->Tag, TreeContext::ExpandingNode);
    const std::vector<std::string> tree = queries();
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_NE(tree[0].find("SELECT TBL, OWNER, CREATOR, TSNAME"), std::string::npos);
    rows(SEQ_ONLY, 5, s_tableNames,
         {"DEPARTMENTS", "SYSADM", "ANALYST", "SYSTEM", "102", "EMPLOYEES", "SYSADM", "SYSADM", "TS1", "101"});
    ui::TTreeNode* user = tables("User");
    ASSERT_EQ(childTexts(user), (QStringList{"DEPARTMENTS", "EMPLOYEES"}));
    // A table in the catalogue's own tablespace has no segments.
    EXPECT_EQ(childTexts(user->Item(0)), (QStringList{"Columns", "Indexes", "Privileges"}));
    EXPECT_EQ(childTexts(user->Item(1)), (QStringList{"Columns", "Indexes", "Privileges", "Segments"}));
    const auto* info = dynamic_cast<const TTblInfo*>(user->Item(0)->Data());
    ASSERT_NE(info, nullptr);
    // The tree reply gave "SYSADM", "ANALYST" after the table name, so owner and creator differ
    // here on purpose: reading them in the first statement's order would swap them.
    EXPECT_EQ(info->ID, "102");
    EXPECT_EQ(info->Owner, "SYSADM");
    EXPECT_EQ(info->Creator, "ANALYST");
    EXPECT_EQ(info->Tablespace, "SYSTEM");
    EXPECT_EQ(user->Item(1)->ImageIndex(), 3);
    // The letters stand for Props, Create, Copy, Delete, Print and Export in that order, E for
    // enabled. DEDDEE therefore leaves Create, Print and Export on.
    EXPECT_EQ(editState(), "DEDDEE");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    // Building the nodes must be the end of the chain. A further statement here would mean that
    // the filled node set off another listing.
    EXPECT_TRUE(queries().empty());
}

TEST_F(CatalogueLists, ErrorPathsOfTheListsSayNothingWasFound)
{
    connected();
    // Each request is a function so that it runs inside the loop, one at a time, after the case
    // before it has been answered and checked.
    struct Case
    {
        std::function<void()> request;
        QString status;
        std::string mask;
    };
    // Filled in by the fifth case while the loop runs and used after the loop for the index list,
    // so that case has to stay and must run before the code below.
    ui::TTreeNode* table = nullptr;
    const Case cases[] = {
        {[&] { browser->tvQNObjects->setSelected(tables("User")); }, " 0 tables", "DEDDDD"},
        {[&] { browser->tvQNObjects->setSelected(category("Views")); }, " 0 views", "DEDDDD"},
        {[&] { browser->tvQNObjects->setSelected(category("Tablespaces")); }, " 0 tablespaces", "DEDDDD"},
        {[&] { browser->tvQNObjects->setSelected(category("Synonyms")); }, " 0 synonyms", "DEDDDD"},
        {[&] {
             table = currentTable("EMPLOYEES", "SYSADM", "TS1");
             browser->RequestTableColumns(nullptr, "EMPLOYEES", ReqKind::TableColumns);
         },
         " Column definition information unavailable", "DDDDDD"},
        {[&] { browser->ListSegments("SELECT * FROM SYSADM.SYSARKSEGMENTS"); }, " 0 segments", "DEDDDD"},
    };
    for (const Case& c : cases) {
        // The answer is queued before the reply arrives, because the error box opens while the
        // reply is being handled. The count taken next lets the check below prove that exactly one
        // box was shown for the error.
        m_boxes.answer(ui::ModalResult::Ok);
        const size_t boxes = m_boxes.texts().size();
        c.request();
        ASSERT_EQ(queries().size(), 1u) << c.status.toStdString();
        rows(SEQ_ONLY, 0, {}, {}, -204);
        EXPECT_EQ(browser->statusText(), c.status);
        EXPECT_EQ(editState(), c.mask) << c.status.toStdString();
        EXPECT_EQ(cursor(), ui::Cursor::Default) << c.status.toStdString();
        ASSERT_EQ(m_boxes.texts().size(), boxes + 1) << c.status.toStdString();
        EXPECT_TRUE(m_boxes.texts().back().startsWith("Database Error: -204")) << c.status.toStdString();
        // A list that succeeds goes on to a second statement, for the tree nodes or the range
        // indexes. After an error that follow-up must not be sent.
        EXPECT_TRUE(queries().empty()) << c.status.toStdString();
    }
    // Indexes: the error leaves the list's own mask, by the table's category.
    browser->tvQNObjects->setSelected(browser->tvQNObjects->addChild(table, "Indexes"));
    ASSERT_EQ(queries().size(), 1u);
    m_boxes.answer(ui::ModalResult::Ok);
    rows(SEQ_ONLY, 0, {}, {}, -204);
    EXPECT_EQ(browser->statusText(), " 0 indexes");
    EXPECT_EQ(editState(), "DEDDEE");
}

TEST_F(CatalogueLists, ATableListWithoutRowsInTheTableContextEmptiesTheCategory)
{
    connected();
    ui::TTreeNode* user = tables("User");
    // The current table is made a child of User, so that emptying the category deletes the very
    // node that tnCurrTbl points to.
    browser->tnCurrTbl = browser->tvQNObjects->addChild(user, "GONE");
    browser->tvQNObjects->setSelected(user);
    queries();
    // No rows: the list stays empty, and the nodes are built again from the same statement.
    rows(SEQ_ONLY, 0, {}, {});
    EXPECT_EQ(browser->statusText(), " 0 tables");
    // Here the context stays TableList, while a list with rows and a childless User node moves on
    // to ExpandingNode.
    EXPECT_EQ(browser->tvQNObjects->Tag, TreeContext::TableList);
    EXPECT_TRUE(childTexts(user).isEmpty());
    // The node has no children left but still reports that it has some, so it remains open to
    // being expanded and filled again.
    EXPECT_TRUE(user->HasChildren());
    // The current table went with its node.
    EXPECT_EQ(browser->tnCurrTbl, nullptr);
}

TEST_F(CatalogueLists, ExportListWritesTheViewsWholeTexts)
{
    connected();
    browser->tvQNObjects->setSelected(category("Views"));
    queries();
    // Together the two pieces make 120 characters, more than the 100 that the list shows of a
    // view's text. The export can therefore only match if it takes the kept text and not the cell.
    const std::string first(60, 'a'), second(60, 'b');
    rows(SEQ_FIRST, 4, {"VIEWNAME", "OWNER", "CREATOR", "VIEWTEXT"}, {"V_LONG", "SYSADM", "ANALYST", first});
    rows(SEQ_LAST, 4, {}, {"V_LONG", "SYSADM", "ANALYST", second});
    ASSERT_EQ(browser->title(), "  Views");
    QTemporaryDir folder;
    const QString file = folder.filePath("views.csv");
    // The chooser is set for the whole process and captures the local file name by reference, so
    // it is reset right after the export, before that name goes out of scope.
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) { return std::optional<QStringList>(QStringList{file}); });
    browser->MainFormBtnClick(main->btnExport);
    ui::setFileChooser({});
    std::ifstream in(file.toStdString());
    std::string header, line;
    std::getline(in, header);
    std::getline(in, line);
    // getline removes just the line feed, so the carriage return of the file's line end is still
    // there. The two reply rows must come out as one line with the text joined and not cut.
    EXPECT_EQ(line, "\"V_LONG\",\"SYSADM\",\"ANALYST\",\"" + first + second + "\"\r");
}

TEST_F(CatalogueLists, AViewOfSeveralTextRowsIsOneRowThatKeepsItsText)
{
    connected();
    browser->tvQNObjects->setSelected(category("Views"));
    queries();
    // The lengths are 60, 60 and 11, 131 in all. The cell shows the first 100, that is 60 a's and
    // 40 b's, followed by three dots, while ViewTextOf gives back all 131.
    const std::string first(60, 'a'), second(60, 'b'), third = "WHERE X = 1";
    const int widthBefore = browser->lvGeneral->column(3).width;
    rows(SEQ_FIRST, 4, {"VIEWNAME", "OWNER", "CREATOR", "VIEWTEXT"},
         {"V_LONG", "SYSADM", "ANALYST", first, "V_LONG", "SYSADM", "ANALYST"});
    // The piece before ended after three of the four values of its second row, so this one opens
    // with the missing text. A row has to be carried over the piece boundary before it can be
    // joined to its view by name.
    rows(SEQ_NEXT, 4, {}, {second, "V_LONG", "SYSADM", "ANALYST", third});
    rows(SEQ_LAST, 4, {}, {"A_CAT", "SYSADM", "SYSADM", "SELECT TBL FROM SYSADM.SYSTABLES"});
    ASSERT_EQ(browser->lvGeneral->count(), 2);
    EXPECT_EQ(browser->statusText(), " 2 views total");
    ui::TListItem* view = browser->lvGeneral->findCaption("V_LONG");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(row(view), (QStringList{"V_LONG", "SYSADM", "ANALYST",
                                      QString::fromStdString(first + std::string(40, 'b')) + "..."}));
    EXPECT_EQ(browser->ViewTextOf(view), first + second + third);
    // Column 3 is SubItem(2), since the caption takes column 0. The column must have grown to the
    // shown text plus a margin of 20.
    EXPECT_GE(browser->lvGeneral->column(3).width,
              QFontMetrics(browser->lvGeneral->font()).horizontalAdvance(view->SubItem(2)) + 20);
    EXPECT_GT(browser->lvGeneral->column(3).width, widthBefore);
    // Each text stays with its row after a sort.
    browser->ListViewColumnClick(browser->lvGeneral, 0);
    EXPECT_EQ(browser->lvGeneral->item(0)->Caption(), "A_CAT");
    EXPECT_EQ(browser->ViewTextOf(browser->lvGeneral->item(0)), "SELECT TBL FROM SYSADM.SYSTABLES");
    EXPECT_EQ(browser->ViewTextOf(browser->lvGeneral->findCaption("V_LONG")), first + second + third);

    // Then the nodes: a view over a catalogue table is a system view.
    EXPECT_EQ(browser->tvQNObjects->Tag, TreeContext::ExpandingNode);
    ASSERT_EQ(queries().size(), 1u);
    rows(SEQ_ONLY, 4, {"VIEWNAME", "OWNER", "CREATOR", "VIEWTEXT"},
         {"A_CAT", "SYSADM", "SYSADM", "SELECT TBL FROM SYSADM.SYSTABLES", "V_LONG", "SYSADM", "ANALYST", first});
    ui::TTreeNode* views = category("Views");
    ASSERT_EQ(childTexts(views), (QStringList{"A_CAT", "V_LONG"}));
    EXPECT_TRUE(dynamic_cast<const TViewInfo*>(views->Item(0)->Data())->SystemView);
    EXPECT_FALSE(dynamic_cast<const TViewInfo*>(views->Item(1)->Data())->SystemView);
    EXPECT_EQ(dynamic_cast<const TViewInfo*>(views->Item(1)->Data())->Creator, "ANALYST");
    EXPECT_EQ(childTexts(views->Item(1)), (QStringList{"Privileges"}));
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(CatalogueLists, TablespacesLeaveOutTheManagersOwn)
{
    connected();
    browser->tvQNObjects->setSelected(category("Tablespaces"));
    queries();
    // Four rows arrive, but SYSTEM and TEMP are left out before counting, so the status says 2 and
    // not 4. In the shorter reply further down one row remains, and the status turns to the
    // singular without "total".
    rows(SEQ_ONLY, 2, {"TSNAME", "NUM_SUBSPACES"}, {"SYSTEM", "1", "TEMP", "1", "TS1", "2", "TS2", "1"});
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"TS1", "TS2"}));
    EXPECT_EQ(browser->lvGeneral->item(0)->SubItem(0), "2");
    EXPECT_EQ(browser->lvGeneral->item(0)->ImageIndex(), 21);
    EXPECT_EQ(browser->statusText(), " 2 tablespaces total");
    EXPECT_EQ(editState(), "DEDDEE");
    browser->ListTablespaces();
    queries();
    rows(SEQ_ONLY, 2, {"TSNAME", "NUM_SUBSPACES"}, {"SYSTEM", "1", "TS1", "2"});
    EXPECT_EQ(browser->statusText(), " 1 tablespace");
}

TEST_F(CatalogueLists, SynonymsShowTheirKindAndWhatTheyReferTo)
{
    connected();
    browser->tvQNObjects->setSelected(category("Synonyms"));
    queries();
    const Values names{"SNAME", "SOWNER", "CREATOR", "TBL", "TBLOWNER", "ISPUBLIC"};
    int width = browser->lvGeneral->column(4).width;
    rows(SEQ_FIRST, 6, names, {"STAFF", "SYSADM", "SYSADM", "EMPLOYEES", "SYSADM", "0"});
    // The last column must gain at least 20 with each of the two pieces, which is why the width is
    // taken again in between.
    EXPECT_GE(browser->lvGeneral->column(4).width, width + 20);
    width = browser->lvGeneral->column(4).width;
    rows(SEQ_LAST, 6, {}, {"ALL_STAFF", "PUBLIC", "SYSADM", "EMPLOYEES", "SYSADM", "1"});
    EXPECT_GE(browser->lvGeneral->column(4).width, width + 20);
    // The sixth value becomes the second cell, "0" for Private and "1" for Public, and the table
    // is shown with its owner in front: EMPLOYEES and SYSADM give SYSADM.EMPLOYEES.
    EXPECT_EQ(row(browser->lvGeneral->item(0)),
              (QStringList{"STAFF", "Private", "SYSADM", "SYSADM", "SYSADM.EMPLOYEES"}));
    EXPECT_EQ(row(browser->lvGeneral->item(1)).mid(0, 2), (QStringList{"ALL_STAFF", "Public"}));
    EXPECT_EQ(browser->statusText(), " 2 synonyms total");
    EXPECT_EQ(editState(), "DEDDEE");
}

const Values s_columnNames{"COL",        "COLTYPE",  "SCALE",          "WIDTH",          "NULLFLAG",
                           "DFLT_VALUE", "LOB_TSID", "LOB_INLINE_MAX", "LOB_STORE_WITH", "ID"};

TEST_F(CatalogueLists, TableColumnsShowTypesLengthsAndLobStorageByName)
{
    connected();
    currentTable("EMPLOYEES", "SYSADM", "TS1");
    // Tablespace 3 was dropped: id 5 names TS2, not the fourth tablespace in order.
    browser->TablespaceNames = {{"1", "SYSTEM"}, {"2", "TEMP"}, {"4", "TS1"}, {"5", "TS2"}};
    // For the columns of a single table the column id alone is the key. These names are set by
    // hand because RequestTableColumns is called directly, without a step that reads them first.
    browser->ColumnNames = {{"1", "EMPNO"}, {"6", "NOTES"}, {"7", "PHOTO"}};
    browser->RequestTableColumns(nullptr, "EMPLOYEES", ReqKind::TableColumns);
    queries();
    rows(SEQ_FIRST, 10, s_columnNames,
         {"EMPNO", "integer", "0", "4", "N",     "",     "",     "",        "",       "1",      "SALARY", "decimal",
          "2",     "10",      "Y", "0", "",      "",     "",     "3",       "RATING", "DOUBLE", "0",      "8",
          "Y",     "",        "",  "",  "",      "4",    "WIDE", "VARCHAR", "0",      "12000",  "Y",      "\"N/A\"",
          "",      "",        "",  "5", "NOTES", "CLOB", "0",    "0",       "Y",      "",       "5"});
    // The first piece stops after seven of the ten values for NOTES, so these first three complete
    // it: no inline length, no store-with column, id 6.
    rows(SEQ_LAST, 10, {}, {"",  "",     "6",    "PHOTO", "BLOB", "0", "0", "Y", "",     "", "32705", "6",
                            "7", "MEMO", "CLOB", "0",     "0",    "Y", "",  "4", "1000", "", "8"});
    ASSERT_EQ(browser->lvGeneral->count(), 7);
    // Width 10 with scale 2 shows as "10,2", and the quotes around a default value are removed.
    // For LOBs an empty inline length gives NOT INLINE, 1000 gives INLINE(1,000) and 32705 plain
    // INLINE. NOTES is in tablespace 5, so TS2 is named; PHOTO is stored with column 6, NOTES;
    // MEMO is in tablespace 4, the table's own TS1, hence "With table data".
    const std::vector<QStringList> expected = {
        {"EMPNO", "INTEGER", "4", "No", "", "", ""},
        {"SALARY", "NUMERIC", "10,2", "Yes", "0", "", ""},
        {"RATING", "FLOAT", "8", "Yes", "", "", ""},
        {"WIDE", "VARCHAR", "12,000", "Yes", "N/A", "", ""},
        {"NOTES", "CLOB", "0", "Yes", "", "NOT INLINE", "In TS: TS2"},
        {"PHOTO", "BLOB", "0", "Yes", "", "INLINE", "With column: NOTES"},
        {"MEMO", "CLOB", "0", "Yes", "", "INLINE(1,000)", "With table data"},
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(row(browser->lvGeneral->item(i)), expected[size_t(i)]) << i;
    EXPECT_EQ(browser->lvGeneral->item(0)->ImageIndex(), 22);
    EXPECT_EQ(browser->statusText(), " 7 columns total");
    EXPECT_EQ(editState(), "DDDDEE");

    // No result and no error: an empty list.
    browser->RequestTableColumns(nullptr, "EMPLOYEES", ReqKind::TableColumns);
    queries();
    // A reply without columns and without an error code counts as an empty list: the status gives
    // zero columns, where an error would say that the information is unavailable.
    rows(SEQ_ONLY, 0, {}, {});
    EXPECT_EQ(browser->statusText(), " 0 columns total");
    EXPECT_EQ(editState(), "DDDDDD");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(CatalogueLists, BeforeRelease3ColumnsHaveNoLobTexts)
{
    connected("2.9");
    currentTable("EMPLOYEES", "SYSADM", "TS1");
    browser->RequestTableColumns(nullptr, "EMPLOYEES", ReqKind::TableColumns);
    queries();
    // The reply does carry a LOB tablespace id, 5, yet the row must stop after the default value:
    // five cells instead of seven.
    rows(SEQ_ONLY, 10, s_columnNames, {"NOTES", "CLOB", "0", "0", "Y", "", "5", "", "", "1"});
    EXPECT_EQ(row(browser->lvGeneral->item(0)), (QStringList{"NOTES", "CLOB", "0", "Yes", ""}));
}

TEST_F(CatalogueLists, DatabaseColumnsFindTheStoreWithColumnInTheirOwnTable)
{
    connected();
    browser->TablespaceNames = {{"1", "SYSTEM"}, {"5", "TS2"}};
    // Both tables have a column with id 1, so the id alone would be ambiguous here. The key is
    // made of owner, table and id, and PARTS must lead to PARTNO, not ORDERNO.
    browser->ColumnNames = {{catalogueKey({"SYSADM", "ORDERS", "1"}), "ORDERNO"},
                            {catalogueKey({"SYSADM", "PARTS", "1"}), "PARTNO"}};
    browser->ListDatabaseColumns("*", true);
    queries();
    rows(SEQ_ONLY, 11,
         {"COL", "TBL", "OWNER", "COLTYPE", "SCALE", "WIDTH", "NULLFLAG", "DFLT_VALUE", "LOB_TSID", "LOB_INLINE_MAX",
          "LOB_STORE_WITH"},
         {"PICTURE", "PARTS",  "SYSADM", "blob",    "0", "0",  "Y", "", "5", "32705", "1",
          "AMOUNT",  "ORDERS", "SYSADM", "DECIMAL", "2", "10", "N", "", "",  "",      ""});
    EXPECT_EQ(row(browser->lvGeneral->item(0)),
              (QStringList{"PICTURE", "PARTS", "SYSADM", "blob", "0", "Yes", "", "", ""}));
    // Unlike the list for one table, this one shows the type as the catalogue gives it and the
    // width without its scale: 10, not "10,2".
    EXPECT_EQ(row(browser->lvGeneral->item(1)),
              (QStringList{"AMOUNT", "ORDERS", "SYSADM", "DECIMAL", "10", "No", "", "", ""}));
    EXPECT_EQ(browser->statusText(), " 2 columns total");

    // Upper-case LOB types get their storage, by the row's own table.
    browser->ListDatabaseColumns("*", true);
    queries();
    rows(SEQ_ONLY, 11,
         {"COL", "TBL", "OWNER", "COLTYPE", "SCALE", "WIDTH", "NULLFLAG", "DFLT_VALUE", "LOB_TSID", "LOB_INLINE_MAX",
          "LOB_STORE_WITH"},
         {"PICTURE", "PARTS", "SYSADM", "BLOB", "0", "0", "Y", "", "5", "32705", "1"});
    // The row has both a tablespace id, 5, and a store-with column, 1. The column takes
    // precedence, so the text names PARTNO and not TS2.
    EXPECT_EQ(row(browser->lvGeneral->item(0)).mid(7), (QStringList{"INLINE", "With column: PARTNO"}));
}

TEST_F(CatalogueLists, IndexRowsContinueAnIndexOnlyUnderItsName)
{
    connected();
    ui::TTreeNode* table = currentTable("EMPLOYEES", "SYSADM", "TS1");
    browser->tvQNObjects->addChild(table, "Indexes");
    browser->tvQNObjects->setSelected(table->Item(0));
    queries();
    // EMP_NAME_HIRED continues across the pieces; EMP_PK starts the last piece and is an index of its own.
    rows(SEQ_FIRST, 9, s_indexNames,
         {"EMP_HIRED_RANGE", "SYSADM", "R", "N", "5", "A", "HIRED", "0", "TS2", "EMP_NAME_HIRED", "SYSADM", "H", "Y",
          "4", "D", "NAME", "0", "TS1"});
    // An index of several columns comes as one reply row per column. This row repeats the name of
    // the last index in the piece before, so HIRED is added to its columns, "NAME, HIRED", and no
    // new row appears.
    rows(SEQ_NEXT, 9, {}, {"EMP_NAME_HIRED", "SYSADM", "H", "Y", "4", "D", "HIRED", "1", "TS1"});
    rows(SEQ_LAST, 9, {}, {"EMP_PK", "SYSADM", "B", "N", "4", "A", "EMPNO", "0", "TS1"});
    ASSERT_EQ(browser->lvGeneral->count(), 3);
    EXPECT_EQ(row(browser->lvGeneral->item(0)),
              (QStringList{"EMP_HIRED_RANGE", "SYSADM", "Range", "TS2", "Complete", "Ascending", "HIRED"}));
    // The fourth value gives the status, "Y" for Deferred and "N" for Complete. "H" shows as Hash,
    // "R" as Range and "B" as Value, and "D" as Descending.
    EXPECT_EQ(row(browser->lvGeneral->item(1)),
              (QStringList{"EMP_NAME_HIRED", "SYSADM", "Hash", "TS1", "Deferred", "Descending", "NAME, HIRED"}));
    EXPECT_EQ(row(browser->lvGeneral->item(2)),
              (QStringList{"EMP_PK", "SYSADM", "Value", "TS1", "Complete", "Ascending", "EMPNO"}));
    EXPECT_EQ(browser->lvGeneral->item(2)->ImageIndex(), 23);
    EXPECT_EQ(browser->statusText(), " 3 indexes total");
    EXPECT_EQ(editState(), "DEDDEE");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(CatalogueLists, BeforeRelease31TheIndexListSaysWhetherACatalogueIndexIsUnique)
{
    // 3.0 lies just below the release at which the compression status replaces the Unique column
    // in this build.
    connected("3.0");
    expectTheUniqueRule();
}

TEST_F(CatalogueLists, SegmentsShowTheirStateAndAskForRangeIndexes)
{
    connected();
    // Quotes in both the table and the owner name, so that the range-index statement below shows
    // each of them doubled.
    currentTable("O'BRIEN", "SYS'ADM", "TS1");
    browser->ListSegments("SELECT SEGMENT_TAG, LOAD_CONF_TIME, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID FROM "
                          "SYSADM.SYSARKSEGMENTS WHERE TBLID = 101");
    queries();
    rows(SEQ_FIRST, 6, {"SEGMENT_TAG", "LOAD_CONF_TIME", "ROW_COUNT", "INVALID_FLAG", "INVALID_TIME", "SEGID"},
         {"LOAD2026A", "2026-11-10 02:00:00", "1200", "N", "", "1"});
    // The untagged segment must show "(none)". The third row has a load time in another form with
    // blanks around it, which has to come out trimmed but otherwise unchanged.
    rows(SEQ_LAST, 6, {},
         {"", "2026-11-20 02:00:00", "300", "Y", "2026-12-01 09:30:00", "2", "BAD", " 12/01/2026 ", "5", "N", "", "3"});
    ui::TListView& list = *browser->lvSegments;
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(row(list.item(0)), (QStringList{"LOAD2026A", workstationDate("2026-11-10 02:00:00"), "1200", "", "1"}));
    EXPECT_EQ(row(list.item(1)), (QStringList{"(none)", workstationDate("2026-11-20 02:00:00"), "300",
                                              workstationDate("2026-12-01 09:30:00"), "2"}));
    // A date that does not convert shows as its text.
    EXPECT_EQ(list.item(2)->SubItem(0), "12/01/2026");
    EXPECT_EQ(list.item(0)->ImageIndex(), 25);
    EXPECT_EQ(list.item(1)->ImageIndex(), 26);
    EXPECT_EQ(list.item(1)->TextColor(), QColor(255, 0, 0));
    // A row that was never coloured may have no valid colour at all, so the check accepts that as
    // well as any valid colour other than red.
    EXPECT_FALSE(list.item(0)->TextColor().isValid() && list.item(0)->TextColor() == QColor(255, 0, 0));
    EXPECT_EQ(browser->statusText(), " 3 segments total");
    EXPECT_EQ(editState(), "DDDDEE");
    // The range-index query, names with their quotes doubled.
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT ID FROM SYSADM.SYSINDEXES WHERE TBL='O''BRIEN' AND "
                                                  "TBLOWNER='SYS''ADM' AND IDXMETHOD='R'"});
    EXPECT_EQ(browser->ReqKind, ReqKind::RangeIndexes);
    // One returned id is enough to set HasRangeIndexes; the id itself is not checked.
    rows(SEQ_ONLY, 1, {"ID"}, {"303"});
    EXPECT_TRUE(browser->HasRangeIndexes);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(CatalogueLists, ShortOrDamagedRepliesTakeTheErrorPath)
{
    connected();
    // Fewer columns than the list reads.
    browser->tvQNObjects->setSelected(category("Synonyms"));
    queries();
    // Two columns arrive where the synonym list reads six. The whole reply is refused, so not even
    // the row's first two values are shown.
    rows(SEQ_ONLY, 2, {"SNAME", "SOWNER"}, {"STAFF", "SYSADM"});
    EXPECT_EQ(browser->statusText(), " 0 synonyms");
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    // A value running past the end: the piece ends there, the rows before it stay.
    browser->ListTablespaces();
    queries();
    const Bytes whole =
        sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 2, {"TSNAME", "NUM_SUBSPACES"}, {"TS1", "2", "TS2", "1"});
    // Cutting three bytes damages the last value, the "1" of TS2. That row is then incomplete and
    // is not added, while TS1, already whole, stays.
    reply(Bytes(whole.begin(), whole.end() - 3));
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"TS1"}));
    // An error in a later piece: the rows so far stay, the rest of the reply changes nothing.
    m_boxes.answer(ui::ModalResult::Ok);
    const size_t boxes = m_boxes.texts().size();
    browser->ListTablespaces();
    queries();
    rows(SEQ_FIRST, 2, {"TSNAME", "NUM_SUBSPACES"}, {"TS1", "2"});
    rows(SEQ_NEXT, 2, {}, {}, -911);
    // This piece is well formed, but it belongs to a reply that has already failed. TS2 must not
    // appear, no second box may open, and the status keeps its zero although the TS1 row is still
    // in the list.
    rows(SEQ_LAST, 2, {}, {"TS2", "1"});
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"TS1"}));
    EXPECT_EQ(browser->statusText(), " 0 tablespaces");
    EXPECT_EQ(m_boxes.texts().size(), boxes + 1);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(OlderCatalogueLists, ColumnListsHaveNoLobColumnsAndReadNoNamesFirst)
{
    connected("3.3");
    ASSERT_TRUE(main->OlderBuild());
    currentTable("EMPLOYEES", "SYSADM", "TS1");
    // The names by id serve only the LOB texts: nothing is asked before the column list.
    browser->ListTableColumns();
    const std::vector<std::string> sent = queries();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].starts_with("SELECT COL, COLTYPE")) << sent[0];
    EXPECT_EQ(columnCaptions(*browser->lvGeneral),
              (QStringList{"Column Name", "Type", "Length", "Null OK?", "Default Value"}));
    // The reply still holds all ten columns, with LOB values filled in for NOTES. The older build
    // must pass over them and stay in step for the next row, AMOUNT.
    rows(SEQ_ONLY, 10, s_columnNames, {"NOTES",  "CLOB",    "0", "0",  "Y", "", "5", "32705", "", "1",
                                       "AMOUNT", "decimal", "2", "10", "N", "", "",  "",      "", "2"});
    ASSERT_EQ(browser->lvGeneral->count(), 2);
    EXPECT_EQ(row(browser->lvGeneral->item(0)), (QStringList{"NOTES", "CLOB", "0", "Yes", ""}));
    EXPECT_EQ(row(browser->lvGeneral->item(1)), (QStringList{"AMOUNT", "NUMERIC", "10,2", "No", ""}));
    EXPECT_EQ(browser->statusText(), " 2 columns total");

    browser->ListDatabaseColumns("*", true);
    queries();
    EXPECT_EQ(columnCaptions(*browser->lvGeneral).back(), "Default Value");
    rows(SEQ_ONLY, 11,
         {"COL", "TBL", "OWNER", "COLTYPE", "SCALE", "WIDTH", "NULLFLAG", "DFLT_VALUE", "LOB_TSID", "LOB_INLINE_MAX",
          "LOB_STORE_WITH"},
         {"PICTURE", "PARTS", "SYSADM", "BLOB", "0", "0", "Y", "", "5", "32705", "1"});
    EXPECT_EQ(row(browser->lvGeneral->item(0)), (QStringList{"PICTURE", "PARTS", "SYSADM", "BLOB", "0", "Yes", ""}));
}

TEST_F(OlderCatalogueLists, TheIndexListSaysWhetherACatalogueIndexIsUniqueInsteadOfItsStatus)
{
    // At release 3.3 the current build would show the compression status, so here it is the build
    // and not the release that brings back the Unique column.
    connected("3.3");
    expectTheUniqueRule();
}

TEST_F(OlderCatalogueLists, SegmentsComeFromTheOlderCatalogueWithoutALoadTime)
{
    connected("3.3");
    currentTable("EMPLOYEES", "SYSADM", "TS1");
    // An empty statement makes ListSegments ask through the segment filter. The answer is set up
    // first, since it works from a timer that waits for the filter to show and then presses OK;
    // with "ALL" the statement gets no condition beyond the table id.
    answerFilter(browser, "ALL");
    browser->ListSegments("");
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT SEGMENT_TAG, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID "
                                                  "FROM SYSADM.SYSQNTSEGMENTS WHERE TBLID = 101"});
    ui::TListView& list = *browser->lvSegments;
    EXPECT_EQ(columnCaptions(list), (QStringList{"Load ID or Tag", "Row Count", "Invalidated", "Segment ID"}));
    // Without the load time a row has five values, and everything after the tag stands one place
    // earlier than in the current build's list.
    rows(SEQ_FIRST, 5, {"SEGMENT_TAG", "ROW_COUNT", "INVALID_FLAG", "INVALID_TIME", "SEGID"},
         {"LOAD2026A", "1200", "N", "", "1"});
    rows(SEQ_LAST, 5, {}, {"", "300", "Y", "2026-12-01 09:30:00", "2"});
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(row(list.item(0)), (QStringList{"LOAD2026A", "1200", "", "1"}));
    EXPECT_EQ(row(list.item(1)), (QStringList{"(none)", "300", workstationDate("2026-12-01 09:30:00"), "2"}));
    EXPECT_EQ(list.item(0)->ImageIndex(), 25);
    EXPECT_EQ(list.item(1)->ImageIndex(), 26);
    EXPECT_EQ(browser->statusText(), " 2 segments total");
    EXPECT_EQ(editState(), "DDDDEE");
    EXPECT_EQ(browser->ReqKind, ReqKind::RangeIndexes);
    rows(SEQ_ONLY, 0, {}, {});
    queries();

    // A segment's files are looked up by its id, the older list's last column.
    list.item(1)->setSelected(true);
    browser->GetSegmentFiles(true);
    const std::vector<std::string> sent = queries();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = 101 AND OBJECT_TYPE IN ('T', "
                       "'L') AND SEGID = 2");

    // The values are read by position: a reply of fewer columns than the older list reads takes the error path.
    browser->ListSegments("SELECT SEGMENT_TAG, ROW_COUNT FROM SYSADM.SYSQNTSEGMENTS");
    queries();
    rows(SEQ_ONLY, 2, {"SEGMENT_TAG", "ROW_COUNT"}, {"A", "1"});
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(browser->statusText(), " 0 segments");
}
} // namespace

namespace {

TEST_F(CatalogueLists, ArbitraryPiecesUnderEveryCatalogueKindEndNothing)
{
    // Random bytes and result pieces whose counts and lengths do not fit, under each kind of the catalogue lists
    // and of the account and privilege lists, in list and tree contexts. No reader may read past a piece or end
    // the instance; the boxes of the error paths are answered as they come.
    connected();
    currentTable("EMPLOYEES", "SYSADM", "SYSTEM");
    // The privilege contexts used below work on a current table or view, so both are set up with
    // their data, as are the category nodes that the list contexts fill.
    ui::TTreeNode* view = browser->tvQNObjects->addChild(category("Views"), "V1");
    view->setData(std::make_unique<TViewInfo>());
    browser->tnCurrView = view;
    browser->tnTableCat = tables("User");
    browser->tnViews = category("Views");
    const std::array<uint8_t, 16> kinds = {3, 5, 6, 7, 11, 14, 15, 35, 51, 55, 58, 59, 63, 65, 71, 73};
    const std::array<intptr_t, 4> contexts = {TreeContext::TableList, TreeContext::ExpandingCategory,
                                              TreeContext::TablePrivileges, TreeContext::ViewPrivileges};
    // The fixed seed makes a run repeat the same sequence of numbers, so a round that fails can be
    // reached again.
    std::mt19937 random(45);
    for (int round = 0; round < 800; ++round) {
        const uint8_t kind = kinds[size_t(round) % kinds.size()];
        // The kind and the context are set anew in each round, because handling the piece before
        // may have changed either of them.
        browser->ReqKind = kind;
        browser->tvQNObjects->Tag = contexts[size_t(random() % contexts.size())];
        Bytes piece;
        if (round % 2 == 0) {
            piece.resize(size_t(random() % 200));
            for (uint8_t& byte : piece)
                byte = uint8_t(random());
            // The message type and the browser's Tag, low byte first, are written over the random
            // bytes so that the piece is taken as a reply to this form. Byte 1, the sequence,
            // stays random, and pieces under four bytes are left as they are.
            if (piece.size() >= 4) {
                piece[0] = MT_QDREQUEST;
                piece[2] = uint8_t(browser->Tag);
                piece[3] = uint8_t(browser->Tag >> 8);
            }
        } else {
            Values values(size_t(random() % 25));
            for (std::string& value : values)
                value = std::string(size_t(random() % 12), char('A' + random() % 26));
            // The column count runs from -1 to 11 and is drawn apart from the numbers of names and
            // values, so the three seldom agree. About one piece in five also carries an error
            // code.
            piece = sqlResult(uint16_t(browser->Tag), uint8_t(random() % 4), int32_t(random() % 13) - 1,
                              Values(size_t(random() % 12), "C"), values, random() % 5 == 0 ? -1 : 0);
            if (random() % 3 == 0 && !piece.empty())
                piece.resize(size_t(random() % piece.size())); // cut anywhere, also inside a value
        }
        // Answers are queued ahead in case the piece opens error boxes, which would otherwise find
        // none waiting.
        for (int box = 0; box < 3; ++box)
            m_boxes.answer(ui::ModalResult::Ok);
        browser->ProcessMsg(piece);
        // Answers that were not needed are used up here, so that they do not pile up from round to
        // round.
        while (m_boxes.pendingAnswers() > 0)
            m_boxes.message({});
        shell.takeSent();
    }
    EXPECT_FALSE(main->Closing());
}

} // namespace
