// The time constants of the relational-database sessions, in one place so that tests can shorten them.
#pragma once

#include <chrono>

namespace hgserver {

struct QDTiming
{
    //! A connection idle this long after a request is closed; the next SQL request opens it again.
    std::chrono::milliseconds idleTimeout{5000};
    //! The pause before a statement that the driver reports as still executing is run again.
    std::chrono::milliseconds stillExecutingRetry{500};
    //! The connect handler's pause between starting a session and handing it the connect request.
    std::chrono::milliseconds startPause{500};
};

} // namespace hgserver
