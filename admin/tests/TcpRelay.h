// A relay on the loopback address that passes each connection made to it on to a port behind it, byte for byte,
// until the test cuts them: the far end then sees its connection end as if the server behind had closed it, while
// every other connection to that server goes on. The relay runs on a thread of its own, so a caller that blocks the
// main thread on a reply still gets it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace arkadmin::testing {

class TcpRelay
{
public:
    explicit TcpRelay(uint16_t upstreamPort) : m_upstreamPort(upstreamPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 8) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        socklen_t length = sizeof address;
        if (::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    ~TcpRelay()
    {
        m_stopping = true;
        wake();
        if (m_thread.joinable())
            m_thread.join();
        for (const auto& [client, server] : m_pairs) {
            ::close(client);
            ::close(server);
        }
        for (int fd : {m_listener, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }

    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    //! The port to connect to; 0 when the relay could not be set up.
    uint16_t port() const { return m_port; }

    //! How many connections the relay has taken so far.
    size_t accepted() const { return m_accepted; }

    //! Ends every connection relayed now, on both sides; the relay goes on taking new ones.
    void cut()
    {
        m_cutRequested = true;
        wake();
    }

private:
    static sockaddr_in loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void wake()
    {
        if (m_wake[1] < 0)
            return;
        const char byte = 0;
        while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }

    void run()
    {
        while (!m_stopping) {
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            for (const auto& [client, server] : m_pairs) {
                watched.push_back({client, POLLIN, 0});
                watched.push_back({server, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (watched[1].revents) {
                char drained[16];
                (void)::read(m_wake[0], drained, sizeof drained);
            }
            if (m_cutRequested.exchange(false)) {
                closeAll();
                continue;
            }
            passOn(watched); // before a new pair joins the ones watched
            if (watched[0].revents & POLLIN)
                acceptOne();
        }
    }

    void acceptOne()
    {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(m_upstreamPort);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        m_pairs.emplace_back(client, server);
        ++m_accepted;
    }

    //! Copies what each readable side holds to its peer; a side that ended or failed ends its pair.
    void passOn(const std::vector<pollfd>& watched)
    {
        std::vector<std::pair<int, int>> kept;
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            const auto [client, server] = m_pairs[i];
            const bool alive = copyWhenReady(watched[2 + 2 * i], server) && copyWhenReady(watched[3 + 2 * i], client);
            if (alive) {
                kept.emplace_back(client, server);
            } else {
                ::close(client);
                ::close(server);
            }
        }
        m_pairs = std::move(kept);
    }

    static bool copyWhenReady(const pollfd& from, int to)
    {
        if (!from.revents)
            return true;
        char buffer[16384];
        const ssize_t got = ::read(from.fd, buffer, sizeof buffer);
        if (got <= 0)
            return got < 0 && errno == EINTR;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            sent += wrote;
        }
        return true;
    }

    void closeAll()
    {
        for (const auto& [client, server] : m_pairs) {
            ::shutdown(client, SHUT_RDWR);
            ::shutdown(server, SHUT_RDWR);
            ::close(client);
            ::close(server);
        }
        m_pairs.clear();
    }

    uint16_t m_upstreamPort;
    uint16_t m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_cutRequested = false;
    std::atomic<size_t> m_accepted = 0;
    std::vector<std::pair<int, int>> m_pairs; // client side, server side; the relay's thread alone touches them
};

} // namespace arkadmin::testing
