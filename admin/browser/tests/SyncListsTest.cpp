// The browser's synchronous lists and checks on the fake shell: the lists the dialogs fill from (accounts, groups,
// VSETs, the FSETs of a VSET, accounts by privilege) with the sample site's answers given while the caller waits,
// the SQL checks and name lists with scripted replies, the texts that never reach the wire, and the wait itself:
// it ends at its time-out and holds user input meanwhile.
#include "admin/frame/AdminPrefs.h"

#include "BrowserFixture.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

//! An SQL reply piece: the header with the column names on a first or only piece, then the values row by row.
Bytes sqlPiece(uint16_t formId, uint8_t sequence, const std::vector<std::string>& columns,
               const std::vector<std::string>& values, int32_t error = 0)
{
    // The error stands right after the header and the column count third, the places
    // SyncQueriesTest's sqlHeaderReply fills by offset.
    Bytes record = header(MT_QDREQUEST, formId, sequence);
    appendInt32(record, error);
    appendInt32(record, 0);
    const bool first = sequence == SEQ_ONLY || sequence == SEQ_FIRST;
    // A later piece carries a count of zero and no column entries, so its values can only be read
    // with the columns of the first piece.
    appendInt32(record, first ? int32_t(columns.size()) : 0);
    if (first) {
        for (size_t index = 0; index < columns.size(); ++index) {
            // Column numbers count from 1. The name has no length before it and ends at its zero
            // byte, unlike the values below.
            appendInt32(record, int32_t(index + 1));
            appendInt32(record, 1);
            appendInt32(record, 32);
            record.insert(record.end(), columns[index].begin(), columns[index].end());
            record.push_back(0);
        }
    }
    // Values lie flat, without a mark between rows: with two columns, five values are two rows and
    // half of a third. Each carries its length and no closing zero, so an empty value is a length
    // of 0 and no bytes.
    for (const std::string& value : values) {
        appendInt32(record, 0);
        appendInt32(record, 0);
        appendInt32(record, int32_t(value.size()));
        record.insert(record.end(), value.begin(), value.end());
    }
    return record;
}

// Runs calls that do not return until their reply is in. A test therefore queues the answer first,
// makes the call, and the queued timer fires from the event loop inside the call's wait. What the
// timer saw is left in m_sent or m_sql for the checks after the call.
class SyncLists : public BrowserTest
{
protected:
    // The order matters: the base builds the browser, start() begins its start-up requests and
    // answerChain() answers them. Emptying the sent messages last lets a test that expects silence
    // see its own traffic alone.
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain();
        shell.takeSent();
        // AdminPrefs outlives the test, and one test shortens this time-out.
        m_timeOut = AdminPrefs.TimeOutSecs;
    }
    // Googletest runs this after a failed assertion too, so a time-out of one second cannot leak
    // into the next test.
    void TearDown() override
    {
        AdminPrefs.TimeOutSecs = m_timeOut;
        BrowserTest::TearDown();
    }

    //! While the caller waits: the request it sent, answered with the site's reply.
    void answerSoon()
    {
        // A zero timer fires only once an event loop runs, which here is the wait inside the call
        // under test. With main as its context it is dropped if main is gone first.
        QTimer::singleShot(0, main, [this] { m_sent = answered(); });
    }
    //! While the caller waits: the SQL text it sent, answered with the pieces (built with the browser's tag).
    void answerSQLSoon(std::vector<std::function<Bytes(uint16_t)>> pieces)
    {
        // The pieces are captured by copy because the parameter is gone by the time the timer
        // fires. The tag, in contrast, is read late: the request is out by then, and the reply has
        // to carry the tag of that request.
        QTimer::singleShot(0, main, [this, pieces] {
            m_sql = sqlTexts();
            for (const auto& piece : pieces)
                reply(piece(uint16_t(browser->Tag)));
        });
    }
    // Taking the messages empties the shell's record, so a second call sees only what was sent
    // since. Messages of other types are dropped along the way.
    std::vector<std::string> sqlTexts()
    {
        std::vector<std::string> texts;
        for (const SentMessage& message : shell.takeSent())
            if (message.bytes[0] == MT_QDREQUEST)
                texts.emplace_back(reinterpret_cast<const char*>(message.bytes.data() + 16));
        // Each text was read from byte 16 up to its zero byte, so a request has to be longer than
        // 16 bytes and end in a zero.
        return texts;
    }
    //! A database node as the current one.
    void currentDatabase()
    {
        // Puts a connected database in place without a login exchange on the shell. The fields are
        // filled before the move, since the node owns the info afterwards.
        ui::TTreeNode* node = browser->tvQNObjects->addChild(browser->tnDatabases, "ARKDB1");
        auto info = std::make_unique<TDBInfo>(main, browser);
        info->ConnId = 7;
        info->State = TDBInfo::Connected;
        node->setData(std::move(info));
        browser->tnCurrDB = node;
    }

    // Overwritten by each answered round, not appended to. If the timer never ran, it still holds
    // the previous round's commands.
    std::vector<std::string> m_sent;
    // Also replaced per round, so a size of 1 means one SQL request in that round.
    std::vector<std::string> m_sql;
    int m_timeOut = 0;
};

TEST_F(SyncLists, UnfilteredListsSendNothingAndReturnTheRowsOnShow)
{
    // The stale entry shows that the list is replaced: appending would give six names instead of
    // five.
    std::vector<std::string> names{"stale"};
    // No answer is queued here, so a call that sent a request would sit in its wait until the
    // time-out.
    EXPECT_EQ(browser->GetAccountList(names), 5);
    EXPECT_EQ(names, (std::vector<std::string>{"ADMIN", "OPER", "CLERK", "SQLBK", "RETIRED"}));
    EXPECT_EQ(browser->GetGroupList(names), 3);
    EXPECT_EQ(browser->GetVSETList(names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"PRIMARY1", "BACKUP1", "ARCHIVE1"}));
    EXPECT_TRUE(shell.takeSent().empty());
}

TEST_F(SyncLists, AFilteredListIsRestoredAndListedAgainWhole)
{
    // The filter leaves one row of five. Rows on show are good enough for a caller only while they
    // are the whole list, so the next call has to ask again with a plain *.
    browser->ListAccounts("A*", true);
    answered();
    ASSERT_EQ(browser->lvAccts->column(0).caption, "Account ID: A*");
    ASSERT_EQ(browser->lvAccts->count(), 1);
    // Must come before the call: GetAccountList blocks, and nothing after it could supply the
    // reply.
    answerSoon();
    std::vector<std::string> names;
    EXPECT_EQ(browser->GetAccountList(names), 5);
    EXPECT_EQ(m_sent, std::vector<std::string>{"SHOW ACCOUNT * /FSET /VSET /GROUP /PRIV /XML"});
    EXPECT_EQ(browser->lvAccts->column(0).caption, "Account ID");
    EXPECT_EQ(names.size(), 5u);
    EXPECT_FALSE(browser->WaitingReply);
    // A cursor left busy would make the tree ignore later selections, as the Tree tests show.
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // The same rule for VSETs: the P* filter fits only PRIMARY1, yet the caller must get all
    // three.
    browser->ListVSETs("P*", true);
    answered();
    answerSoon();
    EXPECT_EQ(browser->GetVSETList(names), 3);
    EXPECT_EQ(m_sent, std::vector<std::string>{"SHOW VSET * /XML"});
}

TEST_F(SyncLists, TheFSETsOfAVSETAndTheAccountsByPrivilege)
{
    answerSoon();
    std::vector<std::string> names;
    EXPECT_EQ(browser->GetFSETList("PRIMARY1", names), 2);
    EXPECT_EQ(m_sent, std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
    EXPECT_EQ(names, (std::vector<std::string>{"DATA", "LOGFS"}));
    EXPECT_FALSE(browser->WaitingReply);

    // A name that would change the command sends nothing.
    EXPECT_EQ(browser->GetFSETList("PRIMARY1 /FULL", names), 0);
    // The vector still held DATA and LOGFS from the call before, so a refused name clears the
    // output as well as returning 0.
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(shell.takeSent().empty());

    std::vector<std::string> holders;
    browser->GetPrivAccountList(Priv::SQLADMIN, holders);
    // SYSADM is not one of the five listed accounts, so it does not come from the account rows; it
    // follows the two holders found there.
    EXPECT_EQ(holders, (std::vector<std::string>{"ADMIN", "SQLBK", "SYSADM"}));
}

TEST_F(SyncLists, AWaitWithoutReplyEndsAtItsTimeOutAndHoldsInputMeanwhile)
{
    // Keeps the test short; TearDown puts the user's value back.
    AdminPrefs.TimeOutSecs = 1;
    // Queued ahead, because the box appears while this test is not in control.
    m_boxes.answer(ui::ModalResult::Ok); // the main form's time-out box
    ui::TTreeNode* selected = browser->tvQNObjects->Selected();
    // An ASSERT inside the lambda leaves only the lambda, not the test. This flag, set on its last
    // line, shows that the timer fired and got all the way through.
    bool checked = false;
    // 50 ms falls well inside the wait of one second. Capturing by reference works because the
    // timer fires while GetFSETList, and so this function, is still running.
    QTimer::singleShot(50, main, [&] {
        ASSERT_TRUE(browser->InSyncWait);
        // Drops the FSET request itself, so the check below sees only what the keys and the click
        // caused.
        shell.takeSent();
        // Keys and clicks on the browser start no second request and change nothing.
        browser->tvQNObjects->setFocus();
        QTest::keyClick(browser->tvQNObjects, Qt::Key_Down);
        QTest::keyClick(browser->tvQNObjects, Qt::Key_End);
        // A disabled or hidden button would ignore the click anyway. Enabled and shown, it leaves
        // the hold on input as the reason that nothing happens.
        browser->btnCancel->setEnabled(true);
        browser->btnCancel->show();
        QTest::mouseClick(browser->btnCancel, Qt::LeftButton);
        EXPECT_EQ(browser->tvQNObjects->Selected(), selected);
        EXPECT_TRUE(shell.takeSent().empty());
        checked = true;
    });
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(browser->GetFSETList("PRIMARY1", names), 0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(browser->WaitingReply);
    EXPECT_FALSE(browser->InSyncWait);
    // The box may be answered only after the call has returned, so its use is polled for up to ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.pendingAnswers() == 0; }, 10000));
    // After the wait input works again.
    QTest::keyClick(browser->tvQNObjects, Qt::Key_End);
    // The same key did nothing during the wait, so this also proves that End does move the
    // selection from this node.
    EXPECT_NE(browser->tvQNObjects->Selected(), selected);
}

TEST_F(SyncLists, AnSQLAnswerWithoutRowsMakesEveryCheckFalseAndLeavesTheNamesEmpty)
{
    currentDatabase();
    // HasObjectPrivilege gets a node rather than names, so the node needs both its text and an
    // owner in its data.
    ui::TTreeNode* table = browser->tvQNObjects->addChild(browser->tnCurrDB, "ORDERS");
    auto tableInfo = std::make_unique<TTblInfo>();
    tableInfo->Owner = "SYSADM";
    table->setData(std::move(tableInfo));
    // No columns means no rows: the reply's column count is what tells the two apart.
    const auto none = [](uint16_t tag) { return sqlPiece(tag, SEQ_ONLY, {}, {}); };
    const std::vector<std::pair<const char*, std::function<bool()>>> checks = {
        {"HasObjectPrivilege", [&] { return browser->HasObjectPrivilege(table, "CLERK", "SEL"); }},
        {"HasDBAuthority", [&] { return browser->HasDBAuthority("CLERK", "DBA_ACC"); }},
        {"IsIndexOwner", [&] { return browser->IsIndexOwner("CLERK", "IX1"); }},
        {"IsTableOwner", [&] { return browser->IsTableOwner("CLERK", "ORDERS"); }},
        {"TableHasData", [&] { return browser->TableHasData("12"); }},
    };
    for (const auto& [name, check] : checks) {
        // Queued anew for each check, since one timer serves one wait.
        answerSQLSoon({none});
        EXPECT_FALSE(check()) << name;
        // One request sent shows that the false came from the reply and not from a refusal before
        // sending.
        EXPECT_EQ(m_sql.size(), 1u) << name;
        EXPECT_FALSE(browser->WaitingReply) << name;
    }
    // Filled beforehand so that an empty result proves the old names were dropped.
    browser->ColumnNames = {{"1", "stale"}};
    answerSQLSoon({none});
    browser->GetColumnNames("SYSADM", "ORDERS");
    EXPECT_TRUE(browser->ColumnNames.empty());
    EXPECT_FALSE(browser->WaitingReply);
    // A column is present here, so only the error code can keep the names empty.
    answerSQLSoon({[](uint16_t tag) { return sqlPiece(tag, SEQ_ONLY, {"TSNAME"}, {}, -904); }});
    browser->GetTablespaceNames();
    EXPECT_TRUE(browser->TablespaceNames.empty());
    EXPECT_FALSE(browser->WaitingReply);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(SyncLists, RowsAnswerTheChecksAndFillTheNamesInCatalogueOrder)
{
    currentDatabase();
    answerSQLSoon({[](uint16_t tag) { return sqlPiece(tag, SEQ_ONLY, {"SEGID"}, {"3"}); }});
    EXPECT_TRUE(browser->TableHasData("12"));
    EXPECT_EQ(m_sql, std::vector<std::string>{
                         "SELECT DISTINCT SEGID FROM SYSADM.SYSARKFILES WHERE OBJECT_TYPE = 'T' AND ID = 12"});

    // Names go with their ids: a row split across the pieces, and ids with gaps.
    answerSQLSoon({[](uint16_t tag) {
                       // Five values over two columns end in the middle of the third row: "4" must
                       // be kept until the next piece brings "CITY".
                       return sqlPiece(tag, SEQ_FIRST, {"ID", "COL"}, {"1", "ID", "2", "NAME", "4"});
                   },
                   [](uint16_t tag) { return sqlPiece(tag, SEQ_LAST, {}, {"CITY"}); }});
    browser->GetColumnNames("SYSADM", "ORDERS");
    EXPECT_EQ(browser->ColumnNames, (CatalogueNames{{"1", "ID"}, {"2", "NAME"}, {"4", "CITY"}}));
    EXPECT_EQ(m_sql, std::vector<std::string>{"SELECT ID, COL FROM SYSADM.SYSCOLUMNS WHERE OWNER = 'SYSADM' AND TBL = "
                                              "'ORDERS' ORDER BY ID"});

    answerSQLSoon({[](uint16_t tag) {
        return sqlPiece(tag, SEQ_ONLY, {"ID", "TSNAME"}, {"1", "SYSTEM", "2", "TEMP", "5", "USERS"});
    }});
    browser->GetTablespaceNames();
    EXPECT_EQ(catalogueName(browser->TablespaceNames, {"5"}), "USERS");
    // Lookup goes by id, not by position: USERS is the third row but has id 5, so asking for 3
    // finds nothing and gives an empty text.
    EXPECT_EQ(catalogueName(browser->TablespaceNames, {"3"}), "");

    // Every table's columns: the same column id names another column in each table.
    answerSQLSoon({[](uint16_t tag) {
        return sqlPiece(tag, SEQ_ONLY, {"OWNER", "TBL", "ID", "COL"},
                        {"SYSADM", "ORDERS", "1", "ID", "SYSADM", "PARTS", "1", "PARTNO"});
    }});
    // Empty names select the form for all tables, with four columns. The key is then every column
    // but the last, here owner, table and id; keyed by id alone, ORDERS and PARTS would collide on
    // 1.
    browser->GetColumnNames("", "");
    EXPECT_EQ(catalogueName(browser->ColumnNames, {"SYSADM", "PARTS", "1"}), "PARTNO");
    EXPECT_EQ(catalogueName(browser->ColumnNames, {"SYSADM", "ORDERS", "1"}), "ID");
}

TEST_F(SyncLists, TheRangeIndexCheckIsReadWithoutAWait)
{
    // The false case runs second, when the flag is still true from the first, so the reply has to
    // write it in both directions.
    for (const auto& [columns, expected] :
         std::vector<std::pair<std::vector<std::string>, bool>>{{{"ID"}, true}, {{}, false}}) {
        // No call sends this request here, so its state is set by hand: kind, tag and busy cursor.
        // The reply carries the same tag and its handler must bring the cursor back.
        browser->ReqKind = 61;
        browser->Tag = main->NextTag();
        ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
        reply(sqlPiece(uint16_t(browser->Tag), SEQ_ONLY, columns,
                       columns.empty() ? std::vector<std::string>{} : std::vector<std::string>{"4"}));
        EXPECT_EQ(browser->HasRangeIndexes, expected);
        EXPECT_EQ(cursor(), ui::Cursor::Default);
    }
}

TEST_F(SyncLists, NamesWithQuotesGoDoubledAndColumnsOutsideTheSetNeverReachTheWire)
{
    currentDatabase();
    // The reply holds a row, so a true result shows that the odd names were sent and not refused.
    answerSQLSoon({[](uint16_t tag) { return sqlPiece(tag, SEQ_ONLY, {"OWNER"}, {"X"}); }});
    EXPECT_TRUE(browser->IsTableOwner("O'BRIEN", "T' OR '1'='1"));
    // All four quotes of the table name are doubled, which keeps the whole text, OR included,
    // inside one literal.
    EXPECT_EQ(m_sql, std::vector<std::string>{"SELECT OWNER FROM SYSADM.SYSTABLES WHERE TBL='T'' OR ''1''=''1' AND "
                                              "OWNER='O''BRIEN'"});
    // A column name stands bare in the SQL, where doubling quotes does not help, so it must be one
    // of a fixed set. No answer is queued: the refusal has to come before any wait.
    EXPECT_FALSE(browser->HasDBAuthority("ADMIN", "DBA_ACC<>' ' OR GRANTEE"));
    EXPECT_FALSE(browser->TableHasData("1 OR 1=1"));
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_FALSE(browser->WaitingReply);
}

} // namespace
