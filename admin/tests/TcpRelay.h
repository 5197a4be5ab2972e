// A relay on the loopback address that passes each connection made to it on to a port behind it, byte for byte,
// until the test cuts them: the far end then sees its connection end as if the server behind had closed it, while
// every other connection to that server goes on. The relay runs on a thread of its own, so a caller that blocks the
// main thread on a reply still gets it.
#pragma once

#include "platform/Socket.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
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
        auto listener = platform::listenTcp(0, 8, "127.0.0.1");
        if (!listener || ::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        auto port = platform::localPort(*listener);
        if (!port)
            return;
        m_listener = std::move(*listener);
        m_port = *port;
        m_thread = std::thread([this] { run(); });
    }

    ~TcpRelay()
    {
        m_stopping = true;
        wake();
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_wake)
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
    struct Pair
    {
        platform::Socket client;
        platform::Socket server;
    };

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
            std::vector<pollfd> watched{{m_listener.fd(), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            for (const Pair& pair : m_pairs) {
                watched.push_back({pair.client.fd(), POLLIN, 0});
                watched.push_back({pair.server.fd(), POLLIN, 0});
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
                cutAll();
                continue;
            }
            passOn(watched); // before a new pair joins the ones watched
            if (watched[0].revents & POLLIN)
                acceptOne();
        }
    }

    void acceptOne()
    {
        auto client = platform::acceptConnection(m_listener);
        if (!client)
            return;
        auto server = platform::connectTcp("127.0.0.1", m_upstreamPort);
        if (!server)
            return;
        m_pairs.push_back({std::move(*client), std::move(*server)});
        ++m_accepted;
    }

    //! Copies what each readable side holds to its peer; a side that ended or failed ends its pair.
    void passOn(const std::vector<pollfd>& watched)
    {
        std::vector<Pair> kept;
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            Pair& pair = m_pairs[i];
            if (copyWhenReady(watched[2 + 2 * i], pair.server) && copyWhenReady(watched[3 + 2 * i], pair.client))
                kept.push_back(std::move(pair));
        }
        m_pairs = std::move(kept);
    }

    static bool copyWhenReady(const pollfd& from, const platform::Socket& to)
    {
        if (!from.revents)
            return true;
        std::array<std::byte, 16384> buffer;
        auto got = platform::receiveSome(from.fd, buffer);
        return got && *got > 0 && platform::sendAll(to.fd(), std::span(buffer).first(*got));
    }

    void cutAll()
    {
        for (const Pair& pair : m_pairs) {
            ::shutdown(pair.client.fd(), SHUT_RDWR);
            ::shutdown(pair.server.fd(), SHUT_RDWR);
        }
        m_pairs.clear();
    }

    uint16_t m_upstreamPort;
    uint16_t m_port = 0;
    platform::Socket m_listener;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_cutRequested = false;
    std::atomic<size_t> m_accepted = 0;
    std::vector<Pair> m_pairs; // the relay's thread alone touches them
};

} // namespace arkadmin::testing
