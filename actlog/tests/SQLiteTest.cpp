// The writer through the SQLite ODBC driver, which a data-source folder of the test's own names "SQL Server"; the
// rows are read back with SQLite itself and compared with the records the generator made (and, where the report
// plug-in's reader is built, with what it reads from a file of the same records).
#include "actlog/SqlDialect.h"
#include "actlog/tests/WriterTestSupport.h"
#include "server/links/odbc/tests/OdbcDrivers.h"

#include "platform/tests/TempFolder.h"

#if defined(ACTLOG_TEST_WITH_READER)
#include "reports/actlog/TALog.h"
#endif

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <optional>

namespace actlog2::testing {
namespace {

using actloggen::Record;

// googletest runs this SetUp before the first test, so the driver's name is known before any
// worker connects. The current directory moves into the folder too, which is why the tests can use
// bare names such as "rows.db".
class DriverFolder final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::ofstream(m_folder / "odbcinst.ini")
            << "[SQL Server]\nDriver=" << hgserver::testing::SQLiteDriverPath << "\n";
        std::ofstream(m_folder / "odbc.ini") << "";
        ::setenv("ODBCSYSINI", m_folder.path().c_str(), 1);
        ::setenv("ODBCINI", (m_folder / "odbc.ini").c_str(), 1);
        std::filesystem::current_path(m_folder.path());
    }
    // Leaves the folder before m_folder is destroyed, so the process does not stay in a directory
    // that is being cleared away.
    void TearDown() override { std::filesystem::current_path(std::filesystem::temp_directory_path()); }

private:
    TempFolder m_folder;
};

// Initializing this variable registers the environment before main runs. googletest takes
// ownership of the object, so it must not be deleted here.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new DriverFolder);

//! The rows of a table, each as its column texts (std::nullopt for NULL), in seqno order.
struct Table
{
    std::vector<std::string> columns;
    // Each row holds one entry per column, in the order of columns. The order of the rows comes
    // from the query that is passed in.
    std::vector<std::vector<std::optional<std::string>>> rows;
};

class Database
{
public:
    // sqlite3_open creates a file that is missing. The test with the lower-case table relies on
    // this to set up its database before the writer attaches.
    explicit Database(const std::string& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK); }
    ~Database() { sqlite3_close(m_db); }

    std::vector<std::string> names(const std::string& type)
    {
        std::vector<std::string> result;
        // Sorted by name, so expected lists have to be in alphabetical order, not in the order of
        // the type numbers.
        for (const auto& row : query("select name from sqlite_master where type = '" + type + "' order by name").rows)
            result.push_back(*row[0]);
        return result;
    }
    Table query(const std::string& sql)
    {
        Table table;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            table.columns.emplace_back(sqlite3_column_name(statement, i));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto& row = table.rows.emplace_back();
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite gives each value as text, so an integer column yields "0" and the like,
                // and a null pointer stands for NULL. The pointer is good only until the next
                // step, so the text is copied into the row at once.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row.push_back(text ? std::optional<std::string>(text) : std::nullopt);
            }
        }
        sqlite3_finalize(statement);
        return table;
    }
    void exec(const std::string& sql)
    {
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }

private:
    sqlite3* m_db = nullptr;
};

std::string flagsFor(std::initializer_list<int> types)
{
    // One flag for each of the 30 types in the sample dictionary. Types count from 1, so type 20
    // sets the character at index 19; a type outside 1 to 30 would write outside the text.
    std::string flags(30, '0');
    for (const int type : types)
        flags[static_cast<size_t>(type) - 1] = '1';
    return flags;
}

// What a row holds for a value of that field type.
std::optional<std::string> stored(int32_t type, const std::string& value)
{
    // Dates are the only values that can become NULL here: both an empty one and "none" do. Others
    // go through the writer's own ConvertDateIso, so the comparison shows that the conversion was
    // applied, not that its result is right.
    if (type == 2)
        return value.empty() || value == "none" ? std::nullopt : std::optional<std::string>(ConvertDateIso(value));
    // An empty number is stored as 0, while an empty text of another type stays an empty text.
    if (type == 1 && value.empty())
        return "0";
    return value;
}

class SQLiteWriterTest : public ::testing::Test
{
protected:
    static uintptr_t freshKey()
    {
        static uintptr_t next = 0x5000;
        return ++next;
    }

    AttachArguments arguments(const std::string& file, const std::string& flags)
    {
        AttachArguments a{m_window.handle(), freshKey()};
        // Removes what an earlier run left behind. A test that prepares its own database therefore
        // has to call this first and create the file afterwards.
        std::filesystem::remove(file);
        a.database = file;
        a.flags = flags;
        return a;
    }

    LogWindow m_window;
    actloggen::Dictionary m_dictionary = actloggen::sampleDictionary();
};

TEST_F(SQLiteWriterTest, RecordsOfTheEnabledTypesBecomeRowsOnceEach)
{
    constexpr size_t Count = 1000;
    const std::vector<int> enabled = {11, 21, 29};
    const AttachArguments a = arguments("rows.db", flagsFor({11, 21, 29}));
    actloggen::Generator generator(23, m_dictionary);
    std::vector<Record> records;
    // No type is given, so the records are of mixed types and those that are not enabled have to
    // be left out by the worker.
    for (size_t i = 0; i < Count; ++i)
        records.push_back(generator.next());

    ASSERT_TRUE(attach(a));
    ASSERT_TRUE(queueDictionaryAndRecords(a.key, m_dictionary, records));
    // The same records again after a second dictionary: seqno starts at 0 again, the index discards them.
    ASSERT_TRUE(queueDictionaryAndRecords(a.key, m_dictionary, records));
    std::map<int32_t, size_t> perType;
    for (const Record& record : records)
        ++perType[record.type];
    size_t storedCount = 0;
    for (const int type : enabled)
        storedCount += perType[type];
    // Each enabled type takes two statements, for its table and its index. Each stored record is
    // sent twice, and the copy that the index discards still counts: with 100 stored records this
    // is 6 + 200 = 206.
    const size_t statements = 2 * enabled.size() + 2 * storedCount;
    const std::string processed = "Processed " + std::to_string(statements) + " SQL statements for Arkelon qnhost";
    ASSERT_TRUE(m_window.waitForCount("Transaction committed to database 'rows.db'", statements));
    ASSERT_TRUE(ALogDLLDetach(a.key));
    ASSERT_TRUE(m_window.waitFor(processed)) << "the worker did not write every statement";
    // The closing text has to be the very last one, so nothing was written or reported after the
    // count was made.
    EXPECT_EQ(m_window.texts().back(), processed);

    Database db("rows.db");
    EXPECT_EQ(db.names("table"), (std::vector<std::string>{"FILE_ACTIVITY", "OPERATOR_MESSAGE", "SQL_END"}));
    EXPECT_EQ(db.names("index"), (std::vector<std::string>{"FILE_ACTIVITY_time_index", "OPERATOR_MESSAGE_time_index",
                                                           "SQL_END_time_index"}));

#if defined(ACTLOG_TEST_WITH_READER)
    // The same records go into a log file, which the report reader then walks through in step with
    // the loop below.
    actloggen::writeFile("rows.LOG", m_dictionary, records);
    actlog::TALog log("rows.LOG");
    ASSERT_EQ(log.TypeCount(), 30);
#endif
    // Holds for each type the seqno that its next record should have, since the records of all
    // types come mixed.
    std::map<int32_t, size_t> next;
    std::map<int32_t, Table> tables;
    for (const int type : enabled) {
        const std::string name = m_dictionary.types[static_cast<size_t>(type) - 1].name;
        tables[type] = db.query("select * from \"" + name + "\" order by seqno");
        // The fixed columns in front: seqno takes the place of the header's first field, and
        // dnsname is put in after SYSTEM_ID. The rest are header fields, followed by the fields of
        // the type itself.
        std::vector<std::string> columns = {"seqno", "SYSTEM_ID", "dnsname",    "ACCOUNT",
                                            "USER",  "LOG_TIME",  "START_TIME", "END_TIME"};
        for (const actloggen::FieldDef& field : m_dictionary.types[static_cast<size_t>(type) - 1].fields)
            columns.push_back(field.name);
        EXPECT_EQ(tables[type].columns, columns) << name;
        EXPECT_EQ(tables[type].rows.size(), perType[type]) << name;
    }
    for (const Record& record : records) {
#if defined(ACTLOG_TEST_WITH_READER)
        // Has to come before the skip below: each record in the file must be read, stored or not,
        // or the reader would fall behind the loop. The FieldValue calls then refer to this
        // record.
        const actlog::TALog::DataRecord read = log.ReadDataRecord();
        ASSERT_EQ(read.type, record.type);
#endif
        if (!tables.contains(record.type))
            continue;
        // Takes the current number and moves on, so the first record of a type is compared with
        // row 0, the second with row 1.
        const size_t seqno = next[record.type]++;
        ASSERT_LT(seqno, tables[record.type].rows.size());
        const auto& row = tables[record.type].rows[seqno];
        std::vector<std::optional<std::string>> expected = {std::to_string(seqno)};
        const auto& header = m_dictionary.header.fields;
        const auto& body = m_dictionary.types[static_cast<size_t>(record.type) - 1].fields;
        // Starts at 1 because the first header field has no column.
        for (size_t i = 1; i < header.size(); ++i) {
#if defined(ACTLOG_TEST_WITH_READER)
            // Type 0 selects the header's fields; the body loop passes the record's own type.
            const std::string value = log.FieldValue(0, static_cast<int32_t>(i));
#else
            const std::string value = record.header[i];
#endif
            expected.push_back(stored(header[i].type, value));
            // The dns name is not part of the record. It comes from the attach and stands right
            // after the first header value that is stored.
            if (i == 1)
                expected.push_back("qnhost");
        }
        for (size_t i = 0; i < body.size(); ++i) {
#if defined(ACTLOG_TEST_WITH_READER)
            const std::string value = log.FieldValue(record.type, static_cast<int32_t>(i));
#else
            const std::string value = record.body[i];
#endif
            expected.push_back(stored(body[i].type, value));
        }
        // Rows are compared whole, so a value in the wrong column, a NULL in place of an empty
        // text or a changed order of records all show up here.
        ASSERT_EQ(row, expected) << "type " << record.type << " seqno " << seqno;
    }
}

TEST_F(SQLiteWriterTest, TextsAtLevelThreeComeInTheirOrder)
{
    const AttachArguments a = arguments("order.db", flagsFor({20}));
    actloggen::Generator generator(29, m_dictionary);
    ASSERT_TRUE(attach(a));
    ASSERT_TRUE(queue(a.key, actloggen::dictionaryMessage(m_dictionary)));
    ASSERT_TRUE(queue(a.key, actloggen::recordMessage(generator.next(20))));
    ASSERT_TRUE(queue(a.key, actloggen::recordMessage(generator.next(20))));
    // The table, the index and two inserts, each committed by itself.
    ASSERT_TRUE(m_window.waitForCount("Transaction committed to database 'order.db'", 4));
    ASSERT_TRUE(ALogDLLDetach(a.key));
    ASSERT_TRUE(m_window.waitFor("Processed 4 SQL statements for Arkelon qnhost"));
    std::vector<std::string> texts = m_window.texts();
    for (std::string& text : texts) {
        // Statement texts by their start.
        for (const char* start : {"create table", "create unique index", "INSERT OR IGNORE"}) {
            // Cuts a statement down to its first words, because the rest holds generated values.
            // After that the whole list can be compared exactly.
            if (text.starts_with(start))
                text = start;
        }
    }
    const std::string committed = "Transaction committed to database 'order.db'";
    // The texts about the type and its table come before "Dictionary parsed OK", while the create
    // statements run after it. Each statement's text stands directly before its commit.
    EXPECT_EQ(texts, (std::vector<std::string>{"Processing record type 20 for Arkelon qnhost",
                                               "Table order.db..MOUNT on dbhost will be created for Arkelon qnhost "
                                               "(if needed)",
                                               "Dictionary parsed OK.  Number of record types is 30", "create table",
                                               committed, "create unique index", committed, "INSERT OR IGNORE",
                                               committed, "INSERT OR IGNORE", committed,
                                               "Processed 4 SQL statements for Arkelon qnhost"}));
}

TEST_F(SQLiteWriterTest, ATableInOtherCaseGetsInsertsOnly)
{
    const AttachArguments a = arguments("case.db", flagsFor({20}));
    {
        // The inner block closes this connection before the writer attaches, so the test does not
        // hold the file open while the worker writes to it.
        Database db("case.db");
        db.exec("create table mount (seqno integer, SYSTEM_ID varchar(8), dnsname varchar(40), ACCOUNT varchar(12), "
                "USER varchar(12), LOG_TIME datetime, START_TIME datetime, END_TIME datetime, DRIVE varchar(16), "
                "VOLUME varchar(12), VSET varchar(16), SECONDS integer)");
    }
    actloggen::Generator generator(31, m_dictionary);
    ASSERT_TRUE(attach(a));
    ASSERT_TRUE(queue(a.key, actloggen::dictionaryMessage(m_dictionary)));
    ASSERT_TRUE(queue(a.key, actloggen::recordMessage(generator.next(20))));
    // A single commit, the insert: the worker took "mount" for the table MOUNT and created neither
    // a table nor an index.
    ASSERT_TRUE(m_window.waitForCount("Transaction committed to database 'case.db'", 1));
    ASSERT_TRUE(ALogDLLDetach(a.key));
    ASSERT_TRUE(m_window.waitFor("Processed 1 SQL statements for Arkelon qnhost"));
    Database db("case.db");
    // SQLite compares table names without regard to case, so the insert lands in the table made
    // above and no second one appears.
    EXPECT_EQ(db.names("table"), std::vector<std::string>{"mount"});
    EXPECT_EQ(db.query("select seqno, dnsname from mount").rows.size(), 1u);
}

} // namespace
} // namespace actlog2::testing
