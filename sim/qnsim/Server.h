// The simulated storage manager: a listener on the loopback address and one thread per accepted connection, each
// running its own Session against the same Site (and command engine, when one is given). Everything it receives
// goes to its MessageLog.
//
// Typical use in a test:
//     qnsim::Server server(site);
//     ASSERT_TRUE(server.start());
//     ... connect to 127.0.0.1:server.port() ...
//     server.log().waitForMessages(3, 5s);
//     server.stop();   // also done by the destructor
//
// With settings.listenDelay the port is bound at start() (so port() is known at once) but connections are
// refused until the delay has passed.
//
// The file store is filled at start(): the versions kept in the site's store folder, then the site's files. Tests
// may read and change it through store() at any time. From start() to stop() the engine lists the store's files in
// its SHOW FILE.
//
// Threading: start() and stop() from one owning thread; port(), log(), store() and waitListening() from any
// thread. The site must not change after start().
#pragma once

#include "platform/Event.h"
#include "platform/Result.h"
#include "platform/Socket.h"
#include "sim/qnsim/FileStore.h"
#include "sim/qnsim/MessageLog.h"
#include "sim/qnsim/Site.h"
#include "sim/qnsim/StopSignal.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qnsim {

class CommandEngine;
struct SessionContext;

struct ServerOptions
{
    uint16_t port = 0; //!< 0: any free port
    std::string bindAddress = "127.0.0.1";
    CommandEngine* engine = nullptr; //!< not owned; must outlive the server; null: script table only
};

class Server
{
public:
    explicit Server(Site site, ServerOptions options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    //! Binds the port and starts accepting (at once, or after the site's listen delay). A server starts once.
    platform::Result<void> start();
    //! Closes the listener and every connection and waits for their threads. Safe to call twice.
    void stop();

    //! The bound port, after a successful start().
    uint16_t port() const { return m_port; }
    //! Waits until the listener accepts connections.
    bool waitListening(std::chrono::milliseconds timeout) { return m_listening.wait(timeout); }

    MessageLog& log() { return m_log; }
    FileStore& store() { return m_store; }
    const MessageLog& log() const { return m_log; }
    const Site& site() const { return m_site; }

private:
    struct Connection
    {
        std::thread thread;
        int fd = -1;       // open until its session ends; closed under m_connectionsLock
        bool done = false; // the thread has finished its session and may be joined
    };

    void acceptLoop();
    void serve(Connection& connection, int fd, std::string peer);
    void reapFinished();

    const Site m_site;
    const ServerOptions m_options;
    MessageLog m_log;
    FileStore m_store;
    StopSignal m_stop;
    std::mutex m_engineLock;
    std::unique_ptr<SessionContext> m_context;
    platform::Socket m_listener;
    uint16_t m_port = 0;
    platform::Event m_listening{platform::ResetMode::Manual};
    std::thread m_acceptThread;
    std::mutex m_connectionsLock;
    std::list<Connection> m_connections; // guarded by m_connectionsLock
    bool m_started = false;
};

} // namespace qnsim
