// The database nodes with scripted replies: the connect request, a connect that succeeds (picture, state,
// connection id, categories once, the own-privileges query) or fails, an account without password, the
// own privileges by account, and the database list requests on the current connection.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/browser/SegFilter.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// The whole text is compared with what was sent, so any change to the production statement must be
// repeated here. USER is resolved by the server to the account of the session, which is why no
// account name appears.
constexpr const char* s_ownPrivileges = "SELECT * FROM SYSADM.SYSDBAUTH WHERE GRANTEE=USER";

// The tests play the server. A user action makes the browser send a message, the test takes it
// from the shell and compares it, then feeds a reply under the form id of the browser. Taking
// empties the record, so each check sees just what was sent since the last one. A request should
// be answered before the next action, otherwise the browser is still waiting.
class DatabaseNodes : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain({"ARKDB1", "TESTDB"});
        // The startup chain has to be finished before a test begins: its own messages would mix
        // with those under test. A fatal failure here makes the framework skip the test body.
        ASSERT_FALSE(browser->StartupChain);
        // With an empty password no connect request leaves the browser, so the connecting tests
        // depend on this value.
        main->Password.assign("admin1");
    }

    ui::TTreeNode* database(const char* name) const { return TfrmBase::FindChildNode(browser->tnDatabases, name); }
    // Both the node and its data are dereferenced at once, so the name has to be one of the two
    // databases answered in SetUp.
    TDBInfo& info(const char* name) const { return *dynamic_cast<TDBInfo*>(database(name)->Data()); }

    //! Selects the database node and answers its connect with the connection id; the queries sent after it.
    std::vector<SentQuery> connect(const char* name, int32_t connection)
    {
        // Selecting an unconnected database node is what sends the connect request.
        browser->tvQNObjects->setSelected(database(name));
        // The connect request is dropped here, so that the returned list holds only what the reply
        // sets off, such as the own-privileges query.
        shell.takeSent();
        // The form id has 16 bits in the message, so the tag is narrowed the same way in the
        // replies and in the checks.
        reply(connectReply(uint16_t(browser->Tag), connection));
        return queries();
    }

    // Decodes what was sent since the last take, in sending order. A second call without a new
    // action returns an empty list, so a test that needs the result twice has to keep it.
    std::vector<SentQuery> queries()
    {
        std::vector<SentQuery> sent;
        for (const SentMessage& message : shell.takeSent())
            sent.push_back(sentQuery(message));
        return sent;
    }

    //! A connected database with a table node (ID, owner) as the current table.
    void currentTable(const std::string& id, const std::string& owner = "SYSADM")
    {
        // Connection id 5 is the one expected in the statements of the tests that use this helper.
        connect("ARKDB1", 5);
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {})); // own privileges: no row
        // The path follows the order of the category nodes: item 2 is Tables and its item 0 is
        // User.
        ui::TTreeNode* user = database("ARKDB1")->Item(2)->Item(0);
        // The quote in the name is deliberate: a statement that uses it has to show 'PAY''ROLL',
        // which reveals a missing doubling.
        ui::TTreeNode* table = browser->tvQNObjects->addChild(user, "PAY'ROLL");
        auto data = std::make_unique<TTblInfo>();
        data->ID = id;
        data->Owner = owner;
        // The node owns the data from here on; later changes to the id have to go through the
        // node.
        table->setData(std::move(data));
        // The current table is set directly rather than by selecting the node, so the helper does
        // not depend on what a selection would request.
        browser->tnCurrTbl = table;
    }
};

TEST_F(DatabaseNodes, AConnectThatSucceeds)
{
    browser->tvQNObjects->setSelected(database("ARKDB1"));
    const std::vector<SentMessage> sent = shell.takeSent();
    // Fatal on purpose, as is the size check after it: the lines below index the first message and
    // read at fixed offsets.
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].bytes.size(), kConnectRequestSize);
    EXPECT_EQ(sent[0].bytes[0], MT_QDCONNECT);
    EXPECT_EQ(sent[0].formId(), uint16_t(browser->Tag));
    // The database name starts at byte 12 and is read up to its terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].bytes.data() + 12)), "ARKDB1");
    EXPECT_EQ(info("ARKDB1").State, TDBInfo::Connecting);
    EXPECT_EQ(browser->ReqKind, ReqKind::DBConnect);

    // From here on the same request is answered. The id 77 has to arrive in the node's data and in
    // the next query.
    reply(connectReply(uint16_t(browser->Tag), 77));
    ui::TTreeNode* node = database("ARKDB1");
    EXPECT_EQ(node->ImageIndex(), TDBInfo::kImageConnected);
    EXPECT_EQ(info("ARKDB1").State, TDBInfo::Connected);
    EXPECT_EQ(info("ARKDB1").ConnId, 77);
    // Other tests reach these nodes by position (1 Synonyms, 2 Tables, 3 Tablespaces, 4 Views), so
    // a new or moved category breaks them too.
    EXPECT_EQ(childTexts(node), (QStringList{"DB Accounts", "Synonyms", "Tables", "Tablespaces", "Views"}));
    EXPECT_EQ(childTexts(node->Item(2)), (QStringList{"User", "System"}));
    EXPECT_EQ(browser->title(), "  Database Resources");
    EXPECT_EQ(browser->lvDBs->findCaption("ARKDB1")->ImageIndex(), TDBInfo::kImageConnected);
    // The other database keeps its picture: a reply changes only the entry it belongs to.
    EXPECT_EQ(browser->lvDBs->findCaption("TESTDB")->ImageIndex(), TDBInfo::kImageNotConnected);
    // ADMIN is in the account list with ALLPRIVILEGE: 3 at once, then its own authority row is asked for.
    EXPECT_EQ(info("ARKDB1").DBPrivs, 3);
    EXPECT_EQ(queries(), (std::vector<SentQuery>{{s_ownPrivileges, 77}}));
    EXPECT_EQ(browser->ReqKind, ReqKind::OwnPrivileges);

    // A second connect (after the session was lost) adds no second set of categories.
    info("ARKDB1").State = TDBInfo::NotConnected;
    // ConnectDatabase takes no argument; the database to connect is put into tnCurrDB first.
    browser->tnCurrDB = node;
    browser->ConnectDatabase();
    reply(connectReply(uint16_t(browser->Tag), 78));
    // Still five children, not ten, while the new connection id replaces 77.
    EXPECT_EQ(node->Count(), 5);
    EXPECT_EQ(info("ARKDB1").ConnId, 78);
}

TEST_F(DatabaseNodes, ADoubleClickInTheDatabaseListConnectsShowsAndExpands)
{
    // The parent node is selected first so that the database list is the starting point and no
    // database node is selected yet.
    browser->tvQNObjects->setSelected(browser->tnDatabases);
    browser->lvDBs->findCaption("TESTDB")->setSelected(true);
    browser->lvDBsDblClick();
    EXPECT_EQ(shell.takeSent().size(), 1u); // one connect request, although the node expands as well
    EXPECT_EQ(browser->tvQNObjects->Tag, TreeContext::Lists);
    reply(connectReply(uint16_t(browser->Tag), 8));
    EXPECT_EQ(browser->title(), "  Database Resources");
    // The node has no categories until the reply creates them, so the expansion is checked only
    // after it.
    EXPECT_TRUE(database("TESTDB")->Expanded());
    EXPECT_EQ(info("TESTDB").ConnId, 8);
}

TEST_F(DatabaseNodes, AConnectThatFailsShowsTheDatabaseError)
{
    browser->tvQNObjects->setSelected(database("TESTDB"));
    shell.takeSent();
    // The answer has to be scripted before the reply, because the message box opens while the
    // reply is being handled.
    m_boxes.answer(ui::ModalResult::Ok);
    reply(databaseError(MT_QDCONNECT, uint16_t(browser->Tag), 9999,
                        "Too many RelAdmin users are connected to Arkelon ARK1, please try again later."));
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Database Error: 9999"));
    EXPECT_TRUE(m_boxes.texts()[0].contains("Too many RelAdmin users"));
    EXPECT_EQ(database("TESTDB")->ImageIndex(), TDBInfo::kImageFailed);
    EXPECT_EQ(browser->lvDBs->findCaption("TESTDB")->ImageIndex(), TDBInfo::kImageFailed);
    // The failure is kept in the picture only. The state goes back to NotConnected, not to a state
    // of its own.
    EXPECT_EQ(info("TESTDB").State, TDBInfo::NotConnected);
    EXPECT_EQ(database("TESTDB")->Count(), 0);
    // After a failed connect there is no connection to ask on, so the own-privileges query must
    // not follow.
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(DatabaseNodes, AnAccountWithoutPasswordIsWarnedAndNothingIsSent)
{
    // Takes back the password that SetUp assigned.
    main->Password.clear();
    m_boxes.answer(ui::ModalResult::Ok);
    // Expanding is a second way into the connect, beside selecting, and has to stop at the same
    // password check.
    database("ARKDB1")->Expand();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("A connection to this database cannot be opened. The current account "
                                              "does not have a login password"));
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(info("ARKDB1").State, TDBInfo::NotConnected);
    EXPECT_EQ(cursor(), ui::Cursor::Default); // the tree is not left waiting
}

// DBPrivs is a sum: DBA counts 1, RESOURCE 2 and SCAN 4. OPER has "y", "N", "y" and gets 1 + 4 =
// 5. The authority in the account list comes first and the row can only add to it: ADMIN starts
// with 3, the two "N" take nothing away, and the "y" for SCAN makes it 7. SYSADM has 7 without a
// query.
TEST_F(DatabaseNodes, OwnPrivilegesByAccount)
{
    struct Case
    {
        const char* account;
        std::vector<std::string> row; //!< GRANTEE, DBA, RESOURCE, SCAN
        // The value before the connect. Only the last case starts above zero, to tell "left
        // unchanged" from "set to zero".
        int32_t before;
        int32_t expected;
        bool asked;
    };
    const std::vector<Case> cases{
        {"SYSADM", {}, 0, 7, false},
        {"ADMIN", {"ADMIN", "N", "N", "y"}, 0, 7, true}, // ALLPRIVILEGE: 3 whatever the row says, Scan adds 4
        {"SQLBK", {"SQLBK", "y", "y", "Y"}, 0, 3, true}, // SQLADMIN; an upper-case Scan flag adds nothing
        {"OPER", {"OPER", "y", "N", "y"}, 0, 5, true},   // DBA and Scan from the row
        {"CLERK", {"CLERK", "Y", "y", "n"}, 0, 2, true}, // only a lower-case "y" counts
        {"NOBODY", {}, 6, 6, false},                     // not in the account list: unchanged
    };
    for (const Case& c : cases) {
        main->Account = c.account;
        // The cases share one node, so it is brought back to its unconnected form: without
        // children, state and privileges reset. Otherwise a case would start with the result of
        // the one before.
        database("ARKDB1")->deleteChildren();
        info("ARKDB1").State = TDBInfo::NotConnected;
        info("ARKDB1").DBPrivs = c.before;
        // Clearing the selection makes the next selection of the same node a change again; without
        // a change there would be no connect request.
        browser->tvQNObjects->setSelected(nullptr);
        const std::vector<SentQuery> sent = connect("ARKDB1", 3);
        EXPECT_EQ(sent.size(), c.asked ? 1u : 0u) << c.account;
        // A reply is given only where a query is waiting for it. The four column names match the
        // four cells of the row.
        if (c.asked)
            reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 4, {"GRANTEE", "DBA", "RES", "SCAN"}, c.row));
        EXPECT_EQ(info("ARKDB1").DBPrivs, c.expected) << c.account;
        // Checked for the cases without a query too: there the connect reply itself has to end the
        // waiting cursor.
        EXPECT_EQ(cursor(), ui::Cursor::Default) << c.account;
    }
}

// The 3 comes from the authority in the account list and is set as soon as the connect succeeds,
// before the query is answered. The error therefore costs only what the row could have added.
TEST_F(DatabaseNodes, AFailedOwnPrivilegesQueryKeepsWhatTheAccountGave)
{
    connect("ARKDB1", 4);
    m_boxes.answer(ui::ModalResult::Ok);
    // The message type is that of a query, not of a connect, so the database stays connected and
    // only the request fails.
    reply(databaseError(MT_QDREQUEST, uint16_t(browser->Tag), 1, "[SQLite]no such table: SYSADM.SYSDBAUTH (1)"));
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Database Error: 1"));
    EXPECT_EQ(info("ARKDB1").DBPrivs, 3);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(DatabaseNodes, ListRequestsSendTheirStatementsOnTheCurrentConnection)
{
    // Table and owner both contain a quote, so each statement that names them has to double it in
    // two places.
    currentTable("12", "O'WN");
    struct Case
    {
        // Run in the loop, not while the table is built, so that each request is sent only after
        // the one before has been answered.
        std::function<void()> request;
        std::string sql;
        uint8_t kind;
        int listKind;
        QString title;
        QString status;
    };
    // A mask of "*" leaves out the condition, while "AB*" becomes LIKE 'AB%'. GetTableIndexList
    // takes no arguments: table and owner come from the current table node. RequestTableColumns
    // gets the table name but still takes the owner from that node, and the kind passed in, 55, is
    // the one later found in ReqKind.
    const std::vector<Case> cases{
        {[this] { browser->ListSynonyms("AB*"); },
         "SELECT * FROM SYSADM.SYSSYNONYMS WHERE SNAME LIKE 'AB%' ORDER BY SNAME", 51, BaseListKind::Synonyms,
         "  Synonyms", " Getting synonyms..."},
        {[this] { browser->ListTablespaces(); },
         "SELECT TSNAME, NUM_SUBSPACES FROM SYSADM.SYSTBLSPACES ORDER BY TSNAME", 65, BaseListKind::Tablespaces,
         "  Tablespaces", " Getting tablespace information..."},
        {[this] { browser->ListViews("*"); },
         "SELECT VIEWNAME, OWNER, CREATOR, VIEWTEXT FROM SYSADM.SYSVIEWS ORDER BY VIEWNAME", 73, BaseListKind::Views,
         "  Views", " Getting views..."},
        {[this] { browser->GetTableIndexList(); },
         "SELECT IDXNAME, IDXOWNER, IDXMETHOD, IDXTYPE, TSID, IDXORDER, COLNAME, IDXSEQ, TSNAME FROM "
         "SYSADM.SYSTBLSPACES, SYSADM.SYSINDEXES WHERE TBL='PAY''ROLL' AND TBLOWNER='O''WN' AND SYSADM.SYSTBLSPACES.ID "
         "= SYSADM.SYSINDEXES.TSID ORDER BY IDXNAME, IDXSEQ",
         35, BaseListKind::Indexes, "  Indexes", " Getting index information..."},
        {[this] { browser->RequestTableColumns(nullptr, "PAY'ROLL", 55); },
         "SELECT COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH, ID FROM "
         "SYSADM.SYSCOLUMNS WHERE OWNER = 'O''WN' AND TBL='PAY''ROLL' ORDER BY ID",
         55, BaseListKind::TableColumns, "  Table Columns", " Getting table columns..."},
        {[this] { browser->ListDatabaseColumns("ID*", true); },
         "SELECT COL, TBL, OWNER, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, "
         "LOB_STORE_WITH FROM SYSADM.SYSCOLUMNS WHERE TBL NOT LIKE 'SYS%' AND COL LIKE 'ID%' ORDER BY COL",
         5, BaseListKind::DatabaseColumns, "  Database Columns: ARKDB1", " Getting column information..."},
    };
    for (const Case& c : cases) {
        c.request();
        // Statement, title, status, hint and waiting cursor are checked before the reply, because
        // they describe a request that is still under way.
        EXPECT_EQ(queries(), (std::vector<SentQuery>{{c.sql, 5}})) << c.sql;
        EXPECT_EQ(browser->ReqKind, c.kind) << c.sql;
        EXPECT_EQ(browser->ListKind, c.listKind) << c.sql;
        EXPECT_EQ(browser->title(), c.title) << c.sql;
        EXPECT_EQ(browser->statusText(), c.status) << c.sql;
        EXPECT_EQ(browser->lvGeneral->Hint.toStdString(), c.sql);
        EXPECT_EQ(cursor(), ui::Cursor::SQLWait) << c.sql;
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {})); // the stand-in of its reader ends it
    }
    // ListTables decides by this tag whether it works for the list or for the tree, so it has to
    // be set before the call.
    browser->tvQNObjects->Tag = TreeContext::TableList;
    browser->ListTables("USER", "*");
    EXPECT_EQ(browser->title(), "  User Tables");
    EXPECT_TRUE(queries()[0].sql.starts_with("SELECT TBL, CREATOR, OWNER, TSNAME, SYSADM.SYSTABLES.ID FROM"));
    reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
    // The tree's request leaves the list and its hint alone.
    browser->tvQNObjects->Tag = TreeContext::ExpandingCategory;
    browser->ListTables("SYSTEM", "*");
    // The call asked for system tables, yet the title still names the user tables of the call
    // before.
    EXPECT_EQ(browser->title(), "  User Tables");
    EXPECT_TRUE(queries()[0].sql.starts_with("SELECT TBL, OWNER, CREATOR, TSNAME, SYSADM.SYSTABLES.ID FROM"));
    // NOT LIKE belongs to the user tables' statement; the system tables' statement has a plain
    // LIKE 'SYS%'. Finding NOT shows that the hint was not replaced.
    EXPECT_NE(browser->lvGeneral->Hint.toStdString().find("NOT LIKE 'SYS%'"), std::string::npos);
    reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));

    // The kind chooses the columns: 59 asks for NDX as well, 71 does not. For 59 the owner is
    // taken from the current table.
    for (auto [kind, sql] : std::vector<std::pair<uint8_t, std::string>>{
             {59, "SELECT GRANTEE, GRANTOR, DEL, NDX, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE TBL='PAY''ROLL' "
                  "AND TBLOWNER='O''WN'"},
             {71, "SELECT GRANTEE, GRANTOR, DEL, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE TBL='PAY''ROLL' "
                  "AND TBLOWNER=''"}}) {
        browser->RequestObjectPrivileges(kind, "PAY'ROLL");
        EXPECT_EQ(queries(), (std::vector<SentQuery>{{sql, 5}}));
        EXPECT_EQ(browser->ReqKind, kind);
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
    }
    browser->RequestQNUsers();
    EXPECT_EQ(queries(), (std::vector<SentQuery>{{"SELECT * FROM SYSADM.SYSQNUSERS", 5}}));
    EXPECT_EQ(browser->ReqKind, 3);
    reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
    // Without a condition this reads the rows of all grantees, unlike the query after a connect,
    // which asks for the session's own row.
    browser->RequestDBAuth();
    EXPECT_EQ(queries(), (std::vector<SentQuery>{{"SELECT * FROM SYSADM.SYSDBAUTH", 5}}));
    EXPECT_EQ(browser->ReqKind, 11);
}

TEST_F(DatabaseNodes, TheCategoryNodesAskTheirLists)
{
    connect("ARKDB1", 9);
    reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
    ui::TTreeNode* node = database("ARKDB1");
    // Selects a node and returns the first statement it caused, or an empty text if nothing was
    // sent. The empty reply ends the request, so the next selection starts from an idle browser.
    const auto select = [&](ui::TTreeNode* target) {
        browser->tvQNObjects->setSelected(target);
        const std::vector<SentQuery> sent = queries();
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
        return sent.empty() ? std::string() : sent.front().sql;
    };
    EXPECT_EQ(select(node->Item(1)), "SELECT * FROM SYSADM.SYSSYNONYMS ORDER BY SNAME");
    EXPECT_EQ(browser->title(), "  Synonyms");
    EXPECT_EQ(select(node->Item(3)), "SELECT TSNAME, NUM_SUBSPACES FROM SYSADM.SYSTBLSPACES ORDER BY TSNAME");
    // The leading "AND TBL" matters: the user tables' condition reads "AND TBL NOT LIKE 'SYS%'"
    // and would not match this text.
    EXPECT_NE(select(node->Item(2)->Item(1)).find("AND TBL LIKE 'SYS%' AND"), std::string::npos);
    EXPECT_EQ(browser->title(), "  System Tables");
    // Expanding Views asks the tree's query and leaves the list on show.
    node->Item(4)->Expand();
    EXPECT_EQ(
        queries(),
        (std::vector<SentQuery>{
            {"SELECT VIEWNAME, OWNER, CREATOR, VIEWTEXT FROM SYSADM.SYSVIEWS WHERE SEQ=0 ORDER BY VIEWNAME", 9}}));
    EXPECT_EQ(browser->title(), "  System Tables");
}

TEST_F(DatabaseNodes, WithoutACurrentTableTheIndexListSaysSo)
{
    connect("ARKDB1", 5);
    reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
    // The connection is open, so the missing table is the only thing that can stop the request.
    browser->tnCurrTbl = nullptr;
    m_boxes.answer(ui::ModalResult::Ok);
    browser->GetTableIndexList();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "GetTableIndexList(): tnCurrTbl not set!");
    EXPECT_TRUE(shell.takeSent().empty());
}

// The filter returns a word or a whole SELECT, and the table condition is joined to it. The
// parentheses carry the rule: AND binds tighter than OR, so "SEGMENT_TAG = 'A' OR 1=1 AND TBLID =
// 12" would also list segments tagged A of other tables. With "(SEGMENT_TAG = 'A' OR 1=1) AND
// TBLID = 12" only table 12 is left.
TEST_F(DatabaseNodes, SegmentListsKeepTheFiltersConditionToTheTable)
{
    currentTable("12");
    const std::string select =
        "SELECT SEGMENT_TAG, LOAD_CONF_TIME, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID FROM SYSADM.SYSARKSEGMENTS";
    const std::vector<std::pair<QString, std::string>> cases{
        {"ALL", select + " WHERE TBLID = 12"},
        {QString::fromStdString(select + " WHERE SEGMENT_TAG = 'A' OR 1=1"),
         select + " WHERE (SEGMENT_TAG = 'A' OR 1=1) AND TBLID = 12"},
        {QString::fromStdString(select), select + " WHERE TBLID = 12"},
    };
    for (const auto& [result, sql] : cases) {
        // The filter's result is scripted before ListSegments, which asks for it during the call.
        answerFilter(browser, result);
        browser->ListSegments("");
        EXPECT_EQ(queries(), (std::vector<SentQuery>{{sql, 5}})) << sql;
        EXPECT_EQ(browser->title(), "  Segments");
        EXPECT_EQ(browser->lblLegend->text(), "Red = Invalidated");
        EXPECT_TRUE(browser->inFront(browser->lvSegments));
        EXPECT_EQ(browser->lvSegments->Hint.toStdString(), sql);
        EXPECT_EQ(browser->ReqKind, 63);
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
    }
    for (const char* result : {"CANCEL", ""}) {
        // The loop above left "  Segments" as the title, so another one is set first; otherwise an
        // unwanted change could not be seen.
        browser->setTitle("  Tables");
        answerFilter(browser, result);
        browser->ListSegments("");
        EXPECT_TRUE(shell.takeSent().empty()) << result;
        EXPECT_EQ(browser->title(), "  Tables") << result;
    }
    // A table id that is no number sends nothing.
    dynamic_cast<TTblInfo*>(browser->tnCurrTbl->Data())->ID = "12 OR 1=1";
    answerFilter(browser, "ALL");
    browser->ListSegments("");
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

} // namespace
