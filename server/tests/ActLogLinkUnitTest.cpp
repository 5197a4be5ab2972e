// The activity-log link of one storage-manager thread on a recording transport: the test posts the link's statuses
// and messages to the thread itself and gives it its ticks, so that the cases a real peer seldom shows come on
// time: an attempt that never gets a status, messages queued behind the end of the link, and a send that fails.
#include "server/core/RegistryValues.h"
#include "server/core/tests/ServerTestSupport.h"
#include "server/links/QNMonitorThread.h"
#include "server/sessions/tests/FakeNet.h"
#include "server/sessions/tests/ScriptedQn.h"
#include "server/sessions/tests/SessionFixture.h"

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

constexpr uint32_t WM_ALOGSTATUS = 1424;
constexpr uint32_t WM_ALOGRECEIVE = 1425;
constexpr int16_t LinkId = 7;
constexpr const char* Partner = "Connect 127.0.0.1,4000";

class ActLogLinkUnit : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        const std::string qn1 = serverKey("QNList\\QN1");
        registry->writeString(qn1, "DNSName", "127.0.0.1");
        registry->writeString(qn1, "DAZEVPort", "1200");
        registry->writeString(qn1, "Account", "MONITOR");
        registry->writeString(qn1, "Password", "monpw");
        registry->writeString(qn1, "ReconnectInterval", "0");
        registry->writeString(qn1 + "\\ActLog", "ALogPort", "4000");
        registry->writeString(qn1 + "\\ActLog", "CatchUp", "yes");
        qn->script("sh sys release", {{"Release = \"5.6\""}});
        net->setListenResult(LinkId);
        context = std::make_shared<ServerContext>(fastTiming(), *registry, qn, net);
        QNMonitorThread::start(context, "QN1", {});
        thread = std::dynamic_pointer_cast<QNMonitorThread>(context->QNThreadList.findByName("QN1"));
        ASSERT_TRUE(thread);
        ASSERT_TRUE(waitUntil([&] { return thread->Release.load() == 5; }));
    }
    void TearDown() override
    {
        if (thread) {
            thread->StopEvent->set();
            EXPECT_TRUE(waitUntil([&] { return context->QNThreadList.empty(); }));
        }
        thread.reset();
        context.reset();
        ServerTest::TearDown();
    }

    //! One tick; it returns once the thread has taken it.
    void tick()
    {
        const size_t asked = qn->count("SCI sh sys site_id");
        thread->TimerEvent->set();
        ASSERT_TRUE(waitUntil([&] { return qn->count("SCI sh sys site_id") > asked; }));
    }
    //! Ticks until the link is begun (a reconnect request after the release became known).
    void begun(size_t attempts)
    {
        for (int i = 0; i < 10 && net->count(Partner) < attempts; ++i)
            tick();
        ASSERT_TRUE(waitUntil([&] { return net->count(Partner) >= attempts; }));
    }
    void post(uint32_t message, intptr_t lParam)
    {
        ASSERT_TRUE(platform::postThreadMessage(thread->threadId(), message, uintptr_t(LinkId), lParam));
    }
    void receive(TNetRecvRecord& record) { post(WM_ALOGRECEIVE, reinterpret_cast<intptr_t>(&record)); }
    //! The orders sent on the link, as text.
    std::vector<std::string> orders() const
    {
        std::vector<std::string> texts;
        for (const auto& sent : net->sent(LinkId))
            texts.emplace_back(reinterpret_cast<const char*>(sent.data()), sent.size());
        return texts;
    }

    std::shared_ptr<ScriptedQn> qn = std::make_shared<ScriptedQn>();
    std::shared_ptr<FakeNet> net = std::make_shared<FakeNet>();
    std::shared_ptr<ServerContext> context;
    std::shared_ptr<QNMonitorThread> thread;
};

TEST_F(ActLogLinkUnit, AnAttemptWithoutStatusIsGivenUpAtTheReconnectAfterATick)
{
    // The thread marks the attempt pending and logs it just after the transport took the request, so the test
    // waits for both rather than reading them the moment the request is seen.
    begun(1);
    EXPECT_TRUE(waitUntil([&] { return thread->hasFlags(QNF_ALOGPENDING); }));
    EXPECT_TRUE(waitUntil([&] { return log.hasText("AL7: BNO complete for actLog server on QN1 (dns=127.0.0.1)"); }));
    begun(2);
    EXPECT_EQ(net->count("End 7"), 1u);
    EXPECT_TRUE(log.hasText("Attempting EndNetOps - source QNThreadWait (connection 7)"));
    EXPECT_TRUE(waitUntil([&] { return thread->hasFlags(QNF_ALOGPENDING); }));

    // Once up, the link is not begun again by the ticks that follow.
    post(WM_ALOGSTATUS, NS_CONNECTED);
    ASSERT_TRUE(waitUntil([&] { return thread->hasFlags(QNF_ALOGUP); }));
    EXPECT_FALSE(thread->hasFlags(QNF_ALOGPENDING));
    tick();
    tick();
    EXPECT_EQ(net->count(Partner), 2u);
    EXPECT_EQ(orders(), (std::vector<std::string>{"4"}));
}

TEST_F(ActLogLinkUnit, MessagesQueuedBehindTheEndOfTheLinkAreNeverHandled)
{
    begun(1);
    post(WM_ALOGSTATUS, NS_CONNECTED);
    ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
    std::string terminate = "3";
    std::string record = "521\0a\0b\0c\0d\0e\0f\0ABC\0"
                         "1\0Mount tape\0"s;
    TNetRecvRecord first{int32_t(terminate.size()), terminate.data()};
    TNetRecvRecord second{int32_t(record.size()), record.data()};
    receive(first);
    receive(second);
    ASSERT_TRUE(waitUntil([&] { return net->count("End 7") == 1; }));
    tick();
    // The record behind the terminate order got no acknowledgement, and the ended link's records were left to the
    // transport (which released them with the operation) or returned unread.
    EXPECT_EQ(orders(), (std::vector<std::string>{"4"}));
    EXPECT_FALSE(thread->hasFlags(QNF_ALOGUP));
    EXPECT_LE(net->count("Free 7"), 1u);
    EXPECT_FALSE(log.hasText("There is data to retreive from actlog server."));
    EXPECT_TRUE(
        log.has(LogColor::Yellow, "ActLog connection was terminated by the actLog server on QN1 (dns=127.0.0.1)"));
    // The link is begun again (this transport gives the new operation the same id).
    begun(2);
}

TEST_F(ActLogLinkUnit, AFailedSendTakesTheLinkDownWithTwoRedLines)
{
    begun(1);
    net->setFailSends(true);
    post(WM_ALOGSTATUS, NS_CONNECTED);
    ASSERT_TRUE(waitUntil([&] { return log.has(LogColor::Red, "AL7: The Actlog Server has disconnected from us."); }));
    EXPECT_TRUE(log.has(LogColor::Red, "AL7: Error sending to ActLog on Arkelon QN1 (dns=127.0.0.1)"));
    EXPECT_FALSE(thread->hasFlags(QNF_ALOGUP));
    // A message that comes now is returned unread.
    std::string dictionary = "5dictionary";
    TNetRecvRecord late{int32_t(dictionary.size()), dictionary.data()};
    receive(late);
    ASSERT_TRUE(waitUntil([&] { return net->count("Free 7") == 1; }));
    net->setFailSends(false);
    EXPECT_TRUE(orders().empty());
}

TEST_F(ActLogLinkUnit, OnlyTheStatusesOfTheCurrentOperationCount)
{
    begun(1);
    // A status of another operation (one this thread ended earlier) changes nothing.
    ASSERT_TRUE(platform::postThreadMessage(thread->threadId(), WM_ALOGSTATUS, uintptr_t(LinkId + 1), NS_CONNECTED));
    tick();
    EXPECT_TRUE(thread->hasFlags(QNF_ALOGPENDING));
    EXPECT_FALSE(thread->hasFlags(QNF_ALOGUP));
    EXPECT_TRUE(orders().empty());

    post(WM_ALOGSTATUS, NS_CONNECT_FAILED);
    // The operation's end is logged after the failure.
    ASSERT_TRUE(waitUntil([&] { return log.hasText("Attempting EndNetOps - source QNThread2 (connection 7)"); }));
    EXPECT_TRUE(log.has(LogColor::Red, "AL7: Session failed with Actlog on Arkelon QN1 (dns=127.0.0.1)"));
    EXPECT_FALSE(thread->hasFlags(QNF_ALOGUP));
    EXPECT_TRUE(orders().empty());
}

} // namespace
