// The storage-manager thread's wait with no reconnect period (ReconnectInterval 0): the wait has no bound of its
// own, and whatever else wakes the thread is followed at once by a sign-on attempt, so a storage manager that was
// down at the start is signed on without waiting for the next tick.
#include "server/tests/ServerHarness.h"

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

class MonitorThreadWait : public ServerHarness
{
protected:
    // No tick comes during the test, so no sign-on attempt comes from the tick's reconnect countdown.
    static Timing withoutTicks()
    {
        Timing timing = fastTiming();
        timing.tick = std::chrono::hours(1);
        return timing;
    }
};

TEST_F(MonitorThreadWait, AnEventIsFollowedBySignOnWithoutReconnectPeriod)
{
    qn->setSignonStatus(LQNRC_QN_NOT_ACTIVE);
    startListening(withoutTicks(), qn);
    ASSERT_TRUE(waitUntil([&] { return qn->count("CON ") >= 1; })) << "no first sign-on attempt";
    auto thread = context->QNThreadList.findByName("QN1");
    ASSERT_TRUE(thread);

    // Unbounded while nothing happens: no attempt comes by itself.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(qn->count("CON "), 1u);

    // The storage manager is back; a database-list request wakes the thread.
    qn->setSignonStatus(0);
    thread->QDDBListEvent->set();
    EXPECT_TRUE(signedOn({"QN1"})) << "the wake-up was not followed by a sign-on attempt";
    EXPECT_EQ(qn->count("CON "), 2u);
}

} // namespace
