// The worker's message handling driven on the test's thread (no worker thread): dictionaries, the record-type
// flags, the statement texts of each dialect and the failures of each step.
#include "actlog/LogText.h"
#include "actlog/SqlDialect.h"
#include "actlog/TALogThrd.h"
#include "actlog/tests/WriterTestSupport.h"

#include <gtest/gtest.h>

namespace actlog2::testing {
namespace {

using actloggen::FieldDef;
using actloggen::Record;
using actloggen::TypeDef;

// The message format separates its fields with NUL characters, so the copy goes by iterators and
// the string's own length. A copy through c_str() would end at the first field.
std::vector<char> bytes(const std::string& message)
{
    return std::vector<char>(message.begin(), message.end());
}

// Ends every value with a NUL, the last one too, so an empty value is a lone NUL. fields({"1",
// ""}) gives the three characters '1', NUL, NUL. Callers put the message kind in front themselves:
// "4" for a dictionary, "5" for a record.
std::string fields(std::initializer_list<std::string> values)
{
    std::string out;
    for (const std::string& value : values)
        out += value + '\0';
    return out;
}

// Holds what the workers of one test share: the recording, the log window and the sample
// dictionary. The log target is set without naming a worker, so texts from any worker a test makes
// land in the same window. That is why the tests clear the window before the step whose texts they
// compare.
class WorkerTest : public ::testing::Test
{
protected:
    // The members are initialised before this body runs, although they are declared further down,
    // so the window is already registered when its handle is taken.
    WorkerTest() { setLogTarget(m_window.handle(), LogMessageNumber, 3); }
    // A destructor's body runs before its members are destroyed, so the target is taken away while
    // m_window is still registered.
    ~WorkerTest() override { setLogTarget(0, 0, 0); }

    //! A connected worker over the recording, with the flags and the database name given.
    std::unique_ptr<TALogThrd> worker(const std::string& flags = std::string(30, '1'),
                                      const std::string& database = "QVS")
    {
        // The database object belongs to the worker, but the recording behind it is shared. It
        // outlives the worker, and the statements of a second worker in the same test are appended
        // to those of the first.
        auto made = std::make_unique<TALogThrd>(AttachSettings{"writer", "secret", "qnhost", database, "dbhost"},
                                                std::make_unique<RecordingDatabase>(m_recording));
        made->setRecordTypeFlags(flags);
        // An EXPECT and not an ASSERT, because the fatal form needs a function returning void. A
        // failed connect is reported and the test goes on with the worker.
        EXPECT_TRUE(made->Connect());
        return made;
    }
    void process(TALogThrd& worker, const std::string& message) { worker.processMessage(bytes(message)); }

    // Declared as a shared pointer because each RecordingDatabase keeps its own reference. Tests
    // change its fields (tables, dbmsName, failWith) to steer what the database answers.
    std::shared_ptr<Recording> m_recording = std::make_shared<Recording>();
    LogWindow m_window;
    actloggen::Dictionary m_dictionary = actloggen::sampleDictionary();
};

// The types carry the numbers 9 and 1, yet FIRST is found at index 1 and SECOND at index 2: the
// position in the dictionary decides, not the number given. Index 0 holds the header, so the
// vector has three entries while the type count is 2.
TEST_F(WorkerTest, DictionaryGivesTheHeaderAtZeroAndTheTypesInOrder)
{
    actloggen::Dictionary small;
    small.version = "v1.0";
    small.header = m_dictionary.header;
    small.types = {TypeDef{9, "FIRST", 0, {{"A", 0, 10}}}, TypeDef{1, "SECOND", 0, {{"B", 1, 4}, {"C", 2, 20}}}};
    auto subject = worker();
    process(*subject, actloggen::dictionaryMessage(small));
    ASSERT_TRUE(subject->RecordTypes());
    EXPECT_EQ(subject->RecordTypeCount(), 2);
    ASSERT_EQ(subject->RecordTypes()->size(), 3u);
    EXPECT_EQ(subject->DictVersion(), "v1.0");
    // Index 0 is the header, whose seven fields come before the body fields in a record message.
    EXPECT_EQ(subject->FieldCount(0), 7);
    EXPECT_EQ(subject->FieldName(1, 0), "A");
    // Both indexes start at 0 for this call's second argument: field 1 of SECOND is C, which was
    // declared with type 2 and length 20.
    EXPECT_EQ(subject->FieldType(2, 1), 2);
    EXPECT_EQ(subject->FieldLength(2, 0), 4);
    // Safe values out of range.
    EXPECT_EQ(subject->FieldName(3, 0), "");
    // FIRST has one field, so index 1 is just past its end. The answer is -1 because 0 is a real
    // field type, the one used for text.
    EXPECT_EQ(subject->FieldType(1, 1), -1);
    EXPECT_EQ(subject->FieldLength(-1, 0), 0);
    EXPECT_EQ(subject->FieldCount(3), 0);
    EXPECT_TRUE(m_window.contains("Dictionary parsed OK.  Number of record types is 2"));
}

// Each case breaks one thing in an otherwise well-formed message. A good dictionary is processed
// first, so a case passes only when the failure also removes the definitions that were there
// before.
TEST_F(WorkerTest, BadDictionariesFailAndLeaveNoDefinitions)
{
    struct Case
    {
        const char* name;
        std::string message;
    };
    // A valid header definition: number, name, a further value and the field count 2, then name,
    // type and length of R and S, then two empty values. Appended to a faulty opening part, it
    // leaves that part as the one thing wrong.
    const std::string header = fields({"0", "H", "0", "2", "R", "1", "4", "S", "0", "8", "", ""});
    // The two large counts fail for different reasons. 2147483647 still fits a signed 32-bit
    // number and has to be refused against the size of the message, while 99999999999 does not fit
    // at all. The last case announces one type and ends after the header.
    const Case cases[] = {
        {"version of seven characters", "4" + fields({"1234567", "0", "", ""}) + header},
        {"count not a number", "4" + fields({"1", "x", "", ""}) + header},
        {"negative count", "4" + fields({"1", "-1", "", ""}) + header},
        {"count beyond what the message holds", "4" + fields({"1", "2147483647", "", ""}) + header},
        {"count beyond 32 bits", "4" + fields({"1", "99999999999", "", ""}) + header},
        {"field count beyond the message",
         "4" + fields({"1", "0", "", ""}) + fields({"0", "H", "0", "1000000000", "", ""})},
        {"field type not a number",
         "4" + fields({"1", "0", "", ""}) + fields({"0", "H", "0", "1", "R", "t", "4", "", ""})},
        {"message cut short", "4" + fields({"1", "1", "", ""}) + header},
    };
    // A new worker for each case keeps the outcome of one message from hiding or causing that of
    // the next.
    for (const Case& c : cases) {
        auto subject = worker();
        process(*subject, actloggen::dictionaryMessage(m_dictionary));
        ASSERT_TRUE(subject->RecordTypes());
        m_window.clear();
        process(*subject, c.message);
        EXPECT_FALSE(subject->RecordTypes()) << c.name;
        EXPECT_EQ(subject->RecordTypeCount(), 0) << c.name;
        EXPECT_TRUE(m_window.contains("Dictionary processing failed.")) << c.name;
        // Records are dropped as records without a definition.
        m_window.clear();
        // The record is well formed for the sample dictionary, so it would be stored if the
        // earlier definitions had survived the failed message.
        actloggen::Generator generator(1, m_dictionary);
        process(*subject, actloggen::recordMessage(generator.next(3)));
        // Comparing the whole list shows that exactly these two texts are logged, in this order,
        // and nothing else.
        EXPECT_EQ(m_window.texts(), (std::vector<std::string>{"Exception occurred in Actlog.dll processing a message.",
                                                              "Invalid message ignored."}))
            << c.name;
    }
}

// Character n of the flags, counted from 1, belongs to record type n. "101" therefore stores types
// 1 and 3, drops type 2, and drops type 4 and later because the text has ended.
TEST_F(WorkerTest, FlagsSelectTheStoredTypesAndTablesAreLookedUpWithoutCase)
{
    // Filled before the worker is made, so the catalogue is in place at whatever point the worker
    // reads it.
    m_recording->tables = {"session_start", "stats"};
    auto subject = worker("101");
    process(*subject, actloggen::dictionaryMessage(m_dictionary));
    ASSERT_TRUE(subject->RecordTypes());
    const std::vector<TRecItem>& types = *subject->RecordTypes();
    EXPECT_TRUE(types[1].Enabled);
    EXPECT_FALSE(types[2].Enabled);
    EXPECT_TRUE(types[3].Enabled);
    EXPECT_FALSE(types[4].Enabled); // beyond the flags text
    EXPECT_TRUE(types[1].NeedsCreate);
    EXPECT_FALSE(types[3].NeedsCreate); // SESSION_START exists as session_start
    EXPECT_EQ(types[30].Name, "stats");
    // The header sits at index 0 and takes no flag, since the first character already belongs to
    // type 1. It has no table of its own, hence nothing to create.
    EXPECT_TRUE(types[0].Enabled);
    EXPECT_FALSE(types[0].NeedsCreate);
    EXPECT_TRUE(m_window.contains("Table QVS..SIGNON on dbhost will be created for Arkelon qnhost (if needed)"));
    EXPECT_FALSE(m_window.contains("Processing record type 2 for Arkelon qnhost"));

    actloggen::Generator generator(1, m_dictionary);
    process(*subject, actloggen::recordMessage(generator.next(2))); // not stored: nothing at all
    process(*subject, actloggen::recordMessage(generator.next(3))); // the table exists: the insert only
    const std::vector<std::string> statements = m_recording->committed();
    // One statement from two records: type 2 adds none, and type 3 adds neither a table nor an
    // index because NeedsCreate is false for it.
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_TRUE(statements[0].starts_with("SET QUOTED_IDENTIFIER ON;INSERT INTO QVS..[SESSION_START] values(0, "));

    // PostgreSQL compares its quoted names exactly.
    m_recording->dbmsName = "PostgreSQL";
    // The new worker connects after the name was changed and so takes the PostgreSQL dialect. The
    // first worker has already connected under the SQL Server name.
    auto exact = worker("101");
    process(*exact, actloggen::dictionaryMessage(m_dictionary));
    // With exact comparison SESSION_START does not match the listed session_start, so the table
    // counts as absent.
    EXPECT_TRUE((*exact->RecordTypes())[3].NeedsCreate);
}

// Follows one type through two dictionaries. The first record makes table, index and row 0, and
// the second adds row 1. After the repeated dictionary the next record makes table, index and row
// 0 again, which gives 3 + 1 + 3 = 7 statements.
TEST_F(WorkerTest, FirstRecordCreatesTableAndIndexAndSecondDictionaryRestartsSeqno)
{
    auto subject = worker();
    actloggen::Generator generator(1, m_dictionary);
    process(*subject, actloggen::dictionaryMessage(m_dictionary));
    process(*subject, actloggen::recordMessage(generator.next(20)));
    process(*subject, actloggen::recordMessage(generator.next(20)));
    // The first character is the message kind. The rest names type 20, which is stored, so a
    // worker that overlooked the kind would write an extra statement here or log a failure.
    process(*subject, "6" + fields({"20", "x"})); // another kind: ignored
    process(*subject, actloggen::dictionaryMessage(m_dictionary));
    process(*subject, actloggen::recordMessage(generator.next(20)));
    const std::vector<std::string> statements = m_recording->committed();
    ASSERT_EQ(statements.size(), 7u);
    EXPECT_TRUE(statements[0].starts_with("SET QUOTED_IDENTIFIER ON;create table QVS..[MOUNT] ("));
    EXPECT_TRUE(statements[1].starts_with("create unique clustered index time_index on QVS..[MOUNT]("));
    EXPECT_TRUE(statements[2].find("values(0, ") != std::string::npos);
    EXPECT_TRUE(statements[3].find("values(1, ") != std::string::npos);
    // The catalogue does not list tables here, so the second dictionary makes the table again.
    EXPECT_TRUE(statements[4].starts_with("SET QUOTED_IDENTIFIER ON;create table"));
    EXPECT_TRUE(statements[6].find("values(0, ") != std::string::npos);
    // The statement count runs on across dictionaries, unlike the sequence number, which starts
    // again at 0.
    EXPECT_EQ(subject->StatementCount(), 7);
}

// Checks the limits of the type number. Index 0 exists but is the header, and the sample
// dictionary ends at 30, so 31 is the first number past it.
TEST_F(WorkerTest, RecordTypesWithoutADefinitionAreDropped)
{
    auto subject = worker();
    process(*subject, actloggen::dictionaryMessage(m_dictionary));
    // 4294967299 is 2^32 + 3. Cut down to 32 bits it would become 3, a valid type, so the number
    // has to be checked before it is narrowed.
    for (const std::string& type :
         {std::string("0"), std::string("-3"), std::string("31"), std::string("4294967299"), std::string("x")}) {
        m_window.clear();
        process(*subject, "5" + fields({type, "QNSYS1", "A", "U", "none", "none", "none", "v"}));
        EXPECT_EQ(m_window.texts(), (std::vector<std::string>{"Exception occurred in Actlog.dll processing a message.",
                                                              "Invalid message ignored."}))
            << type;
    }
    // None of the five messages got as far as a statement, not even a create table.
    EXPECT_TRUE(m_recording->committed().empty());
    // The type number is the decimal at the start of the first field.
    m_window.clear();
    process(*subject, "5" + fields({"3", "QNSYS1", "A", "U", "none", "none", "none", "v", "7", "none"}));
    // Table, index and row. The list was empty until now, so the row's insert is at index 2.
    ASSERT_EQ(m_recording->committed().size(), 3u);
    // The sequence number 0 and 'qnhost' come from the worker, not from the message, and the type
    // number itself is not written. The integer 7 stands without quotes, and "none" in a date
    // column becomes NULL.
    EXPECT_NE(m_recording->committed()[2].find("[SESSION_START] values(0, 'QNSYS1', 'qnhost', 'A', 'U', NULL, NULL, "
                                               "NULL, 'v', 7, NULL)"),
              std::string::npos)
        << m_recording->committed()[2];
}

// Compares complete statement texts, so a change in quoting, spacing or column order shows up
// here. RECORD_TYPE gets no column: seqno takes its place in front, and dnsname is inserted after
// SYSTEM_ID.
TEST_F(WorkerTest, TransactSqlTextsOfOneTable)
{
    actloggen::Dictionary dictionary;
    dictionary.header =
        TypeDef{0, "HEADER", 0, {{"RECORD_TYPE", 1, 4}, {"SYSTEM_ID", 0, 8}, {"ACCOUNT", 0, 12}, {"LOG_TIME", 2, 20}}};
    // Names and lengths sit on the edges of the rules. The ] is doubled inside brackets, the
    // double quote is doubled inside quotes, and length 255 is still varchar while 256 becomes
    // text.
    dictionary.types = {
        TypeDef{1, "my]table", 0, {{"NOTE", 0, 255}, {"BIG", 0, 256}, {"CO\"UNT", 1, 4}, {"WHEN", 2, 20}}}};
    // The values exercise the conversions: a month in lower case, a quote to double, an empty
    // integer that becomes 0, and the unknown month XYZ, which comes out as 12.
    const std::string record =
        "5" + fields({"1", "QNSYS1", "ACCT1", "08-sep-1999 14:33:25", "it's", "big", "", "08-XYZ-1999 01:02:03"});
    // A plain name is used bare, one with a blank is put in brackets, and a ] inside the brackets
    // is doubled: a]b becomes [a]]b]. The second element of each pair is the expected prefix.
    for (const auto& [database, prefix] :
         {std::pair<std::string, std::string>{"QVS", "QVS.."}, {"my db", "[my db].."}, {"a]b", "[a]]b].."}}) {
        // The three workers write into one recording, so it is emptied to let the comparison below
        // cover one database name at a time.
        m_recording->statements.clear();
        auto subject = worker("1", database);
        process(*subject, actloggen::dictionaryMessage(dictionary));
        process(*subject, record);
        const std::vector<std::string> expected = {
            "SET QUOTED_IDENTIFIER ON;create table " + prefix +
                "[my]]table] ( \"seqno\" integer, \"SYSTEM_ID\" varchar(8), \"dnsname\" varchar(40), \"ACCOUNT\" "
                "varchar(12), \"LOG_TIME\" datetime, \"NOTE\" varchar(255), \"BIG\" text, \"CO\"\"UNT\" integer, "
                "\"WHEN\" datetime);SET QUOTED_IDENTIFIER OFF",
            "create unique clustered index time_index on " + prefix +
                "[my]]table]( seqno, system_id, log_time, start_time, end_time ) with IGNORE_DUP_KEY",
            "SET QUOTED_IDENTIFIER ON;INSERT INTO " + prefix +
                "[my]]table] values(0, 'QNSYS1', 'qnhost', 'ACCT1', '9/08/1999 14:33:25', 'it''s', 'big', 0, "
                "'12/08/1999 01:02:03');SET QUOTED_IDENTIFIER OFF",
        };
        EXPECT_EQ(m_recording->committed(), expected) << database;
        // Log texts show the name as given.
        EXPECT_TRUE(m_window.contains("Transaction committed to database '" + database + "'"));
    }
}

// Integer columns are written without quotes, so their text must be a whole number from end to
// end. A text that is not makes the worker drop that record while it goes on serving later ones.
TEST_F(WorkerTest, ValuesThatCannotGoIntoAStatementDropTheRecord)
{
    auto subject = worker();
    process(*subject, actloggen::dictionaryMessage(m_dictionary));
    actloggen::Generator generator(1, m_dictionary);
    Record record = generator.next(1);
    // It begins with a valid number, so a conversion that stopped at the first other character
    // would accept it as 12.
    record.body[1] = "12; drop table x";
    m_window.clear();
    process(*subject, actloggen::recordMessage(record));
    EXPECT_TRUE(m_window.contains("Exception occurred in Actlog.dll processing a message."));
    EXPECT_TRUE(m_window.contains("Invalid message ignored."));
    const std::vector<std::string> statements = m_recording->committed();
    // The table and its index were committed before the value was refused, and they stay. The
    // corrected record therefore adds one insert, which brings the total to 3.
    ASSERT_EQ(statements.size(), 2u); // the table and its index
    // Blanks around a whole number and a sign are fine.
    record.body[1] = " -42 ";
    process(*subject, actloggen::recordMessage(record));
    ASSERT_EQ(m_recording->committed().size(), 3u);
    EXPECT_NE(m_recording->committed()[2].find(", -42, "), std::string::npos);
}

// Makes the creation of the table fail for as long as failWith is set. Each record must then try
// the creation again, and the first one after the fault is gone must do the whole job.
TEST_F(WorkerTest, DriverErrorsRollBackAndCreationIsTriedAgain)
{
    // RecordingDatabase::execute calls this while it holds the recording's lock, so the function
    // must not lock the recording itself. An empty result lets the statement pass.
    m_recording->failWith = [](const std::string& sql) {
        return sql.find("create table") != std::string::npos ? "no" : "";
    };
    auto subject = worker();
    process(*subject, actloggen::dictionaryMessage(m_dictionary));
    actloggen::Generator generator(1, m_dictionary);
    m_window.clear();
    process(*subject, actloggen::recordMessage(generator.next(6)));
    process(*subject, actloggen::recordMessage(generator.next(6)));
    // The fault hits the create table text alone, so an index or insert statement would have been
    // committed. The empty list shows that neither was tried after the failed creation.
    EXPECT_TRUE(m_recording->committed().empty());
    std::vector<std::string> errors;
    // The failed statement is logged as well and starts with SET QUOTED. Leaving it out keeps the
    // two error texts of each of the two records.
    for (const std::string& text : m_window.texts()) {
        if (!text.starts_with("SET QUOTED"))
            errors.push_back(text);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"Unable to execsql with database 'QVS'", "no",
                                                "Unable to execsql with database 'QVS'", "no"}));
    {
        // The calls are read directly, so the test takes the lock that committed() takes for
        // itself. The block ends before the next message, because the database locks the same
        // non-recursive mutex on this thread.
        std::lock_guard guard(m_recording->lock);
        EXPECT_EQ(std::count(m_recording->calls.begin(), m_recording->calls.end(), "rollback"), 2);
    }
    // A failed rollback says so after the execution texts.
    m_recording->rollbackFails = true;
    m_window.clear();
    process(*subject, actloggen::recordMessage(generator.next(6)));
    const std::vector<std::string> texts = m_window.texts();
    // The statement, its two execution texts, then the two texts of the rollback at indexes 3 and
    // 4.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[3], "(exception) occurred during DB Rollback in database 'QVS'");
    EXPECT_EQ(texts[4], "rollback refused");
    // Once the database takes it, the table is made and the record written.
    m_recording->failWith = {};
    // The refused rollback is still switched on but has no effect, as nothing fails now. After
    // three failed attempts the worker still knows that the table is to be made.
    process(*subject, actloggen::recordMessage(generator.next(6)));
    EXPECT_EQ(m_recording->committed().size(), 3u);
}

// These dialects need neither the database prefix nor the SET QUOTED_IDENTIFIER frame. Duplicate
// rows, which SQL Server skips through the index option IGNORE_DUP_KEY, are skipped by the insert
// statement itself. The index name includes the table's name instead of being the same for each
// table.
TEST_F(WorkerTest, SQLiteAndPostgreSQLTexts)
{
    actloggen::Dictionary dictionary;
    dictionary.header = m_dictionary.header;
    dictionary.types = {TypeDef{1, "Se\"ssion", 0, {{"NOTE", 0, 20}, {"WHEN", 2, 20}}},
                        TypeDef{2, "ODD", 0, {{"STRANGE", 7, 4}}}};
    // START_TIME is "none" and END_TIME is empty, and both must come out as NULL.
    const std::string record =
        "5" + fields({"1", "QNSYS1", "A", "U", "08-SEP-1999 14:33:25", "none", "", "x", "08-sep-1999 01:02:03"});
    struct Case
    {
        const char* dbms;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"SQLite",
         {"create table \"Se\"\"ssion\" ( \"seqno\" integer, \"SYSTEM_ID\" varchar(8), \"dnsname\" varchar(40), "
          "\"ACCOUNT\" varchar(12), \"USER\" varchar(12), \"LOG_TIME\" datetime, \"START_TIME\" datetime, "
          "\"END_TIME\" datetime, \"NOTE\" varchar(20), \"WHEN\" datetime)",
          "create unique index \"Se\"\"ssion_time_index\" on \"Se\"\"ssion\"(\"seqno\", \"SYSTEM_ID\", "
          "\"LOG_TIME\", \"START_TIME\", \"END_TIME\")",
          "INSERT OR IGNORE INTO \"Se\"\"ssion\" values(0, 'QNSYS1', 'qnhost', 'A', 'U', '1999-09-08 14:33:25', "
          "NULL, NULL, 'x', '1999-09-08 01:02:03')"}},
        {"PostgreSQL",
         {"create table \"Se\"\"ssion\" ( \"seqno\" integer, \"SYSTEM_ID\" varchar(8), \"dnsname\" varchar(40), "
          "\"ACCOUNT\" varchar(12), \"USER\" varchar(12), \"LOG_TIME\" timestamp, \"START_TIME\" timestamp, "
          "\"END_TIME\" timestamp, \"NOTE\" varchar(20), \"WHEN\" timestamp)",
          "create unique index \"Se\"\"ssion_time_index\" on \"Se\"\"ssion\"(\"seqno\", \"SYSTEM_ID\", "
          "\"LOG_TIME\", \"START_TIME\", \"END_TIME\")",
          "INSERT INTO \"Se\"\"ssion\" values(0, 'QNSYS1', 'qnhost', 'A', 'U', '1999-09-08 14:33:25', NULL, NULL, "
          "'x', '1999-09-08 01:02:03') ON CONFLICT DO NOTHING"}},
    };
    for (const Case& c : cases) {
        m_recording->statements.clear();
        // The worker picks its dialect from this name, so it is set before the worker is made.
        m_recording->dbmsName = c.dbms;
        auto subject = worker();
        process(*subject, actloggen::dictionaryMessage(dictionary));
        process(*subject, record);
        EXPECT_EQ(m_recording->committed(), c.expected) << c.dbms;
        // A type the database would take but SQL Server would not: refused by the writer.
        m_window.clear();
        process(*subject, "5" + fields({"2", "QNSYS1", "A", "U", "none", "none", "none", "x"}));
        // Still the three statements of type 1: the creation of ODD is refused before any text
        // reaches the database.
        EXPECT_EQ(m_recording->committed().size(), 3u);
        EXPECT_TRUE(m_window.contains("Unknown column type.")) << c.dbms;
    }
}

// Tests the text helpers directly, without a worker or a database, so a wrong statement in the
// tests above can be traced to one conversion.
TEST(SqlDialect, ConversionsAndLiterals)
{
    struct DateCase
    {
        const char* logTime;
        const char* tsql;
        const char* iso;
    };
    // SQL Server's form leaves the month unpadded, 9/08/1999, while the ISO form pads it to 09.
    // Month names match in either case. A date without a time keeps the blank that would stand
    // before the time, so "01-JAN-2001" ends in a blank in both forms.
    for (const DateCase& c : {DateCase{"08-SEP-1999 14:33:25", "9/08/1999 14:33:25", "1999-09-08 14:33:25"},
                              DateCase{"08-sep-1999 14:33:25", "9/08/1999 14:33:25", "1999-09-08 14:33:25"},
                              DateCase{"31-Dec-2001 00:00:00", "12/31/2001 00:00:00", "2001-12-31 00:00:00"},
                              DateCase{"01-XYZ-2001 10:00:00", "12/01/2001 10:00:00", "2001-12-01 10:00:00"},
                              DateCase{"01-JAN-2001", "1/01/2001 ", "2001-01-01 "}}) {
        EXPECT_EQ(ConvertDate(c.logTime), c.tsql) << c.logTime;
        EXPECT_EQ(ConvertDateIso(c.logTime), c.iso) << c.logTime;
    }
    EXPECT_EQ(ColumnType(Dialect::SQLServer, 0, 255), "varchar(255)");
    EXPECT_EQ(ColumnType(Dialect::SQLServer, 0, 256), "text");
    EXPECT_EQ(ColumnType(Dialect::SQLServer, 1, 4), "integer");
    EXPECT_EQ(ColumnType(Dialect::SQLServer, 2, 20), "datetime");
    EXPECT_EQ(ColumnType(Dialect::PostgreSQL, 2, 20), "timestamp");
    EXPECT_EQ(ColumnType(Dialect::SQLServer, 3, 20), "unknown");
    // Letters, digits, underscore, @, # and $ may stay unquoted. A digit in first place forces
    // brackets, as the next case shows.
    EXPECT_EQ(databasePrefix(Dialect::SQLServer, "_Q1@#$"), "_Q1@#$..");
    EXPECT_EQ(databasePrefix(Dialect::SQLServer, "1db"), "[1db]..");
    EXPECT_EQ(databasePrefix(Dialect::SQLServer, ""), "[]..");
    EXPECT_EQ(databasePrefix(Dialect::SQLite, "QVS"), "");
    // Each quote in the value is doubled and one is added at either end. The two quotes after b
    // become four, and the closing one makes five.
    EXPECT_EQ(stringLiteral("a'b''"), "'a''b'''''");
    // For an integer column an empty text gives 0 and a leading plus is dropped. An exponent, or a
    // sign with no digits after it, throws StatementError, which callers have to expect.
    EXPECT_EQ(rowValue(Dialect::SQLServer, 1, ""), "0");
    EXPECT_EQ(rowValue(Dialect::SQLServer, 1, "+7"), "7");
    EXPECT_THROW(rowValue(Dialect::SQLServer, 1, "1e3"), StatementError);
    EXPECT_THROW(rowValue(Dialect::SQLServer, 1, "-"), StatementError);
    // An unknown type is quoted like text here, although ColumnType answers "unknown" for such a
    // type and the worker refuses to make a table with it.
    EXPECT_EQ(rowValue(Dialect::SQLServer, 9, "raw"), "'raw'");
    EXPECT_EQ(rowValue(Dialect::SQLServer, 2, "none"), "NULL");
    EXPECT_EQ(dialectOf("Microsoft SQL Server"), Dialect::SQLServer);
    // A database that is not recognised is treated as SQL Server.
    EXPECT_EQ(dialectOf("Some Other"), Dialect::SQLServer);
}

} // namespace
} // namespace actlog2::testing
