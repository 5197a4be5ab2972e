/*
 * Runs an accept loop on one thread and publishes the descriptor of the client being served under
 * m_clientLock. Other threads reach the client through that lock and at most shut the connection
 * down, which wakes a blocked read; the loop alone closes it, once the serve function has
 * returned.
 */
#include "sim/serving/OneClientListener.h"

#include <sys/socket.h>

namespace simserve {

OneClientListener::OneClientListener(Serve serve, Event connected, Event ended)
    : m_serve(std::move(serve)), m_connected(std::move(connected)), m_ended(std::move(ended))
{
}

OneClientListener::~OneClientListener()
{
    stop();
}

platform::Result<void> OneClientListener::start(uint16_t port, const std::string& bindAddress)
{
    if (m_started)
        return platform::Error{0, "the listener was started before"};
    auto listener = platform::listenTcp(port, 8, bindAddress);
    if (!listener)
        return listener.error();
    auto bound = platform::localPort(listener.value());
    if (!bound)
        return bound.error();
    // Members are set after both fallible steps, so a failed start leaves the object unstarted.
    // The thread comes last because it uses m_listener.
    m_listener = std::move(listener.value());
    m_port = bound.value();
    m_started = true;
    m_thread = std::thread([this] { acceptLoop(); });
    return {};
}

void OneClientListener::stop()
{
    if (!m_started)
        return;
    {
        // Under one lock, the loop either sees m_stopping before it publishes a client or has
        // published a descriptor that is shut down here.
        std::lock_guard guard(m_clientLock);
        m_stopping = true;
        if (m_clientFd >= 0)
            ::shutdown(m_clientFd, SHUT_RDWR);
    }
    ::shutdown(m_listener.fd(), SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    // Closed after the join, so the loop cannot accept on a closed descriptor.
    m_listener.close();
    m_started = false;
}

void OneClientListener::acceptLoop()
{
    for (;;) {
        auto accepted = platform::acceptConnection(m_listener);
        {
            std::lock_guard guard(m_clientLock);
            if (m_stopping)
                return;
            if (!accepted)
                continue;
            m_clientFd = accepted.value().fd();
            ++m_connections;
        }
        if (m_connected)
            m_connected();
        platform::Socket client = std::move(accepted.value());
        m_serve(client.fd());
        {
            std::lock_guard guard(m_clientLock);
            // Cleared and closed in one locked step; otherwise a shutdown could hit a reused
            // descriptor number.
            m_clientFd = -1;
            client.close();
        }
        if (m_ended)
            m_ended();
    }
}

void OneClientListener::closeClient()
{
    std::lock_guard guard(m_clientLock);
    if (m_clientFd >= 0)
        ::shutdown(m_clientFd, SHUT_RDWR);
}

bool OneClientListener::withClient(const std::function<bool(int fd)>& fn)
{
    std::lock_guard guard(m_clientLock);
    // The mutex is not recursive: fn must not call another member that locks it.
    return fn(m_clientFd);
}

bool OneClientListener::clientUp() const
{
    std::lock_guard guard(m_clientLock);
    return m_clientFd >= 0;
}

size_t OneClientListener::connections() const
{
    std::lock_guard guard(m_clientLock);
    return m_connections;
}

} // namespace simserve
