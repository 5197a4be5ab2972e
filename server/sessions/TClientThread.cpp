/*
 * Runs one console connection: arriving records are copied into a queue, and a worker thread takes
 * them from the front, checks them and passes them to a handler chosen by message type. A request
 * stays at the front while it is handled, because its handler and the error replies read it there.
 * Cancels bypass the queue and set a flag instead. An auto-reset event wakes the worker and has to
 * be set again while records remain. Start-up launches a held thread, names the events, lists the
 * session, marks it connected and then releases the thread; the end runs in Execute's last step
 * and Finish.
 */
#include "server/sessions/TClientThread.h"

#include "server/core/AdminRecords.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/TQNThread.h"
#include "server/links/odbc/TQDThreadList.h"
#include "server/sessions/TraceMasking.h"

#include <cstring>
#include <exception>

namespace hgserver {

namespace {

// Thread id 4711 with the base ClientStop gives "ClientStop-4711", so sessions on different
// threads do not share event names.
std::string eventName(std::string_view base, platform::ThreadId threadId)
{
    return std::string(base) + "-" + std::to_string(threadId);
}

bool detailedDebug()
{
    return ServerFlags.isSet(SF_DETAILEDDEBUG);
}

// Passes on just the length that dumpableLength permits, so trace code should dump records through
// here and not with their full size.
void dumpRecord(std::span<const std::byte> record)
{
    Logger().HexDisplay(record.data(), static_cast<int32_t>(dumpableLength(record)));
}

} // namespace

// The peer check runs before any thread exists, so an administration host already holds
// CF_ADMINAUTH when its first request is handled; a sign-on can still grant it later.
TClientThread::TClientThread(const std::shared_ptr<ServerContext>& context, int16_t netId)
    : ClientSession(netId), LogPrefix("CL" + std::to_string(netId) + ": "), LoginTime(std::time(nullptr)),
      m_context(context), m_qdThreadList(std::make_shared<TQDThreadList>())
{
    authoriseByPeer();
}

// For a session whose thread ran, Finish has already ended both kinds of work, so the two calls
// below must tolerate being repeated.
TClientThread::~TClientThread()
{
    // A session that never ran its thread (the dispatcher's tests) still ends its database sessions.
    endDatabaseSessions();
    endFileTransfers();
    // The password of the session's sign-on is not left in freed memory.
    std::fill(m_password.begin(), m_password.end(), '\0');
}

// Auto reset means that a successful wait consumes the signal, and that several sets before a wait
// count as one. removeHeadOfQueue and the requeue paths exist to make up for that.
void TClientThread::makeEvents(platform::ThreadId threadId)
{
    MsgReadyEvent =
        std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName("ClientMsgReady", threadId));
    StopEvent = std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName("ClientStop", threadId));
    DBListEvent =
        std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName("ClientDBList", threadId));
}

std::shared_ptr<TClientThread> TClientThread::create(const std::shared_ptr<ServerContext>& context, int16_t netId)
{
    std::shared_ptr<TClientThread> session(new TClientThread(context, netId));
    if (detailedDebug())
        Logger().LogMsg(session->LogPrefix + "Client thread starting...");

    // The thread is created held: it names its events with its own id, and it runs only once the session is
    // listed and marked connected. The gate is shared, so neither side outlives what the other still touches.
    struct StartGate
    {
        std::atomic<platform::ThreadId> threadId{0};
        platform::Event started{platform::ResetMode::Manual};
        platform::Event go{platform::ResetMode::Manual};
        std::atomic<bool> run{false};
    };
    auto gate = std::make_shared<StartGate>();
    // The lambda's copy of the session pointer keeps the object alive until Finish has returned,
    // even after the list and the caller have let go of it.
    const bool launched = context->workers.start([session, gate] {
        gate->threadId.store(platform::currentThreadId());
        gate->started.set();
        gate->go.wait();
        // Run stays false when the events could not be made; the worker then leaves without
        // Execute or Finish, which matches a session that was never listed.
        if (!gate->run.load())
            return;
        session->Execute();
        session->Finish();
    });
    if (!launched) {
        Logger().LogColorMsg(LogColor::Red, session->LogPrefix + "Could not initialize client thread.");
        return nullptr;
    }
    // The id is stored before this event is set, so the load below cannot see the initial 0.
    gate->started.wait();
    try {
        session->makeEvents(gate->threadId.load());
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, session->LogPrefix + "Could not initialize client thread.");
        // The worker is still waiting on the gate and has to be released here, or it would hold
        // its thread and the session forever.
        gate->go.set();
        return nullptr;
    }

    const size_t count = context->ClientThreadList.add(session);
    uint16_t peak = context->PeakClients.load();
    // Raises the peak without a lock. A failed exchange reloads peak: with count 5 and peak 3, if
    // another thread has just stored 6, the test 5 > 6 ends the loop and the higher value stands.
    while (count > peak && !context->PeakClients.compare_exchange_weak(peak, static_cast<uint16_t>(count))) {
    }
    // The flag comes before the release because ProcMsgFromClient discards requests of a session
    // that is not connected.
    session->setFlags(CF_CONNECTED);
    gate->run.store(true);
    gate->go.set();
    return session;
}

std::shared_ptr<TClientThread> TClientThread::createUnthreaded(const std::shared_ptr<ServerContext>& context,
                                                               int16_t netId)
{
    std::shared_ptr<TClientThread> session(new TClientThread(context, netId));
    // With no worker, the events take the calling thread's id, and nothing here waits on them.
    session->makeEvents(platform::currentThreadId());
    session->setFlags(CF_CONNECTED);
    return session;
}

std::string TClientThread::account() const
{
    std::lock_guard guard(m_stateLock);
    return m_account;
}

void TClientThread::setAccount(std::string account)
{
    std::lock_guard guard(m_stateLock);
    m_account = std::move(account);
}

// The returned pointer shares ownership, so the caller can go on using the thread object after the
// lock is released, even if the session detaches meanwhile.
std::shared_ptr<TQNThread> TClientThread::attachedQN() const
{
    std::lock_guard guard(m_stateLock);
    return m_attachedQN;
}

void TClientThread::setAttachedQN(std::shared_ptr<TQNThread> thread)
{
    std::lock_guard guard(m_stateLock);
    m_attachedQN = std::move(thread);
}

// Includes the request being handled, since it leaves the queue only after its handler returns.
size_t TClientThread::queuedCount() const
{
    std::lock_guard guard(m_queueLock);
    return m_msgQueue.size();
}

// The flag is stored before either signal, so whoever wakes from pause or from the Execute loop
// finds terminated() true. The manual-reset signal stays set, which makes later pauses return at
// once. StopEvent is null until makeEvents has run.
void TClientThread::terminate()
{
    m_terminated.store(true);
    m_terminateSignal.set();
    if (StopEvent)
        StopEvent->set();
}

bool TClientThread::pause(std::chrono::milliseconds duration)
{
    return !m_terminateSignal.wait(duration);
}

void TClientThread::QueueMsg(TNetRecvRecord* record)
{
    const auto* data = reinterpret_cast<const std::byte*>(record->Data);
    // A zero or negative length, or null data, becomes an empty span; it is still queued as an
    // empty record.
    const size_t length = record->Length > 0 && data != nullptr ? static_cast<size_t>(record->Length) : 0;
    try {
        QueueMsg(std::span<const std::byte>(data, length));
    } catch (...) {
    }
    // Reached whether or not the copy succeeded, so the transport gets its record back exactly
    // once. The record must not be touched after this call.
    m_context->net->FreeRecv(NetId, record);
}

void TClientThread::QueueMsg(std::span<const std::byte> bytes)
{
    try {
        // Queued, a cancel would wait behind the very command it is meant to stop, so it takes
        // effect on the caller's thread at once.
        if (!bytes.empty() && std::to_integer<uint8_t>(bytes[0]) == MT_STATUS) {
            // A cancel: it is not queued; the relay polls the flag.
            if (detailedDebug())
                Logger().LogMsg(LogPrefix + "sent an DAZEV Cancel command");
            setFlags(CF_CANCEL);
            return;
        }
        if (detailedDebug()) {
            Logger().LogMsg(LogPrefix + "Adding a " + std::to_string(bytes.size()) + " byte msg to MsgQueue.");
            dumpRecord(bytes);
        }
        {
            std::lock_guard guard(m_queueLock);
            m_msgQueue.emplace_back(bytes.begin(), bytes.end());
        }
        // Set after the record is in the queue and the lock is free, so the woken thread finds the
        // record and does not block on the lock.
        MsgReadyEvent->set();
    } catch (const std::exception& failure) {
        const std::string text = "The following exception occured while trying to add a msg to the Client message "
                                 "queue: " +
                                 std::string(failure.what());
        Logger().LogColorMsg(LogColor::Red, LogPrefix + text);
        Logger().LogEvent(EVENT_EXCEPTION, text);
    }
}

const std::vector<std::byte>* TClientThread::headOfQueue() const
{
    std::lock_guard guard(m_queueLock);
    return m_msgQueue.empty() ? nullptr : &m_msgQueue.front();
}

// Three records queued before the worker wakes may leave a single signal. Removing the first
// leaves two and sets the event again, removing the second does the same, and removing the third
// leaves the event alone. An empty queue is accepted.
void TClientThread::removeHeadOfQueue()
{
    bool more = false;
    {
        std::lock_guard guard(m_queueLock);
        if (!m_msgQueue.empty())
            m_msgQueue.pop_front();
        more = !m_msgQueue.empty();
    }
    if (more)
        MsgReadyEvent->set();
}

void TClientThread::logException(std::string_view where, std::string_view what)
{
    const std::string text = "The following exception occured while " + std::string(where) + ": " + std::string(what);
    Logger().LogColorMsg(LogColor::Red, LogPrefix + text);
    Logger().LogEvent(EVENT_EXCEPTION, text);
}

// The wait yields 0 for a request, 1 for a stop and another value on timeout. A connection that
// drops without a stop is therefore noticed at the next timeout, and the loop goes on while
// CF_BUSY shows a command still unfinished.
void TClientThread::Execute()
{
    platform::Event* const events[] = {MsgReadyEvent.get(), StopEvent.get()};
    try {
        while (!terminated()) {
            const int woken = platform::waitAny(events, m_context->timing.sessionWait);
            if (woken == 0) {
                try {
                    ProcMsgFromClient();
                } catch (const std::exception& failure) {
                    logException("processing a message", failure.what());
                    // Without this the request that threw would stay at the front and block those
                    // behind it.
                    removeHeadOfQueue();
                }
            } else if (woken == 1) {
                break;
            } else if (hasFlags(CF_CONNECTED) || hasFlags(CF_BUSY)) {
                // Covers a record left in the queue without a pending signal; it waits at most
                // about one sessionWait.
                if (queuedCount() > 0)
                    MsgReadyEvent->set();
            } else {
                Logger().LogColorMsg(LogColor::Yellow,
                                     LogPrefix + "Client finally completed command request, thread terminating.");
                break;
            }
        }
    } catch (const std::exception& failure) {
        logException("processing a client request", failure.what());
    }
    // Reached from every way out of the loop, including an exception, and still on the session's
    // own thread, which is the one allowed to use the storage-manager session.
    QNDisconnect();
}

void TClientThread::Finish()
{
    try {
        if (detailedDebug())
            Logger().LogMsg(LogPrefix + "Client thread ending...");
        {
            std::lock_guard guard(m_queueLock);
            m_msgQueue.clear();
        }
        // Before the session leaves the list: nothing of a port, the chat or a database session may reach its
        // NetId afterwards.
        endDatabaseSessions();
        endFileTransfers();
        releasePortsAndChat();
        // Drops the list's reference; the worker's lambda still holds one, so the members read
        // below remain valid.
        m_context->ClientThreadList.remove(this);
        if (!ServerFlags.isSet(SF_STOPPING) && detailedDebug()) {
            const std::string name = attachedName();
            const std::string who = account();
            if (!name.empty() && !who.empty())
                Logger().LogMsg(LogPrefix + "Client thread ended for " + who + " on Arkelon " + name);
            else
                Logger().LogMsg(LogPrefix + "Client thread ended.");
        }
    } catch (...) {
        Logger().LogMsg(LogPrefix + "Client thread destruction failed.");
    }
}

// Handles one request per call and removes it on every normal path but two: a terminated session
// leaves it for Finish to clear, and a command that finds the interface busy stays in front to be
// tried again.
void TClientThread::ProcMsgFromClient()
{
    // A cancel belongs to the request running when it arrives; one left over from earlier must not
    // stop this one.
    clearFlags(CF_CANCEL);
    auto record = headOfQueue();
    if (!record)
        return;
    if (!hasFlags(CF_CONNECTED)) {
        Logger().LogColorMsg(LogColor::Yellow, LogPrefix + "Received a msg from disconnected client.");
        removeHeadOfQueue();
        return;
    }
    if (terminated())
        return;

    const std::span<const std::byte> bytes(*record);
    const TMsgHeader header = readHeader(bytes);
    const auto length = static_cast<int32_t>(bytes.size());
    if (exceedsLengthLimit(header.MsgType, length)) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Inbound message from client is too long (" +
                                                std::to_string(length) + " bytes)");
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "First 20 bytes of offending message:");
        const auto shown = bytes.first(std::min<size_t>(bytes.size(), 20));
        Logger().HexDisplay(shown.data(), static_cast<int32_t>(dumpableLength(shown)));
        // Sent before the removal because SendError takes the reply's header from the front of the
        // queue; afterwards it would answer in the name of the next request.
        SendError(SC_MSG_TOO_LONG, SC_MSG_TOO_LONG_TEXT);
        removeHeadOfQueue();
        return;
    }

    // The administration cases in dispatch do not test the flag themselves, so a new
    // administration type must also be recognised by isAdministrationRequest.
    if (isAdministrationRequest(header.MsgType) && !hasFlags(CF_ADMINAUTH)) {
        refuseAdministration(header);
        removeHeadOfQueue();
        return;
    }

    // The command keeps its place, so requests queued behind it wait too and arrival order holds.
    // The wake-up signal was already consumed, hence the set after the pause; terminate cuts the
    // pause short.
    if (header.MsgType == MT_COMMAND && hasFlags(CF_BUSY)) {
        Logger().LogColorMsg(LogColor::Yellow, LogPrefix +
                                                   "Message for Arkelon requeued because the interface is busy (#" +
                                                   std::to_string(queuedCount()) + ")");
        pause(m_context->timing.busyRequeue);
        if (queuedCount() > 0)
            MsgReadyEvent->set();
        return;
    }
    // Remembered so that SendResponse can fill it into replies whose own FormId is 0.
    if (setsCurrentFormId(header.MsgType))
        CurrentFormId.store(header.FormId);
    // The span points into the queued record, so the removal has to come after the handler
    // returns.
    dispatch(bytes);
    removeHeadOfQueue();
}

void TClientThread::dispatch(std::span<const std::byte> record)
{
    const uint8_t type = readHeader(record).MsgType;
    switch (type) {
    case MT_SIGNON:
        QNCMSignon(record);
        break;
    case MT_COMMAND:
        QNCMBuffer(record);
        break;
    case MT_QNLIST:
        QNCMMachineNameList(record);
        break;
    case MT_PORTATTACH:
        QNCMCommConnect(record);
        break;
    case MT_COMMLIST:
        QNCMPostList(record);
        break;
    case MT_PORTDATA:
        QNCMCommBuffer(record);
        break;
    case MT_PRNLABEL:
        QNCMPrtLabel(record);
        break;
    case MT_QDNAMES:
        QNCMDBNames();
        break;
    case MT_QDCONNECT:
        QNCMDBConnect(record);
        break;
    case MT_QDREQUEST:
        QNCMDBRequest(record);
        break;
    case MT_QDCANCEL:
        QNCMDBCancel(record);
        break;
    case MT_ADMCONFIG:
        // A configuration request waits until another session's update has been applied.
        while (ServerFlags.isSet(SF_CONFIGUPDATE) && pause(m_context->timing.configUpdateWait)) {
        }
        // pause also ends the loop when the session is told to terminate, and then no reply is
        // attempted.
        if (!terminated())
            HGAdminConfigRequest();
        break;
    case MT_ADMUPDATE: {
        ServerFlags.set(SF_CONFIGUPDATE);
        // Clearing in a destructor also covers a handler that throws; otherwise configuration
        // requests in other sessions would go on waiting.
        struct ClearUpdateFlag
        {
            ~ClearUpdateFlag() { ServerFlags.clear(SF_CONFIGUPDATE); }
        } clearFlag;
        HGAdminConfigUpdate(record);
        break;
    }
    case MT_ADMSTATS:
        HGAdminStatsRequest();
        break;
    case MT_ADMENTRY:
        HGAdminEntryRequest();
        break;
    case MT_ADMCALLHOME:
        HGAdminCallHomeConfig(record);
        break;
    case MT_FXOPEN:
    case MT_FXREAD:
    case MT_FXWRITE:
    case MT_FXCLOSE:
    case MT_FXABORT:
        QNCMFileXfer(record);
        break;
    default:
        // Not a request of the console protocol.
        unknownRequest(type);
        break;
    }
}

void TClientThread::unknownRequest(uint8_t type)
{
    Logger().LogColorMsg(LogColor::Red, LogPrefix + "sent an unknown message (type = " + std::to_string(type) + ")");
    SendError(SC_UNKNOWN_TYPE, SC_UNKNOWN_TYPE_TEXT);
}

// False means the record was not queued, either because the session is ending or because the
// transport refused it; just the second case adds to SendFailures. The caller's buffer may be
// changed by the FormId rule.
bool TClientThread::SendResponse(std::span<std::byte> record, int32_t length)
{
    try {
        if (terminated() || !hasFlags(CF_CONNECTED))
            return false;
        // Widening before the negation keeps the smallest int32_t from overflowing. The count is
        // also capped by the record: for a 256-byte record, -300 sends 256 bytes and -40 sends 40,
        // both untraced.
        const size_t count = std::min(record.size(), static_cast<size_t>(length < 0 ? -int64_t(length) : length));
        applyFormIdRule(record, CurrentFormId.load());
        if (detailedDebug() && length > 1) {
            Logger().LogMsg(LogPrefix + "Sending " + std::to_string(length) + " bytes.");
            dumpRecord(record.first(count));
        }
        // Tested again because another thread may have ended the session or connection while the
        // trace was written.
        if (terminated() || !hasFlags(CF_CONNECTED))
            return false;
        const int16_t result = m_context->net->SendNetworkMsg(NetId, record.data(), static_cast<int32_t>(count));
        if (result == 0)
            return true;
        SendFailures.fetch_add(1);
        // These two results mark the connection as gone: later sends stop at the checks above, and
        // Execute ends the thread at a timeout once CF_BUSY is clear. Other failures leave the
        // session connected.
        if (result == NR_QUEUE_FAILED || result == NR_NOT_SENT)
            clearFlags(CF_CONNECTED);
        if (ServerFlags.isSet(SF_DEBUG))
            Logger().LogColorMsg(LogColor::Yellow, LogPrefix + "Message send failed, rc = " + std::to_string(result));
        return false;
    } catch (const std::exception& failure) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Exception occurred in client sendresponse");
        Logger().LogColorMsg(LogColor::Red, "Exception was " + std::string(failure.what()));
        return false;
    }
}

// The reply carries the header of the request at the front of the queue, or the saved command
// header when the queue is empty. The lock is released before sending, so a slow send does not
// hold up QueueMsg.
void TClientThread::SendError(int32_t code, std::string_view text)
{
    TMsgHeader header = m_commandHeader;
    {
        // Read under the lock: an error may be sent from outside the session's thread.
        std::lock_guard guard(m_queueLock);
        if (!m_msgQueue.empty())
            header = readHeader(m_msgQueue.front());
    }
    std::vector<std::byte> status = buildStatusRec(header, code, text);
    SendResponse(status, static_cast<int32_t>(status.size()));
}

} // namespace hgserver
