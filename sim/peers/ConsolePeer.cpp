/*
 * Plays a serial console over a pseudo-terminal pair: callers' writes go out through the master,
 * and a reader thread collects what comes back. The thread sleeps in poll() on the master and on
 * an eventfd, which setReading() and hangUp() signal after changing a flag. m_lock covers the
 * flags, the hook and the received bytes, while m_writeLock keeps the master descriptor open
 * during a write. hangUp() joins the thread before it closes the master, and the destructor goes
 * through it.
 */
#include "sim/peers/ConsolePeer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace simpeers {

namespace {

using Clock = std::chrono::steady_clock;

void wake(int fd)
{
    const uint64_t one = 1;
    // The write can fail for want of room only when the counter is near its limit; the descriptor
    // is then readable anyway and the reader wakes.
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

// A read sets the eventfd's counter to zero, and the next one fails at once because the descriptor
// is non-blocking, which ends the loop. Left undrained, it would stay readable and poll() would
// not sleep again.
void drain(int fd)
{
    uint64_t count = 0;
    while (::read(fd, &count, sizeof count) > 0) {
    }
}

} // namespace

platform::Result<std::unique_ptr<ConsolePeer>> ConsolePeer::create()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return platform::Error::fromErrno(errno, "posix_openpt");
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        // Kept before close(), which may overwrite errno.
        const int error = errno;
        ::close(master);
        return platform::Error::fromErrno(error, "pseudo-terminal set-up");
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const int error = errno;
        ::close(master);
        return platform::Error::fromErrno(error, std::string("open ") + name);
    }
    termios state{};
    if (::tcgetattr(slave, &state) == 0) {
        ::cfmakeraw(&state);
        ::tcsetattr(slave, TCSANOW, &state);
    }
    // Non-blocking master: writes wait for room in poll(), bounded by their time-out.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // From here the peer owns both descriptors, so an early return closes them through the
    // destructor.
    std::unique_ptr<ConsolePeer> peer(new ConsolePeer(master, slave, name));
    if (peer->m_wake < 0)
        return platform::Error::fromErrno(errno, "eventfd");
    try {
        // Started once every member exists. The raw pointer stays good while the thread runs,
        // because the destructor joins it.
        peer->m_reader = std::thread([raw = peer.get()] { raw->readerLoop(); });
    } catch (const std::system_error& error) {
        return platform::Error{error.code().value(), error.what()};
    }
    return peer;
}

ConsolePeer::ConsolePeer(int master, int slave, std::string slavePath)
    : m_master(master), m_slave(slave), m_slavePath(std::move(slavePath)),
      m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ConsolePeer::~ConsolePeer()
{
    // First, because the reader polls m_wake until it is joined.
    hangUp();
    ::close(m_slave);
    if (m_wake >= 0)
        ::close(m_wake);
}

platform::Result<void> ConsolePeer::write(std::string_view bytes, std::chrono::milliseconds timeout)
{
    // Held for the whole call: bytes of two writers do not mix, and hangUp() waits for the write
    // to end before it closes the descriptor.
    std::lock_guard writing(m_writeLock);
    if (m_master < 0)
        return platform::Error{EIO, "the console has hung up"};
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!bytes.empty()) {
        const ssize_t count = ::write(m_master, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(size_t(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            return platform::Error::fromErrno(errno, "write to the pseudo-terminal");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return platform::Error{ETIMEDOUT, "the line took no more output"};
        // The result of poll() is not looked at: the loop tries the write again, then checks the
        // deadline, which covers all the bytes together.
        pollfd entry{m_master, POLLOUT, 0};
        ::poll(&entry, 1, int(std::min<int64_t>(left, INT_MAX)));
    }
    return {};
}

platform::Result<void> ConsolePeer::writeInPieces(std::string_view bytes, std::span<const size_t> cuts,
                                                  std::chrono::milliseconds pause)
{
    // Cuts that would make an empty piece are passed over: 10 bytes with cuts 0, 4, 4, 12 go out
    // as bytes 0 to 3, one pause, then 4 to 9.
    size_t from = 0;
    for (const size_t cut : cuts) {
        if (cut <= from || cut >= bytes.size())
            continue;
        HG_TRY(write(bytes.substr(from, cut - from)));
        std::this_thread::sleep_for(pause);
        from = cut;
    }
    return write(bytes.substr(from));
}

std::string ConsolePeer::received() const
{
    std::lock_guard guard(m_lock);
    return m_received;
}

bool ConsolePeer::waitForReceived(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, timeout, [&] { return m_received.size() >= count; });
}

// A piece already read may still go to the previous hook, since the reader copies the hook before
// calling it.
void ConsolePeer::setReceiveHook(std::function<void(std::string_view piece)> hook)
{
    std::lock_guard guard(m_lock);
    m_hook = std::move(hook);
}

void ConsolePeer::setReading(bool on)
{
    {
        std::lock_guard guard(m_lock);
        m_reading = on;
    }
    // After the flag is set, so that the reader, which may sleep in poll() with the old event
    // mask, finds the new value when it wakes.
    wake(m_wake);
}

void ConsolePeer::hangUp()
{
    {
        std::lock_guard guard(m_lock);
        m_ending = true;
    }
    wake(m_wake);
    if (m_reader.joinable())
        m_reader.join();
    // Waits for a write under way; later writes find -1 and fail with EIO. A second hangUp() finds
    // nothing to join or close.
    std::lock_guard writing(m_writeLock);
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void ConsolePeer::setEcho(bool on)
{
    std::lock_guard guard(m_lock);
    m_echo = on;
}

void ConsolePeer::readerLoop()
{
    char buffer[4096];
    for (;;) {
        bool reading = false;
        {
            std::lock_guard guard(m_lock);
            if (m_ending)
                return;
            reading = m_reading;
        }
        // Zero events keep the peer from waking for input while reading is off. m_master needs no
        // lock here, as it changes only after this thread is joined.
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_master, short(reading ? POLLIN : 0), 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents & POLLIN)
            drain(m_wake);
        if (!reading || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count <= 0) {
            // EIO while no slave descriptor is open; the peer always holds one, so this is a passing state.
            if (count < 0 && errno != EAGAIN && errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Copied under the lock but used outside it, so that the hook may call received() or
        // setReading(), which take m_lock themselves.
        std::function<void(std::string_view)> hook;
        bool echo = false;
        {
            std::lock_guard guard(m_lock);
            m_received.append(buffer, size_t(count));
            hook = m_hook;
            echo = m_echo;
            m_changed.notify_all();
        }
        if (echo)
            (void)write(std::string_view(buffer, size_t(count)));
        if (hook)
            hook(std::string_view(buffer, size_t(count)));
    }
}

} // namespace simpeers
