/*
 * Combines an atomic flag with a pipe, so that a stop can be read cheaply and can also wake a
 * thread blocked in poll().
 */
#include "sim/qnsim/StopSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace qnsim {

StopSignal::StopSignal()
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) < 0)
        throw std::system_error(errno, std::generic_category(), "stop signal pipe");
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
}

StopSignal::~StopSignal()
{
    ::close(m_readEnd);
    ::close(m_writeEnd);
}

void StopSignal::raise()
{
    // Only the first caller gets past this line. The flag is set before the byte is written, so a
    // poller woken by the pipe already sees raised() as true.
    if (m_raised.exchange(true))
        return;
    // One byte that nobody reads: the pipe stays readable for every poller.
    const char byte = 1;
    while (::write(m_writeEnd, &byte, 1) < 0 && errno == EINTR) {
    }
}

bool StopSignal::sleepFor(std::chrono::milliseconds duration) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration;
    for (;;) {
        if (raised())
            return false;
        // The cast drops fractions, so with 0.4 ms left the count is 0 and the wait is over.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return true;
        pollfd entry{m_readEnd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(left.count()));
        if (ready > 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return !raised();
    }
}

} // namespace qnsim
