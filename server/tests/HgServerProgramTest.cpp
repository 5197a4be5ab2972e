// The hgserver2 program: the foreground run writes the default configuration, listens, serves a client and stops
// cleanly on SIGTERM or SIGINT; an unknown option shows the usage and a run outside the service manager refuses.
#include "ProcessSupport.h"
#include "ServerHarness.h"

#include "platform/Registry.h"

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

// Runs the real program as a child process with a home and an output folder of its own, so tests
// share neither configuration nor logs. What the program did is judged from outside: by its exit
// status, its output, its listening ports and the registry file it leaves.
class HgServerProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server's own registry file, with only the listening port (the system picks one) written ahead.
        platform::Registry registry(m_home.path() / "registry.db");
        ASSERT_TRUE(registry.writeString(serverKey(), "ListenPort", "0"));
    }

    // Each run gets the same home folder through HELMGATE_HOME, so a second start within one test
    // finds the registry that the first one left.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments)
    {
        return std::make_unique<ChildProcess>(programPath("hgserver2"), arguments,
                                              std::vector<std::string>{"HELMGATE_HOME=" + m_home.path().string()},
                                              m_output.path());
    }

    // The configured port is 0, so the real number has to be read from the child's listening
    // sockets. The result is empty if none appears before waitUntil gives up.
    std::optional<uint16_t> waitForPort(const ChildProcess& child)
    {
        std::optional<uint16_t> port;
        waitUntil([&] {
            const auto ports = child.listeningPorts();
            if (!ports.empty())
                port = *ports.begin();
            return port.has_value();
        });
        return port;
    }

    // Returns the content of a file whose name begins with HG_, or an empty string when there is
    // none, which makes the search in the caller fail.
    std::string logFile() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_home.path())) {
            if (entry.path().filename().string().rfind("HG_", 0) == 0)
                return readWholeFile(entry.path());
        }
        return {};
    }

    TempFolder m_home;
    TempFolder m_output;
};

TEST_F(HgServerProgram, ForegroundRunWritesTheDefaultsServesAndStopsOnSigterm)
{
    auto child = start({"-debug"});
    ASSERT_TRUE(child->started());
    const auto port = waitForPort(*child);
    ASSERT_TRUE(port) << child->standardOutput() << child->standardError();

    {
        // The inner block ends the client's life before the signal is sent.
        auto client = hgconsole::ConsoleTestClient::connect("127.0.0.1", *port);
        ASSERT_TRUE(client.ok());
        client.value()->sendQNList(5, 22);
        auto list = client.value()->receiveReply(5);
        ASSERT_TRUE(list);
        // The registry was written with nothing but the port, so the list of storage managers is
        // empty.
        EXPECT_EQ(+readRecord<TQNListRec>(list->pieces.at(0)).Count, 0);
    }
    // The client has gone before the stop, so there is no grace period.
    ASSERT_TRUE(waitUntil([&] { return child->standardOutput().find("session ended") != std::string::npos; }));
    child->signal(SIGTERM);
    const auto status = child->waitExit(20s);
    ASSERT_TRUE(status) << "hgserver2 did not end";
    EXPECT_EQ(*status, 0);

    const std::string output = child->standardOutput();
    EXPECT_NE(output.find("Initialization is complete."), std::string::npos);
    EXPECT_NE(output.find("Helmgate Server beginning shutdown NOW."), std::string::npos);
    EXPECT_NE(output.find("Helmgate Server shut down is complete."), std::string::npos);
    EXPECT_NE(logFile().find("Helmgate Server shut down is complete."), std::string::npos);

    // Opened after the child has exited, so it shows what the run left behind. The port is still
    // 0: the defaults fill in missing values but do not replace one that was set, and the port
    // picked by the system is not written back.
    platform::Registry registry(m_home.path() / "registry.db");
    EXPECT_EQ(registry.readString(serverKey(), "Setup").valueOr(""), "1");
    EXPECT_EQ(registry.readString(serverKey(), "MaxClients").valueOr(""), "999");
    EXPECT_EQ(registry.readString(serverKey(), "ListenPort").valueOr(""), "0");
}

TEST_F(HgServerProgram, SigintStopsTheForegroundRunToo)
{
    auto child = start({"-D"});
    ASSERT_TRUE(waitForPort(*child));
    child->signal(SIGINT);
    const auto status = child->waitExit(20s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_NE(child->standardOutput().find("Helmgate Server shut down is complete."), std::string::npos);
}

TEST_F(HgServerProgram, UnknownOptionShowsTheUsageAndARunOutsideTheServiceManagerRefuses)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool usage;
    };
    // An unknown option, or an extra word after a known one, shows the usage. "/d" and an empty
    // command line are accepted as options, but the start fails outside the service manager, so
    // the error comes without the usage.
    for (const Case& c : {Case{{"-dbg"}, true}, Case{{"-debug", "now"}, true}, Case{{"/d"}, false}, Case{{}, false}}) {
        auto child = start(c.arguments);
        const auto status = child->waitExit(20s);
        ASSERT_TRUE(status);
        // The exit status is 0 even though the start failed, so a caller has to look at the error
        // output to notice it.
        EXPECT_EQ(*status, 0);
        const std::string errors = child->standardError();
        EXPECT_EQ(errors.find("Valid command line options:") != std::string::npos, c.usage) << errors;
        EXPECT_NE(errors.find("There was an error starting the Helmgate Server."), std::string::npos) << errors;
        EXPECT_TRUE(child->listeningPorts().empty());
    }
}

TEST_F(HgServerProgram, SetWritesARootValueAndAnEmptyAdminHostsRefusesLoopback)
{
    // Three refused forms: an empty name, a name with a backslash, which separates the levels of a
    // registry key, and a name without a value. Unlike a failed start, they end with a status
    // other than 0.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"-set", "", "x"}, {"-set", "A\\B", "x"}, {"-set", "AdminHosts"}}) {
        auto child = start(bad);
        const auto status = child->waitExit(20s);
        ASSERT_TRUE(status);
        EXPECT_NE(*status, 0);
        EXPECT_FALSE(child->standardError().empty());
    }

    // An empty value is accepted because it is given as an argument of its own, whereas leaving it
    // out is refused above.
    auto set = start({"-set", "AdminHosts", ""});
    const auto status = set->waitExit(20s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << set->standardError();
    {
        platform::Registry registry(m_home.path() / "registry.db");
        EXPECT_TRUE(registry.valueExists(serverKey(), "AdminHosts"));
        // The fallback text tells the two cases apart: a value that was not stored would read as
        // "missing" and not as empty.
        EXPECT_EQ(registry.readString(serverKey(), "AdminHosts").valueOr("missing"), "");
    }

    auto child = start({"-debug"});
    const auto port = waitForPort(*child);
    ASSERT_TRUE(port);
    auto client = hgconsole::ConsoleTestClient::connect("127.0.0.1", *port);
    ASSERT_TRUE(client.ok());
    client.value()->sendAdminRequest(MT_ADMCONFIG, 3);
    const auto record = client.value()->receiveRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(readHeader(*record).MsgType, MT_STATUS);
    EXPECT_EQ(+readRecord<TStatusRec>(*record).Code, SC_NOT_AUTHORISED);
    // Closes the connection before the signal, so that the shutdown need not wait for this client.
    client.value().reset();
    child->signal(SIGTERM);
    EXPECT_TRUE(child->waitExit(30s));
}

} // namespace
