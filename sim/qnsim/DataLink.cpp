/*
 * Carries the blocks of one transfer over a non-blocking socket. listen() opens the port and
 * accept() turns the client's connection into a link; blocks then pass through readBlock() and
 * writeBlock(), and the link ends with finishSending() and awaitClose(), or abruptly with reset().
 * Reads and writes try the socket first and call wait() only when it would block, so that is where
 * a stop or cancel is noticed. Received bytes collect in one buffer, from which readBlock() hands
 * out views.
 */
#include "sim/qnsim/DataLink.h"

#include "sim/qnsim/StopSignal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace qnsim {

namespace {

// Room for several of the largest blocks, so that one receive takes several frames on a fast link.
constexpr size_t InputCapacity = 4 * (2 + 65535);

platform::Error stopped()
{
    return platform::Error{DataLink::Stopped, "stopped"};
}

} // namespace

platform::Result<platform::Socket> DataLink::listen(const std::string& address)
{
    auto resolved = platform::resolveIPv4(address);
    if (!resolved)
        return resolved.error();
    platform::Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return platform::Error::fromErrno(errno, "socket");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = *resolved;
    // Port 0 lets the system pick a free port, which the caller has to ask the returned socket
    // for.
    local.sin_port = 0;
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0)
        return platform::Error::fromErrno(errno, "bind " + address);
    if (::listen(socket.fd(), SOMAXCONN) < 0)
        return platform::Error::fromErrno(errno, "listen");
    return socket;
}

platform::Result<DataLink> DataLink::accept(const platform::Socket& listener, const StopSignal& stop,
                                            const StopSignal& cancel, std::chrono::milliseconds timeout)
{
    for (;;) {
        pollfd entries[3] = {{listener.fd(), POLLIN, 0}, {stop.fd(), POLLIN, 0}, {cancel.fd(), POLLIN, 0}};
        const int ready = ::poll(entries, 3, int(timeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return platform::Error::fromErrno(errno, "poll");
        if (ready == 0)
            return platform::Error{TimedOut, "the client did not connect its data link"};
        // Tested before accepting, so a client that is already queued is not taken once a stop or
        // cancel is raised.
        if (entries[1].revents != 0 || entries[2].revents != 0)
            return stopped();
        auto accepted = platform::acceptConnection(listener);
        if (!accepted)
            return accepted.error();
        platform::setNoDelay(*accepted, true);
        const int flags = ::fcntl(accepted->fd(), F_GETFL);
        if (flags < 0 || ::fcntl(accepted->fd(), F_SETFL, flags | O_NONBLOCK) < 0)
            return platform::Error::fromErrno(errno, "fcntl O_NONBLOCK");
        return DataLink(std::move(*accepted), stop, cancel);
    }
}

// Keeps only the addresses of the signals, so both must outlive the link.
DataLink::DataLink(platform::Socket socket, const StopSignal& stop, const StopSignal& cancel)
    : m_socket(std::move(socket)), m_stop(&stop), m_cancel(&cancel)
{
}

// A timeout of -1 waits without limit. Success does not promise data: the caller must repeat its
// call and may find an error or the end of the stream.
platform::Result<void> DataLink::wait(short events, int timeoutMs)
{
    for (;;) {
        pollfd entries[3] = {{m_socket.fd(), events, 0}, {m_stop->fd(), POLLIN, 0}, {m_cancel->fd(), POLLIN, 0}};
        const int ready = ::poll(entries, 3, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return platform::Error::fromErrno(errno, "poll");
        if (ready == 0)
            return platform::Error{TimedOut, "timed out"};
        if (entries[1].revents != 0 || entries[2].revents != 0)
            return stopped();
        return {}; // readable, writable, or an error the next call reports
    }
}

// Makes at least the wanted bytes available from m_inputStart on. The largest request, 2 + 65535
// bytes, is a quarter of the buffer, so it fits once the rest has been moved to the front.
platform::Result<void> DataLink::fill(size_t wanted)
{
    // Allocated on the first read, so a link that only sends does without the buffer.
    if (m_input.empty())
        m_input.resize(InputCapacity);
    if (m_inputEnd - m_inputStart >= wanted)
        return {};
    // With 262148 bytes of capacity and m_inputStart at 262000, 148 bytes remain: a 2-byte header
    // still fits, but a 1002-byte frame first has its received part moved to the front. The move
    // overwrites bytes that earlier views point to.
    if (InputCapacity - m_inputStart < wanted) {
        std::memmove(m_input.data(), m_input.data() + m_inputStart, m_inputEnd - m_inputStart);
        m_inputEnd -= m_inputStart;
        m_inputStart = 0;
    }
    while (m_inputEnd - m_inputStart < wanted) {
        // Asks for all the free room rather than just the wanted bytes, so the following blocks
        // may already be in the buffer and need no call.
        const ssize_t received =
            ::recv(m_socket.fd(), m_input.data() + m_inputEnd, InputCapacity - m_inputEnd, MSG_DONTWAIT);
        if (received > 0) {
            m_inputEnd += size_t(received);
            continue;
        }
        if (received == 0)
            return platform::Error{Closed, "closed by the client"};
        if (errno == EINTR)
            continue;
        if (errno == ECONNRESET)
            return platform::Error{Closed, "reset by the client"};
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return platform::Error::fromErrno(errno, "recv");
        HG_TRY(wait(POLLIN));
    }
    return {};
}

platform::Result<std::string_view> DataLink::readBlock()
{
    HG_TRY(fill(2));
    const size_t length = (size_t(uint8_t(m_input[m_inputStart])) << 8) | uint8_t(m_input[m_inputStart + 1]);
    // This call may move the header to the front, so the view below is built from m_inputStart as
    // it stands afterwards. For 00 03 'a' 'b' 'c' the view covers three bytes and m_inputStart
    // moves on by five.
    HG_TRY(fill(2 + length));
    const std::string_view block(m_input.data() + m_inputStart + 2, length);
    m_inputStart += 2 + length;
    return block;
}

platform::Result<void> DataLink::writeBlock(std::string_view data)
{
    if (data.size() > 65535)
        return platform::Error{EMSGSIZE, "block of " + std::to_string(data.size()) + " bytes"};
    char header[2] = {char(data.size() >> 8), char(data.size() & 0xFF)};
    const size_t total = sizeof header + data.size();
    // sent counts header and data together, so a partial send resumes at the right byte. With 10
    // bytes of data the total is 12: after 1 byte, the second header byte and all the data remain;
    // after 5, the header is skipped and dataSent is 3.
    for (size_t sent = 0; sent < total;) {
        iovec parts[2];
        size_t count = 0;
        if (sent < sizeof header)
            parts[count++] = iovec{header + sent, sizeof header - sent};
        const size_t dataSent = sent > sizeof header ? sent - sizeof header : 0;
        if (dataSent < data.size())
            parts[count++] = iovec{const_cast<char*>(data.data() + dataSent), data.size() - dataSent};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL turns a write to a closed link into EPIPE, handled below, where SIGPIPE
        // would by default end the process.
        const ssize_t written = ::sendmsg(m_socket.fd(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written > 0) {
            sent += size_t(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            HG_TRY(wait(POLLOUT));
            continue;
        }
        if (written < 0 && (errno == EPIPE || errno == ECONNRESET))
            return platform::Error{Closed, "closed by the client"};
        return platform::Error::fromErrno(errno, "send");
    }
    return {};
}

// Closes the sending direction only; receiving stays open, which awaitClose() needs to see the
// client's end.
void DataLink::finishSending()
{
    ::shutdown(m_socket.fd(), SHUT_WR);
}

platform::Result<void> DataLink::awaitClose(std::chrono::milliseconds timeout)
{
    // fill() may have read past the last block; such bytes are already out of the socket and the
    // recv below would miss them.
    if (m_inputEnd > m_inputStart)
        return platform::Error{Unexpected, "data after the end of the transfer"};
    // Fixed once, so repeated waits share one timeout instead of each starting it anew.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        char byte = 0;
        const ssize_t received = ::recv(m_socket.fd(), &byte, 1, MSG_DONTWAIT);
        if (received == 0 || (received < 0 && errno == ECONNRESET))
            return {};
        if (received > 0)
            return platform::Error{Unexpected, "data after the end of the transfer"};
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return platform::Error::fromErrno(errno, "recv");
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Also keeps a negative number from reaching wait(), where poll would take it as no limit.
        // Less than a millisecond left rounds down to 0 and counts as timed out.
        if (left.count() <= 0)
            return platform::Error{TimedOut, "the client did not close its data link"};
        HG_TRY(wait(POLLIN, int(left.count())));
    }
}

void DataLink::reset()
{
    // Lingering switched on with a time of 0 makes the close drop unsent data and send a reset; it
    // has to be set before the socket is closed.
    const linger abort{1, 0};
    ::setsockopt(m_socket.fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    m_socket.close();
}

} // namespace qnsim
