// The storage-manager thread end to end: through the real storage-manager client library to the simulated storage
// manager of the sample site. A signed-on client receives both pushed documents; the simulator is stopped and the
// client is told that its storage manager is lost; a new simulator on the same port brings the thread back, and
// the client sees the storage manager up again and can sign on again. With two simulated storage managers, each
// viewer gets the documents of its own storage manager only.
#include "server/core/SerialPortRecords.h"
#include "server/links/AutoCommandReplies.h"
#include "server/qnbinding/QnLibraryApi.h"
#include "server/tests/ServerHarness.h"
#include "sim/engine/CommandSession.h"
#include "sim/mail/SmtpSink.h"
#include "sim/qnsim/ActLogServer.h"
#include "sim/qnsim/Server.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

std::string samplePath()
{
    const char* source = std::getenv("HELMGATE_SOURCE");
    return std::string(source ? source : ".") + "/sim/sites/sample.model";
}

//! The sample site with one device renamed and another processor usage, so that its documents can be told from
//! the sample's.
std::string secondSiteModel()
{
    std::ifstream sample(samplePath());
    std::stringstream text;
    text << sample.rdbuf();
    std::string model = text.str();
    for (const auto& [from, to] :
         {std::pair{"[device N00]", "[device N02]"}, std::pair{"USECPU = 12", "USECPU = 34"}}) {
        const size_t at = model.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            model.replace(at, std::string_view(from).size(), to);
    }
    return model;
}

class MonitoringEndToEnd : public ServerHarness
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        auto engine = qnsim::openCommandEngine(samplePath());
        ASSERT_TRUE(engine.ok()) << engine.error().text;
        m_engine = std::move(engine.value());
        startSimulator(0);
        const std::string qn1 = serverKey("QNList\\QN1");
        registry->writeString(qn1, "Account", "ADMIN");
        registry->writeString(qn1, "Password", "ADMIN1");
        registry->writeString(qn1, "MonitorInterval", "1");
        registry->writeString(qn1, "DevStatsInterval", "1");
        registry->writeString(qn1, "ReconnectInterval", "0");
    }
    void TearDown() override
    {
        ServerHarness::TearDown();
        if (m_simulator)
            m_simulator->stop();
    }

    void startSimulator(uint16_t port)
    {
        m_simulator =
            std::make_unique<qnsim::Server>(qnsim::Site{}, qnsim::ServerOptions{port, "127.0.0.1", m_engine.get()});
        ASSERT_TRUE(m_simulator->start().ok());
        ASSERT_TRUE(m_simulator->waitListening(10s));
        registry->writeString(serverKey("QNList\\QN1"), "DAZEVPort", std::to_string(m_simulator->port()));
    }

    void startAgainstSimulator()
    {
        startListening(fastTiming(), makeQnLibraryApi());
        ASSERT_TRUE(signedOn({"QN1"})) << "the monitoring session did not sign on";
    }

    //! Reads records until one satisfies the predicate; false after the time-out.
    static bool receiveUntil(hgconsole::ConsoleTestClient& client,
                             const std::function<bool(const hgconsole::Record&)>& wanted,
                             std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            auto record = client.receiveRecord(100ms);
            if (record && wanted(*record))
                return true;
        }
        return false;
    }

    //! Signs on and returns the result of the sign-on reply; pushes that come meanwhile are passed over (they
    //! carry the session's current request id too).
    static int signOn(hgconsole::ConsoleTestClient& client, uint16_t formId)
    {
        client.sendSignon(formId, "ADMIN", "ADMIN1", "QN1");
        int result = -1;
        receiveUntil(client, [&](const hgconsole::Record& record) {
            if (record.empty() || record[0] != std::byte{MT_SIGNON})
                return false;
            result = readRecord<TSignonRec>(record).Op;
            return true;
        });
        return result;
    }

    static bool isPush(const hgconsole::Record& record, uint8_t kind, std::string_view startsWith)
    {
        if (record.size() < 6 || record[0] != std::byte{MT_PUSH} || record[4] != std::byte{kind})
            return false;
        const std::string text(reinterpret_cast<const char*>(record.data()) + 5);
        return text.starts_with(startsWith);
    }

    size_t logCount(std::string_view text) const
    {
        size_t count = 0;
        for (const uint32_t colour : {LogColor::Plain, LogColor::Red, LogColor::Yellow})
            for (const std::string& line : log.texts(colour))
                count += line == text ? 1 : 0;
        return count;
    }

    bool logHasPrefix(std::string_view prefix) const
    {
        const auto lines = log.texts(LogColor::Plain);
        return std::any_of(lines.begin(), lines.end(),
                           [prefix](const std::string& line) { return line.starts_with(prefix); });
    }

    std::unique_ptr<qnsim::CommandEngine> m_engine;
    std::unique_ptr<qnsim::Server> m_simulator;
};

TEST_F(MonitoringEndToEnd, TheActivityLogLinkRunsBesideTheSimulatedStorageManager)
{
    qnsim::ActLogServer actLog;
    ASSERT_TRUE(actLog.start().ok());
    registry->writeString(serverKey("QNList\\QN1\\ActLog"), "ALogPort", std::to_string(actLog.port()));
    registry->writeString(serverKey("QNList\\QN1\\ActLog"), "CatchUp", "yes");
    startAgainstSimulator();
    auto client = connect();
    ASSERT_TRUE(client);
    ASSERT_EQ(signOn(*client, 1), SIGNON_OK);
    // Once the release is known: the dictionary, catch-up, and the operator message pushed to the client.
    ASSERT_TRUE(actLog.waitForReceived(2, 20s));
    EXPECT_EQ(actLog.received().at(0), "4");
    EXPECT_EQ(actLog.received().at(1), "1");
    actLog.queueAnswer(qnsim::actLogOperatorMessage("ABC", "1", "Mount tape"));
    ASSERT_TRUE(receiveUntil(*client, [](const hgconsole::Record& record) {
        return record.size() == 19 && isPush(record, PUSH_OPERMSG, "ABCMount tape");
    })) << "no operator message";
    // At the server's stop the link's last order is the terminate order.
    stopServer();
    EXPECT_EQ(actLog.received().back(), "3");
    actLog.stop();
}

TEST_F(MonitoringEndToEnd, ALostStorageManagerIsCalledHomeOnceDownAndOnceUp)
{
    smtpsink::SmtpSink sink;
    ASSERT_TRUE(sink.start().ok());
    callHome->port = sink.port();
    registry->writeString(serverKey(), "CallHome", "Yes");
    registry->writeString(serverKey("CallHome"), "MailHost", "127.0.0.1");
    registry->writeString(serverKey("CallHome\\Recipients"), "ops@example.com", "");
    startAgainstSimulator();
    // A signed-on client keeps the automatic commands running, so that the loss is found.
    auto client = connect();
    ASSERT_TRUE(client);
    ASSERT_EQ(signOn(*client, 1), SIGNON_OK);
    auto thread = std::dynamic_pointer_cast<QNMonitorThread>(context->QNThreadList.findByName("QN1"));
    ASSERT_TRUE(thread);
    ASSERT_TRUE(waitUntil([&] { return !thread->hostName().empty(); }, 20s));

    const uint16_t simulatorPort = m_simulator->port();
    m_simulator->stop();
    ASSERT_TRUE(sink.waitForMessages(1, 30s)) << "no down mail";
    EXPECT_NE(sink.messages().at(0).data.find("\r\nEvent type:     HG detected that Arkelon disconnected (18)\r\n"),
              std::string::npos);

    startSimulator(simulatorPort);
    ASSERT_TRUE(sink.waitForMessages(2, 30s)) << "no up mail";
    const std::string up = sink.messages().at(1).data;
    EXPECT_NE(up.find("\r\nEvent type:     HG detected that Arkelon reconnected (160)\r\n"), std::string::npos);
    EXPECT_NE(up.find("\r\nError text:     HG detected that Arkelon reconnected - down time was 0 days, 0 hours, "),
              std::string::npos)
        << up;
    ASSERT_TRUE(waitUntil([&] { return !thread->hasFlags(QNF_DOWN); }, 20s));
    EXPECT_EQ(sink.messages().size(), 2u);
    sink.stop();
}

TEST_F(MonitoringEndToEnd, PushesLossNoticeAndReconnect)
{
    startAgainstSimulator();
    auto client = connect();
    ASSERT_TRUE(client);
    ASSERT_EQ(signOn(*client, 1), SIGNON_OK);
    const std::string port = std::to_string(m_simulator->port());
    const std::string logon = "Logged on to Arkelon QN1 (dns=127.0.0.1) using account ADMIN on port " + port;

    bool devices = false;
    bool monitor = false;
    ASSERT_TRUE(receiveUntil(*client,
                             [&](const hgconsole::Record& record) {
                                 devices = devices || isPush(record, PUSH_DEVSTATUS,
                                                             "<?xml version=\"1.0\" ?><MONITOR  doctype=\"dev\"");
                                 monitor = monitor || isPush(record, PUSH_MONITOR, "<?xml version=");
                                 return devices && monitor;
                             }))
        << "devices " << devices << ", monitor " << monitor;
    auto thread = context->QNThreadList.findByName("QN1");
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->Release.load(), 5);

    // The storage manager goes away: the next automatic command finds its session lost.
    const uint16_t simulatorPort = m_simulator->port();
    m_simulator->stop();
    ASSERT_TRUE(receiveUntil(*client, [](const hgconsole::Record& record) {
        return record.size() >= 8 && record[0] == std::byte{MT_STATUS} &&
               readRecord<TStatusRec>(record).Code == SC_QN_DISCONNECTED;
    })) << "no loss notice";
    EXPECT_TRUE(log.has(LogColor::Red, "Arkelon QN1 (dns=127.0.0.1) has disconnected (abnormally)."));
    EXPECT_TRUE(log.hasText("Notifying clients that QN1 (dns=127.0.0.1) has disconnected."));
    EXPECT_FALSE(thread->hasFlags(QNF_CONNECTED));
    EXPECT_TRUE(thread->hasFlags(QNF_DOWN));

    // It comes back on the same port: the thread signs on again at a tick and the documents resume.
    startSimulator(simulatorPort);
    ASSERT_TRUE(waitUntil([&] { return logCount(logon) >= 2; }, 20s)) << "no second sign-on";
    EXPECT_TRUE(receiveUntil(*client, [](const hgconsole::Record& record) {
        return isPush(record, PUSH_MONITOR, "<?xml version=");
    })) << "pushes did not resume";
    EXPECT_FALSE(thread->hasFlags(QNF_DOWN));

    client->sendQNList(3, SERVER_IFACE_LEVEL);
    TQNListRec entries{};
    ASSERT_TRUE(receiveUntil(*client, [&](const hgconsole::Record& record) {
        if (record.empty() || record[0] != std::byte{MT_QNLIST})
            return false;
        entries = readRecord<TQNListRec>(record);
        return true;
    }));
    ASSERT_EQ(entries.Count, 1);
    EXPECT_EQ(entries.Entries[0].Up, 1);
    EXPECT_EQ(signOn(*client, 4), SIGNON_OK);

    EXPECT_TRUE(logHasPrefix("Sending MONITOR command to users, length is "));
    EXPECT_TRUE(logHasPrefix("Sending STATS command to users, length is "));
}

//! A second storage manager, QN2, on a simulator of its own whose documents differ from QN1's.
class TwoSimulatedStorageManagers : public MonitoringEndToEnd
{
protected:
    void SetUp() override
    {
        MonitoringEndToEnd::SetUp();
        const auto path = m_secondSite.path() / "site.model";
        std::ofstream(path) << secondSiteModel();
        auto engine = qnsim::openCommandEngine(path.string());
        ASSERT_TRUE(engine.ok()) << engine.error().text;
        m_secondEngine = std::move(engine.value());
        m_second =
            std::make_unique<qnsim::Server>(qnsim::Site{}, qnsim::ServerOptions{0, "127.0.0.1", m_secondEngine.get()});
        ASSERT_TRUE(m_second->start().ok());
        ASSERT_TRUE(m_second->waitListening(10s));
        const std::string qn2 = serverKey("QNList\\QN2");
        registry->writeString(qn2, "DNSName", "127.0.0.1");
        registry->writeString(qn2, "DAZEVPort", std::to_string(m_second->port()));
        registry->writeString(qn2, "Account", "ADMIN");
        registry->writeString(qn2, "Password", "ADMIN1");
        registry->writeString(qn2, "MonitorInterval", "1");
        registry->writeString(qn2, "DevStatsInterval", "1");
        registry->writeString(qn2, "ReconnectInterval", "0");
    }
    void TearDown() override
    {
        MonitoringEndToEnd::TearDown();
        if (m_second)
            m_second->stop();
    }

    std::unique_ptr<hgconsole::ConsoleTestClient> viewerOf(const std::string& qnName)
    {
        auto viewer = connect();
        if (!viewer)
            return nullptr;
        viewer->sendSignon(1, "", "", qnName);
        int result = -1;
        receiveUntil(*viewer, [&](const hgconsole::Record& record) {
            if (record.empty() || record[0] != std::byte{MT_SIGNON})
                return false;
            result = readRecord<TSignonRec>(record).Op;
            return true;
        });
        EXPECT_EQ(result, SIGNON_OK) << "viewer of " << qnName;
        return result == SIGNON_OK ? std::move(viewer) : nullptr;
    }

    TempFolder m_secondSite;
    std::unique_ptr<qnsim::CommandEngine> m_secondEngine;
    std::unique_ptr<qnsim::Server> m_second;
};

//! The documents pushed to a viewer, by the storage manager they came from (0: QN1, 1: QN2), told apart by the
//! device and the usage figure that differ.
struct PushOrigin
{
    bool devices[2] = {false, false};
    bool monitor[2] = {false, false};

    void add(const hgconsole::Record& record)
    {
        static const char* const DeviceMarks[2] = {"<DEVID>N00</DEVID>", "<DEVID>N02</DEVID>"};
        static const char* const MonitorMarks[2] = {"<USECPU>12</USECPU>", "<USECPU>34</USECPU>"};
        if (record.size() < 6 || record[0] != std::byte{MT_PUSH})
            return;
        const bool isDevices = record[4] == std::byte{PUSH_DEVSTATUS};
        if (!isDevices && record[4] != std::byte{PUSH_MONITOR})
            return;
        const std::string text(reinterpret_cast<const char*>(record.data()) + 5);
        for (size_t origin = 0; origin < 2; ++origin) {
            if (text.find(isDevices ? DeviceMarks[origin] : MonitorMarks[origin]) != std::string::npos)
                (isDevices ? devices : monitor)[origin] = true;
        }
    }
    bool bothFrom(size_t origin) const { return devices[origin] && monitor[origin]; }
    bool anyFrom(size_t origin) const { return devices[origin] || monitor[origin]; }
};

TEST_F(TwoSimulatedStorageManagers, EachViewerGetsOnlyTheDocumentsOfItsOwnStorageManager)
{
    startListening(fastTiming(), makeQnLibraryApi());
    ASSERT_TRUE(signedOn({"QN1", "QN2"})) << "the monitoring sessions did not sign on";
    std::unique_ptr<hgconsole::ConsoleTestClient> viewers[2] = {viewerOf("QN1"), viewerOf("QN2")};
    ASSERT_TRUE(viewers[0] && viewers[1]);

    // Both storage managers push at every tick, in no fixed order between them; a viewer that has had three rounds
    // of its own documents has also been sent what the other pushed at the ticks before, had it been sent to it.
    PushOrigin received[2];
    for (int round = 0; round < 3; ++round) {
        for (size_t own = 0; own < 2; ++own) {
            PushOrigin thisRound;
            ASSERT_TRUE(receiveUntil(*viewers[own],
                                     [&](const hgconsole::Record& record) {
                                         thisRound.add(record);
                                         received[own].add(record);
                                         return thisRound.bothFrom(own);
                                     }))
                << "QN" << own + 1 << "'s viewer is missing its documents in round " << round;
        }
    }
    EXPECT_FALSE(received[0].anyFrom(1)) << "QN1's viewer got QN2's documents";
    EXPECT_FALSE(received[1].anyFrom(0)) << "QN2's viewer got QN1's documents";
}

} // namespace
