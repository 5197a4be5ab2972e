/*
 * Opens, accepts and uses IPv4 TCP connections, with errno as the usual error code. Connecting and
 * listening share one path: resolve the host, create a socket, then connect, or bind and listen; a
 * Socket object owns the descriptor from its creation, so an early error return also closes it.
 * The functions that move bytes take a bare descriptor and leave its ownership with the caller.
 * Waits for readiness go through pollOne, which keeps one deadline across interrupting signals.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

// Closes the descriptor held so far and takes over the other's, leaving -1 there so that only one
// object closes it.
Socket& Socket::operator=(Socket&& other) noexcept
{
    // Without this test a self-move would close the descriptor and leave the socket empty.
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

// Gives up ownership: the destructor then finds -1 and does nothing, so the caller must close the
// returned descriptor. An empty socket returns -1.
int Socket::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Socket::close()
{
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (m_fd >= 0)
        ::close(m_fd);
    // A second close() then does nothing; closing the old number again could hit a descriptor
    // opened since by another thread.
    m_fd = -1;
}

namespace {

// The address is already in network order, as resolveIPv4 returns it, and is stored unchanged; the
// port comes in host order and is converted here.
sockaddr_in ipv4Address(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}

Result<Socket> newTcpSocket()
{
    // Close-on-exec is set in the same call, so a fork and exec in another thread cannot inherit
    // the descriptor in between.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Error::fromErrno(errno, "socket");
    return Socket(fd);
}

// Poll for one event, retrying EINTR with what is left of the time-out.
Result<short> pollOne(int fd, short events, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // Not read when timeoutMs is negative: the loop then passes the same value to poll again,
    // which waits without limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        // The events returned may be POLLERR or POLLHUP, which poll reports unasked, so a non-zero
        // result does not mean that the operation will succeed.
        if (ready > 0)
            return entry.revents;
        if (ready == 0)
            return short(0);
        if (errno != EINTR)
            return Error::fromErrno(errno, "poll");
        // With 500 ms asked and a signal after 200.4 ms, 299.6 ms are left and the next poll gets
        // 299. Once the deadline has passed it gets 0, a last look without waiting.
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            timeoutMs = left.count() > 0 ? int(left.count()) : 0;
        }
    }
}

// A connect interrupted by a signal goes on in the background; wait for it and take its outcome.
Result<void> finishInterruptedConnect(int fd)
{
    // A second connect would not give the outcome of the first. The descriptor becomes writable
    // when the attempt ends, whether it succeeded or failed.
    auto ready = pollOne(fd, POLLOUT, -1);
    if (!ready)
        return ready.error();
    // SO_ERROR tells the two apart: 0 means connected, anything else is the errno of the failed
    // attempt, delivered in err and not in errno.
    int err = 0;
    socklen_t length = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) < 0)
        return Error::fromErrno(errno, "connect");
    if (err != 0)
        return Error::fromErrno(err, "connect");
    return {};
}

} // namespace

Result<uint32_t> resolveIPv4(const std::string& host)
{
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return uint32_t(address.s_addr);

    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // getaddrinfo returns codes of its own, not errno values, so every failed lookup gets the one
    // code EHOSTUNREACH and the cause goes into the text.
    if (status != 0 || found == nullptr)
        return Error{EHOSTUNREACH, "resolve " + host + ": " + ::gai_strerror(status)};
    // Only the first address found is used, and it is copied out before the list is freed.
    const uint32_t result = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return result;
}

Result<Socket> connectTcp(const std::string& host, uint16_t port)
{
    auto address = resolveIPv4(host);
    if (!address)
        return address.error();
    auto socket = newTcpSocket();
    if (!socket)
        return socket;
    const sockaddr_in peer = ipv4Address(*address, port);
    if (::connect(socket->fd(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0) {
        if (errno != EINTR)
            return Error::fromErrno(errno, "connect " + host + ":" + std::to_string(port));
        HG_TRY(finishInterruptedConnect(socket->fd()));
    }
    return socket;
}

Result<Socket> listenTcp(uint16_t port, int backlog, const std::string& bindAddress)
{
    // Used when bindAddress is empty; otherwise the resolved address replaces it and the socket
    // listens on that one alone.
    uint32_t address = htonl(INADDR_ANY);
    if (!bindAddress.empty()) {
        auto resolved = resolveIPv4(bindAddress);
        if (!resolved)
            return resolved.error();
        address = *resolved;
    }
    auto socket = newTcpSocket();
    if (!socket)
        return socket;
    const int on = 1;
    // Must come before bind, which it affects: a restarted server can then take its port while old
    // connections are still in TIME_WAIT.
    if (::setsockopt(socket->fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
        return Error::fromErrno(errno, "setsockopt SO_REUSEADDR");
    const sockaddr_in local = ipv4Address(address, port);
    if (::bind(socket->fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0)
        return Error::fromErrno(errno, "bind port " + std::to_string(port));
    if (::listen(socket->fd(), backlog) < 0)
        return Error::fromErrno(errno, "listen");
    return socket;
}

// After listenTcp with port 0, this gives the port the system picked.
Result<uint16_t> localPort(const Socket& socket)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&local), &length) < 0)
        return Error::fromErrno(errno, "getsockname");
    return uint16_t(ntohs(local.sin_port));
}

// Gives an empty string instead of an error when the socket is not connected or its peer is not
// IPv4.
std::string peerAddress(const Socket& socket)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(socket.fd(), reinterpret_cast<sockaddr*>(&peer), &length) < 0 || peer.sin_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text) == nullptr)
        return {};
    return text;
}

Result<Socket> acceptConnection(const Socket& listener)
{
    for (;;) {
        // The new descriptor does not inherit close-on-exec from the listener, so it is asked for
        // here.
        const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return Socket(fd);
        // A connection the peer reset while it waited in the backlog is not the listener's failure.
        if (errno != EINTR && errno != ECONNABORTED)
            return Error::fromErrno(errno, "accept");
    }
}

Result<void> sendAll(int fd, std::span<const std::byte> bytes)
{
    // send may take only a part: if it accepts 600 of 1000 bytes, the next round offers the last
    // 400. On failure the caller does not learn how many bytes went out, so it cannot resume the
    // stream at a known place.
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes = bytes.subspan(size_t(sent));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking descriptor: wait for room rather than give up half-way through a frame.
            auto ready = pollOne(fd, POLLOUT, -1);
            if (!ready)
                return ready.error();
            // Also reached after a hang-up or an error on the descriptor; the next send reports
            // it.
            continue;
        }
        return Error::fromErrno(errno, "send");
    }
    return {};
}

// Returns as soon as something has arrived, often less than the buffer holds. Pass a non-empty
// buffer, since an empty one can also give 0, which callers read as closed.
Result<size_t> receiveSome(int fd, std::span<std::byte> bytes)
{
    for (;;) {
        const ssize_t received = ::recv(fd, bytes.data(), bytes.size(), 0);
        if (received >= 0)
            return size_t(received);
        if (errno != EINTR)
            return Error::fromErrno(errno, "recv");
    }
}

// Loops until the buffer is full; an empty one succeeds without touching the descriptor. On
// failure the bytes already received stay in the buffer, but their number is not returned.
Result<void> receiveExact(int fd, std::span<std::byte> bytes)
{
    while (!bytes.empty()) {
        auto received = receiveSome(fd, bytes);
        if (!received)
            return received.error();
        // Code 0 sets the peer's orderly close apart from any errno, even when it comes in the
        // middle, say after 3 of 8 bytes.
        if (*received == 0)
            return Error{0, "closed"};
        bytes = bytes.subspan(*received);
    }
    return {};
}

Result<bool> waitReadable(int fd, int timeoutMs)
{
    // A time-out of 0 asks for the present state without waiting.
    auto ready = pollOne(fd, POLLIN, timeoutMs);
    if (!ready)
        return ready.error();
    // Hang-up and error count as readable: the next receive reports them.
    return *ready != 0;
}

void setNoDelay(const Socket& socket, bool on)
{
    const int value = on ? 1 : 0;
    ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

int winsockCode(int err)
{
    struct Mapping
    {
        int err;
        int winsock;
    };
    static constexpr Mapping mappings[] = {
        {EINTR, 10004},         {EBADF, 10009},        {EACCES, 10013},          {EFAULT, 10014},
        {EINVAL, 10022},        {EMFILE, 10024},       {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
        {EALREADY, 10037},      {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
        {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
        {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},     {ENETUNREACH, 10051},     {ENETRESET, 10052},
        {ECONNABORTED, 10053},  {ECONNRESET, 10054},   {ENOBUFS, 10055},         {EISCONN, 10056},
        {ENOTCONN, 10057},      {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},  {ELOOP, 10062},        {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065},
    };
    // ETIMEDOUT gives 10060, for example, while EPIPE is not in the table and comes back as it is.
    // EAGAIN needs no row because on Linux it equals EWOULDBLOCK.
    for (const Mapping& mapping : mappings)
        if (mapping.err == err)
            return mapping.winsock;
    return err;
}

} // namespace platform
