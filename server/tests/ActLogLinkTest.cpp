// The storage-manager thread's link to a simulated activity-log server, through the whole server on the real
// transport (the storage-manager library is scripted): the orders of the exchange, operator messages pushed to the
// signed-on sessions, the record that makes the next loss a normal one, the link begun again after each way the
// server can end it, and the cases in which no link is begun.
#include "server/tests/ServerHarness.h"
#include "sim/qnsim/ActLogServer.h"

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

using Orders = std::vector<std::string>;

class ActLogLink : public ServerHarness
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        ASSERT_TRUE(actLog.start().ok());
        setRelease("5.6");
        setActLog(std::to_string(actLog.port()), "yes");
    }
    void TearDown() override
    {
        ServerHarness::TearDown();
        actLog.stop();
    }

    void setRelease(const std::string& release) { qn->script("sh sys release", {{"Release = \"" + release + "\""}}); }
    void setActLog(const std::string& port, const std::string& catchUp)
    {
        const std::string key = serverKey("QNList\\QN1\\ActLog");
        registry->writeString(key, "ALogPort", port);
        registry->writeString(key, "CatchUp", catchUp);
    }

    std::shared_ptr<QNMonitorThread> thread() const
    {
        return std::dynamic_pointer_cast<QNMonitorThread>(context->QNThreadList.findByName("QN1"));
    }
    //! The flags are set on QN1's thread; false while there is no such thread.
    bool linkHas(uint32_t flags) const
    {
        const auto qn1 = thread();
        return qn1 && qn1->hasFlags(flags);
    }
    //! QN1's release as its thread knows it; 0 while there is no such thread.
    int releaseOfQN1() const
    {
        const auto qn1 = thread();
        return qn1 ? int(qn1->Release.load()) : 0;
    }

    //! Waits until the simulated server has received that many messages and returns them.
    Orders received(size_t count)
    {
        EXPECT_TRUE(actLog.waitForReceived(count, 20s)) << "received " << actLog.received().size();
        return actLog.received();
    }

    //! The next operator-message push the client receives: its bytes, or none.
    static std::optional<hgconsole::Record> nextOperatorPush(hgconsole::ConsoleTestClient& client,
                                                             std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            auto record = client.receiveRecord(100ms);
            if (record && record->size() >= 6 && (*record)[0] == std::byte{MT_PUSH} &&
                (*record)[4] == std::byte{PUSH_OPERMSG})
                return record;
        }
        return std::nullopt;
    }

    static std::string pushText(const hgconsole::Record& record)
    {
        return std::string(reinterpret_cast<const char*>(record.data()) + 5, record.size() - 6);
    }

    //! Waits for that many more one-minute ticks of the thread: the site id is never given, so each asks for it.
    bool waitTicks(size_t ticks) const
    {
        const size_t start = qn->count("SCI sh sys site_id");
        return waitUntil([&] { return qn->count("SCI sh sys site_id") >= start + ticks; }, 20s);
    }

    std::string linkPrefix() const { return "AL" + std::to_string(thread()->alogNetId()) + ": "; }

    qnsim::ActLogServer actLog;
};

TEST_F(ActLogLink, OrdersRunFromDictionaryThroughRecordsAndAvailability)
{
    actLog.queueAnswer(qnsim::actLogRecordMessage(11, {"QNSIM", "ADMIN"}));
    startServer();
    // The dictionary, then '1' for catch-up; a record is answered with '1'; with nothing left the server says
    // '7N' and no order follows.
    EXPECT_EQ(received(3), (Orders{"4", "1", "1"}));
    ASSERT_TRUE(
        waitUntil([&] { return log.has(LogColor::Yellow, "There is NO data to retreive from actlog server."); }));
    EXPECT_TRUE(linkHas(QNF_ALOGUP));
    EXPECT_FALSE(linkHas(QNF_ALOGPENDING));
    EXPECT_TRUE(log.hasText(linkPrefix() + "ActLog ready on QN1 (dns=127.0.0.1)"));

    // New data: '7Y' is answered with '1', and the record with '1' again.
    actLog.queueAnswer(qnsim::actLogRecordMessage(12, {}));
    EXPECT_EQ(received(5), (Orders{"4", "1", "1", "1", "1"}));
    EXPECT_TRUE(log.has(LogColor::Yellow, "There is data to retreive from actlog server."));
}

TEST_F(ActLogLink, WithoutCatchUpTheDictionaryIsAnsweredWithNineAndTheAvailabilityWithOneSilently)
{
    setActLog(std::to_string(actLog.port()), "no");
    startServer();
    EXPECT_EQ(received(3), (Orders{"4", "9", "1"}));
    // The '7N' after '9' is answered without a line; the one after '1' gets the NO-data line.
    ASSERT_TRUE(
        waitUntil([&] { return log.has(LogColor::Yellow, "There is NO data to retreive from actlog server."); }));
    EXPECT_FALSE(log.has(LogColor::Yellow, "There is data to retreive from actlog server."));
}

TEST_F(ActLogLink, OperatorMessagesReachSignedOnSessionsOfTheStorageManagerOnly)
{
    startServer();
    auto operatorClient = signedOnClient();
    ASSERT_TRUE(operatorClient);
    auto viewer = connect();
    ASSERT_TRUE(viewer);
    viewer->sendSignon(2, "", "", "QN1");
    ASSERT_TRUE(viewer->receiveReply(2).has_value());
    auto unattached = connect();
    ASSERT_TRUE(unattached);
    ASSERT_TRUE(waitUntil([&] { return linkHas(QNF_ALOGUP); }, 20s));

    actLog.queueAnswer(qnsim::actLogOperatorMessage("ABC", "1", "Mount tape"));
    auto first = nextOperatorPush(*operatorClient);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 19u);
    EXPECT_EQ(pushText(*first), "ABCMount tape");
    EXPECT_EQ((*first)[5 + 13], std::byte{0});

    actLog.queueAnswer(qnsim::actLogOperatorMessage("ABC", "0", "Mount tape"));
    auto second = nextOperatorPush(*operatorClient);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 16u);
    EXPECT_EQ(pushText(*second), "Mount tape");

    // A text beyond the push's room is cut to it.
    actLog.queueAnswer(qnsim::actLogOperatorMessage(std::string(1000, 'P'), "1", std::string(1000, 'M')));
    auto cut = nextOperatorPush(*operatorClient);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 6u + 1024u);
    EXPECT_EQ(pushText(*cut), std::string(1000, 'P') + std::string(24, 'M'));

    EXPECT_FALSE(nextOperatorPush(*viewer, 500ms)) << "a viewer got an operator message";
    EXPECT_FALSE(nextOperatorPush(*unattached, 100ms)) << "a session not signed on got an operator message";
}

TEST_F(ActLogLink, ShortRecordsAreReadWithinTheirLength)
{
    startServer();
    auto client = signedOnClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(waitUntil([&] { return linkHas(QNF_ALOGUP); }, 20s));
    // A type 21 with no fields after the type, one that stops inside field 8, and a record that is only '5'.
    for (const std::string& answer :
         {std::string("521"), std::string("521\0a\0b\0c\0d\0e\0f\0AB", 19), std::string("5")})
        actLog.queueAnswer(answer);
    auto empty = nextOperatorPush(*client);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 6u);
    auto unflagged = nextOperatorPush(*client);
    ASSERT_TRUE(unflagged);
    EXPECT_EQ(unflagged->size(), 6u) << "field 9 is missing, so field 8 is not put in front";
    // Each is acknowledged, so the link goes on.
    actLog.queueAnswer(qnsim::actLogOperatorMessage("", "0", "still here"));
    auto last = nextOperatorPush(*client);
    ASSERT_TRUE(last);
    EXPECT_EQ(pushText(*last), "still here");
}

TEST_F(ActLogLink, ANormalShutdownRecordMakesTheNextLossNormal)
{
    startServer();
    ASSERT_TRUE(waitUntil([&] { return linkHas(QNF_ALOGUP); }, 20s));
    EXPECT_FALSE(linkHas(QNF_NORMALDISC));
    actLog.queueAnswer(qnsim::actLogRecordMessage(2, {"QNSIM"}));
    ASSERT_TRUE(waitUntil([&] { return linkHas(QNF_NORMALDISC); }, 20s));
    thread()->ProcQNDisconnect();
    EXPECT_TRUE(log.has(LogColor::Yellow, "Arkelon QN1 (dns=127.0.0.1) has disconnected (normally)."));
    EXPECT_FALSE(linkHas(QNF_DOWN));
}

TEST_F(ActLogLink, TheLinkIsBegunAgainAfterEachWayTheServerEndsIt)
{
    startServer();
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"closed", [&] { actLog.closeLink(); }},
        {"error order", [&] { actLog.sendNow("8"); }},
        {"terminate order", [&] { actLog.sendNow("3"); }},
    };
    size_t links = 1;
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(actLog.waitForLinks(links, 20s));
        ASSERT_TRUE(
            waitUntil([&] { return linkHas(QNF_ALOGUP) && actLog.received().size() >= 2 * links; }, 20s));
        // The ended link sends nothing more, so the next order received is the new link's first.
        const size_t before = actLog.received().size();
        end();
        ++links;
        ASSERT_TRUE(actLog.waitForLinks(links, 20s)) << "the link was not begun again";
        ASSERT_TRUE(actLog.waitForReceived(before + 1, 20s));
        EXPECT_EQ(actLog.received().at(before), "4");
    }
    EXPECT_TRUE(
        log.has(LogColor::Yellow, "ActLog connection was terminated by the actLog server on QN1 (dns=127.0.0.1)"));
}

TEST_F(ActLogLink, AMessageOfNoOrderIsLoggedAndTheLinkGoesOn)
{
    startServer();
    ASSERT_TRUE(waitUntil([&] { return linkHas(QNF_ALOGUP) && actLog.received().size() >= 2; }, 20s));
    const std::string prefix = linkPrefix();
    ASSERT_TRUE(actLog.sendNow("xyz"));
    ASSERT_TRUE(waitUntil(
        [&] { return log.has(LogColor::Yellow, prefix + "QN1 (dns=127.0.0.1) returned an unknown msg (number 0)"); }));
    // The dictionary asked for again is still answered.
    const size_t before = actLog.received().size();
    ASSERT_TRUE(actLog.sendNow("4"));
    ASSERT_TRUE(actLog.waitForReceived(before + 1, 20s));
    EXPECT_EQ(actLog.received().at(before), "4");
    EXPECT_EQ(actLog.links(), 1u);
}

TEST_F(ActLogLink, AtTheServersStopTheLastOrderIsTerminate)
{
    startServer();
    ASSERT_TRUE(waitUntil([&] { return linkHas(QNF_ALOGUP) && actLog.received().size() >= 2; }, 20s));
    stopServer();
    const Orders orders = actLog.received();
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(orders.back(), "3");
    EXPECT_EQ(std::count(orders.begin(), orders.end(), "3"), 1);
    EXPECT_EQ(actLog.links(), 1u);
}

TEST_F(ActLogLink, APartnerAddressTooLongForTheLinkIsRefusedOnce)
{
    registry->writeString(serverKey("QNList\\QN1"), "DNSName", "localhost.localdomain");
    startServer();
    const std::string line = "   The ActLog server address localhost.localdomain," + std::to_string(actLog.port()) +
                             " of Arkelon QN1 (dns=localhost.localdomain) is longer than 20 characters; no "
                             "connection is attempted.";
    ASSERT_TRUE(waitUntil([&] { return log.has(LogColor::Red, line); }, 20s));
    // Further reconnect requests come and go without a second line or a connection.
    ASSERT_TRUE(waitTicks(3));
    const auto reds = log.texts(LogColor::Red);
    EXPECT_EQ(std::count(reds.begin(), reds.end(), line), 1);
    EXPECT_EQ(actLog.links(), 0u);
    EXPECT_EQ(thread()->alogNetId(), 0);
}

TEST_F(ActLogLink, BelowReleaseFiveNoLinkIsBegunAlsoAfterAReread)
{
    setRelease("4.2.1");
    startServer();
    ASSERT_TRUE(waitUntil([&] { return releaseOfQN1() == 4; }, 20s));
    EXPECT_FALSE(linkHas(QNF_ALOGPORT));
    thread()->UpdateParmsEvent->set();
    ASSERT_TRUE(waitTicks(3));
    EXPECT_FALSE(linkHas(QNF_ALOGPORT));
    EXPECT_EQ(actLog.links(), 0u);
}

} // namespace
