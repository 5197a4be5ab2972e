// NetId allocation across the wrap. Its own executable: the first test needs a process in which no operation has
// been created yet.

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

using namespace transport::test;

namespace {

// Takes one NetId without listing anything: the counter moves also for a failing creation.
void burnNetIds(int count)
{
    TNetOpsParams params = listenerParams("0");
    params.StatusMsg = 0;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(BeginNetworkOps(&params), NR_BAD_PARAMETER);
}

} // namespace

TEST(NetIdAllocation, TheWrapSkipsZero)
{
    Notices notices;
    burnNetIds(31999); // NetIds 1 to 31999
    // The 32000th operation would get 0, which callers read as failure.
    Operation wrapped(listenerParams("0"));
    EXPECT_EQ(wrapped.id(), 1);
    Operation next(listenerParams("0"));
    EXPECT_EQ(next.id(), 2);
}

TEST(NetIdAllocation, TheWrapSkipsNetIdsStillListed)
{
    Notices notices;
    Operation kept(listenerParams("0"));
    ASSERT_GT(kept.id(), 0);
    // Every other NetId once (0 and the kept one are skipped on the way): the counter comes round to the kept one.
    burnNetIds(31998);
    Operation fresh(listenerParams("0"));
    EXPECT_EQ(fresh.id(), kept.id() + 1);
    // Each export reaches its own operation.
    EXPECT_NE(kept.port(), fresh.port());
    EXPECT_EQ(kept.end(), NR_ENDED);
    EXPECT_GT(fresh.port(), 0);
}
