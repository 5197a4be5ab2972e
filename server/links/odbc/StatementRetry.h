// Running a statement again while the driver reports it as still executing, within bounds: the retries end when
// the session is cancelled or when the statement has been running for the session's limit, so that a driver that
// never finishes cannot hold the session thread for ever.
//
// Threading: runs on the caller's thread; `cancelled` may read what another thread sets.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace hgserver {

//! The return code of a call that the driver has not finished yet.
inline constexpr int16_t ODBC_STILL_EXECUTING = 2;

enum class StatementEnd
{
    Finished,  //!< the driver returned another code, in `code`
    Cancelled, //!< `cancelled` said so before the next attempt
    TimedOut,  //!< still executing when the limit had passed
};

struct StatementOutcome
{
    int16_t code = 0; //!< the last code the driver returned
    StatementEnd end = StatementEnd::Finished;
};

struct StatementBounds
{
    std::chrono::milliseconds pause{500};  //!< between two attempts
    std::chrono::milliseconds limit{5000}; //!< from the first attempt; no attempt starts after it
};

//! Calls execute until it returns something other than ODBC_STILL_EXECUTING, pausing between the attempts.
StatementOutcome runUntilFinished(const std::function<int16_t()>& execute, const std::function<bool()>& cancelled,
                                  StatementBounds bounds);

} // namespace hgserver
