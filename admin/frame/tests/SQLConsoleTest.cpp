// The SQL console: its statement rules, and the window on a fake shell answered with hand-built result pieces
// (statements in turn, the missing ";", embedded statements, the limit confirmation, result lists, isql.log,
// export through the format chooser and the print).
#include "PluginFixture.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ExpFmt.h"
#include "admin/frame/SQLCons.h"
#include "admin/frame/SQLConsoleRules.h"

#include "ui/Beep.h"
#include "ui/FileChooser.h"
#include "ui/ListView.h"
#include "ui/Report.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <optional>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

TEST(SQLConsoleRules, StatementsAreAssembledFromTheMemoLines)
{
    // Seven lines, numbered from 0, with an empty line first, a line of blanks between statements
    // and a last statement that lacks its semicolon.
    const std::vector<std::string> lines = {"",    "SELECT NAME",   "  FROM T",          "WHERE A = 1;",
                                            "   ", "DROP TABLE T;", "UPDATE T SET A = 2"};
    // Lines are joined with one space and keep their indentation, so "SELECT NAME" and "  FROM T"
    // end up three spaces apart. The empty line in front adds nothing.
    AssembledStatement first = assembleStatement(lines, 0);
    EXPECT_EQ(first.text, "SELECT NAME   FROM T WHERE A = 1;");
    EXPECT_TRUE(first.ended);
    EXPECT_EQ(first.nextLine, 4u);
    AssembledStatement second = assembleStatement(lines, first.nextLine);
    EXPECT_EQ(second.text, "DROP TABLE T;");
    AssembledStatement third = assembleStatement(lines, second.nextLine);
    EXPECT_EQ(third.text, "UPDATE T SET A = 2");
    EXPECT_FALSE(third.ended);
    EXPECT_EQ(third.lastLine, 6u);
    // An empty text marks the end of the memo.
    EXPECT_TRUE(assembleStatement(lines, third.nextLine).text.empty());

    struct Case
    {
        const char* statement;
        bool embedded;
    };
    // The match depends on case: "COMMIT;" counts as embedded and "commit;" does not, and the same
    // goes for SELECT with INTO.
    for (const Case& c : {Case{"COMMIT;", true}, Case{"commit;", false}, Case{"SET SCHEMA X;", true},
                          Case{"SELECT INTO X FROM T;", true}, Case{"SELECT * FROM T;", false},
                          Case{"Select into x;", false}, Case{"WHENEVER SQLERROR;", true}})
        EXPECT_EQ(isEmbeddedStatement(c.statement), c.embedded) << c.statement;

    // Outer blanks and the closing semicolon are removed before sending; the case of the words is
    // left alone.
    EXPECT_EQ(statementToSend("  select * from t; "), "select * from t");
    EXPECT_TRUE(isQuery("select * from t"));
    EXPECT_FALSE(isQuery("SELEC"));
    // One row alone takes the singular; zero rows take the plural, as the last of these three
    // checks shows.
    EXPECT_EQ(rowsReturnedText(1, std::chrono::seconds(0)), " 1 row returned, elapsed time: 00:00:00");
    // 3725 seconds are 1 x 3600 + 2 x 60 + 5, hence 01:02:05.
    EXPECT_EQ(rowsReturnedText(1234567, std::chrono::seconds(3725)),
              " 1,234,567 rows returned, elapsed time: 01:02:05");
    EXPECT_EQ(rowsReturnedText(0, std::chrono::seconds(0)), " 0 rows returned, elapsed time: 00:00:00");
    EXPECT_EQ(statementCountsText(3, 0), " 3 ISQL statements executed successfully, 0 failed");

    // The limit is 255 characters: 255 are shown whole, 256 count as truncated, and 300 become the
    // first 255 followed by "...".
    EXPECT_EQ(shownValue(std::string(255, 'v')).text, std::string(255, 'v'));
    EXPECT_FALSE(shownValue(std::string(255, 'v')).truncated);
    EXPECT_EQ(shownValue(std::string(300, 'v')).text, std::string(255, 'v') + "...");
    EXPECT_TRUE(shownValue(std::string(256, 'v')).truncated);

    // The mask is eight asterisks for both the five-letter and the two-letter password, so it does
    // not give away the length. The keywords match in either case and with extra blanks between
    // them, and the semicolon stays.
    EXPECT_EQ(maskSQLSecrets("CREATE USER BOB IDENTIFIED BY Hush1; alter user X identified  by   s3;"),
              "CREATE USER BOB IDENTIFIED BY ********; alter user X identified  by   ********;");
    EXPECT_EQ(maskSQLSecrets("SELECT 1 FROM T"), "SELECT 1 FROM T");
}

// The type defaults to 1. The tests pass -1 for a column whose values the current configuration
// shows as "(LOB)".
struct Column
{
    std::string name;
    int32_t type = 1;
};

//! One piece of a result set: the column entries on the first piece, then the values row by row.
Bytes resultPiece(uint16_t tag, uint8_t sequence, const std::vector<Column>& columns,
                  const std::vector<std::vector<std::string>>& rows)
{
    // After the header come two zero numbers and the column count, which puts the count at offset
    // 12. The count is written on each piece, whether or not column entries follow.
    Bytes record = header(MT_QDREQUEST, tag, sequence);
    appendInt32(record, 0);
    appendInt32(record, 0);
    appendInt32(record, int32_t(columns.size()));
    // Column entries belong to the piece that opens a result set; a later piece carries values
    // alone.
    if (sequence == SEQ_ONLY || sequence == SEQ_FIRST) {
        // Columns are numbered from 1, and each name ends with a zero byte.
        int32_t number = 1;
        for (const Column& column : columns) {
            appendInt32(record, number++);
            appendInt32(record, column.type);
            appendInt32(record, 32);
            record.insert(record.end(), column.name.begin(), column.name.end());
            record.push_back(0);
        }
    }
    // Each row restarts the column number at 1, which is how a reader can tell where a row begins,
    // as there is no row marker.
    for (const std::vector<std::string>& row : rows) {
        int32_t number = 1;
        for (const std::string& value : row) {
            appendInt32(record, number++);
            appendInt32(record, 1);
            // The length counts the closing zero byte, so "ONE" is sent with length 4.
            appendInt32(record, int32_t(value.size() + 1));
            record.insert(record.end(), value.begin(), value.end());
            record.push_back(0);
        }
    }
    return record;
}

// The code takes the place of the first zero of a result piece, and the message text follows it
// directly.
Bytes errorReply(uint16_t tag, int32_t code, std::string_view text)
{
    Bytes record = header(MT_QDREQUEST, tag);
    appendInt32(record, code);
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    return record;
}

// One request as read back from the bytes the console sent. The tag has to be repeated in the
// reply.
struct SentSQL
{
    int32_t kind;
    int32_t connection;
    int32_t limit;
    std::string text;
    uint16_t tag;
};

// Opens a console on a fake shell and plays the server by hand: a test executes text, takes what
// was sent with sent() and answers it with reply(). The next statement goes out while a reply is
// being handled, so the order of these calls matters.
class SQLConsole : public PluginTest
{
protected:
    // Overridden to run the same set-up for the older configuration. It is called from SetUp and
    // not from a constructor, where the override would not be reached.
    virtual Configuration configuration() const { return Configuration::Current; }

    void SetUp() override
    {
        main = open(shell, configuration());
        // Log and scripts go to the test's own folder, which is where the tests later look for
        // isql.log.
        AdminPrefs.LogDir = m_folder.path().string();
        AdminPrefs.ScriptDir = m_folder.path().string();
        // Drops the messages sent while the main form opened, so the first sent() of a test holds
        // requests of the console alone.
        shell.takeSent();
        console = main->OpenSQLCons("ARKDB1");
        ASSERT_NE(console, nullptr);
        // A connection number set by hand; the requests are expected to carry it.
        console->ConnId = 3;
        console->FormShow(); // the fake host is never shown: as the console's showing does
        console->FormActivate();
    }
    // The tests install choosers that capture their local variables by reference, so none may
    // outlive its test.
    void TearDown() override { ui::setFileChooser({}); }

    // Takes the waiting messages out of the shell, so a second call returns just what was sent
    // since. It also keeps the tag of the last request for the next reply; tests that ignore the
    // result call it for that alone.
    std::vector<SentSQL> sent()
    {
        std::vector<SentSQL> requests;
        for (const SentMessage& message : shell.takeSent()) {
            EXPECT_EQ(message.bytes[0], MT_QDREQUEST);
            const auto number = [&](size_t at) { return *readInt32(message.bytes, at); };
            // The fields follow the four-byte header: kind at 4, connection at 8, row limit at 12,
            // and the text from 16.
            requests.push_back({number(4), number(8), number(12), readText(message.bytes, 16), message.formId()});
        }
        // With nothing sent, the previous tag stays in place.
        if (!requests.empty())
            m_tag = requests.back().tag;
        return requests;
    }
    // Goes through sent(), so it empties the queue and renews m_tag as well.
    std::vector<std::string> sentTexts()
    {
        std::vector<std::string> texts;
        for (const SentSQL& request : sent())
            texts.push_back(request.text);
        return texts;
    }
    // Session 7 is the one these replies arrive on; the tag inside the record leads them to the
    // console.
    void reply(const Bytes& record) { shell.receive(7, record); }
    // The click is handled before this returns, so the first request can be taken straight away.
    void execute(const QString& text)
    {
        console->mmoCmd->setPlainText(text);
        console->btnExecute->click();
    }

    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmSQLCons* console = nullptr;
    uint16_t m_tag = 0;
};

TEST_F(SQLConsole, StatementsRunInTurnAndCountTheirResults)
{
    EXPECT_EQ(console->windowTitle(), "Interactive SQL - DB: ARKDB1");
    EXPECT_EQ(main->LastSQLCons, console);
    // Three statements, the second spread over four lines, to show that a semicolon and not a line
    // break ends a statement.
    execute("CREATE TABLE T (A INT);\nINSERT INTO T\n  VALUES\n  (1);\nDELETE FROM T WHERE A = 9;");
    std::vector<SentSQL> requests = sent();
    // Only the first statement is out: each further one waits for the reply to the one before.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, "CREATE TABLE T (A INT)");
    EXPECT_EQ(requests[0].kind, SQL_STATEMENT);
    EXPECT_EQ(requests[0].connection, 3);
    EXPECT_EQ(requests[0].limit, 1000);
    reply(sqlReply(m_tag, 0));
    // Taking the texts here also renews m_tag, which the next reply depends on. The three blanks
    // are the joining space plus the two of the indentation.
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"INSERT INTO T   VALUES   (1)"});
    reply(sqlReply(m_tag, 0));
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"DELETE FROM T WHERE A = 9"});
    reply(sqlReply(m_tag, 0));
    // After the last reply nothing more is sent, and the totals appear in the status line.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(console->statusText(), " 3 ISQL statements executed successfully, 0 failed");
    EXPECT_TRUE(console->btnExecute->isEnabled());
}

TEST_F(SQLConsole, AMissingSemicolonIsAddedAndTheSecondExecuteRunsIt)
{
    // The answer is queued before the click, because the box is answered while the click is still
    // being handled.
    m_boxes.answer(ModalResult::Ok);
    execute("SELECT * FROM T");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(m_boxes.texts(),
              std::vector<QString>{"ISQL statements entered here must end with a semi-colon and one will be added for "
                                   "you. Please add one to each line if appropriate before proceeding."});
    // The memo itself is changed and nothing is sent, so the user sees the added semicolon before
    // running the statement.
    EXPECT_EQ(console->mmoCmd->toPlainText(), "SELECT * FROM T;");
    console->btnExecute->click();
    const std::vector<SentSQL> requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    // A SELECT goes out as a query, while the CREATE TABLE of the previous test went out as a
    // statement.
    EXPECT_EQ(requests[0].kind, SQL_QUERY);
}

TEST_F(SQLConsole, EmbeddedAndConnectStatementsAreRefused)
{
    // Two answers, one for the box of each refused statement.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    execute("COMMIT;");
    execute("CONNECT TO ARKDB2;");
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Embedded SQL statements may not be used here."));
    EXPECT_TRUE(m_boxes.texts()[1].startsWith("A database connection is already established;"));
    // In lower case the same word is not taken for an embedded statement and is sent.
    execute("commit;");
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"commit"});
}

TEST_F(SQLConsole, TheUnlimitedResultSetIsConfirmedOncePerActivation)
{
    console->setOption(TfrmSQLCons::LimitRows, false);
    m_boxes.answer(ModalResult::Cancel);
    execute("SELECT A FROM T;");
    EXPECT_TRUE(sent().empty());
    m_boxes.answer(ModalResult::Ok);
    console->btnExecute->click();
    std::vector<SentSQL> requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    // With the limit option off there is still a ceiling: the request carries 5000 in place of
    // 1000.
    EXPECT_EQ(requests[0].limit, 5000);
    // The run has to be finished by a reply before Execute can start another one.
    reply(resultPiece(m_tag, SEQ_ONLY, {{"A"}}, {{"1"}}));
    console->btnExecute->click(); // no box this time
    EXPECT_EQ(sent().size(), 1u);
    // Still two boxes, the cancelled one and the confirmed one, so the third click asked nothing.
    // A cancelled box does not count as confirmation.
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ModalResult::Cancel);
    reply(resultPiece(m_tag, SEQ_ONLY, {{"A"}}, {{"1"}}));
    // Activating the console again forgets the confirmation, and the next run brings up the third
    // box.
    console->FormActivate();
    m_boxes.answer(ModalResult::Ok);
    console->btnExecute->click();
    EXPECT_EQ(m_boxes.records().size(), 3u);
}

TEST_F(SQLConsole, ResultSetsFillTheListAndTheLog)
{
    console->btnLogging->setChecked(true);
    execute("CREATE USER BOB IDENTIFIED BY Hush1;\nSELECT NAME, NOTE, DATA FROM T;");
    // One expression takes the first request and answers it by its tag; the query goes out in
    // response and is collected on the next line.
    reply(sqlReply(sent().back().tag, 0));
    const std::vector<SentSQL> requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    const std::string longValue(300, 'x');
    // The set is split over two pieces, so rows of the second must be added to those of the first.
    // DATA has type -1, and its text must not be shown.
    reply(resultPiece(m_tag, SEQ_FIRST, {{"NAME"}, {"NOTE"}, {"DATA", -1}}, {{"ONE", longValue, "blob"}}));
    reply(resultPiece(m_tag, SEQ_LAST, {{"NAME"}, {"NOTE"}, {"DATA", -1}}, {{"TWO", "short", "blob"}}));
    ui::TListView& list = *console->lvResults;
    ASSERT_EQ(list.count(), 2);
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.column(0).caption, "NAME");
    // Caption is the first column and SubItem counts from the second, so SubItem(0) is NOTE: 255
    // characters and the dots.
    EXPECT_EQ(list.item(0)->SubItem(0).toStdString(), std::string(255, 'x') + "...");
    EXPECT_EQ(list.item(0)->SubItem(1), "(LOB)");
    EXPECT_EQ(list.item(1)->Caption(), "TWO");
    // The long value's column stops at the width of 64 "d".
    EXPECT_EQ(list.column(1).width, QFontMetrics(list.font()).horizontalAdvance(QString(64, 'd')));
    EXPECT_TRUE(console->statusText().startsWith(" 2 rows returned, elapsed time: "));
    // The note about truncation concerns the whole result set, even though a single value was cut.
    EXPECT_TRUE(console->statusText().endsWith("  [data was truncated for display]"));
    EXPECT_TRUE(console->btnExport->isEnabled());

    list.item(1)->setSelected(true);
    // The handler is called directly after the selection is set, and the status line then names
    // the selected row.
    console->lvResultsSelectItem();
    EXPECT_TRUE(console->statusText().startsWith(" Row 2 of 2 rows returned"));

    const std::string log = readFile(m_folder / "isql.log");
    EXPECT_TRUE(log.starts_with("Interactive SQL - DB: ARKDB1   ")) << log;
    // The log keeps the memo text with its line breaks, but with the password masked.
    EXPECT_NE(log.find("> CREATE USER BOB IDENTIFIED BY ********;\nSELECT NAME"), std::string::npos) << log;
    EXPECT_EQ(log.find("Hush1"), std::string::npos);
    // Rows are logged as the list shows them, cut and with "(LOB)", separated by tabs and ended
    // with a carriage return and line feed.
    EXPECT_NE(log.find("ONE\t" + std::string(255, 'x') + "...\t(LOB)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("TWO\tshort\t(LOB)\r\n"), std::string::npos);
    // Two statements ran but one is counted: the query reports its rows and does not enter this
    // total.
    EXPECT_NE(log.find(" 1 ISQL statements executed successfully, 0 failed"), std::string::npos);
}

//! A value entry naming its own column, with a length of its own.
void appendValue(Bytes& record, int32_t column, std::string_view text, std::optional<int32_t> length = {})
{
    appendInt32(record, column);
    appendInt32(record, 1);
    // Without a given length the true one is used, terminator included. A test passes its own to
    // make an entry claim more bytes than it has.
    appendInt32(record, length.value_or(int32_t(text.size() + 1)));
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
}

TEST_F(SQLConsole, ADamagedReplyShowsWhatItHoldsAndSaysSo)
{
    console->btnLogging->setChecked(true);
    execute("SELECT A, B FROM T;");
    (void)sent();
    // Built without rows, so that the value entries can be added one by one in an order no regular
    // reply has.
    Bytes first = resultPiece(m_tag, SEQ_FIRST, {{"A"}, {"B"}}, {});
    appendValue(first, 2, "early"); // before its row's first column
    appendValue(first, 1, "one");
    // Column 9 does not exist in a set of two; the entry is skipped and the one after it is still
    // read.
    appendValue(first, 9, "outside");
    appendValue(first, 2, "two");
    Bytes last = resultPiece(m_tag, SEQ_LAST, {{"A"}, {"B"}}, {});
    appendValue(last, 1, "three");
    // Four bytes follow, the text and its zero, while the entry claims 4096.
    appendValue(last, 2, "cut", 4096); // runs past the piece
    reply(first);
    reply(last);
    ui::TListView& list = *console->lvResults;
    // The usable values make two rows: "one", "two" from the first piece and "three" with an empty
    // cell from the last. Damage costs single values, not the whole set.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->Caption(), "one");
    EXPECT_EQ(list.item(0)->SubItem(0), "two");
    EXPECT_EQ(list.item(1)->Caption(), "three");
    EXPECT_EQ(list.item(1)->SubItem(0), "");
    EXPECT_TRUE(console->statusText().startsWith(" 2 rows returned, elapsed time: "));
    EXPECT_TRUE(console->statusText().endsWith("  [part of the reply could not be read]"))
        << console->statusText().toStdString();
    const std::string log = readFile(m_folder / "isql.log");
    // The log gets the same rows, the empty cell included, along with the same warning.
    EXPECT_NE(log.find("one\ttwo\r\nthree\t\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[part of the reply could not be read]"), std::string::npos) << log;

    // A reply whose first piece never came reads nothing, not into the rows shown before.
    execute("SELECT A, B FROM T;\nSELECT C FROM T;");
    (void)sent();
    // A sound reply to the first query, so that its row "x", "y" is in the list when the damaged
    // one arrives. The call after it fetches the tag of the second query.
    reply(resultPiece(m_tag, SEQ_ONLY, {{"A"}, {"B"}}, {{"x", "y"}}));
    (void)sent();
    // A last piece with no first before it has no column entries, so its value cannot be placed.
    Bytes orphan = resultPiece(m_tag, SEQ_LAST, {{"C"}}, {{"z"}});
    reply(orphan);
    // The earlier row stays, and "z" is not added to it.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->Caption(), "x");
    EXPECT_TRUE(console->statusText().endsWith("  [part of the reply could not be read]"))
        << console->statusText().toStdString();

    // A first piece cut inside its head is no empty result.
    execute("SELECT A FROM T;");
    (void)sent();
    const Bytes whole = resultPiece(m_tag, SEQ_ONLY, {{"A"}}, {{"x"}});
    // Ten bytes hold the header, one number and half of the next. The column count at offset 12 is
    // missing, so the piece cannot be taken as a set without rows.
    reply(Bytes(whole.begin(), whole.begin() + 10));
    // Unlike the orphaned piece, this one opens a result set, so the old row is cleared.
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(console->statusText().startsWith(" 0 rows returned, elapsed time: "));
    EXPECT_TRUE(console->statusText().endsWith("  [part of the reply could not be read]"))
        << console->statusText().toStdString();
    // Damaged replies still end the run; otherwise the console would stay locked.
    EXPECT_TRUE(console->btnExecute->isEnabled());
}

TEST_F(SQLConsole, ColumnsWidenToTheirWidestValueUpToTheCap)
{
    const std::vector<Column> columns = {{"N"}, {"WORDS"}, {"MIXED"}};
    // Values whose character count says little about their width: narrow and wide letters, pairs
    // that may be kerned or joined, a tab and letters outside ASCII. Two very long ones reach for
    // the cap.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "To", "a"},           {"22", "AVAVAV", "Zürich"},         {"333", "iiii", "漢字"},
        {"4444", "WWWW", "tab\tx"}, {"7", std::string(80, 'W'), "ffi"}, {"88888", "mm", std::string(70, 'i')}};
    execute("SELECT N, WORDS, MIXED FROM T;");
    (void)sent();
    // Half the rows come in each piece, so a column must also be able to widen for values that
    // arrive later.
    reply(resultPiece(m_tag, SEQ_FIRST, columns, {rows[0], rows[1], rows[2]}));
    reply(resultPiece(m_tag, SEQ_LAST, columns, {rows[3], rows[4], rows[5]}));
    ui::TListView& list = *console->lvResults;
    ASSERT_EQ(list.count(), int(rows.size()));
    // The rule, with every value measured: caption or value + 20, the cells capped at 64 "d".
    const QFontMetrics metrics(list.font());
    const int cap = metrics.horizontalAdvance(QString(64, 'd'));
    for (size_t column = 0; column < columns.size(); ++column) {
        // The caption sets the minimum and is not capped. With a caption 30 wide and a widest
        // value of 90, the column becomes 110.
        int expected = metrics.horizontalAdvance(QString::fromStdString(columns[column].name)) + 20;
        for (const std::vector<std::string>& row : rows) {
            const int wanted = metrics.horizontalAdvance(QString::fromStdString(row[column])) + 20;
            // The first column is exempt from the cap; only the later ones stop at 64 "d".
            expected = std::max(expected, column > 0 ? std::min(wanted, cap) : wanted);
        }
        EXPECT_EQ(list.column(int(column)).width, expected) << column;
    }
}

TEST_F(SQLConsole, OneRowAndNoRowsAndTheStopOptions)
{
    execute("SELECT A FROM T;\nSELECT B FROM T;\nSELECT C FROM T;");
    (void)sent();
    reply(resultPiece(m_tag, SEQ_ONLY, {{"A"}}, {{"1"}}));
    EXPECT_EQ(console->statusText(), " 1 row returned, elapsed time: 00:00:00");
    (void)sent();
    // Switched on between two replies of the same run: the option is looked at when a result
    // arrives, not when the run starts.
    console->setOption(TfrmSQLCons::StopOnNoRows, true);
    // A set with neither columns nor rows, the smallest complete reply.
    reply(resultPiece(m_tag, SEQ_ONLY, {}, {}));
    EXPECT_EQ(console->statusText(), " 0 rows returned, elapsed time: 00:00:00");
    // The third SELECT is still in the memo but is not sent.
    EXPECT_TRUE(sent().empty()); // stopped
    EXPECT_TRUE(console->btnExecute->isEnabled());

    // An error in a statement stops the run while "Stop script execution on SQL error" is checked.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    execute("DROP TABLE NOSUCH;\nDROP TABLE T;");
    (void)sent();
    reply(errorReply(m_tag, -204, "[SQLite]no such table: NOSUCH"));
    // Two boxes for one error; the second repeats the statement that failed, without its
    // semicolon.
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[1], "The SQL error occured in the statement:\r\n\r\nDROP TABLE NOSUCH");
    EXPECT_EQ(console->statusText(), " 0 ISQL statements executed successfully, 1 failed");
    // The second DROP TABLE is held back, as the stop option is still on.
    EXPECT_TRUE(sent().empty());

    console->setOption(TfrmSQLCons::StopOnError, false);
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    // The memo was not changed, so the same two statements run again from the first.
    console->btnExecute->click();
    (void)sent();
    reply(errorReply(m_tag, -204, "[SQLite]no such table: NOSUCH"));
    // With the option off the error is still shown, but the run goes on.
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"DROP TABLE T"});
}

TEST_F(SQLConsole, ExportWritesTheChosenFormatAndPrintIsALandscapeList)
{
    execute("SELECT NAME, SIZE FROM T;");
    (void)sent();
    reply(resultPiece(m_tag, SEQ_ONLY, {{"NAME"}, {"SIZE"}}, {{"ONE", "1"}, {"TWO", "2"}}));

    const std::filesystem::path file = m_folder / "rows.csv";
    ui::FileRequest asked;
    // The chooser stores the request and returns a fixed path, so no real dialog opens.
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    QString description;
    // The timer has to be set before the click: the format chooser is modal and holds the click
    // until it closes. The timer fires inside the chooser's own event loop.
    QTimer::singleShot(0, main, [&] {
        if (auto* chooser = dynamic_cast<TfrmExpFmt*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(chooser->windowTitle(), "Select Output Format");
            EXPECT_EQ(chooser->cbxFormat->currentText(), "CSV - Comma-separated Values");
            // Copied while the chooser is open and checked after it has closed.
            description = chooser->mmoDesc->toPlainText();
            chooser->btnOK->click();
        }
    });
    m_boxes.answer(ModalResult::Ok);
    console->btnExport->click();
    EXPECT_TRUE(description.startsWith("Text file output consisting of one line per result set row."));
    EXPECT_EQ(asked.title, "Export Result Rows To");
    EXPECT_EQ(asked.filter, "Export files (*.csv)|*.csv");
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QString::fromStdString("Result set exported to " + file.string())});
    const std::string csv = readFile(file);
    // Both names and values are quoted, numbers included.
    EXPECT_NE(csv.find("\"NAME\",\"SIZE\""), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"TWO\",\"2\""), std::string::npos) << csv;

    std::vector<ui::report::Document> shown;
    // The presenter refers to a local list, so it is removed right after the print.
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    console->btnPrint->click();
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Arkelon ARK1 ISQL Results");
    QStringList texts;
    for (const ui::report::PlacedText& text : shown[0].pages.at(0).texts)
        texts << text.text;
    // The printed statement is the one that was sent, without its semicolon.
    for (const char* expected : {"ARKDB1", "SELECT NAME, SIZE FROM T", "TWO"})
        EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join('|').toStdString();
    EXPECT_EQ(shown[0].orientation, QPageLayout::Landscape);
    // Kept to be looked at.
    EXPECT_TRUE(ui::report::writePdf(shown[0], QString::fromStdString((m_folder / "isql.pdf").string())));
}

TEST_F(SQLConsole, ScriptsAreLoadedTrimmedAndSavedAfterTheOverwriteQuestion)
{
    const std::filesystem::path script = m_folder / "load.sql";
    // Blanks at both ends of the lines and mixed line endings, to show what loading tidies up.
    writeFile(script, "  SELECT A\r\n   FROM T;  \n");
    std::vector<ui::FileRequest> asked;
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked.push_back(request);
        return std::optional<QStringList>(QStringList{QString::fromStdString(script.string())});
    });
    console->btnOpen->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Load script");
    // Each line is trimmed, not just the text as a whole: the indentation before FROM is gone as
    // well.
    EXPECT_EQ(console->mmoCmd->toPlainText(), "SELECT A\nFROM T;");
    EXPECT_TRUE(console->btnSave->isEnabled());

    // Saving onto the file beeps and asks first; Cancel keeps the file.
    const uint64_t beeps = ui::beepCount();
    console->mmoCmd->setPlainText("SELECT B FROM T;");
    m_boxes.answer(ModalResult::Cancel);
    console->btnSave->click();
    EXPECT_EQ(m_boxes.texts().back().toStdString(), "Overwrite existing file " + script.string() + "?");
    EXPECT_EQ(m_boxes.records().back().defaultButton, ModalResult::Cancel);
    EXPECT_GT(ui::beepCount(), beeps);
    // After Cancel the file still has its original blanks and line endings.
    EXPECT_EQ(readFile(script), "  SELECT A\r\n   FROM T;  \n");
    m_boxes.answer(ModalResult::Ok);
    console->btnSave->click();
    EXPECT_EQ(asked.back().defaultExtension, "sql");
    EXPECT_EQ(asked.back().fileName, "*.txt");
    // The saved line gets a carriage return and line feed, though the memo had no line break.
    EXPECT_EQ(readFile(script), "SELECT B FROM T;\r\n");
    // Saving turns the button off again, after loading had left it on.
    EXPECT_FALSE(console->btnSave->isEnabled());

    // A memo with text is offered for saving before another script replaces it.
    m_boxes.answer(ModalResult::No);
    // The answer No skips the saving but not the loading: the memo then shows the file's text,
    // which the earlier save had written.
    console->btnOpen->click();
    EXPECT_EQ(m_boxes.texts().back(), "Save current ISQL statement(s) in script file?");
    EXPECT_EQ(console->mmoCmd->toPlainText(), "SELECT B FROM T;");
}

TEST_F(SQLConsole, TheISQLCommandWithoutADatabaseWarns)
{
    m_boxes.answer(ModalResult::Ok);
    // Triggering a disabled action does nothing in Qt, so the command is enabled by hand to reach
    // its warning.
    main->menuItem(MenuCommand::ISQL)->setEnabled(true);
    main->menuItem(MenuCommand::ISQL)->trigger();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"It's not clear which database you want to work with.  Please "
                                                    "select a database and retry this procedure."});
    m_boxes.answer(ModalResult::Ok);
    console->btnSQLHelp->click();
    EXPECT_EQ(m_boxes.texts().back(), "SQL help is not available on this workstation.");
}

// Repeats the fixture's set-up for the older configuration, whose row limits, refusals and export
// steps differ.
class OlderSQLConsole : public SQLConsole
{
protected:
    Configuration configuration() const override { return Configuration::Older; }
};

TEST_F(OlderSQLConsole, LimitsAreOneHundredAndTwoThousandRowsAndNoSemicolonIsAdded)
{
    ASSERT_TRUE(main->OlderBuild());
    EXPECT_EQ(console->clbOptions->item(TfrmSQLCons::LimitRows)->text(), "Limit result set to 100 rows");
    execute("SELECT A FROM T;");
    std::vector<SentSQL> requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    // 100 rows by default here, against 1000 in the current configuration.
    EXPECT_EQ(requests[0].limit, 100);
    // Finishes the run, so that the next click starts a new one.
    reply(resultPiece(m_tag, SEQ_ONLY, {{"A"}}, {{"1"}}));

    console->setOption(TfrmSQLCons::LimitRows, false);
    m_boxes.answer(ModalResult::Ok);
    console->btnExecute->click();
    requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    // Turning the limit off raises it to 2000, the figure the box announces, where the current
    // configuration sends 5000.
    EXPECT_EQ(requests[0].limit, 2000);
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"The optional result set limit of 100 rows has been disabled. "
                                                    "\r\n\r\nThe maximum size of your result set will be "
                                                    "approximately 2,000 rows. If you desire a larger result set, "
                                                    "please use a third-party query tool. Continue?"});
    EXPECT_EQ(m_boxes.records().back().defaultButton, ModalResult::Cancel);
    reply(resultPiece(m_tag, SEQ_ONLY, {{"A"}}, {{"1"}}));

    // A statement without ";" is refused each time, and the memo stays as typed.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    execute("SELECT * FROM T");
    // The second click meets the same refusal, because the memo was left alone. In the current
    // configuration the added semicolon lets the second click run.
    console->btnExecute->click();
    EXPECT_TRUE(sent().empty());
    const QString refusal = "ISQL statements entered here must end with a semi-colon. Please add one to each line if "
                            "appropriate before proceeding.";
    // The two most recent texts are compared, as the box about the limit is still in the list
    // before them.
    EXPECT_EQ(m_boxes.texts().end()[-2], refusal);
    EXPECT_EQ(m_boxes.texts().back(), refusal);
    EXPECT_EQ(console->mmoCmd->toPlainText(), "SELECT * FROM T");
    EXPECT_TRUE(console->btnExecute->isEnabled());
}

TEST_F(OlderSQLConsole, LargeObjectsShowTheirValues)
{
    execute("SELECT NAME, DATA FROM T;");
    (void)sent();
    reply(resultPiece(m_tag, SEQ_ONLY, {{"NAME"}, {"DATA", -1}}, {{"ONE", "blob"}}));
    ASSERT_EQ(console->lvResults->count(), 1);
    // The same column type gives "(LOB)" in the current configuration; here the text itself is
    // shown.
    EXPECT_EQ(console->lvResults->item(0)->SubItem(0), "blob");
}

TEST_F(OlderSQLConsole, ExportAsksForTheFileThenTheFormat)
{
    execute("SELECT NAME, SIZE FROM T;");
    (void)sent();
    reply(resultPiece(m_tag, SEQ_ONLY, {{"NAME"}, {"SIZE"}}, {{"ONE", "1"}, {"TWO", "2"}}));

    const std::filesystem::path file = m_folder / "older.csv";
    std::vector<std::string> asked;
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        // File and format choosers write into one list, so the order in which they opened can be
        // checked.
        asked.push_back("file: " + request.title.toStdString());
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    QStringList formats;
    QString description;
    // Call this before the click on Export. It sets a timer that answers the modal format chooser
    // from within that chooser's event loop.
    const auto chooseFormat = [&](bool ok) {
        // The button choice is captured by value, because the timer fires after this lambda has
        // returned. The other names belong to the test and are still alive then.
        QTimer::singleShot(0, main, [&, ok] {
            auto* chooser = dynamic_cast<TfrmExpFmt*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            asked.push_back("format: " + chooser->windowTitle().toStdString());
            // The helper is used twice, so the formats of the earlier chooser are cleared first.
            formats.clear();
            for (int i = 0; i < chooser->cbxFormat->count(); ++i)
                formats << chooser->cbxFormat->itemText(i);
            description = chooser->mmoDesc->toPlainText();
            (ok ? chooser->btnOK : chooser->btnCancel)->click();
        });
    };

    // Cancel at the format writes nothing.
    chooseFormat(false);
    console->btnExport->click();
    // The file name is asked for first, so a cancelled format must leave the chosen path
    // untouched.
    EXPECT_EQ(asked, (std::vector<std::string>{"file: Export Result Rows To", "format: Select Ouput Format"}));
    EXPECT_FALSE(std::filesystem::exists(file));

    chooseFormat(true);
    // A box is expected only on this second pass, for the message that the export succeeded.
    m_boxes.answer(ModalResult::Ok);
    console->btnExport->click();
    EXPECT_EQ(formats, QStringList{"Comma-Separated Values (.csv)"});
    EXPECT_EQ(description, "Text file output with one table row per line. The first line will contain all column "
                           "names. All column values will be delimited by double-quotes and separated by commas.");
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QString::fromStdString("Results exported to " + file.string())});
    // The whole file is compared: a line of names, then one line per row, each value quoted and
    // each line ended with a carriage return and line feed.
    EXPECT_EQ(readFile(file), "\"NAME\",\"SIZE\"\r\n\"ONE\",\"1\"\r\n\"TWO\",\"2\"\r\n");
}

} // namespace
