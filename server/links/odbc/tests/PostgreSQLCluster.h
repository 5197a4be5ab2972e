// A PostgreSQL cluster of a test's own, for the tests that need a driver which checks credentials: made in a
// temporary folder, started on a loopback port, stopped and removed at the end. initdb refuses to run as root, so
// the cluster then runs as the postgres account.
//
// Where the cluster programs or the PostgreSQL ODBC driver are not installed, or the cluster does not start, the
// tests that need it skip; on a build machine ($CI set) they fail instead, so that they cannot pass unrun there.
#pragma once

#include "platform/tests/TempFolder.h"
#include "server/links/odbc/tests/OdbcDrivers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace hgserver::testing {

//! A loopback port that nothing listens on at this moment.
inline uint16_t freeLoopbackPort()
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

//! Whether a cluster that cannot be used fails the test rather than skipping it.
inline bool postgreSQLRequired()
{
    return std::getenv("CI") != nullptr;
}

class PostgreSQLCluster
{
public:
    //! Starts the cluster on 127.0.0.1:port; unavailable() says why when it could not.
    explicit PostgreSQLCluster(uint16_t port) : m_port(port)
    {
        const auto programs = clusterPrograms();
        if (!programs || !std::filesystem::exists(PostgreSQLDriverPath)) {
            m_unavailable = "the PostgreSQL cluster programs or its ODBC driver are not installed";
            return;
        }
        m_programs = *programs;
        const std::string folder = m_folder.path().string();
        m_asAccount = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
        if (::geteuid() == 0 && std::system(("chown postgres " + folder).c_str()) != 0) {
            m_unavailable = "no postgres account";
            return;
        }
        const std::string data = folder + "/data";
        const bool started =
            run("initdb -D " + data + " -U postgres --auth-local=trust --auth-host=scram-sha-256 >" + folder +
                "/initdb.log 2>&1") &&
            run("pg_ctl -D " + data + " -w -l " + folder + "/server.log -o \"-p " + std::to_string(m_port) + " -k " +
                folder + " -c listen_addresses=127.0.0.1\" start >/dev/null 2>&1");
        if (!started) {
            m_unavailable = "the PostgreSQL cluster did not start (see " + folder + "/server.log)";
            return;
        }
        m_running = true;
    }
    ~PostgreSQLCluster()
    {
        if (m_running)
            run("pg_ctl -D " + (m_folder.path() / "data").string() + " -m immediate stop >/dev/null 2>&1");
    }
    PostgreSQLCluster(const PostgreSQLCluster&) = delete;
    PostgreSQLCluster& operator=(const PostgreSQLCluster&) = delete;

    //! Why the cluster cannot be used; empty while it runs.
    const std::string& unavailable() const { return m_unavailable; }
    uint16_t port() const { return m_port; }

    //! A login role, its name kept as written. The statement goes through a file, so that no shell reads the
    //! password.
    bool createRole(std::string_view name, std::string_view password) const
    {
        const std::filesystem::path statement = m_folder.path() / "role.sql";
        std::ofstream(statement) << "CREATE ROLE " << quoted(name, '"') << " LOGIN PASSWORD " << quoted(password, '\'')
                                 << ";\n";
        return run("psql -X -q -v ON_ERROR_STOP=1 -h " + m_folder.path().string() + " -p " + std::to_string(m_port) +
                   " -U postgres -d postgres -f " + statement.string() + " >/dev/null 2>&1");
    }
    //! A database owned by that role, so that the role may make tables in it.
    bool createDatabase(std::string_view name, std::string_view owner) const
    {
        const std::filesystem::path statement = m_folder.path() / "database.sql";
        std::ofstream(statement) << "CREATE DATABASE " << quoted(name, '"') << " OWNER " << quoted(owner, '"') << ";\n";
        return run("psql -X -q -v ON_ERROR_STOP=1 -h " + m_folder.path().string() + " -p " + std::to_string(m_port) +
                   " -U postgres -d postgres -f " + statement.string() + " >/dev/null 2>&1");
    }

private:
    static std::optional<std::filesystem::path> clusterPrograms()
    {
        const std::filesystem::path root = "/usr/lib/postgresql";
        std::error_code error;
        for (const auto& version : std::filesystem::directory_iterator(root, error)) {
            if (std::filesystem::exists(version.path() / "bin" / "initdb"))
                return version.path() / "bin";
        }
        return std::nullopt;
    }

    //! An SQL identifier ('"') or literal ('\''), the quote doubled inside.
    static std::string quoted(std::string_view text, char quote)
    {
        std::string result(1, quote);
        for (const char c : text) {
            result += c;
            if (c == quote)
                result += c;
        }
        return result + quote;
    }

    bool run(const std::string& command) const
    {
        return std::system((m_asAccount + (m_programs / "").string() + command).c_str()) == 0;
    }

    TempFolder m_folder;
    uint16_t m_port;
    std::filesystem::path m_programs;
    std::string m_asAccount;
    bool m_running = false;
    std::string m_unavailable;
};

} // namespace hgserver::testing
