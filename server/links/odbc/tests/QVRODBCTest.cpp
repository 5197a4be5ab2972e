// QVRODBC against the real driver manager and the SQLite driver: finding the data source, connecting with each
// connection-string form, the statement cycle (execute, describe, rows, end, execute again), values as text, the
// failure texts, and a disconnect from another thread while a fetch waits.
#include "OdbcTestSupport.h"

#include "server/links/odbc/QVRODBC.h"

#include <future>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// Drives one wrapper per test through its life: the setters fill in the fields, Connect checks
// them and opens the data source, and Fetch executes the stored SQL when no statement is open,
// then delivers one row per call. The boolean result alone does not tell what happened, so the
// tests read it together with GetReturnCode: 100 stands for no data, -1 for an error and -2 for a
// missing handle. Descriptions and row values are read by index from the wrapper after a fetch.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

class QVRODBCTest : public ::testing::Test
{
protected:
    void SetUp() override { database.exec("CREATE TABLE t(id INTEGER, name VARCHAR(10), note TEXT)"); }

    //! A wrapper with every field set for the data source.
    std::unique_ptr<QVRODBC> make(const std::string& dsn = OtherDSN)
    {
        auto odbc = std::make_unique<QVRODBC>(std::chrono::milliseconds(1));
        odbc->SetDSN(dsn);
        odbc->SetHost(dsn);
        odbc->SetAccount("admin");
        // The semicolon and the brace have a meaning of their own in an ODBC connection string, so
        // each connect made with this wrapper also exercises a password that needs quoting.
        odbc->SetPassword("p;w}x");
        odbc->SetDatabase(database.name());
        return odbc;
    }
    std::unique_ptr<QVRODBC> connected()
    {
        auto odbc = make();
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so works only
        // in void functions.
        EXPECT_TRUE(odbc->Connect()) << odbc->GetErrorMessage();
        return odbc;
    }

    SQLiteFile database{"wrapper.db"};
};

} // namespace

TEST_F(QVRODBCTest, MissingFieldsAreReportedInOrder)
{
    // The fields are checked as account, database, data source, host, and only the first missing
    // one is reported. With just the account set, the text names the database although three
    // fields are missing.
    const struct
    {
        bool account, database, dsn, host;
        const char* text;
    } cases[] = {
        {false, false, false, false, "Account was not specified."},
        {false, true, true, true, "Account was not specified."},
        {true, false, false, false, "Database name was not specified."},
        {true, true, false, false, "Data source name was not specified."},
        {true, true, true, false, "HostDNSName (Arkelon DNS Name) was not specified."},
    };
    for (const auto& c : cases) {
        // A new wrapper for each case, so that no field set by an earlier case remains.
        QVRODBC odbc;
        if (c.account)
            odbc.SetAccount("admin");
        if (c.database)
            odbc.SetDatabase("SALES");
        if (c.dsn)
            odbc.SetDSN(OtherDSN);
        if (c.host)
            odbc.SetHost(OtherDSN);
        EXPECT_FALSE(odbc.Connect());
        EXPECT_EQ(odbc.GetErrorMessage(), c.text);
        EXPECT_EQ(odbc.GetReturnCode(), -1);
        EXPECT_FALSE(odbc.IsConnected());
    }
}

TEST_F(QVRODBCTest, FindsSystemDataSourcesOnly)
{
    // Each connection-string form reaches the driver: "Other", "Arkelon" (registered in upper case, asked for in
    // lower case) and "SQL Server".
    for (const std::string& dsn : {std::string(OtherDSN), std::string("arkhost.test"), std::string(SQLServerDSN)}) {
        auto odbc = make(dsn);
        EXPECT_TRUE(odbc->Connect()) << dsn << ": " << odbc->GetErrorMessage();
        EXPECT_TRUE(odbc->IsConnected());
        EXPECT_EQ(odbc->GetErrorMessage(), "");
        EXPECT_TRUE(odbc->Connect()) << "connected already";
    }

    // This data source is registered for the user only. The lookup among the system data sources
    // does not find it, and the error text names it.
    auto user = make(UserOnlyDSN);
    EXPECT_FALSE(user->Connect());
    EXPECT_EQ(user->GetErrorMessage(), std::string("Could not locate a suitable ODBC driver.  DSN=") + UserOnlyDSN);
    EXPECT_EQ(user->GetReturnCode(), -1);
    EXPECT_FALSE(user->IsConnected());
}

TEST_F(QVRODBCTest, UnsafeHostIsRefusedBeforeTheDriver)
{
    auto odbc = make();
    // In a connection string, the quote and the semicolon could end the host's value and start a
    // further attribute. Such a host makes Connect fail with a general text that does not repeat
    // it.
    odbc->SetHost("qnhost.test';LoadExt=/tmp/x.so;'");
    EXPECT_FALSE(odbc->Connect());
    EXPECT_EQ(odbc->GetErrorMessage(), "Unable to connect to data source.");
    EXPECT_EQ(odbc->GetReturnCode(), -1);
    EXPECT_FALSE(odbc->IsConnected());
}

TEST_F(QVRODBCTest, StatementCycle)
{
    // Blanks are placed at the end, alone and at the start of values, because only trailing ones
    // are removed: "abc" followed by two blanks becomes a text of size 4, three blanks become an
    // empty text of size 1, and " lead" keeps its blank and has size 6.
    database.exec("INSERT INTO t VALUES (1, 'abc  ', NULL), (2, '', 'x'), (3, '   ', ' lead')");
    auto odbc = connected();

    // No rows: true with 100, the descriptions are there, no values.
    odbc->SetSQL("SELECT id, name FROM t WHERE id > 99");
    // The first fetch after SetSQL executes and describes the statement. True with 100 means that
    // it ran but has no row, so a caller must look at the return code before it reads values.
    ASSERT_TRUE(odbc->Fetch()) << odbc->GetErrorMessage();
    EXPECT_EQ(odbc->GetReturnCode(), 100);
    ASSERT_EQ(odbc->GetColumnCount(), 2);
    EXPECT_EQ(odbc->GetColumnInfo(0).Text, "id");
    EXPECT_EQ(odbc->GetColumnInfo(1).Text, "name");
    EXPECT_EQ(odbc->GetColumnInfo(1).ColumnNumber, 2);
    EXPECT_EQ(odbc->GetColumnInfo(1).SQLType, 12) << "varchar";
    // The size as the driver reports it; the doubling seen in a session's replies happens outside
    // this wrapper.
    EXPECT_EQ(odbc->GetColumnInfo(1).Size, 10);
    EXPECT_THROW(odbc->GetRowValue(0), std::out_of_range);
    EXPECT_THROW(odbc->GetColumnInfo(2), std::out_of_range);

    // Rows: values as text with trailing blanks removed; NULL, empty and blank values are empty with size 1.
    odbc->SetSQL("SELECT id, name, note FROM t ORDER BY id");
    const struct
    {
        const char* name;
        int32_t nameSize;
        const char* note;
    } rows[] = {{"abc", 4, ""}, {"", 1, "x"}, {"", 1, " lead"}};
    for (const auto& row : rows) {
        ASSERT_TRUE(odbc->Fetch()) << odbc->GetErrorMessage();
        EXPECT_EQ(odbc->GetRowValue(1).Text, row.name);
        EXPECT_EQ(odbc->GetRowValue(1).Size, row.nameSize);
        EXPECT_EQ(odbc->GetRowValue(2).Text, row.note);
        EXPECT_EQ(odbc->GetRowValue(2).Size, static_cast<int32_t>(std::strlen(row.note) + 1));
    }
    // Unlike an empty result, the end after delivered rows gives false, with the same code 100.
    EXPECT_FALSE(odbc->Fetch()) << "the rows are exhausted";
    EXPECT_EQ(odbc->GetReturnCode(), 100);
    EXPECT_FALSE(odbc->FreeStatement()) << "the end of the rows freed the statement";

    // The SQL text is kept, so a caller that goes on fetching after the end gets row 1 again
    // instead of another end.
    ASSERT_TRUE(odbc->Fetch()) << "the next fetch executes the statement again";
    EXPECT_EQ(odbc->GetRowValue(0).Text, "1");
}

TEST_F(QVRODBCTest, ValuesBeyondTheReportedSizeAndTheCut)
{
    database.exec("INSERT INTO t VALUES (1, printf('%.100c', 'n'), printf('%.40000c', 'v'))");
    auto odbc = connected();
    // The short id follows each long value, so a length or buffer shared between columns would
    // spoil it.
    odbc->SetSQL("SELECT name, id, note, id FROM t");
    ASSERT_TRUE(odbc->Fetch()) << odbc->GetErrorMessage();
    EXPECT_EQ(odbc->GetColumnInfo(0).Size, 10);
    EXPECT_EQ(odbc->GetRowValue(0).Text, std::string(100, 'n')) << "a varchar(10) holding 100 characters";
    EXPECT_EQ(odbc->GetRowValue(1).Text, "1") << "each column has its own length indicator";
    EXPECT_EQ(odbc->GetRowValue(2).Text, std::string(32766, 'v')) << "cut to the value buffer";
    EXPECT_EQ(odbc->GetRowValue(2).Size, 32767);
    EXPECT_EQ(odbc->GetRowValue(3).Text, "1");
}

TEST_F(QVRODBCTest, Failures)
{
    auto odbc = connected();

    odbc->SetSQL("UPDATE t SET name = 'z' WHERE id = 99");
    // ODBC answers an update that touches no row with "no data". The result is false as for an
    // error, and only the code 100 sets it apart from -1.
    EXPECT_FALSE(odbc->ExecDirect()) << "no row matched";
    EXPECT_EQ(odbc->GetReturnCode(), 100);

    odbc->SetSQL("SELEC nothing");
    EXPECT_FALSE(odbc->ExecDirect());
    EXPECT_EQ(odbc->GetReturnCode(), -1);
    EXPECT_NE(odbc->GetErrorMessage().find(" - Native error is "), std::string::npos) << odbc->GetErrorMessage();
    EXPECT_NE(odbc->GetErrorMessage().find(" SQL State is "), std::string::npos);
    // The failed text is still set, so the fetch executes it again and fails in the same way.
    EXPECT_FALSE(odbc->Fetch());
    EXPECT_EQ(odbc->GetReturnCode(), -1);

    odbc->SetSQL("CREATE TABLE u(a)");
    EXPECT_FALSE(odbc->Fetch());
    EXPECT_EQ(odbc->GetErrorMessage(), "No columns returned from query.");
    EXPECT_EQ(odbc->GetReturnCode(), -1);

    // A failure at the fifth row; the statement executes again afterwards.
    odbc->SetSQL("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 6) "
                 "SELECT CASE WHEN x = 5 THEN abs(-9223372036854775808) ELSE x END FROM c");
    // abs() overflows only for x = 5, so four rows arrive before the failure. Here row 4 reaches
    // the caller, whereas a session's replies stop at row 3.
    for (int row = 1; row <= 4; ++row) {
        ASSERT_TRUE(odbc->Fetch()) << row;
        EXPECT_EQ(odbc->GetRowValue(0).Text, std::to_string(row));
    }
    EXPECT_FALSE(odbc->Fetch());
    EXPECT_EQ(odbc->GetReturnCode(), -1);
    EXPECT_NE(odbc->GetErrorMessage().find("integer overflow"), std::string::npos) << odbc->GetErrorMessage();
    // The error has closed the statement, so this fetch starts over at row 1 and not at row 6.
    ASSERT_TRUE(odbc->Fetch());
    EXPECT_EQ(odbc->GetRowValue(0).Text, "1");

    // Without a connection every statement fails on the missing handle.
    odbc->Disconnect();
    EXPECT_FALSE(odbc->IsConnected());
    // Both entry points go through the same checks by member pointer; -2 is ODBC's code for an
    // invalid handle.
    for (auto run : {&QVRODBC::ExecDirect, &QVRODBC::Fetch}) {
        odbc->SetSQL("SELECT 1");
        EXPECT_FALSE(((*odbc).*run)());
        EXPECT_EQ(odbc->GetErrorMessage(), "Invalid handle for ODBC request.");
        EXPECT_EQ(odbc->GetReturnCode(), -2);
    }
    odbc->ErrorText(7);
    EXPECT_EQ(odbc->GetErrorMessage(), "Unknown handle type encountered while processing ODBC error.");
}

TEST_F(QVRODBCTest, DisconnectFromAnotherThreadIsDeferredDuringAFetch)
{
    database.exec("INSERT INTO t VALUES (1, 'a', 'b'), (2, 'c', 'd')");
    auto odbc = connected();
    odbc->SetSQL("SELECT id, name, note FROM t");

    // The fetch waits for the lock that the test holds, inside the driver.
    database.lockExclusive();
    auto fetch = std::async(std::launch::async, [&] { return odbc->Fetch(); });
    // The disconnect must not come before the fetch is under way; otherwise it would find the
    // wrapper idle and there would be nothing to defer.
    ASSERT_TRUE(waitUntil([&] { return odbc->IsBusy(); }));
    EXPECT_TRUE(odbc->Disconnect());
    EXPECT_TRUE(odbc->IsBusy()) << "the disconnect returned at once";
    EXPECT_TRUE(odbc->IsConnected()) << "and left the handles to the fetch";
    // Until the lock is released the fetch cannot go on, so this has to come before fetch.get().
    database.release();

    // The fetch returns true although its row is incomplete. A caller has to check IsConnected
    // before it relies on the values, because reading the last column throws.
    EXPECT_TRUE(fetch.get()) << "the fetch stops at its next check";
    EXPECT_FALSE(odbc->IsConnected());
    EXPECT_FALSE(odbc->IsBusy());
    EXPECT_THROW(odbc->GetRowValue(2), std::out_of_range) << "its row is cut short";

    // The wrapper connects again afterwards.
    EXPECT_TRUE(odbc->Connect()) << odbc->GetErrorMessage();
    // The SQL text outlives the disconnect, so the statement runs again without another SetSQL and
    // delivers the whole first row.
    ASSERT_TRUE(odbc->Fetch()) << odbc->GetErrorMessage();
    EXPECT_EQ(odbc->GetRowValue(2).Text, "b");
}

TEST(QVRODBCColumnSize, ClampedTo32Bits)
{
    EXPECT_EQ(clampColumnSize(10), 10u);
    EXPECT_EQ(clampColumnSize(0xFFFFFFFFull), 0xFFFFFFFFu);
    // One past the 32-bit range; plain truncation would turn it into 0.
    EXPECT_EQ(clampColumnSize(0x100000000ull), 0xFFFFFFFFu);
    // ODBC uses -4 for a length it cannot tell. As an unsigned 64-bit number it lies far above the
    // limit, so the same clamp covers it without a special case.
    EXPECT_EQ(clampColumnSize(static_cast<uint64_t>(-4)), 0xFFFFFFFFu) << "no total counts as the largest";
}
