// QVRODBC against a driver that checks credentials: a PostgreSQL cluster of its own in a temporary folder, on a
// free loopback port, reached through the PostgreSQL ODBC driver with the connection-string form of "other"
// drivers. A password holding ';' and '}' must reach the server whole. Skipped where the cluster programs or the
// driver are not installed.
#include "server/core/tests/ServerTestSupport.h"
#include "server/links/odbc/QVRODBC.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

constexpr const char* DriverPath = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so";
constexpr const char* DataSource = "pghost.test";
constexpr const char* Account = "qdadmin";
constexpr const char* Password = "p;w}x";

std::optional<std::filesystem::path> clusterPrograms()
{
    const std::filesystem::path root = "/usr/lib/postgresql";
    std::error_code error;
    for (const auto& version : std::filesystem::directory_iterator(root, error)) {
        if (std::filesystem::exists(version.path() / "bin" / "initdb"))
            return version.path() / "bin";
    }
    return std::nullopt;
}

// A loopback port that nothing listens on at this moment.
uint16_t freePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

//! A cluster of its own, and the driver manager's files that name it. initdb refuses to run as root, so the
//! cluster then runs as the postgres account.
class PostgreSQLEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const auto programs = clusterPrograms();
        if (!programs || !std::filesystem::exists(DriverPath)) {
            m_skipReason = "the PostgreSQL cluster programs or its ODBC driver are not installed";
            return;
        }
        m_programs = *programs;
        const std::filesystem::path& folder = m_folder.path();
        m_asAccount = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
        if (::geteuid() == 0 && std::system(("chown postgres " + folder.string()).c_str()) != 0) {
            m_skipReason = "no postgres account";
            return;
        }
        m_port = freePort();
        const std::string data = (folder / "data").string();
        const bool started =
            run("initdb -D " + data + " -U postgres --auth-local=trust --auth-host=scram-sha-256 >" + folder.string() +
                "/initdb.log 2>&1") &&
            run("pg_ctl -D " + data + " -w -l " + folder.string() + "/server.log -o \"-p " + std::to_string(m_port) +
                " -k " + folder.string() + " -c listen_addresses=127.0.0.1\" start >/dev/null 2>&1");
        if (!started) {
            m_skipReason = "the cluster did not start";
            return;
        }
        m_running = true;
        if (!run("psql -X -q -h " + folder.string() + " -p " + std::to_string(m_port) +
                 " -U postgres -d postgres -c \"CREATE ROLE " + Account + " LOGIN PASSWORD '" + Password +
                 "'\" >/dev/null 2>&1")) {
            m_skipReason = "the account could not be created";
            return;
        }

        std::ofstream(folder / "odbcinst.ini") << "[PostgreSQL test]\nDriver=" << DriverPath << "\n";
        std::ofstream(folder / "odbc.ini") << "[" << DataSource << "]\nDriver=PostgreSQL test\nServername=127.0.0.1\n"
                                           << "Port=" << m_port << "\n";
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "no-user-sources.ini").c_str(), 1);
    }

    void TearDown() override
    {
        if (m_running)
            run("pg_ctl -D " + (m_folder.path() / "data").string() + " -m immediate stop >/dev/null 2>&1");
    }

    static const std::string& skipReason() { return m_skipReason; }

private:
    bool run(const std::string& command) const
    {
        return std::system((m_asAccount + (m_programs / "").string() + command).c_str()) == 0;
    }

    TempFolder m_folder;
    std::filesystem::path m_programs;
    std::string m_asAccount;
    uint16_t m_port = 0;
    bool m_running = false;
    static inline std::string m_skipReason;
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new PostgreSQLEnvironment);

class PostgreSQLCredentialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PostgreSQLEnvironment::skipReason().empty())
            GTEST_SKIP() << PostgreSQLEnvironment::skipReason();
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
