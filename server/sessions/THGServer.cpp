/*
 * Runs the server on one main thread, whose loop waits for the start, stop and terminated events,
 * the transport's messages and a periodic tick. Starting reads the registry, launches the QN
 * threads and then opens the listener; after that, messages create, feed and end the client
 * sessions. SF_STOPPING without a started shutdown makes the next tick leave the loop, while a
 * shutdown leaves it by the terminated event. Cleanup then follows on the same thread. The main
 * thread exists only after resume, and the destructor waits for it.
 */
#include "server/sessions/THGServer.h"

#include "server/core/DataSourceList.h"
#include "server/core/EndNetOps.h"
#include "server/core/LabelJobQueue.h"
#include "server/core/MessageBox.h"
#include "server/core/SerialPortDefinition.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"
#include "server/core/TLogThread.h"
#include "server/core/TQNThread.h"
#include "server/links/serial/PortHandles.h"
#include "server/sessions/AdminLogForwarder.h"
#include "server/sessions/SerialPortStart.h"
#include "server/sessions/TClientThread.h"
#include "server/sessions/TWaitThread.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <exception>
#include <system_error>
#include <unistd.h>

namespace hgserver {

namespace {

const std::string AsteriskLine(68, '*');
const std::string HyphenLine(65, '-');
constexpr std::string_view ServerCaption = "Helmgate Server";

//! While the server stops, a client that signs off by itself is still let go: the shutdown's grace period is there
//! for it. Its sign-off is the end of its connection or its sign-off request; every other message is dropped.
bool isClientSignoff(const platform::Message& message)
{
    // lParam holds a status in a WM_NETSTATUS message but a pointer in WM_NETRECEIVE, so the kind
    // of message must be known before the cast.
    if (message.message == WM_NETSTATUS)
        return static_cast<int16_t>(message.lParam) == NS_CLOSED;
    if (message.message != WM_NETRECEIVE)
        return false;
    const auto* record = reinterpret_cast<const TNetRecvRecord*>(message.lParam);
    if (record == nullptr || record->Data == nullptr || record->Length <= 0)
        return false;
    // Read as the session reads it: bytes that did not come count as 0. Only the two bytes, not the password.
    const auto* data = reinterpret_cast<const uint8_t*>(record->Data);
    constexpr size_t OpAt = offsetof(TSignonRec, Op);
    const uint8_t op = static_cast<size_t>(record->Length) > OpAt ? data[OpAt] : 0;
    return data[0] == MT_SIGNON && op == SO_SIGNOFF;
}

std::string hostName()
{
    // gethostname need not end a truncated name with a zero; the zeroed buffer and the byte held
    // back make sure there is one.
    char name[128] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "Unknown";
    return name;
}

} // namespace

THGServer::THGServer(std::shared_ptr<ServerContext> context, Options options)
    : TerminatedEvent(std::make_shared<platform::Event>(platform::ResetMode::Auto)), StartTime(std::time(nullptr)),
      ProgramDir(StripTrailingSeparators(options.startup.ProgramDir)), m_context(std::move(context)),
      m_options(std::move(options))
{
    ServerFlags.set(SF_INITIALIZING);
    m_context->identity.setStart(StartTime, ProgramDir);
    ReadDebugFlags(m_context->registry);
    m_adminLogSink = std::make_unique<AdminLogForwarder>(m_context);
    if (m_options.ownLogger) {
        TLogThread::Options logOptions;
        // The logger gets only the bare address, so the sink is made first, and the destructor
        // stops the logger while the sink still exists.
        logOptions.adminSink = m_adminLogSink.get();
        logOptions.programDir = ProgramDir;
        logOptions.version = [version = m_options.startup.Version] { return version; };
        m_logger = std::make_unique<TLogThread>(std::move(logOptions));
        m_previousLogger = installLogger(m_logger.get());
    }
    auto& log = Logger();
    log.LogMsg(AsteriskLine);
    log.LogMsg(" HGServer was (re)started and this Log file was created (or reused)");
    log.LogMsg(AsteriskLine);

    // Chat has an entry of its own in the port list, told apart by SPF_CHAT; the destructor takes
    // it out again.
    m_chatEntry = std::make_shared<TSPParms>();
    m_chatEntry->PortName = "CHAT";
    m_chatEntry->Flags.store(SPF_CHAT);
    m_chatEntry->PortHandle = newPortHandle();
    SPParmsList().add("CHAT", m_chatEntry);
}

// Blocks until the main thread has ended, so its loop must have been given a reason to end. The
// chat entry and the logger go only after the join, because the thread writes to the log until its
// last steps.
THGServer::~THGServer()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_chatEntry)
        SPParmsList().remove(m_chatEntry.get());
    if (m_logger) {
        m_logger->stop();
        installLogger(m_previousLogger);
    }
}

void THGServer::resume()
{
    // The thread's queue exists before anyone learns its id, so that no notification is posted to nowhere.
    auto ready = std::make_shared<platform::Event>(platform::ResetMode::Manual);
    // The event is shared with the lambda because resume may return and drop its own pointer while
    // the new thread is still inside set().
    m_thread = std::thread([this, ready] {
        platform::ensureMessageQueue();
        m_threadId.store(platform::currentThreadId());
        m_context->MainThreadId.store(m_threadId.load());
        ready->set();
        run();
    });
    ready->wait();
}

bool THGServer::waitEnded(std::chrono::milliseconds timeout)
{
    return m_ended.wait(timeout);
}

// End runs even when Execute threw, so sessions and workers are told to stop on both paths.
// m_ended is set after it, which means waitEnded waits for the cleanup and not just for the loop.
void THGServer::run()
{
    try {
        Execute();
    } catch (const std::exception& failure) {
        Logger().LogColorMsg(LogColor::Red,
                             std::string("The main server thread ended by an exception: ") + failure.what());
    }
    End();
    m_ended.set();
    if (m_options.serviceStopEvent)
        m_options.serviceStopEvent->set();
}

void THGServer::Execute()
{
    using Clock = std::chrono::steady_clock;
    platform::Event* const events[] = {&StartEvent, &StopEvent, TerminatedEvent.get()};
    const auto tickPeriod = m_context->timing.tick;
    // The tick keeps its minute even while messages keep the wait short.
    auto nextTick = Clock::now() + tickPeriod;
    for (;;) {
        // The time left is negative when messages took longer than the rest of the period; it is
        // then raised to 0, so the wait does not block.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        // The result is the event's place in the array, 3 for a message, and anything else when
        // the tick is due.
        const int woken = platform::waitAnyOrMessage(events, std::max(left, std::chrono::milliseconds(0)));
        if (woken == 0) {
            StartServer();
            std::this_thread::sleep_for(m_context->timing.startupSettle);
        } else if (woken == 1) {
            StopServer();
        } else if (woken == 2) {
            Logger().LogMsg("Helmgate has terminated.");
            return;
        } else if (woken == 3) {
            platform::Message message;
            while (platform::peekMessage(message, platform::PeekMode::Remove)) {
                // Once the server is stopping, only sign-offs are handled. A dropped record must
                // go back through FreeRecv because no session will take it; a status message
                // carries nothing to free.
                if (!ServerFlags.isSet(SF_STOPPING) || isClientSignoff(message))
                    ProcessThreadMsg(message);
                else if (message.message == WM_NETRECEIVE)
                    m_context->net->FreeRecv(static_cast<int16_t>(message.wParam),
                                             reinterpret_cast<TNetRecvRecord*>(message.lParam));
            }
        } else {
            // Counted from now, not from the time that was due: with a 60-second period, a tick
            // due at 120 s but handled at 130 s is followed by one at 190 s, so late ticks do not
            // pile up.
            nextTick = Clock::now() + tickPeriod;
            // After a fatal start-up failure the tick ends the server; a shutdown ends it by its terminated event.
            if (ServerFlags.isSet(SF_STOPPING) && !m_shutdownStarted)
                return;
            if (!ServerFlags.isSet(SF_STOPPING))
                tick();
        }
    }
}

// Wakes the periodic work of the QN threads and collects workers that have ended. A lost listener
// is opened again here; m_relistenDue is cleared only on success, so a failed attempt is repeated
// at the next tick instead of being fatal as it is at start-up.
void THGServer::tick()
{
    m_context->QNThreadList.forEach([](TQNThread& thread) {
        if (thread.TimerEvent)
            thread.TimerEvent->set();
    });
    m_context->workers.reapFinished();
    if (m_relistenDue && StartListening())
        m_relistenDue = false;
}

// Sets SF_STOPPING but leaves m_shutdownStarted false. Execute takes that pair for a failed start
// and leaves its loop at the next tick, so the server does not end at once.
void THGServer::reportFatalStart(std::string_view text, std::string_view eventText)
{
    ServerFlags.set(SF_STOPPING);
    Logger().LogColorMsg(LogColor::Red, text);
    Logger().LogEvent(EVENT_STATE, eventText);
    showServerMessage(ServerCaption, text);
}

// The listener comes last, so no client can connect before the registry has been accepted and the
// QN threads have been launched.
void THGServer::StartServer()
{
    if (!InitRegistry(m_options.startup, m_context->registry)) {
        reportFatalStart("Invalid registry entries encountered.  Further execution is not possible",
                         "Stopped (Invalid registry entries)");
        return;
    }
    m_context->adminAccess.load(m_context->registry);
    (void)DSNList().GetODBCDataSources();

    std::vector<std::string> names;
    ReadSubkeyNames(names, "QNList", m_context->registry);
    for (const std::string& name : names) {
        if (m_context->startQNThread)
            m_context->startQNThread(m_context, name);
        // Serial ports need the running thread they belong to, so a name that is not in the list
        // after the launch gets none.
        if (auto thread = m_context->QNThreadList.findByName(name))
            StartSerialPorts(m_context, thread);
        std::this_thread::sleep_for(m_context->timing.qnThreadSpacing);
    }

    if (StartListening()) {
        ServerFlags.clear(SF_INITIALIZING);
    } else {
        reportFatalStart("Listen Connections could not be established.  Further execution is not possible",
                         "Stopped (Could not establish listen connection)");
    }
}

// True means only that the transport took the request for a listener; m_listening becomes true
// later, when NS_LISTENING reaches ClientStatus.
bool THGServer::StartListening()
{
    auto& log = Logger();
    TNetOpsParams params{};
    params.nNetType = nmMessage;
    params.nRole = ROLE_SERVER | ROLE_THREAD_MSG;
    const std::string port = ServerSettings().ListenPort.get();
    // params was zeroed and the copy stops one byte short of the field, so OurName ends with a
    // zero; a longer port text is cut.
    std::memcpy(params.OurName, port.c_str(), std::min(port.size(), sizeof params.OurName - 1));
    params.StatusMsg = WM_NETSTATUS;
    params.ReceiveMsg = WM_NETRECEIVE;
    // With ROLE_THREAD_MSG set, hWnd carries the main thread's id, so the notifications land in
    // the queue that Execute reads.
    params.hWnd = m_threadId.load();

    // The callback catches the transport's build banner even when transport debugging is off.
    m_context->net->SetDebugProc(QvrnetDebugProc);
    const int16_t result = m_context->net->BeginNetworkOps(&params);
    // Read before anything else is called, since the next call may change errno.
    const int systemError = errno; // the transport leaves the system's reason for a listener that failed
    if (!ServerFlags.isSet(SF_NETDEBUG))
        m_context->net->SetDebugProc(nullptr);

    switch (result) {
    case NR_BAD_PARAMETER:
        log.LogColorMsg(LogColor::Red, "RARODU32 - Bad parameter passed to QVRNET BNO in StartListening");
        log.LogColorMsg(LogColor::Red, "RARODU32 - Listen socket creation failed.  Execution terminated.");
        return false;
    case NR_LISTEN_FAILED:
        log.LogColorMsg(LogColor::Red, "RARODU32 - Listen Failed returned from QVRNET BNO in StartListening");
        log.LogColorMsg(LogColor::Red, "RARODU32 - Listen socket creation failed.  Execution terminated.");
        return false;
    case NR_NO_WINSOCK:
        log.LogColorMsg(LogColor::Red, "RARODU32 - could not find a tcp/ip network. Port " + port + ": " +
                                           (systemError != 0 ? std::system_category().message(systemError)
                                                             : std::string("no reason given by the system")));
        return false;
    default:
        break;
    }
    if (result <= 0) {
        log.LogColorMsg(LogColor::Red, "RARODU32 - Listen socket creation failed.  Execution terminated.");
        return false;
    }
    // A positive result is the listener's NetId. It is stored before this thread returns to its
    // loop and takes NS_LISTENING, so the id is known whenever m_listening is true.
    m_listenNetId.store(result);
    log.LogColorMsg(LogColor::Grey, HyphenLine);
    if (m_context->QNThreadList.empty()) {
        log.LogMsg(" ");
        log.LogColorMsg(LogColor::Yellow, "      There are no Arkelon machines defined.  Please use the");
        log.LogColorMsg(LogColor::Yellow, "      HG Server Administration utility to configure your system.");
        log.LogMsg(" ");
        log.LogColorMsg(LogColor::Grey, HyphenLine);
    }
    return true;
}

void THGServer::ProcessThreadMsg(const platform::Message& message)
{
    switch (message.message) {
    case WM_NETSTATUS:
        ClientStatus(static_cast<int16_t>(message.wParam), static_cast<int16_t>(message.lParam));
        break;
    case WM_NETRECEIVE:
        ClientReceive(static_cast<int16_t>(message.wParam), reinterpret_cast<TNetRecvRecord*>(message.lParam));
        break;
    case WM_LABELJOBDONE:
        LabelJobQueue().LabelJobDone();
        break;
    default:
        Logger().LogColorMsg(LogColor::Yellow, "Unknown message received from QVRNET for netid " +
                                                   std::to_string(message.wParam) + ", Msgid is " +
                                                   std::to_string(message.lParam));
        break;
    }
}

// An exception that left this method would end Execute and with it the server, which is why
// EndNetOps is guarded where a client connection has closed or failed.
void THGServer::ClientStatus(int16_t netId, int16_t status)
{
    auto& log = Logger();
    const std::string prefix = "CL" + std::to_string(netId) + ": ";
    switch (status) {
    case NS_CONNECTED: {
        log.LogMsg(prefix + "Client session starting...");
        // The new client is not in the list yet: with a limit of 50 the fiftieth finds 49 and gets
        // in, the next is refused, and a limit of 0 refuses everyone.
        if (static_cast<int32_t>(m_context->ClientThreadList.size()) >= ServerSettings().MaxClients.load()) {
            log.LogMsg(" ");
            log.LogColorMsg(LogColor::Yellow, "New client login refused because logins are");
            log.LogColorMsg(LogColor::Yellow, "disabled or there are too many current users.");
            log.LogMsg(" ");
            EndNetOps(netId, "ClientStatusMsg");
            log.LogEvent(EVENT_ERROR, "MAXCLIENTS exceeded.");
            return;
        }
        try {
            // Without a session nothing else would end the connection, so it is ended here.
            if (!TClientThread::create(m_context, netId))
                EndNetOps(netId, "ClientStatusMsg");
        } catch (const std::bad_alloc&) {
            log.LogColorMsg(LogColor::Red, "Could not allocate memory.  Function terminated (27)");
            log.LogAllocFailure("ClientReady27");
        }
        return;
    }
    case NS_LISTENING:
        if (ServerFlags.isSet(SF_STOPPING))
            return;
        log.LogMsg("Listening for clients on connection " + std::to_string(netId));
        m_listening.store(true);
        m_context->identity.setHostName(hostName());
        log.LogColorMsg(LogColor::Grey, "Initialization is complete.");
        return;
    case NS_CLOSED: {
        log.LogMsg(prefix + "Client session ending...");
        std::string text;
        if (auto session = FindClientThread(netId)) {
            session->clearFlags(CF_CONNECTED);
            // At once: a later connection may get the same NetId.
            session->releasePortsAndChat();
            const std::string who = session->account();
            text = prefix + (who.empty() ? "Account (unknown) - session ended" : "Account " + who + " - session ended");
            // Set last, after the ports are released and the account name is read, because the
            // session's own thread may finish from here on.
            session->StopEvent->set();
        } else {
            text = prefix + "Session Ended";
        }
        log.LogMsg(text);
        try {
            EndNetOps(netId, "EndClientSession");
        } catch (const std::exception&) {
            log.LogColorMsg(LogColor::Red, prefix + "Client Session endnetops got an exception...");
        }
        m_context->workers.reapFinished();
        return;
    }
    case NS_CONNECT_FAILED: {
        const std::string text = prefix + "Abnormal session termination";
        log.LogColorMsg(LogColor::Yellow, text);
        // A failed accept is reported with the listener's own NetId; the listener goes on accepting.
        if (!(m_listening.load() && netId == m_listenNetId.load())) {
            try {
                EndNetOps(netId, "ClientStatus");
            } catch (const std::exception&) {
                log.LogColorMsg(LogColor::Red, prefix + "Client Session endnetops got an exception in session failed?");
            }
        }
        log.LogEvent(EVENT_ERROR, text);
        return;
    }
    case NS_LISTEN_FAILED: {
        const std::string text = "QVRNET: Client listen connection failed or was canceled.";
        log.LogColorMsg(LogColor::Yellow, text);
        log.LogEvent(EVENT_ERROR, text);
        // The listener accepts nothing more: it is ended and opened again at the next tick.
        if (m_listening.exchange(false))
            EndNetOps(m_listenNetId.load(), "ListenShutDown");
        m_relistenDue = !ServerFlags.isSet(SF_STOPPING);
        return;
    }
    case 0:
        return;
    default: {
        const std::string text = prefix + "QVRNET - Invalid response ( rc = " + std::to_string(status) + ")";
        log.LogColorMsg(LogColor::Yellow, text);
        log.LogEvent(EVENT_ERROR, text);
        return;
    }
    }
}

// After QueueMsg the record is the session's and is not touched here again. Without a session it
// goes back to the transport, or its memory would stay taken; during a stop this is expected and
// not logged.
void THGServer::ClientReceive(int16_t netId, TNetRecvRecord* record)
{
    if (auto session = FindClientThread(netId)) {
        session->QueueMsg(record);
        return;
    }
    if (!ServerFlags.isSet(SF_STOPPING))
        Logger().LogColorMsg(LogColor::Red,
                             "Could not find a client thread for message from connection " + std::to_string(netId));
    m_context->net->FreeRecv(netId, record);
}

// The cast is unchecked, so it holds only while everything in ClientThreadList is a TClientThread.
// An unknown NetId gives null, which callers must test for.
std::shared_ptr<TClientThread> THGServer::FindClientThread(int16_t netId) const
{
    // The server lists only its own sessions.
    return std::static_pointer_cast<TClientThread>(m_context->ClientThreadList.find(netId));
}

void THGServer::EndNetOps(int16_t netId, std::string_view source)
{
    // The namespace is needed: inside the class the bare name would find this method and not the
    // free function.
    hgserver::EndNetOps(*m_context->net, netId, source);
}

// A second stop request does nothing. m_shutdownStarted also keeps the tick from taking
// SF_STOPPING for a failed start. The clients get their notice before any session is stopped, and
// the loop goes on serving sign-offs until TerminatedEvent is set.
void THGServer::StopServer()
{
    if (m_shutdownStarted)
        return;
    m_shutdownStarted = true;
    NotifyClientsShutdown();
    m_context->net->SetDebugProc(nullptr);
    if (!TWaitThread::start(m_context, TerminatedEvent)) {
        // Without a shutdown thread the stop happens here, at once.
        ServerFlags.set(SF_STOPPING);
        TWaitThread::StopAllThreads(*m_context);
        TerminatedEvent->set();
    }
}

void THGServer::NotifyClientsShutdown()
{
    if (m_context->ClientThreadList.empty())
        return;
    const std::vector<std::byte> notice = buildNoticeRec(ShutdownNoticeText);
    m_context->ClientThreadList.forEach([&](ClientSession& session) {
        // Each session gets its own copy: the FormId rule writes the session's request tag into it.
        std::vector<std::byte> record = notice;
        session.SendResponse(record, static_cast<int32_t>(record.size()));
    });
}

// The flag is tested first because m_listenNetId keeps its old value after a listener has been
// ended.
std::optional<uint16_t> THGServer::listenPort() const
{
    if (!m_listening.load())
        return std::nullopt;
    return m_context->net->listeningPort(m_listenNetId.load());
}

std::string THGServer::ServerHostName() const
{
    return m_context->identity.ServerHostName();
}

// Takes things down in the order of their dependence: the listener, so that no new client comes,
// then the workers, then what they shared. Anything that runs on a worker has to be told to stop
// before joinAll, or the join would wait for its full limit.
void THGServer::End()
{
    auto& log = Logger();
    try {
        if (m_listening.exchange(false))
            EndNetOps(m_listenNetId.load(), "ListenShutDown");

        // Every worker is told to stop and waited for before anything they share goes away.
        std::vector<int16_t> connections;
        for (const auto& session : m_context->ClientThreadList.snapshot()) {
            // The NetIds are noted now because the connections are ended only after the join, when
            // a session may have left the list.
            connections.push_back(session->NetId);
            session->terminate();
        }
        m_context->QNThreadList.forEach([](TQNThread& thread) {
            if (thread.StopEvent)
                thread.StopEvent->set();
        });
        StopSerialPorts();
        LabelJobQueue().forEachJob([](LabelJob& job) { job.stop(); });
        m_workersJoined.store(m_context->workers.joinAll(m_context->timing.workerJoin));
        if (!m_workersJoined.load())
            log.LogColorMsg(LogColor::Yellow, "Some server threads did not end in time.");

        platform::Message message;
        // Records that arrived while the workers were stopping have no taker any more; they are
        // given back before their connections are ended.
        while (platform::peekMessage(message, platform::PeekMode::Remove)) {
            if (message.message == WM_NETRECEIVE)
                m_context->net->FreeRecv(static_cast<int16_t>(message.wParam),
                                         reinterpret_cast<TNetRecvRecord*>(message.lParam));
        }
        for (int16_t netId : connections)
            m_context->net->EndNetworkOps(netId);
        m_context->ChatClientList.clear();
        // Jobs still queued never run: they go with the server.
        LabelJobQueue().clear();
        // A worker that is still running may be using its session or QN thread, so both lists are
        // kept when the join ran out of time.
        if (m_workersJoined.load()) {
            m_context->ClientThreadList.clear();
            m_context->QNThreadList.clear();
        }

        log.LogMsg(AsteriskLine);
        log.LogColorMsg(LogColor::Grey, "Helmgate Server shut down is complete.");
        log.LogMsg(AsteriskLine);
        log.LogEvent(EVENT_STATE, "stopped");
    } catch (const std::exception& failure) {
        log.LogColorMsg(LogColor::Red, std::string("The end of the server failed: ") + failure.what());
    }
    // Stands outside the try, so the log is stopped after a failed cleanup too, with its last line
    // already written to it. The destructor calls stop again, so the logger must accept a second
    // call.
    if (m_logger)
        m_logger->stop();
}

} // namespace hgserver
