// A burst of console clients against the whole server: they all connect at the same moment through the real
// transport and sign on through the real storage-manager client library to the simulated storage manager. None of
// them may be lost while the server's listening queue fills.
#include "ServerHarness.h"

#include "server/qnbinding/QnLibraryApi.h"
#include "sim/qnsim/Server.h"

#include <latch>
#include <mutex>
#include <thread>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

constexpr int Clients = 200;
// Generous: a client the kernel dropped from a full queue is only retried after seconds, so a lost connection
// shows as a missing reply well before this, and a loaded test machine still has room.
constexpr auto ReplyWait = 60s;

qnsim::Site burstSite()
{
    qnsim::Site site;
    site.accounts.push_back({"MONITOR", "monpw", "SYSTEM", "SYSFS", "PRIMARY1", ""});
    site.accounts.push_back({"ADMIN", "secret", "SYSTEM", "SYSFS", "PRIMARY1", ""});
    return site;
}

class SignonBurst : public ServerHarness
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        m_simulator = std::make_unique<qnsim::Server>(burstSite());
        ASSERT_TRUE(m_simulator->start().ok());
        registry->writeString(serverKey("QNList\\QN1"), "DAZEVPort", std::to_string(m_simulator->port()));
    }
    void TearDown() override
    {
        ServerHarness::TearDown();
        m_simulator->stop();
    }

    std::unique_ptr<qnsim::Server> m_simulator;
};

//! Connects every client at the same moment and signs each on; what went wrong, one line a client. Every client
//! stays connected until all have their answers, so the server holds all of them at once.
std::vector<std::string> burst(uint16_t port)
{
    std::vector<std::unique_ptr<hgconsole::ConsoleTestClient>> clients(Clients);
    std::vector<std::string> failures;
    std::mutex failuresLock;
    std::latch start(Clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < Clients; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            auto failed = [&](std::string why) {
                std::lock_guard guard(failuresLock);
                failures.push_back("client " + std::to_string(i) + ": " + why);
            };
            auto connected = hgconsole::ConsoleTestClient::connect("127.0.0.1", port, ReplyWait);
            if (!connected.ok())
                return failed("no connection: " + connected.error().text);
            clients[i] = std::move(connected.value());
            clients[i]->sendSignon(1, "ADMIN", "secret", "QN1");
            auto reply = clients[i]->receiveReply(1, ReplyWait);
            if (!reply)
                return failed("no sign-on reply");
            const auto op = readRecord<TSignonRec>(reply->pieces.at(0)).Op;
            if (op != SIGNON_OK)
                return failed("sign-on answered " + std::to_string(op));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return failures;
}

// A few bursts one after the other: whether a full listening queue loses a connection depends on how fast the
// server takes them, so one burst alone would often pass even with a queue far too short.
TEST_F(SignonBurst, EveryClientOfABurstSignsOn)
{
    startListening(fastTiming(), makeQnLibraryApi());
    ASSERT_TRUE(signedOn({"QN1"})) << "the monitoring session did not sign on";
    const uint16_t port = *server->listenPort();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("burst " + std::to_string(round));
        const std::vector<std::string> failures = burst(port);
        EXPECT_EQ(failures.size(), 0u) << "of " << Clients << " clients";
        for (const std::string& failure : failures)
            ADD_FAILURE() << failure;
    }
}

} // namespace
