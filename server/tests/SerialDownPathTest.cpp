// The serial consoles of a storage manager that is down, with the simulated storage manager run as a program and
// stopped: the server lists the storage manager's console port, and only a sign-on with the definition's own
// account or with a login the storage manager accepted before it went down attaches to the console. Once in the
// server's own process (down at start, and going down while the server runs), once through the hgserver2 program,
// as the administration plug-in meets it.
#include "ProcessSupport.h"
#include "ServerHarness.h"
#include "platform/Registry.h"
#include "server/core/SerialPortList.h"
#include "server/links/serial/TSPThread.h"
#include "server/links/serial/tests/SerialTestSupport.h"
#include "server/qnbinding/QnLibraryApi.h"
#include "server/sessions/PortRequestRecords.h"

#include <csignal>
#include <cstring>
#include <fstream>

namespace hgserver::testing {
namespace {

using hgconsole::ConsoleTestClient;

constexpr std::string_view SiteFixture = "account MONITOR monpw SYSTEM SYSFS PRIMARY1 Monitoring session.\n"
                                         "account ADMIN secret SYSTEM SYSFS PRIMARY1 Welcome.\n";

//! The qnsim program on a port the system picks, with the two accounts of SiteFixture.
class SimulatorProcess
{
public:
    explicit SimulatorProcess(const std::filesystem::path& folder)
    {
        const auto site = folder / "site.fixture";
        std::ofstream(site) << SiteFixture;
        const auto ready = folder / "ready";
        m_child = std::make_unique<ChildProcess>(
            programPath("qnsim"),
            std::vector<std::string>{"--port", "0", "--site", site.string(), "--ready-file", ready.string()},
            std::vector<std::string>{}, folder);
        waitUntil([&] {
            if (!std::filesystem::exists(ready))
                return false;
            m_port = static_cast<uint16_t>(std::stoul(readWholeFile(ready)));
            return true;
        });
    }

    //! The port it listens on; 0 when it did not start.
    uint16_t port() const { return m_port; }

    //! Stops it as its operator would (SIGTERM); its port then refuses connections.
    void stop()
    {
        m_child->signal(SIGTERM);
        const auto status = m_child->waitExit(std::chrono::seconds(20));
        ASSERT_TRUE(status.has_value()) << "qnsim did not stop";
        EXPECT_EQ(*status, 0) << m_child->standardError();
    }

private:
    std::unique_ptr<ChildProcess> m_child;
    uint16_t m_port = 0;
};

int32_t int32At(const std::vector<std::byte>& record, size_t offset)
{
    int32_t value = 0;
    if (record.size() >= offset + 4)
        std::memcpy(&value, record.data() + offset, 4);
    return value;
}

struct ListedPort
{
    std::string description;
    int32_t users;
    int32_t handle;
};

//! The port list of a client, entries in order.
std::vector<ListedPort> portList(ConsoleTestClient& client, uint16_t formId)
{
    std::vector<ListedPort> ports;
    client.send(buildPortListRequest(formId));
    const auto record = client.receiveRecord();
    EXPECT_TRUE(record.has_value()) << "no port list";
    if (!record)
        return ports;
    EXPECT_EQ(readHeader(*record).MsgType, MT_COMMLIST);
    const auto list = readRecord<TCommListRec>(*record);
    EXPECT_EQ(record->size(), commListLength(list.Count));
    for (uint32_t i = 0; i < list.Count && i < COMMLIST_MAX_ENTRIES; ++i)
        ports.push_back(
            {std::string(fieldText(list.Entries[i].Description)), list.Entries[i].Users, list.Entries[i].PortHandle});
    return ports;
}

//! The sign-on result the server answers with.
uint8_t signOn(ConsoleTestClient& client, uint16_t formId, std::string_view account, std::string_view password)
{
    client.sendSignon(formId, account, password, "QN1");
    const auto reply = client.receiveReply(formId);
    EXPECT_TRUE(reply.has_value()) << "no sign-on reply";
    return reply ? readRecord<TSignonRec>(reply->pieces.at(0)).Op : 0xFF;
}

//! Sends an attach or detach and returns the reply's result (0 when none came).
uint8_t attach(ConsoleTestClient& client, uint16_t formId, int32_t handle, uint8_t op = PA_ATTACH)
{
    client.send(buildPortAttachRequest(formId, handle, op));
    const auto reply = client.receiveRecord();
    if (!reply)
        return 0;
    EXPECT_EQ(readHeader(*reply).MsgType, MT_PORTATTACH);
    EXPECT_EQ(int32At(*reply, 4), handle);
    return std::to_integer<uint8_t>(reply->at(8));
}

// How long the end of the server may wait for a storage-manager thread that is signing on to the stopped simulator.
constexpr auto StopPatience = std::chrono::milliseconds(90000);

struct LoginCase
{
    std::string account;
    std::string password;
    bool reachesConsole;
};

class SerialDownPathTest : public ServerHarness
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        registry->writeString(serverKey(), "PortDeviceDir", console.folder());
        registry->writeString(serverKey("QNList\\QN1\\SerialPorts"), "COM1", "Console 1,9600");
        simulator = std::make_unique<SimulatorProcess>(m_simulatorFolder.path());
        ASSERT_NE(simulator->port(), 0) << "qnsim did not start";
        registry->writeString(serverKey("QNList\\QN1"), "DAZEVPort", std::to_string(simulator->port()));
    }
    void TearDown() override
    {
        // A sign-on attempt to the stopped simulator runs through all the library's connection retries (some 20
        // seconds) before the storage-manager thread can end.
        if (server) {
            server->StopEvent.set();
            EXPECT_TRUE(server->waitEnded(StopPatience)) << "the server did not end";
            server.reset();
        }
        ServerHarness::TearDown();
    }

    //! Starts the server on the real storage-manager library; it does not wait for QN1 to sign on.
    void startOnLibrary()
    {
        Timing timing = fastTiming();
        timing.workerJoin = StopPatience;
        startListening(timing, makeQnLibraryApi());
        ASSERT_TRUE(waitUntil([this] { return portThread() != nullptr; })) << "the port thread of COM1 does not run";
    }

    std::shared_ptr<TQNThread> qn1() const { return context->QNThreadList.findByName("QN1"); }

    std::shared_ptr<TSPThread> portThread() const
    {
        std::shared_ptr<TSPThread> found;
        SPParmsList().forEach([&](const std::string& name, TSPParms& parms) {
            if (name == "COM1" && !found)
                found = parms.Thread.lock();
        });
        return found;
    }

    //! Each login on a new connection while QN1 is down: the sign-on is answered 2, the console is listed, and
    //! the attach succeeds (and the console is then usable) exactly for the logins that may reach it.
    void expectConsoleAccess(const std::vector<LoginCase>& cases)
    {
        uint16_t formId = 100;
        for (const LoginCase& c : cases) {
            SCOPED_TRACE(c.account + "/" + c.password);
            auto client = connect();
            ASSERT_TRUE(client);
            EXPECT_EQ(signOn(*client, ++formId, c.account, c.password), SIGNON_REJECTED);
            const auto ports = portList(*client, ++formId);
            ASSERT_EQ(ports.size(), 2u);
            EXPECT_EQ(ports[0].description, "Chat");
            EXPECT_EQ(ports[1].description, "Console 1");
            EXPECT_EQ(ports[1].users, 0);
            ASSERT_NE(ports[1].handle, 0);

            const uint16_t window = ++formId;
            if (!c.reachesConsole) {
                EXPECT_EQ(attach(*client, window, ports[1].handle), PA_REFUSED);
                continue;
            }
            ASSERT_EQ(attach(*client, window, ports[1].handle), PA_ATTACHED);
            const auto replay = client->receiveRecord();
            ASSERT_TRUE(replay.has_value()) << "no replay of the console's output";
            EXPECT_EQ(readHeader(*replay).MsgType, MT_COMMAND);
            EXPECT_EQ(readHeader(*replay).FormId, window);
            EXPECT_EQ(int32At(*replay, 8), 7);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(replay->data()) + 12, replay->size() - 12), "LOGIN: ");
            const std::string typed = c.account + "\r";
            const size_t before = console.peer().received().size();
            client->send(buildPortDataRequest(window, ports[1].handle, typed));
            ASSERT_TRUE(console.peer().waitForReceived(before + typed.size(), std::chrono::seconds(10)));
            EXPECT_EQ(console.peer().received().substr(before), typed);
            EXPECT_EQ(attach(*client, window, ports[1].handle, PA_DETACH), PA_ATTACHED);
        }
    }

    LinkedConsole console;

private:
    TempFolder m_simulatorFolder; // before the simulator, which writes its output there

protected:
    std::unique_ptr<SimulatorProcess> simulator;
};

TEST_F(SerialDownPathTest, DownAtStartTheDefinitionsAccountReachesTheConsole)
{
    simulator->stop();
    startOnLibrary();
    ASSERT_TRUE(console.peer().write("LOGIN: "));
    ASSERT_TRUE(waitUntil([this] { return portThread()->BytesRead.load() == 7; }));
    ASSERT_FALSE(qn1()->hasFlags(QNF_CONNECTED));

    expectConsoleAccess({
        {"MONITOR", "monpw", true},
        {"MONITOR", "wrong", false},
        {"ADMIN", "secret", false}, // never accepted by the storage manager
        {"", "", false},            // a viewer
    });
}

TEST_F(SerialDownPathTest, GoneDownALoginAcceptedBeforeReachesTheConsoleToo)
{
    startOnLibrary();
    ASSERT_TRUE(console.peer().write("LOGIN: "));
    ASSERT_TRUE(waitUntil([this] { return portThread()->BytesRead.load() == 7; }));
    ASSERT_TRUE(waitUntil([this] { return qn1()->hasFlags(QNF_CONNECTED); })) << "QN1 did not sign on";
    auto earlier = connect();
    ASSERT_TRUE(earlier);
    ASSERT_EQ(signOn(*earlier, 1, "ADMIN", "secret"), SIGNON_OK);

    simulator->stop();
    // The server learns of the loss from the library: the first command on the broken link gets the loss notice.
    earlier->sendCommand(2, "SHOW TIME");
    const auto notice = earlier->receiveReply(2, std::chrono::seconds(60));
    ASSERT_TRUE(notice.has_value()) << "no answer to the command";
    EXPECT_EQ(+notice->type, MT_STATUS);
    ASSERT_TRUE(waitUntil([this] { return !qn1()->hasFlags(QNF_CONNECTED); })) << "the loss was not noticed";

    expectConsoleAccess({
        {"MONITOR", "monpw", true},
        {"ADMIN", "secret", true},
        {"ADMIN", "guess", false},
        {"MONITOR", "wrong", false},
    });
}

// The hgserver2 program, as the administration plug-in meets it: started while the simulator is stopped, it lists
// the storage manager as down and its console port in the port list of a session that signed on to it.
class SerialDownPathProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimulatorProcess simulator(m_simulatorFolder.path());
        ASSERT_NE(simulator.port(), 0) << "qnsim did not start";
        simulator.stop();
        // The child inherits the environment: an installation folder named by an earlier test must not come first.
        ::setenv("HELMGATE_HOME", m_home.path().c_str(), 1);
        platform::Registry registry(m_home.path() / "registry.db");
        ASSERT_TRUE(registry.writeString(serverKey(), "ListenPort", "0"));
        ASSERT_TRUE(registry.writeString(serverKey(), "PortDeviceDir", console.folder()));
        const std::string qn1 = serverKey("QNList\\QN1");
        ASSERT_TRUE(registry.writeString(qn1, "DNSName", "127.0.0.1"));
        ASSERT_TRUE(registry.writeString(qn1, "DAZEVPort", std::to_string(simulator.port())));
        ASSERT_TRUE(registry.writeString(qn1, "Account", "MONITOR"));
        ASSERT_TRUE(registry.writeString(qn1, "Password", "monpw"));
        ASSERT_TRUE(registry.writeString(serverKey("QNList\\QN1\\SerialPorts"), "COM1", "Console 1,9600"));
    }

    TempFolder m_home;
    TempFolder m_output;
    TempFolder m_simulatorFolder;
    LinkedConsole console;
};

TEST_F(SerialDownPathProgramTest, ListsTheConsoleOfTheStoppedStorageManager)
{
    ChildProcess server(programPath("hgserver2"), {"-debug"}, {"HELMGATE_HOME=" + m_home.path().string()},
                        m_output.path());
    ASSERT_TRUE(server.started());
    std::optional<uint16_t> port;
    ASSERT_TRUE(waitUntil([&] {
        const auto ports = server.listeningPorts();
        if (!ports.empty())
            port = *ports.begin();
        return port.has_value();
    })) << server.standardOutput()
        << server.standardError();

    {
        auto connected = ConsoleTestClient::connect("127.0.0.1", *port);
        ASSERT_TRUE(connected.ok());
        ConsoleTestClient& client = *connected.value();
        client.sendQNList(5, 22);
        const auto list = client.receiveReply(5);
        ASSERT_TRUE(list.has_value());
        const auto qnList = readRecord<TQNListRec>(list->pieces.at(0));
        ASSERT_EQ(qnList.Count, 1);
        EXPECT_EQ(std::string(fieldText(qnList.Entries[0].Name)), "QN1");
        EXPECT_EQ(qnList.Entries[0].Up, 0);
        EXPECT_EQ(qnList.Entries[0].SerialPorts, 1);

        EXPECT_EQ(signOn(client, 6, "MONITOR", "monpw"), SIGNON_REJECTED);
        const auto ports = portList(client, 7);
        ASSERT_EQ(ports.size(), 2u);
        EXPECT_EQ(ports[0].description, "Chat");
        EXPECT_EQ(ports[1].description, "Console 1");
        EXPECT_EQ(attach(client, 8, ports[1].handle), PA_ATTACHED);
    }
    // The server is stopped once its sign-on attempt at start has failed, not while the storage-manager thread is
    // still inside the library's connection retries.
    EXPECT_TRUE(
        waitUntil([&] { return server.standardOutput().find("Unable to logon to Arkelon QN1") != std::string::npos; },
                  StopPatience));
    server.signal(SIGTERM);
    const auto status = server.waitExit(StopPatience);
    ASSERT_TRUE(status.has_value()) << "hgserver2 did not end";
    EXPECT_EQ(*status, 0) << server.standardOutput();
}

} // namespace
} // namespace hgserver::testing
