// The writer against a PostgreSQL cluster of the test's own, through the PostgreSQL ODBC driver that a
// data-source folder names "SQL Server". Skipped where the cluster cannot run (failed instead when CI is set).
#include "actlog/tests/WriterTestSupport.h"
#include "server/links/odbc/tests/PostgreSQLCluster.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <fstream>
#include <memory>

namespace actlog2::testing {
namespace {

using actloggen::Record;

// The ';' and the '}' both have a meaning in a connection string, so a login succeeds only if the
// writer quotes the password correctly.
constexpr const char* Password = "pg;secret}";

//! Reads single values back over ODBC, as the test's own connection.
class Reader
{
public:
    explicit Reader(const std::string& connection)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // ODBC requires the version to be set on the environment before a connection handle is
        // allocated from it.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        // SQLDriverConnect takes a pointer to non-const text, so it gets a copy of its own.
        std::string text = connection;
        m_connected = SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                     nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~Reader()
    {
        // ODBC wants this order: a connection is closed before its handle is freed, and the
        // environment goes last. Without a connection there is nothing to close, but the handles
        // are still freed.
        if (m_connected)
            SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    bool connected() const { return m_connected; }

    //! The first column of every row, as text ("NULL" for NULL).
    std::vector<std::string> column(const std::string& sql)
    {
        std::vector<std::string> values;
        SQLHSTMT statement = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement);
        std::string text = sql;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) << sql;
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            // Room for 511 characters and the NUL. The zero filling makes the buffer an empty text
            // until the driver writes to it.
            char value[512] = {};
            SQLLEN length = 0;
            SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof value, &length);
            // ODBC reports NULL through the length, not through the buffer, so the length has to
            // be looked at first.
            values.push_back(length == SQL_NULL_DATA ? "NULL" : value);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return values;
    }

private:
    SQLHENV m_env = SQL_NULL_HANDLE;
    SQLHDBC m_dbc = SQL_NULL_HANDLE;
    bool m_connected = false;
};

class PostgreSQLWriterTest : public ::testing::Test
{
protected:
    // Starts the cluster once for the whole suite. If it cannot run, s_ready stays false and SetUp
    // decides for each test between skipping and failing.
    static void SetUpTestSuite()
    {
        s_cluster = std::make_unique<hgserver::testing::PostgreSQLCluster>(hgserver::testing::freeLoopbackPort());
        s_folder = std::make_unique<TempFolder>();
        if (!s_cluster->unavailable().empty())
            return;
        // The role has to exist before the database that is made for it, and && keeps that order
        // and stops at the first failure.
        s_ready = s_cluster->createRole("writer", Password) && s_cluster->createDatabase("actlog", "writer");
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before a driver manager can look for it.
        std::ofstream(s_folder->path() / "odbcinst.ini")
            << "[SQL Server]\nDriver=" << hgserver::testing::PostgreSQLDriverPath << "\n";
        // The empty file, named by ODBCINI below, keeps the data sources of the user who runs the
        // tests out of play.
        std::ofstream(s_folder->path() / "odbc.ini") << "";
        ::setenv("ODBCSYSINI", s_folder->path().c_str(), 1);
        ::setenv("ODBCINI", (s_folder->path() / "odbc.ini").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        s_cluster.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        // Both ways out keep the test body from running: googletest skips it after a fatal failure
        // in SetUp as well as after GTEST_SKIP.
        if (!s_cluster->unavailable().empty() || !s_ready) {
            if (hgserver::testing::postgreSQLRequired())
                FAIL() << s_cluster->unavailable();
            GTEST_SKIP() << (s_ready ? s_cluster->unavailable() : "the role or database could not be made");
        }
    }

    AttachArguments arguments(std::string flags)
    {
        // The keys start at 0x9001, apart from the ranges at 0x1000 and 0x5000 that the
        // neighbouring tests take theirs from.
        static uintptr_t next = 0x9000;
        AttachArguments a{m_window.handle(), ++next};
        a.database = "actlog";
        a.password = Password;
        // The port follows a comma, the form that the writer splits into Server and Port.
        a.server = "127.0.0.1," + std::to_string(s_cluster->port());
        a.flags = std::move(flags);
        return a;
    }
    std::string readerConnection() const
    {
        // Written out by hand, so it does not depend on the writer's own quoting. In {pg;secret}}}
        // the first two closing braces stand for the one in the password, and the third ends the
        // value.
        return "DRIVER={SQL Server};UID=writer;PWD={pg;secret}}};Server=127.0.0.1;Port=" +
               std::to_string(s_cluster->port()) + ";DATABASE=actlog";
    }

    static inline std::unique_ptr<hgserver::testing::PostgreSQLCluster> s_cluster;
    static inline bool s_ready = false;
    static inline std::unique_ptr<TempFolder> s_folder; //!< the driver folder
    LogWindow m_window;
    actloggen::Dictionary m_dictionary = actloggen::sampleDictionary();
};

TEST_F(PostgreSQLWriterTest, RowsAreWrittenAndARejectedInsertLosesOnlyItsRecord)
{
    // Flag n switches type n on, so eleven zeros and a '1' leave types 1 to 11 off.
    const AttachArguments a = arguments(std::string(11, '0') + "1"); // type 12 only
    actloggen::Generator generator(41, m_dictionary);
    std::vector<Record> records;
    for (int i = 0; i < 20; ++i)
        records.push_back(generator.next(12));
    records[5].body[3] = "99999999999"; // beyond the integer column: the database refuses the row

    ASSERT_TRUE(attach(a));
    ASSERT_TRUE(queueDictionaryAndRecords(a.key, m_dictionary, records));
    // Sent again after a second dictionary: discarded by the index.
    ASSERT_TRUE(queueDictionaryAndRecords(a.key, m_dictionary, records));
    const std::string committed = "Transaction committed to database 'actlog'";
    // The first 2 are the table and its index. Each sending then commits 19 of its 20 records:
    // rows that the index discards still count as committed, while the refused record gives an
    // error each time, hence the 2 errors.
    ASSERT_TRUE(m_window.waitForCount(committed, 2 + 19 + 19));
    ASSERT_TRUE(m_window.waitForCount("Unable to execsql with database 'actlog'", 2));
    ASSERT_TRUE(ALogDLLDetach(a.key));
    ASSERT_TRUE(m_window.waitFor("Processed 40 SQL statements for Arkelon qnhost"));

    Reader reader(readerConnection());
    ASSERT_TRUE(reader.connected());
    EXPECT_EQ(reader.column("select count(*) from \"VOLUME\""), std::vector<std::string>{"19"});
    // seqno counts the rows written: the refused record took none.
    const std::vector<std::string> seqnos = reader.column("select seqno from \"VOLUME\" order by seqno");
    ASSERT_EQ(seqnos.size(), 19u);
    // Counting starts at 0, so 19 rows end at 18.
    EXPECT_EQ(seqnos.back(), "18");
    // records[5] was refused and used up no number, so seqno 5 went to the record after it.
    EXPECT_EQ(reader.column("select \"VOLUME\" from \"VOLUME\" where seqno = 5"),
              std::vector<std::string>{records[6].body[1]});
    // PostgreSQL folds unquoted names to lower case, so finding the capitals shows that the writer
    // quoted the name.
    EXPECT_EQ(reader.column("select count(*) from pg_indexes where indexname = 'VOLUME_time_index'"),
              std::vector<std::string>{"1"});
    // The window also holds the texts of the refused inserts here, so the password must be missing
    // from error texts too.
    for (const std::string& text : m_window.texts())
        EXPECT_EQ(text.find("pg;secret"), std::string::npos) << text;
}

TEST_F(PostgreSQLWriterTest, AWrongPasswordGivesOnlyTheDriversText)
{
    AttachArguments a = arguments("1");
    a.password = "wrong";
    m_window.clear();
    ASSERT_TRUE(attach(a));
    ASSERT_TRUE(m_window.waitFor("Processed 0 SQL statements for Arkelon qnhost"));
    const std::vector<std::string> texts = m_window.texts();
    // The driver's text and the closing one; the writer adds no text of its own about the failed
    // login.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("password authentication failed"), std::string::npos) << texts[0];
    EXPECT_FALSE(queue(a.key, actloggen::dictionaryMessage(m_dictionary)));
    EXPECT_TRUE(ALogDLLDetach(a.key));
}

} // namespace
} // namespace actlog2::testing
