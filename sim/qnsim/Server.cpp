/*
 * Accepts client connections for the simulator and runs a Session on a thread of its own for each.
 * start loads the store, binds the port, hooks the store into the engine when there is one, and
 * launches the accept thread, which listens later if the site asks for a delay. Each Connection in
 * m_connections holds a descriptor and a thread; m_connectionsLock guards the descriptor and the
 * done flag between the session threads, the accept thread and stop. stop undoes this in a fixed
 * order: accept thread, sessions, then the engine's hooks.
 */
#include "sim/qnsim/Server.h"

#include "sim/engine/CommandSession.h"
#include "sim/qnsim/Session.h"
#include "sim/qnsim/StoreFileList.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qnsim {

namespace {

//! Group names compare without regard to case, as the storage manager's do.
bool sameName(std::string_view a, std::string_view b)
{
    // The sizes must be compared first, since this form of std::equal reads as many characters
    // from b as a has. The casts keep toupper from getting a negative value, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

constexpr int Backlog = SOMAXCONN; // a burst of clients connecting at once is not dropped by the kernel

// A bound socket that does not listen yet: a connection to its port is refused until listen() is called.
platform::Result<platform::Socket> bindTcp(const std::string& address, uint16_t port)
{
    auto resolved = platform::resolveIPv4(address);
    if (!resolved)
        return resolved.error();
    platform::Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return platform::Error::fromErrno(errno, "socket");
    const int on = 1;
    // Lets a restarted simulator bind its port again while old connections linger in TIME_WAIT.
    if (::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
        return platform::Error::fromErrno(errno, "setsockopt SO_REUSEADDR");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = *resolved;
    local.sin_port = htons(port);
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0)
        return platform::Error::fromErrno(errno, "bind " + address + ":" + std::to_string(port));
    return socket;
}

} // namespace

Server::Server(Site site, ServerOptions options)
    : m_site(std::move(site)), m_options(std::move(options)), m_store(m_site.settings.storeFolder),
      m_context(std::make_unique<SessionContext>(
          SessionContext{m_site, m_options.engine, m_engineLock, m_log, m_stop, m_store, m_options.bindAddress}))
{
}

Server::~Server()
{
    stop();
}

platform::Result<void> Server::start()
{
    // The stop signal stays raised after stop, so a stopped server cannot be started again.
    if (m_started || m_stop.raised())
        return platform::Error{EALREADY, "a server starts once"};
    HG_TRY(m_store.load());
    HG_TRY(m_store.replaceFiles(m_site.files));
    auto socket = bindTcp(m_options.bindAddress, m_options.port);
    if (!socket)
        return socket.error();
    // Asks the socket for its port, because with port 0 the kernel picks a free one at bind.
    auto port = platform::localPort(*socket);
    if (!port)
        return port.error();
    m_listener = std::move(*socket);
    m_port = *port;
    // Without a delay, listening begins before start returns, so a client may connect straight
    // away. Otherwise acceptLoop makes the listen call.
    if (m_site.settings.listenDelay.count() == 0) {
        if (::listen(m_listener.fd(), Backlog) < 0)
            return platform::Error::fromErrno(errno, "listen");
        m_listening.set();
    }
    m_started = true;
    if (m_options.engine != nullptr)
        m_options.engine->setListedFiles([this] { return storeFileList(m_store, m_site.settings.checkCode); });
    if (m_options.engine != nullptr)
        m_options.engine->setListedFileDeleter([this](const std::string& name, const std::string& group, int version) {
            const FileSnapshot file = m_store.find(name, version);
            // An empty group matches a file of any group.
            if (!file || (!group.empty() && !sameName(file->attributes.group, group)))
                return false;
            // Removes the version that the lookup found, not the number passed in.
            const auto removed = m_store.remove(name, file->version);
            return removed.ok() && removed.value();
        });
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return {};
}

void Server::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_stop.raise();
    // Joined before the connections are visited; a client accepted after the shutdown loop would
    // otherwise be missed, and its thread could block the joins below.
    m_acceptThread.join();
    m_listener.close();
    {
        // Wakes a session blocked in a write to a client that does not read; reads already see the stop signal.
        std::lock_guard lock(m_connectionsLock);
        for (Connection& connection : m_connections)
            if (connection.fd >= 0)
                ::shutdown(connection.fd, SHUT_RDWR);
    }
    // The accept thread has ended, so nothing adds to the list any more.
    for (Connection& connection : m_connections)
        connection.thread.join();
    m_connections.clear();
    // The engine outlives the server: it must not reach this store any more.
    if (m_options.engine != nullptr)
        m_options.engine->setListedFiles({});
    if (m_options.engine != nullptr)
        m_options.engine->setListedFileDeleter({});
}

void Server::acceptLoop()
{
    if (!m_listening.isSet()) {
        // A stop during the delay ends the wait, and the port never starts to listen.
        if (!m_stop.sleepFor(m_site.settings.listenDelay))
            return;
        if (::listen(m_listener.fd(), Backlog) < 0) {
            m_log.note(0, "listen failed: " + platform::Error::fromErrno(errno, "listen").text);
            return;
        }
        m_listening.set();
    }
    for (;;) {
        // Polling the stop signal's descriptor beside the listener lets the wait have no time-out.
        // The stop entry is looked at first, so a raised stop wins over a waiting client.
        pollfd entries[2] = {{m_listener.fd(), POLLIN, 0}, {m_stop.fd(), POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            m_log.note(0, "poll failed: " + platform::Error::fromErrno(errno, "poll").text);
            return;
        }
        if (entries[1].revents != 0)
            return;
        auto accepted = platform::acceptConnection(m_listener);
        if (!accepted) {
            m_log.note(0, "accept failed: " + accepted.error().text);
            continue;
        }
        platform::setNoDelay(*accepted, true);
        std::string peer = platform::peerAddress(*accepted);
        // Takes m_connectionsLock itself, so it must run before the lock below. A finished
        // session's thread is therefore joined at the next accept, or in stop.
        reapFinished();
        std::lock_guard lock(m_connectionsLock);
        // The session thread keeps this reference; list elements stay in place when others are
        // added or removed.
        Connection& connection = m_connections.emplace_back();
        connection.fd = accepted->release();
        connection.thread = std::thread(
            [this, &connection, fd = connection.fd, peer = std::move(peer)] { serve(connection, fd, peer); });
    }
}

void Server::serve(Connection& connection, int fd, std::string peer)
{
    const int id = m_log.openSession(peer);
    std::string reason;
    // An exception leaving a thread's function would end the whole process, so it becomes the
    // closing reason instead.
    try {
        Session session(id, fd, *m_context);
        reason = session.run();
    } catch (const std::exception& failure) {
        reason = std::string("session failed: ") + failure.what();
    }
    {
        // Closing and marking are one step under the lock, so stop cannot shut down a number the
        // kernel has already given out again.
        std::lock_guard lock(m_connectionsLock);
        ::close(connection.fd);
        connection.fd = -1;
        connection.done = true;
    }
    // Logged after the close, so a test that waits for closed sessions finds the socket already
    // gone.
    m_log.closeSession(id, reason);
}

void Server::reapFinished()
{
    std::list<Connection> finished;
    {
        std::lock_guard lock(m_connectionsLock);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // Taken before the splice, which moves the node into the other list; stepping on from
            // it afterwards would walk the wrong list.
            const auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), m_connections, it);
            it = next;
        }
    }
    // Joined outside the lock, so other sessions can finish while a thread writes its last log
    // line. Splicing moved the nodes without copying, so the thread's reference stayed valid.
    for (Connection& connection : finished)
        connection.thread.join();
}

} // namespace qnsim
