// No password reaches a file of a run with every debug switch on: the hgserver2 program against the simulated
// storage manager of the sample site, signed on, creating accounts and changing a password, then stopped; every
// file of the installation folder and the program's own output are searched for each password used.
#include "ProcessSupport.h"
#include "ServerHarness.h"

#include "platform/Registry.h"
#include "server/core/Scrambler.h"

#include <cstdlib>

namespace hgserver::testing {
namespace {

using hgconsole::ConsoleTestClient;
using namespace std::chrono_literals;

constexpr auto Patience = std::chrono::milliseconds(60000);

std::filesystem::path samplePath()
{
    const char* source = std::getenv("HELMGATE_SOURCE");
    return std::filesystem::path(source ? source : ".") / "sim/sites/sample.model";
}

//! Every regular file below the folders, with its text.
std::vector<std::pair<std::filesystem::path, std::string>> filesBelow(const std::vector<std::filesystem::path>& roots)
{
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    for (const auto& root : roots) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file())
                files.emplace_back(entry.path(), readWholeFile(entry.path()));
        }
    }
    return files;
}

//! The line of the text that holds the position.
std::string lineAt(const std::string& text, size_t at)
{
    if (at >= text.size())
        return {};
    const size_t start = text.rfind('\n', at);
    const size_t end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end == std::string::npos ? std::string::npos
                                                : end - (start == std::string::npos ? 0 : start + 1));
}

class SecretLogging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The simulated storage manager on a port the system picks, with its own copy of the sample site.
        const auto model = m_simulatorFolder.path() / "sample.model";
        std::filesystem::copy_file(samplePath(), model);
        const auto ready = m_simulatorFolder.path() / "ready";
        m_simulator = std::make_unique<ChildProcess>(
            programPath("qnsim"),
            std::vector<std::string>{"--port", "0", "--model", model.string(), "--ready-file", ready.string()},
            std::vector<std::string>{}, m_simulatorFolder.path());
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ready); }, Patience)) << "qnsim did not start";
        const std::string simulatorPort = readWholeFile(ready);

        // The server's registry: every debug switch on, and the storage manager's password stored as the server
        // stores it (scrambled), so that no plain copy is in the folder before the run.
        ::setenv("HELMGATE_HOME", m_home.path().c_str(), 1);
        platform::Registry registry(m_home.path() / "registry.db");
        ASSERT_TRUE(registry.writeString(serverKey(), "ListenPort", "0"));
        ASSERT_TRUE(registry.writeString(serverKey(), "LogEvents", "Yes"));
        const std::string debug = serverKey("Debug");
        ASSERT_TRUE(registry.writeString(debug, "Debug", "Yes"));
        ASSERT_TRUE(registry.writeString(debug, "DetailedDebug", "Yes"));
        ASSERT_TRUE(registry.writeString(debug, "QVRNETDebug", "Yes"));
        ASSERT_TRUE(registry.writeString(debug, "LogFileDir", m_home.path().string()));
        const std::string qn1 = serverKey("QNList\\QN1");
        ASSERT_TRUE(registry.writeString(qn1, "DNSName", "127.0.0.1"));
        ASSERT_TRUE(registry.writeString(qn1, "DAZEVPort", simulatorPort));
        ASSERT_TRUE(registry.writeString(qn1, "Account", "OPER"));
        const std::string scrambled = scrambledText("OPER1");
        ASSERT_TRUE(registry.writeBinary(
            qn1, "Password", std::span(reinterpret_cast<const std::uint8_t*>(scrambled.data()), scrambled.size())));
        ASSERT_TRUE(registry.writeString(qn1, "MonitorInterval", "1"));
        ASSERT_TRUE(registry.writeString(qn1, "DevStatsInterval", "1"));
    }
    void TearDown() override
    {
        if (m_simulator) {
            m_simulator->signal(SIGTERM);
            m_simulator->waitExit(Patience);
        }
    }

    //! The reply to one command, as text; empty when none came.
    static std::string run(ConsoleTestClient& client, uint16_t formId, std::string_view command)
    {
        client.sendCommand(formId, command);
        const auto reply = client.receiveReply(formId, 20s);
        EXPECT_TRUE(reply.has_value()) << "no reply to " << formId;
        return reply ? reply->commandText() : std::string();
    }

    TempFolder m_home;
    TempFolder m_output;
    TempFolder m_simulatorFolder;
    std::unique_ptr<ChildProcess> m_simulator;
};

TEST_F(SecretLogging, NoPasswordReachesAFileOfTheRun)
{
    ChildProcess server(programPath("hgserver2"), {"-debug"}, {"HELMGATE_HOME=" + m_home.path().string()},
                        m_output.path());
    ASSERT_TRUE(server.started());
    std::optional<uint16_t> port;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto ports = server.listeningPorts();
            if (!ports.empty())
                port = *ports.begin();
            return port.has_value();
        },
        Patience))
        << server.standardOutput() << server.standardError();
    ASSERT_TRUE(waitUntil([&] { return server.standardOutput().find("Logged on to Arkelon QN1") != std::string::npos; },
                          Patience))
        << server.standardOutput();

    {
        auto connected = ConsoleTestClient::connect("127.0.0.1", *port);
        ASSERT_TRUE(connected.ok());
        ConsoleTestClient& client = *connected.value();
        client.sendSignon(1, "ADMIN", "WRONGPW5", "QN1");
        ASSERT_TRUE(client.receiveReply(1, 20s));
        client.sendSignon(2, "ADMIN", "ADMIN1", "QN1");
        const auto signedOn = client.receiveReply(2, 20s);
        ASSERT_TRUE(signedOn);
        ASSERT_EQ(+readRecord<TSignonRec>(signedOn->pieces.at(0)).Op, SIGNON_OK);

        // The password as the parameter of CREATE ACCOUNT, before and after qualifiers, and as the answers to
        // the prompts of /NEWPASSWORD.
        EXPECT_NE(run(client, 3, "CREATE ACCOUNT NEWBIE NEWPW77 /REPORT /GROUP=USERS").find("NEWBIE"),
                  std::string::npos);
        EXPECT_NE(run(client, 4, "CREATE ACCOUNT LATER /REPORT /GROUP=USERS NEWPW99").find("LATER"), std::string::npos);
        EXPECT_NE(run(client, 5, "SET ACCOUNT NEWBIE /REPORT /NEWPASSWORD~NEXTPW88~NEXTPW88").find("NEWBIE"),
                  std::string::npos);
        client.sendSignon(6, "NEWBIE", "NEXTPW88", "QN1");
        const auto changed = client.receiveReply(6, 20s);
        ASSERT_TRUE(changed);
        EXPECT_EQ(+readRecord<TSignonRec>(changed->pieces.at(0)).Op, SIGNON_OK) << "the new password took";
    }
    server.signal(SIGTERM);
    const auto status = server.waitExit(Patience);
    ASSERT_TRUE(status.has_value()) << "hgserver2 did not end";
    EXPECT_EQ(*status, 0);

    const auto files = filesBelow({m_home.path(), m_output.path()});
    // The detailed log shows the commands, their password operands masked.
    ASSERT_TRUE(std::any_of(files.begin(), files.end(), [](const auto& file) {
        return file.first.filename().string().starts_with("HG_") &&
               file.second.find("DAZEV Command buffer is 'CREATE ACCOUNT NEWBIE **** /REPORT") != std::string::npos;
    })) << "the run wrote no detailed log of the commands";
    for (const char* password : {"OPER1", "ADMIN1", "WRONGPW5", "NEWPW77", "NEWPW99", "NEXTPW88"}) {
        for (const auto& [path, text] : files) {
            const size_t at = text.find(password);
            EXPECT_EQ(at, std::string::npos) << password << " is in " << path << ": " << lineAt(text, at);
        }
    }
}

} // namespace
} // namespace hgserver::testing
