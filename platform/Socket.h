// Thin wrappers over BSD sockets: one call each, EINTR retried, errno kept as the error code, SIGPIPE never
// raised (MSG_NOSIGNAL). Descriptors are close-on-exec and owned by a move-only Socket.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/socket.h>

namespace platform {

class Socket
{
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : m_fd(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void close();

private:
    int m_fd = -1;
};

//! Resolves host (a name or dotted address) to an IPv4 address in network order.
Result<uint32_t> resolveIPv4(const std::string& host);

//! A blocking TCP connection to host:port. Error code: errno (ECONNREFUSED, ETIMEDOUT, ...), or EHOSTUNREACH
//! when the name does not resolve.
Result<Socket> connectTcp(const std::string& host, uint16_t port);
//! A listening TCP socket on all IPv4 addresses (port 0 picks a free port), SO_REUSEADDR set.
Result<Socket> listenTcp(uint16_t port, int backlog = SOMAXCONN, const std::string& bindAddress = {});
//! The local port a socket is bound to.
Result<uint16_t> localPort(const Socket& socket);
//! The dotted address of the peer.
std::string peerAddress(const Socket& socket);
//! Waits for and takes one connection.
Result<Socket> acceptConnection(const Socket& listener);

//! Sends every byte or fails (errno; EPIPE when the peer is gone). On a non-blocking descriptor it waits for room.
Result<void> sendAll(int fd, std::span<const std::byte> bytes);
//! Receives up to bytes.size() bytes; 0 means the peer closed.
Result<size_t> receiveSome(int fd, std::span<std::byte> bytes);
//! Receives exactly bytes.size() bytes; error code 0 with text "closed" when the peer closed first.
Result<void> receiveExact(int fd, std::span<std::byte> bytes);
//! Waits until the descriptor is readable; false on time-out. timeoutMs < 0 waits for ever.
Result<bool> waitReadable(int fd, int timeoutMs);

//! Sets TCP_NODELAY.
void setNoDelay(const Socket& socket, bool on);

//! The Winsock code for an errno value, for the places where callers report Winsock numbers
//! (ECONNREFUSED 10061, ENOBUFS 10055, EPROTONOSUPPORT 10043, ENETUNREACH 10051, ...); other values unchanged.
int winsockCode(int err);

} // namespace platform
