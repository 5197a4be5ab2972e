// A statement that the driver reports as still executing is run again until it finishes, the session is cancelled
// or the limit has passed; a driver that never finishes ends in a time-out instead of holding the session.
#include "server/links/odbc/StatementRetry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hgserver;
using namespace std::chrono_literals;

namespace {

struct Case
{
    const char* what;
    std::vector<int16_t> codes; //!< the driver's answers in turn; the last one repeats
    int cancelAfter;            //!< attempts after which the session is cancelled; -1 never
    StatementEnd end;
    int16_t code;
    int attempts; //!< -1: at least two, however many the limit allows
};

TEST(StatementRetry, RunsAgainUntilFinishedCancelledOrOutOfTime)
{
    const Case cases[] = {
        {"done at once", {0}, -1, StatementEnd::Finished, 0, 1},
        {"a failure at once", {-1}, -1, StatementEnd::Finished, -1, 1},
        {"done after three retries", {2, 2, 2, 1}, -1, StatementEnd::Finished, 1, 4},
        {"cancelled while it runs", {2}, 3, StatementEnd::Cancelled, 2, 3},
        {"never done", {2}, -1, StatementEnd::TimedOut, 2, -1},
    };
    for (const Case& c : cases) {
        int attempts = 0;
        const auto execute = [&] {
            const size_t at = std::min<size_t>(size_t(attempts), c.codes.size() - 1);
            ++attempts;
            return c.codes[at];
        };
        const auto cancelled = [&] { return c.cancelAfter >= 0 && attempts >= c.cancelAfter; };
        const StatementOutcome outcome = runUntilFinished(execute, cancelled, StatementBounds{1ms, 50ms});
        EXPECT_EQ(outcome.end, c.end) << c.what;
        EXPECT_EQ(outcome.code, c.code) << c.what;
        if (c.attempts >= 0)
            EXPECT_EQ(attempts, c.attempts) << c.what;
        else
            EXPECT_GE(attempts, 2) << c.what;
    }
}

TEST(StatementRetry, ALimitOfZeroStillTriesOnce)
{
    int attempts = 0;
    const StatementOutcome outcome = runUntilFinished([&] { return ++attempts, ODBC_STILL_EXECUTING; },
                                                      [] { return false; }, StatementBounds{1ms, 0ms});
    EXPECT_EQ(outcome.end, StatementEnd::TimedOut);
    EXPECT_EQ(attempts, 1);
}

} // namespace
