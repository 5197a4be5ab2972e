// The storage-manager thread gives the monitoring session of a lost storage manager back to the library when it
// ends, also when no sign-on attempt followed the loss (the library holds a control block until the sign-off).
#include "ServerHarness.h"

namespace hgserver::testing {
namespace {

class MonitoringSessionReleaseTest : public ServerHarness
{
};

TEST_F(MonitoringSessionReleaseTest, ALostSessionIsSignedOffWhenTheThreadEnds)
{
    Timing timing = fastTiming();
    timing.tick = std::chrono::hours(1); // no tick: no sign-on attempt follows the loss
    startServer(timing);
    ASSERT_EQ(qn->openSessions(), 1);

    qn->setSignonStatus(LQNRC_QN_NOT_ACTIVE);
    context->QNThreadList.findByName("QN1")->ProcQNDisconnect();
    stopServer();
    EXPECT_EQ(qn->openSessions(), 0);
    EXPECT_EQ(qn->count("CON "), 1u) << "the storage manager was signed on again";
}

} // namespace
} // namespace hgserver::testing
