// The main server thread against a transport of the test's own: the notifications it is posted, the listener's
// failures, fatal start-up errors and the storage-manager definitions it starts threads for.
#include "ServerHarness.h"

#include "platform/ThreadMessages.h"

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

// The fake transport returns this number when the listener is opened, so notifications posted with
// it concern the listener and its closing is counted as "End 1".
constexpr int16_t ListenerNetId = 1;

// The test plays the transport: start() runs the server thread, listening() brings it to a
// listening state, and post() then puts notifications into its message queue. Results are read
// from the log and from the calls the fake transport recorded.
class MainThreadTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        registry->writeString(serverKey(), "ListenPort", "8123");
        net = std::make_shared<FakeNet>();
        net->setListenResult(ListenerNetId);
        qn = std::make_shared<ScriptedQn>();
    }
    void TearDown() override
    {
        // A test whose server ends by itself resets the pointer first and skips this. Otherwise
        // the thread has to end before the base fixture is torn down.
        if (server) {
            server->StopEvent.set();
            EXPECT_TRUE(server->waitEnded(20s));
            server.reset();
        }
        ServerTest::TearDown();
    }

    void start()
    {
        context = std::make_shared<ServerContext>(fastTiming(), *registry, qn, net);
        // Records the name before handing over to the real starter, so a definition the starter
        // turns down still shows in started(). The lock is released before the real starter runs.
        context->startQNThread = [this](const std::shared_ptr<ServerContext>& c, const std::string& name) {
            {
                std::lock_guard guard(m_startedLock);
                m_started.push_back(name);
            }
            qnMonitorThreadStarter()(c, name);
        };
        THGServer::Options options;
        options.ownLogger = false;
        options.startup.ProgramDir = home().string();
        server = std::make_unique<THGServer>(context, options);
        server->StartEvent.set();
        server->resume();
    }
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_TRUE(platform::postThreadMessage(server->threadId(), message, wParam, lParam));
    }
    void listening()
    {
        // The listener must have been opened before its status is posted, or the number would mean
        // nothing to the server yet.
        ASSERT_TRUE(waitUntil([this] { return net->count("Begin 8123") >= 1; }));
        post(WM_NETSTATUS, ListenerNetId, NS_LISTENING);
        ASSERT_TRUE(waitUntil([this] { return server->listening(); }));
    }

    std::shared_ptr<FakeNet> net;
    std::shared_ptr<ScriptedQn> qn;
    std::shared_ptr<ServerContext> context;
    std::unique_ptr<THGServer> server;
    std::vector<std::string> started() const
    {
        std::lock_guard guard(m_startedLock);
        return m_started;
    }

private:
    // Mutable so that the const started() can lock it.
    mutable std::mutex m_startedLock;
    std::vector<std::string> m_started; // the definitions the server started threads for
};

TEST_F(MainThreadTest, FailedAcceptKeepsTheListener)
{
    start();
    listening();
    post(WM_NETSTATUS, ListenerNetId, NS_CONNECT_FAILED);
    // The log line shows that the notification was handled; only then do the checks that nothing
    // changed prove anything.
    ASSERT_TRUE(waitUntil([this] { return log.has(LogColor::Yellow, "CL1: Abnormal session termination"); }));
    EXPECT_TRUE(server->listening());
    EXPECT_EQ(net->count("End 1"), 0u);
}

TEST_F(MainThreadTest, ListenFailureReopensTheListenerAtTheNextTick)
{
    start();
    listening();
    post(WM_NETSTATUS, ListenerNetId, NS_LISTEN_FAILED);
    // The first "Begin" is from start-up, the second is the reopening. "End 1" is checked without
    // waiting, so the failed listener has to be closed before the new one is opened.
    ASSERT_TRUE(waitUntil([this] { return net->count("Begin 8123") == 2; }));
    EXPECT_EQ(net->count("End 1"), 1u);
    EXPECT_TRUE(log.has(LogColor::Yellow, "QVRNET: Client listen connection failed or was canceled."));
    // The fake returns number 1 again, so the same notification fits the reopened listener.
    post(WM_NETSTATUS, ListenerNetId, NS_LISTENING);
    EXPECT_TRUE(waitUntil([this] { return server->listening(); }));
}

TEST_F(MainThreadTest, OddNotificationsAreLoggedAndRecordsGoBack)
{
    start();
    listening();
    // The server gets the address of this local record, which must stay alive until the wait below
    // has seen the last message handled.
    TNetRecvRecord record{};
    post(WM_NETRECEIVE, 9, reinterpret_cast<intptr_t>(&record));
    post(WM_NETSTATUS, 9, 0);
    post(WM_NETSTATUS, 9, NS_SOCKET_ERROR);
    // An unknown message: 9 comes back in the log as the netid and 77 as the Msgid. Being posted
    // last, its log line means the three before it are done.
    post(platform::WM_USER + 5, 9, 77);
    ASSERT_TRUE(waitUntil(
        [this] { return log.has(LogColor::Yellow, "Unknown message received from QVRNET for netid 9, Msgid is 77"); }));
    EXPECT_TRUE(log.has(LogColor::Red, "Could not find a client thread for message from connection 9"));
    EXPECT_EQ(net->count("Free 9"), 1u);
    EXPECT_TRUE(log.has(LogColor::Yellow, "CL9: QVRNET - Invalid response ( rc = -19)"));
    const auto events = log.events();
    EXPECT_NE(std::find(events.begin(), events.end(),
                        std::make_pair(EVENT_ERROR, std::string("CL9: QVRNET - Invalid response ( rc = -19)"))),
              events.end());
}

TEST_F(MainThreadTest, SessionEndOfAnUnknownConnectionIsLoggedAndEnded)
{
    start();
    listening();
    post(WM_NETSTATUS, 12, NS_CLOSED);
    // Even without a session for 12 the connection is closed. The log lines are checked without
    // waiting, so they must be written before that call.
    ASSERT_TRUE(waitUntil([this] { return net->count("End 12") == 1; }));
    EXPECT_TRUE(log.hasText("CL12: Session Ended"));
    EXPECT_TRUE(log.hasText("Attempting EndNetOps - source EndClientSession (connection 12)"));
}

TEST_F(MainThreadTest, ListenerThatCannotOpenEndsTheServerAtTheTick)
{
    // Must be set before start(), because the listener is opened during start-up.
    net->setListenResult(NR_LISTEN_FAILED);
    start();
    // No stop event is set here: the server has to end on its own.
    ASSERT_TRUE(server->waitEnded(10s));
    EXPECT_TRUE(log.has(LogColor::Red, "RARODU32 - Listen Failed returned from QVRNET BNO in StartListening"));
    EXPECT_TRUE(
        log.has(LogColor::Red, "Listen Connections could not be established.  Further execution is not possible"));
    const auto events = log.events();
    EXPECT_NE(std::find(events.begin(), events.end(),
                        std::make_pair(EVENT_STATE, std::string("Stopped (Could not establish listen connection)"))),
              events.end());
    EXPECT_EQ(messageBoxes().size(), 1u);
    server.reset();
}

TEST_F(MainThreadTest, UnreadableConfigurationEndsTheServerWithoutAListener)
{
    // Replaces the text from SetUp with a number. The port is still 8123, so only the value's type
    // makes it unreadable.
    registry->writeDword(serverKey(), "ListenPort", 8123);
    start();
    ASSERT_TRUE(server->waitEnded(10s));
    EXPECT_TRUE(log.has(LogColor::Red, "Invalid registry entries encountered.  Further execution is not possible"));
    EXPECT_EQ(net->count("Begin 8123"), 0u);
    server.reset();
}

TEST_F(MainThreadTest, DefinitionsStartTheirThreadsExceptDisabledAndOverlongOnes)
{
    for (const char* name : {"QN1", "*QN2", "QNLONG7"}) {
        const std::string key = serverKey(std::string("QNList\\") + name);
        registry->writeString(key, "DNSName", "127.0.0.1");
        registry->writeString(key, "DAZEVPort", "1200");
        registry->writeString(key, "Account", "MONITOR");
        registry->writeString(key, "Password", "monpw");
    }
    start();
    listening();
    // "*QN2" never reaches the starter. "QNLONG7" does, but is refused there, hence two names here
    // and one thread in the list below.
    EXPECT_EQ(started(), (std::vector<std::string>{"QN1", "QNLONG7"}));
    EXPECT_TRUE(log.has(LogColor::Red, "The Arkelon defined as QNLONG7 has too long of a name."));
    ASSERT_EQ(context->QNThreadList.size(), 1u);
    // Without this wait the flag could be cleared before the first sign-on, and the count of two
    // sign-ons at the end would not hold.
    EXPECT_TRUE(waitUntil([this] { return context->QNThreadList.findByName("QN1")->hasFlags(QNF_CONNECTED); }));
    // The tick reaches the storage-manager thread: with its session lost it signs on again.
    context->QNThreadList.findByName("QN1")->clearFlags(QNF_CONNECTED);
    EXPECT_TRUE(waitUntil([this] { return context->QNThreadList.findByName("QN1")->hasFlags(QNF_CONNECTED); }));
    EXPECT_EQ(qn->count("CON MONITOR QN1"), 2u);
}

TEST_F(MainThreadTest, StartupWithoutDefinitionsSaysSo)
{
    start();
    listening();
    EXPECT_TRUE(log.has(LogColor::Yellow, "      There are no Arkelon machines defined.  Please use the"));
    EXPECT_TRUE(log.has(LogColor::Grey, "Initialization is complete."));
    EXPECT_FALSE(ServerFlags.isSet(SF_INITIALIZING));
}

} // namespace
