// QVRODBC against a driver that checks credentials: a PostgreSQL cluster of its own in a temporary folder, on a
// free loopback port, reached through the PostgreSQL ODBC driver with the connection-string form of "other"
// drivers. A password holding ';' and '}' must reach the server whole. Skipped where the cluster programs or the
// driver are not installed (failed instead on a build machine, see PostgreSQLCluster.h).
#include "server/links/odbc/QVRODBC.h"
#include "server/links/odbc/tests/PostgreSQLCluster.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

constexpr const char* DataSource = "pghost.test";
constexpr const char* Account = "qdadmin";
constexpr const char* Password = "p;w}x";

//! The cluster with the test's account, and the driver manager's files that name it.
class PostgreSQLEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_cluster = std::make_unique<PostgreSQLCluster>(freeLoopbackPort());
        m_unavailable = m_cluster->unavailable();
        if (!m_unavailable.empty())
            return;
        if (!m_cluster->createRole(Account, Password)) {
            m_unavailable = "the account could not be created";
            return;
        }
        const std::filesystem::path& folder = m_files.path();
        std::ofstream(folder / "odbcinst.ini") << "[PostgreSQL test]\nDriver=" << PostgreSQLDriverPath << "\n";
        std::ofstream(folder / "odbc.ini") << "[" << DataSource << "]\nDriver=PostgreSQL test\nServername=127.0.0.1\n"
                                           << "Port=" << m_cluster->port() << "\n";
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "no-user-sources.ini").c_str(), 1);
    }

    void TearDown() override { m_cluster.reset(); }

    static const std::string& unavailable() { return m_unavailable; }

private:
    TempFolder m_files;
    std::unique_ptr<PostgreSQLCluster> m_cluster;
    static inline std::string m_unavailable;
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new PostgreSQLEnvironment);

class PostgreSQLCredentialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string& unavailable = PostgreSQLEnvironment::unavailable();
        if (!unavailable.empty() && postgreSQLRequired())
            FAIL() << unavailable;
        if (!unavailable.empty())
            GTEST_SKIP() << unavailable;
    }

    static std::unique_ptr<QVRODBC> make(std::string account, std::string password)
    {
        auto odbc = std::make_unique<QVRODBC>();
        odbc->SetDSN(DataSource);
        odbc->SetHost(DataSource);
        odbc->SetAccount(std::move(account));
        odbc->SetPassword(std::move(password));
        odbc->SetDatabase("postgres");
        return odbc;
    }
};

} // namespace

TEST_F(PostgreSQLCredentialsTest, PasswordWithSeparatorAndBraceReachesTheServerWhole)
{
    auto odbc = make(Account, Password);
    ASSERT_TRUE(odbc->Connect()) << odbc->GetErrorMessage();
    odbc->SetSQL("SELECT current_user, current_database()");
    ASSERT_TRUE(odbc->Fetch()) << odbc->GetErrorMessage();
    EXPECT_EQ(odbc->GetRowValue(0).Text, Account);
    EXPECT_EQ(odbc->GetRowValue(1).Text, "postgres");
}

TEST_F(PostgreSQLCredentialsTest, WrongCredentialsAreRefused)
{
    const struct
    {
        const char* account;
        const char* password;
    } cases[] = {
        {Account, "p;w}y"},
        {Account, "p"},              // the password cut at its separator
        {Account, "p;UID=postgres"}, // a password that would name another account
        {"postgres", Password},
    };
    for (const auto& c : cases) {
        auto odbc = make(c.account, c.password);
        EXPECT_FALSE(odbc->Connect()) << c.account << " / " << c.password;
        EXPECT_NE(odbc->GetErrorMessage().find("password authentication failed"), std::string::npos)
            << odbc->GetErrorMessage();
        EXPECT_FALSE(odbc->IsConnected());
    }
}
