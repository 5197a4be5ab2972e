/*
 * Drives a driver call to its end on the caller's thread. Each round tests for a cancel before the
 * deadline, so a statement that is both cancelled and late ends as Cancelled.
 */
#include "server/links/odbc/StatementRetry.h"

#include <thread>

namespace hgserver {

StatementOutcome runUntilFinished(const std::function<int16_t()>& execute, const std::function<bool()>& cancelled,
                                  StatementBounds bounds)
{
    // The clock starts before the first attempt, so that attempt's own duration counts against the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + bounds.limit;
    StatementOutcome outcome{execute(), StatementEnd::Finished};
    while (outcome.code == ODBC_STILL_EXECUTING) {
        if (cancelled()) {
            outcome.end = StatementEnd::Cancelled;
            return outcome;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome.end = StatementEnd::TimedOut;
            return outcome;
        }
        std::this_thread::sleep_for(bounds.pause);
        outcome.code = execute();
    }
    return outcome;
}

} // namespace hgserver
