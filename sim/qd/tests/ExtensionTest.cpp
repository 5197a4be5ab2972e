// The catalogue extension through the driver manager and the SQLite ODBC driver, as the console server reaches a
// simulated database: the data source of writeDataSourceFiles loads the extension on every connection, which
// attaches the database's catalogue as SYSADM.
#include "sim/qd/CatalogExtension.h"
#include "sim/qd/CatalogWriter.h"
#include "sim/qd/DataSourceFiles.h"
#include "sim/qd/LikeMatch.h"

#include "OdbcQuery.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qdsim {
namespace {

using testing::OdbcConnection;
using testing::QueryResult;

//! The driver manager's files in a folder of the test program's own, which is also the working folder; the driver
//! manager reads them once.
class DataSourceFolder final : public ::testing::Environment
{
public:
    // Runs once, before the first test. The variables have to be set before any connection is
    // made, because the driver manager reads its files a single time and would keep whatever it
    // found then.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qdext-XXXXXX").string();
        s_folder = ::mkdtemp(pattern.data());
        // Only the driver manager's files are written here. The catalogues are left to the test
        // class, which writes them anew before each test.
        ASSERT_TRUE(writeDataSourceFiles(s_folder, {.catalogues = false}));
        ::setenv("ODBCSYSINI", s_folder.c_str(), 1);
        ::setenv("ODBCINI", (s_folder / "user-odbc.ini").c_str(), 1);
        // The connection strings give a bare database name without a folder, and a relative file
        // name is looked up from the working folder.
        std::filesystem::current_path(s_folder);
    }
    // The process leaves the folder before deleting it, so that it does not remove its own working
    // folder.
    void TearDown() override
    {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(s_folder);
    }

    // Static because googletest holds the environment object, while the tests need the path and
    // reach it through the class name.
    static std::filesystem::path s_folder;
};

std::filesystem::path DataSourceFolder::s_folder;

// Registered while the program's globals are initialised, so it is in place before the tests run.
// Googletest takes ownership of the object and deletes it, so nothing here may. The pointer exists
// only to make the call happen.
[[maybe_unused]] const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new DataSourceFolder);

// Every test starts from the same sample catalogue, so changes made by one test do not reach the
// next. Connections belong to the tests, which decide when they close.
class CatalogExtensionTest : public ::testing::Test
{
protected:
    // A fresh sample catalogue for every test.
    void SetUp() override { ASSERT_TRUE(writeDataSourceFiles(DataSourceFolder::s_folder)); }

    // Opens a new connection on each call. The extension attaches the catalogue when a connection
    // is made, so a change such as another session account is to be looked for on a connection
    // opened afterwards.
    static std::unique_ptr<OdbcConnection> connect(const std::string& database = "ARKDB1")
    {
        auto connection = std::make_unique<OdbcConnection>("DSN=127.0.0.1;DATABASE=" + database);
        EXPECT_TRUE(connection->connected()) << connection->error();
        return connection;
    }

    // For statements that must succeed. The connection closes on return, so each call sees only
    // what has reached the file. Tests that expect an error call run() on a connection themselves.
    static QueryResult query(const std::string& sql, const std::string& database = "ARKDB1")
    {
        auto connection = connect(database);
        QueryResult result = connection->run(sql);
        EXPECT_TRUE(result.ok) << sql << ": " << result.error;
        return result;
    }

    //! The column names as SQLite declares the table, read from the catalogue file directly.
    static std::vector<std::string> declaredColumns(const std::string& table)
    {
        // Goes round the driver to get an independent answer. If opening or preparing fails, the
        // list stays empty, which cannot pass for a match because the caller also requires the
        // driver's columns not to be empty.
        sqlite3* db = nullptr;
        sqlite3_open_v2((DataSourceFolder::s_folder / "ARKDB1.sysadm").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        registerCatalogueFunctions(db);
        std::vector<std::string> names;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return names;
    }
};

using Names = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// The first loop pins the column order by literal lists; the second compares every catalogue table
// with its own declaration. The second alone would still pass if a table's columns were reordered,
// as both sides would change together.
TEST_F(CatalogExtensionTest, SelectStarGivesEachTableItsColumnsInOrder)
{
    auto connection = connect();
    // The tables read by position have the order the console reads.
    const std::pair<const char*, Names> byPosition[] = {
        {"SYSSYNONYMS", {"SNAME", "SOWNER", "CREATOR", "TBL", "TBLOWNER", "ISPUBLIC"}},
        {"SYSDBAUTH", {"GRANTEE", "DBA_ACC", "RES_ACC", "SCAN_ACC"}},
        {"SYSQNUSERS", {"ACCOUNTID", "DEFAULT_TS"}},
        {"SYSQNTSEGMENTS", {"SEGID", "ROW_COUNT", "INVALID_FLAG", "INVALID_TIME", "SEGMENT_TAG", "TBLID"}},
    };
    for (const auto& [table, columns] : byPosition) {
        const QueryResult result = connection->run(std::string("SELECT * FROM SYSADM.") + table);
        EXPECT_TRUE(result.ok) << table << ": " << result.error;
        EXPECT_EQ(result.columns, columns) << table;
    }
    for (std::string_view table : kCatalogTables) {
        const QueryResult result = connection->run("SELECT * FROM SYSADM." + std::string(table));
        EXPECT_TRUE(result.ok) << table << ": " << result.error;
        EXPECT_FALSE(result.columns.empty()) << table;
        EXPECT_EQ(result.columns, declaredColumns(std::string(table))) << table;
    }
    // OLDUSER holds only the first authority; the other two are single spaces, not NULL.
    EXPECT_EQ(connection->run("SELECT * FROM SYSADM.SYSDBAUTH WHERE GRANTEE='OLDUSER'").rows,
              (Rows{{"OLDUSER", "y", " ", " "}}));
}

// The same statement runs three times, each time on a fresh connection, and only the account
// stored in the catalogue file differs.
TEST_F(CatalogExtensionTest, GranteeUserNamesTheSessionsAccount)
{
    const char* own = "SELECT * FROM SYSADM.SYSDBAUTH WHERE GRANTEE=USER";
    const QueryResult admin = query(own);
    EXPECT_EQ(admin.columns.size(), 4u);
    EXPECT_EQ(admin.rows, (Rows{{"ADMIN", "y", "y", "y"}}));

    ASSERT_TRUE(setSessionAccount(DataSourceFolder::s_folder / "ARKDB1.sysadm", "ANALYST"));
    EXPECT_EQ(query(own).rows, (Rows{{"ANALYST", " ", "y", " "}}));
    // An account without a row of its own has no authorities.
    ASSERT_TRUE(setSessionAccount(DataSourceFolder::s_folder / "ARKDB1.sysadm", "CLERK"));
    // CLERK does appear in SYSTABAUTH as a grantee on a table, but that gives no row in SYSDBAUTH.
    EXPECT_EQ(query(own).rows, Rows{});
}

TEST_F(CatalogExtensionTest, LikeComparesCaseSensitively)
{
    // SQLite's built-in LIKE ignores the case of ASCII letters, so it would find both EMPLOYEES
    // rows for 'emp%'. In the third case the table pattern fits, with "_" standing for L, and only
    // the lower-case owner rules the row out. With '!' as the escape, "_" must be a real
    // underscore. NOT LIKE has to follow the same rules.
    const std::pair<const char*, Rows> cases[] = {
        {"TBL LIKE 'emp%'", {}},
        {"TBL LIKE 'EMP%'", {{"EMPLOYEES", "ANALYST"}, {"EMPLOYEES", "SYSADM"}}},
        {"TBL LIKE 'EMP_OYEES' AND OWNER LIKE 'sysadm'", {}},
        {"TBL LIKE 'DEP%TS'", {{"DEPARTMENTS", "SYSADM"}}},
        {"TBL LIKE 'SYS!_T%' ESCAPE '!'", {{"SYS_TBL_CONSTRS", "SYSADM"}}},
        {"TBL NOT LIKE 'SYS%' AND TBL NOT LIKE 'E%'", {{"DEPARTMENTS", "SYSADM"}}},
    };
    auto connection = connect();
    for (const auto& [condition, rows] : cases) {
        const QueryResult result = connection->run(std::string("SELECT TBL, OWNER FROM SYSADM.SYSTABLES WHERE ") +
                                                   condition + " ORDER BY TBL, OWNER");
        EXPECT_TRUE(result.ok) << condition << ": " << result.error;
        EXPECT_EQ(result.rows, rows) << condition;
    }
}

// Calls the matcher directly, without a database. The last check has 201 pattern characters
// against 5000 text characters, about a million steps for a matcher bounded by the product of the
// lengths, but hopeless for one that tries every way to split the text among the "%".
TEST(LikeMatch, Patterns)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // The two bytes C3 A9 form one UTF-8 character, so "_" takes both and "__" finds no second
    // one. For "%x%y" on "axbxcy" the first "%" takes "a" and the second "bxc". Without the final
    // y the same pattern must fail, and "ab" must not match a mere beginning of the text.
    const Case cases[] = {
        {"", "", true},           {"", "a", false},         {"%", "", true},
        {"%%", "abc", true},      {"a%", "abc", true},      {"A%", "abc", false},
        {"%c", "abc", true},      {"%b%", "abc", true},     {"a_c", "abc", true},
        {"a_c", "ac", false},     {"_", "\xC3\xA9", true},  {"__", "\xC3\xA9", false},
        {"%x%y", "axbxcy", true}, {"%x%y", "axbxc", false}, {"a%b%c%d", "aXbYcZd", true},
        {"ab", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(likeMatches(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
    // With the escape, "%" has to be present in the text: "100%" fits and "1000" does not, though
    // a plain "100%" pattern would accept both.
    EXPECT_TRUE(likeMatches("100!%", "100%", '!'));
    EXPECT_FALSE(likeMatches("100!%", "1000", '!'));
    EXPECT_TRUE(likeMatches("a!_b", "a_b", '!'));
    EXPECT_FALSE(likeMatches("a!_b", "axb", '!'));
    EXPECT_TRUE(likeMatches("a!", "a!", '!')); // an escape at the end stands for itself
    // Long runs of "%" stay cheap: a pattern that cannot match is refused without trying every split.
    EXPECT_FALSE(likeMatches(std::string(200, '%') + "b", std::string(5000, 'a')));
}

// The slashed form puts the month first: fields 01/02 come back as 01-02 after the year. The
// statement stores the slashed text and the catalogue turns it round, so the client need not know
// the manager's form.
TEST_F(CatalogExtensionTest, AnInvalidationTimeInWorkstationFormIsKeptAsTheManagersTimestamp)
{
    {
        // The block closes this connection before the checks, which then read the stored values
        // over new ones.
        auto connection = connect();
        EXPECT_TRUE(connection
                        ->run("UPDATE SYSADM.SYSARKSEGMENTS SET INVALID_FLAG='Y', INVALID_TIME='12/27/2026 10:05:00' "
                              "WHERE TBLID=101 AND SEGID=1")
                        .ok);
        // The second segment table has to convert its times as well, independently of the first.
        EXPECT_TRUE(connection
                        ->run("UPDATE SYSADM.SYSQNTSEGMENTS SET INVALID_FLAG='Y', INVALID_TIME='01/02/2027 23:59:59' "
                              "WHERE TBLID=101 AND SEGID=1")
                        .ok);
        // Revalidating clears the time; a time already in the manager's form stays as it is.
        EXPECT_TRUE(connection
                        ->run("UPDATE SYSADM.SYSARKSEGMENTS SET INVALID_FLAG='N', INVALID_TIME=NULL "
                              "WHERE TBLID=101 AND SEGID=2")
                        .ok);
        // An insert that brings the time in the manager's form must keep it unchanged.
        EXPECT_TRUE(connection
                        ->run("INSERT INTO SYSADM.SYSARKSEGMENTS (SEGMENT_TAG, ROW_COUNT, INVALID_FLAG, INVALID_TIME, "
                              "SEGID, TBLID) VALUES ('NEW', 1, 'Y', '2026-12-28 08:00:00', 3, 101)")
                        .ok);
    }
    // Segment 2 shows an empty string for its time because the query helper returns NULL as empty
    // text.
    EXPECT_EQ(
        query("SELECT SEGID, INVALID_FLAG, INVALID_TIME FROM SYSADM.SYSARKSEGMENTS WHERE TBLID=101 ORDER BY SEGID")
            .rows,
        (Rows{{"1", "Y", "2026-12-27 10:05:00"}, {"2", "N", ""}, {"3", "Y", "2026-12-28 08:00:00"}}));
    EXPECT_EQ(query("SELECT INVALID_TIME FROM SYSADM.SYSQNTSEGMENTS WHERE TBLID=101 AND SEGID=1").rows,
              (Rows{{"2027-01-02 23:59:59"}}));
}

TEST_F(CatalogExtensionTest, DeletionsAndUpdatesPersist)
{
    {
        // All changes go through one connection that closes at the end of the block; what the
        // queries below find has therefore been kept in the file.
        auto connection = connect();
        EXPECT_TRUE(connection->run("DELETE FROM SYSADM.SYSDBAUTH WHERE GRANTEE='OLDUSER'").ok);
        EXPECT_TRUE(connection->run("UPDATE SYSADM.SYSDBAUTH SET SCAN_ACC='y' WHERE GRANTEE='ANALYST'").ok);
        // Only two columns are given. The expected row shows the other authorities filled with a
        // space, the same value the catalogue writer uses for one not granted.
        EXPECT_TRUE(connection->run("INSERT INTO SYSADM.SYSDBAUTH (GRANTEE, DBA_ACC) VALUES ('NEWCOMER', 'y')").ok);
        EXPECT_TRUE(connection
                        ->run("UPDATE SYSADM.SYSTABAUTH SET SEL='g' WHERE GRANTEE='ANALYST' AND TBL='EMPLOYEES' AND "
                              "TBLOWNER='SYSADM'")
                        .ok);
        EXPECT_TRUE(connection->run("DELETE FROM SYSADM.SYSTABAUTH WHERE GRANTEE='GONEUSER' AND TBL='EMPLOYEES'").ok);
    }
    // OLDUSER is gone, NEWCOMER is there, and ANALYST has gained the last authority while keeping
    // the others.
    EXPECT_EQ(query("SELECT * FROM SYSADM.SYSDBAUTH ORDER BY GRANTEE").rows, (Rows{{"ADMIN", "y", "y", "y"},
                                                                                   {"ANALYST", " ", "y", "y"},
                                                                                   {"NEWCOMER", "y", " ", " "},
                                                                                   {"PUBLIC", " ", " ", "y"},
                                                                                   {"SQLBK", "y", "y", " "},
                                                                                   {"SYSADM", "y", "y", "y"}}));
    // Two tables are called EMPLOYEES. CLERK's grant is on ANALYST's table and the update names
    // SYSADM as the table's owner, so only ANALYST's row changes to g.
    EXPECT_EQ(query("SELECT GRANTEE, TBLOWNER, SEL FROM SYSADM.SYSTABAUTH WHERE TBL='EMPLOYEES' ORDER BY GRANTEE").rows,
              (Rows{{"ANALYST", "SYSADM", "g"}, {"CLERK", "ANALYST", "y"}, {"PUBLIC", "SYSADM", "y"}}));
}

// Names such as SYSADM.SYSTABLES.ID resolve because the catalogue is attached under the schema
// name SYSADM. ID is qualified since both tables have it; TBL and TSNAME are not, so a column of
// that name added to the other table would make these statements ambiguous and SQLite would refuse
// them.
TEST_F(CatalogExtensionTest, TheBrowsersJoinsRunAsTheyAreSent)
{
    EXPECT_EQ(query("SELECT TBL, CREATOR, OWNER, TSNAME, SYSADM.SYSTABLES.ID FROM SYSADM.SYSTBLSPACES, "
                    "SYSADM.SYSTABLES WHERE SYSADM.SYSTABLES.TBL LIKE '%' AND SYSADM.SYSTABLES.TBLTYPE ='T' AND "
                    "TBL NOT LIKE 'SYS%' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID ORDER BY TBL, OWNER")
                  .rows,
              (Rows{{"DEPARTMENTS", "SYSADM", "SYSADM", "SYSTEM", "102"},
                    {"EMPLOYEES", "SYSADM", "ANALYST", "TS2", "104"},
                    {"EMPLOYEES", "SYSADM", "SYSADM", "TS1", "101"}}));
    // The tablespace comes from the index and not from its table: EMP_HIRED_RANGE is in TS2
    // although its table is in TS1. NAME before HIRED shows the order of IDXSEQ, as the alphabet
    // would reverse them.
    EXPECT_EQ(query("SELECT IDXNAME, COLNAME, TSNAME FROM SYSADM.SYSTBLSPACES, SYSADM.SYSINDEXES WHERE "
                    "TBL='EMPLOYEES' AND TBLOWNER='SYSADM' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSINDEXES.TSID "
                    "ORDER BY IDXNAME, IDXSEQ")
                  .rows,
              (Rows{{"EMP_HIRED_RANGE", "HIRED", "TS2"},
                    {"EMP_NAME_HIRED", "NAME", "TS1"},
                    {"EMP_NAME_HIRED", "HIRED", "TS1"},
                    {"EMP_PK", "EMPNO", "TS1"}}));
}

TEST_F(CatalogExtensionTest, WithoutAWorkingCatalogueQueriesFail)
{
    // No catalogue beside the database: the connection works, the catalogue does not exist.
    {
        auto connection = connect("PLAINDB");
        const QueryResult result = connection->run("SELECT * FROM SYSADM.SYSDBAUTH WHERE GRANTEE=USER");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("no such table"), std::string::npos) << result.error;
        // The failed query must leave the connection usable for the database itself.
        EXPECT_TRUE(connection->run("SELECT 1").ok);
    }
    // By default SQLite creates a missing file when it is attached, so this checks that merely
    // connecting leaves no empty catalogue behind.
    EXPECT_FALSE(std::filesystem::exists(DataSourceFolder::s_folder / "PLAINDB.sysadm"));
    // A damaged catalogue is not attached: the same failure.
    std::ofstream(DataSourceFolder::s_folder / "DAMAGED.sysadm") << "this is not a catalogue file\n";
    // connect() also expects success here: a damaged catalogue must not prevent the connection.
    // The temporary stream above is closed at the end of its statement, so the file is complete by
    // now.
    auto damaged = connect("DAMAGED");
    const QueryResult result = damaged->run("SELECT * FROM SYSADM.SYSTABLES");
    EXPECT_FALSE(result.ok);
    // The client sees a missing table, the same as with no catalogue at all, and not SQLite's
    // complaint about the file.
    EXPECT_NE(result.error.find("no such table"), std::string::npos) << result.error;
}

} // namespace
} // namespace qdsim
