/*
 * Performs socket work so that a raised StopSignal ends the long waits early. Connecting and name
 * lookup both wait in waitForSocket, which polls the awaited descriptor together with the signal's
 * eventfd. For that, the connect makes its socket non-blocking for a time, and the lookup runs
 * getaddrinfo on a detached thread that reports through another eventfd. Receives and sends return
 * at once when nothing can move.
 */
#include "transport/SocketOps.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace transport {

using platform::Error;
using platform::Result;

platform::Result<std::unique_ptr<StopSignal>> StopSignal::create()
{
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return Error::fromErrno(errno, "eventfd");
    return std::unique_ptr<StopSignal>(new StopSignal(fd));
}

StopSignal::StopSignal(int fd) : m_fd(fd) {}

StopSignal::~StopSignal()
{
    ::close(m_fd);
}

// The flag is set before the descriptor is written, so a thread woken by poll already sees
// raised(). The exchange lets only the first call through. Nothing here reads the eventfd back, so
// it stays readable for later polls too.
void StopSignal::raise()
{
    if (m_raised.exchange(true, std::memory_order_acq_rel))
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
    m_event.set();
}

WaitResult waitForSocket(int fd, short events, const StopSignal& stop, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stop.raised())
            return {WaitOutcome::Stopped};
        pollfd entries[2] = {{fd, events, 0}, {stop.fd(), POLLIN, 0}};
        const int ready = ::poll(entries, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            // After an interruption only the time left is waited: a 1000 ms time-out interrupted
            // after 300 ms continues with at most 700. A deadline already passed gives 0, one last
            // check without waiting.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            timeoutMs = left.count() > 0 ? int(left.count()) : 0;
            continue;
        }
        if (ready < 0)
            return {WaitOutcome::Failed, 0, errno};
        // Stop wins over a ready socket, so a peer that keeps sending cannot delay the end of the
        // thread.
        if (entries[1].revents != 0 || stop.raised())
            return {WaitOutcome::Stopped};
        // poll counts an invalid descriptor as ready, so it has to be sorted out before the Ready
        // test.
        if ((entries[0].revents & POLLNVAL) != 0)
            return {WaitOutcome::Failed, entries[0].revents, EBADF};
        if (entries[0].revents != 0)
            return {WaitOutcome::Ready, entries[0].revents};
        return {WaitOutcome::TimedOut};
    }
}

platform::Result<platform::Socket> newTcpSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Error::fromErrno(errno, "socket");
    return platform::Socket(fd);
}

void setConnectionOptions(int fd, Linger linger)
{
    // Every frame goes out at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (linger == Linger::Off) {
        const ::linger off{0, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    }
}

// bytes must not be empty: recv would then return 0, which reads as the peer having closed.
platform::Result<size_t> receiveNow(int fd, std::span<std::byte> bytes)
{
    for (;;) {
        const ssize_t received = ::recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (received >= 0)
            return size_t(received);
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return Error{EAGAIN, "nothing to read"};
        return Error::fromErrno(errno, "recv");
    }
}

// Gathers both parts in one call, without a joining copy. The count runs across both: with 8 bytes
// in first and 100 in second, a result of 50 means all of first and 42 bytes of second were taken.
platform::Result<size_t> sendNow(int fd, std::span<const std::byte> first, std::span<const std::byte> second)
{
    iovec parts[2] = {{const_cast<std::byte*>(first.data()), first.size()},
                      {const_cast<std::byte*>(second.data()), second.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    for (;;) {
        // MSG_NOSIGNAL makes a send on a broken connection return EPIPE instead of raising
        // SIGPIPE, which by default ends the process.
        const ssize_t sent = ::sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0)
            return size_t(sent);
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return size_t(0);
        return Error::fromErrno(errno, "send");
    }
}

std::optional<uint32_t> parseDottedAddress(const std::string& text)
{
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return uint32_t(address.s_addr);
}

namespace {

// What a lookup thread and its requester share. Either side may go first; the last one frees it.
struct Lookup
{
    std::mutex lock;
    bool done = false;
    Result<uint32_t> result{Error{EHOSTUNREACH, "lookup not done"}};
    int readyFd = -1; // an eventfd written when done

    // Closing with the last reference keeps the descriptor number from being reused while an
    // abandoned helper may still write to it.
    ~Lookup()
    {
        if (readyFd >= 0)
            ::close(readyFd);
    }
};

void runLookup(const std::shared_ptr<Lookup>& lookup, const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    Result<uint32_t> result = Error{EHOSTUNREACH, "lookup " + name + ": " + ::gai_strerror(status)};
    if (status == 0 && found != nullptr)
        result = uint32_t(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    if (found != nullptr)
        ::freeaddrinfo(found);
    // Result and flag are in place before the requester can read them, since it takes the same
    // lock after waking.
    std::lock_guard guard(lookup->lock);
    lookup->result = std::move(result);
    lookup->done = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(lookup->readyFd, &one, sizeof one);
}

} // namespace

platform::Result<uint32_t> resolveHostName(const std::string& name, const StopSignal& stop)
{
    auto lookup = std::make_shared<Lookup>();
    lookup->readyFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (lookup->readyFd < 0)
        return Error::fromErrno(errno, "eventfd");
    try {
        // The thread gets its own copies of the pointer and the name, so it can outlast this call
        // after a stop.
        std::thread(runLookup, lookup, name).detach();
    } catch (const std::system_error& error) {
        return Error{error.code().value(), "lookup thread"};
    }
    for (;;) {
        const WaitResult wait = waitForSocket(lookup->readyFd, POLLIN, stop, 1000);
        switch (wait.outcome) {
        case WaitOutcome::TimedOut:
            // The 1000 ms slice puts no limit on the lookup; the loop just waits again.
            continue;
        case WaitOutcome::Stopped:
            return Error{ECANCELED, "lookup abandoned"};
        case WaitOutcome::Failed:
            return Error::fromErrno(wait.error, "lookup wait");
        case WaitOutcome::Ready: {
            std::lock_guard guard(lookup->lock);
            if (lookup->done)
                return lookup->result;
            continue;
        }
        }
    }
}

platform::Result<void> connectSocket(int fd, uint32_t address, uint16_t port, const StopSignal& stop)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = address;
    peer.sin_port = htons(port);

    // Non-blocking while connecting, so that a stop request need not wait out the system's connect time-out.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return Error::fromErrno(errno, "fcntl");
    Result<void> outcome;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0) {
        // EINTR is handled like EINPROGRESS because the interrupted connect carries on in the
        // background.
        if (errno != EINPROGRESS && errno != EINTR) {
            outcome = Error::fromErrno(errno, "connect");
        } else {
            for (;;) {
                const WaitResult wait = waitForSocket(fd, POLLOUT, stop, 1000);
                if (wait.outcome == WaitOutcome::TimedOut)
                    continue;
                if (wait.outcome == WaitOutcome::Stopped) {
                    outcome = Error{ECANCELED, "connect abandoned"};
                } else if (wait.outcome == WaitOutcome::Failed) {
                    outcome = Error::fromErrno(wait.error, "connect wait");
                } else {
                    // A ready socket means only that the attempt is over; SO_ERROR tells how, for
                    // example 0 or ECONNREFUSED.
                    int err = 0;
                    socklen_t length = sizeof err;
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) < 0)
                        err = errno;
                    if (err != 0)
                        outcome = Error::fromErrno(err, "connect");
                }
                break;
            }
        }
    }
    // The old flags are restored after a failed connect too. An error here is reported only if the
    // connect succeeded, so the first cause is kept.
    if (::fcntl(fd, F_SETFL, flags) < 0 && outcome.ok())
        return Error::fromErrno(errno, "fcntl");
    return outcome;
}

} // namespace transport
