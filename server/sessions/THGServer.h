// THGServer: the console server's main thread, one per process. It reads the configuration at start-up, starts
// one storage-manager thread per defined storage manager, listens for console clients, receives every transport
// notification of the listener and of each accepted connection as a thread message, makes one client session per
// connection and routes each received record to the session of its NetId, gives every storage-manager thread its
// one-minute tick, and begins and ends the shutdown.
//
// It has no window: its input is its three events and the thread messages the transport posts to it.
//
// The object is created held (its thread does not run); resume() starts the thread, which runs the main loop and
// then the end of the server: the listener is ended, every worker is told to stop and joined (within a bound),
// the shared lists are emptied, the logger writes out and ends, and the service stop event is set. The object
// itself is destroyed by its owner after that (the destructor joins the thread).
//
// Threading: the main loop and every handler run on the server's own thread. StartEvent and StopEvent may be set
// from any thread; FindClientThread and EndNetOps may be called from any thread.
#pragma once

#include "platform/Event.h"
#include "platform/ThreadMessages.h"
#include "server/core/ServerConfig.h"
#include "transport/Qvrnetmt.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace hgserver {

struct ServerContext;
class TClientThread;
class TLogThread;
class AdminLogSink;
class ServerLog;
struct TSPParms;

// Thread messages of the main server thread.
inline constexpr uint32_t WM_NETSTATUS = 1427;
inline constexpr uint32_t WM_NETRECEIVE = 1428;
inline constexpr uint32_t WM_LABELJOBDONE = 1433;

//! The notice every client gets when the server shuts down.
inline constexpr std::string_view ShutdownNoticeText =
    "The Helmgate Server is shutting down NOW.  Please exit Helmgate.";

class THGServer
{
public:
    struct Options
    {
        ServerStartup startup;
        //! Create and install the server's logger thread; false keeps the logger that is installed (tests).
        bool ownLogger = true;
        //! Set when the server has ended completely; may be null.
        std::shared_ptr<platform::Event> serviceStopEvent;
    };

    //! The constructor's work: the lists, the logger and its first lines, the chat entry, the events. The thread
    //! is not started.
    THGServer(std::shared_ptr<ServerContext> context, Options options);
    //! Joins the server's thread (it must have been resumed and have ended, or never resumed).
    ~THGServer();
    THGServer(const THGServer&) = delete;
    THGServer& operator=(const THGServer&) = delete;

    //! Starts the server's thread.
    void resume();
    //! Waits until the server's thread has ended.
    bool waitEnded(std::chrono::milliseconds timeout);

    platform::Event StartEvent{platform::ResetMode::Auto};
    platform::Event StopEvent{platform::ResetMode::Auto};
    const std::shared_ptr<platform::Event> TerminatedEvent;

    //! The session of a NetId, or null. Any thread.
    std::shared_ptr<TClientThread> FindClientThread(int16_t netId) const;
    //! Ends a transport operation, logging the source. Any thread.
    void EndNetOps(int16_t netId, std::string_view source);

    //! The port the listener is bound to, once it listens. Any thread.
    std::optional<uint16_t> listenPort() const;
    bool listening() const { return m_listening.load(); }
    std::string ServerHostName() const;
    const std::time_t StartTime;
    const std::string ProgramDir;
    platform::ThreadId threadId() const { return m_threadId.load(); }
    //! Where the server's logger forwards lines to the administration sessions.
    AdminLogSink& adminLogSink() { return *m_adminLogSink; }
    //! True when every worker ended within the bound at the end of the server.
    bool workersJoined() const { return m_workersJoined.load(); }

private:
    void run();
    void Execute();
    void StartServer();
    void StopServer();
    void NotifyClientsShutdown();
    bool StartListening();
    void ProcessThreadMsg(const platform::Message& message);
    void ClientStatus(int16_t netId, int16_t status);
    void ClientReceive(int16_t netId, TNetRecvRecord* record);
    void tick();
    void reportFatalStart(std::string_view text, std::string_view eventText);
    //! The end of the server (the steps after the main loop).
    void End();

    const std::shared_ptr<ServerContext> m_context;
    Options m_options;
    std::unique_ptr<AdminLogSink> m_adminLogSink;
    std::unique_ptr<TLogThread> m_logger;
    ServerLog* m_previousLogger = nullptr;
    std::shared_ptr<TSPParms> m_chatEntry;

    std::atomic<bool> m_listening{false};
    std::atomic<int16_t> m_listenNetId{0};
    bool m_relistenDue = false; // main thread only
    bool m_shutdownStarted = false;

    std::atomic<platform::ThreadId> m_threadId{0};
    std::atomic<bool> m_workersJoined{false};
    platform::Event m_ended{platform::ResetMode::Manual};
    std::thread m_thread;
};

} // namespace hgserver
