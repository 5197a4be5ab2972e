// A listener on the loopback address that serves one client connection at a time, on a thread of its own: each
// accepted connection is handed to the serve function, and the next waits in the backlog until it returns. The
// simulated outside systems that speak to one client at a time build on it.
//
// Threading: start() and stop() from the owning thread; every other member from any thread. The serve function runs
// on the listener's thread; withClient runs its function under the client lock, so that the connection is not
// closed meanwhile (stop() and closeClient() only shut it down).
#pragma once

#include "platform/Result.h"
#include "platform/Socket.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace simserve {

class OneClientListener
{
public:
    using Serve = std::function<void(int fd)>;
    //! Called with no lock held when a client comes and when it has gone.
    using Event = std::function<void()>;

    OneClientListener(Serve serve, Event connected, Event ended);
    ~OneClientListener();
    OneClientListener(const OneClientListener&) = delete;
    OneClientListener& operator=(const OneClientListener&) = delete;

    platform::Result<void> start(uint16_t port, const std::string& bindAddress = "127.0.0.1");
    //! Closes the listener and the client's connection and waits for the thread. Safe to call twice.
    void stop();
    uint16_t port() const { return m_port; }

    //! Ends the connection being served (its serve function sees the peer gone); the next client is accepted.
    void closeClient();
    //! Runs fn with the client's descriptor, or with -1 when no client is being served.
    bool withClient(const std::function<bool(int fd)>& fn);
    bool clientUp() const;
    size_t connections() const;

private:
    void acceptLoop();

    const Serve m_serve;
    const Event m_connected;
    const Event m_ended;
    platform::Socket m_listener;
    uint16_t m_port = 0;
    std::thread m_thread;
    bool m_started = false;

    mutable std::mutex m_clientLock; // guards the three below; held while withClient's function runs
    bool m_stopping = false;
    int m_clientFd = -1;
    size_t m_connections = 0;
};

} // namespace simserve
