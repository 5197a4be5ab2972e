/*
 * Runs one relational-database session on its own thread. create() starts the thread held, makes
 * its events, lists the session and then releases it. QueueRequest appends a record and sets an
 * event; Execute wakes on it, and processQueue passes the records in order through processMessage
 * to QDConnect or QDRequest. QDConnect answers through SendResponse or SendError. Finish closes
 * the connection, empties the queue and takes the session off the list. m_queueLock guards the
 * queue and m_finished; m_countLock makes closing the connection and counting the session off one
 * step.
 */
#include "server/links/odbc/QDDBThread.h"

#include "platform/ThreadMessages.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/links/odbc/QDRecords.h"
#include "server/links/odbc/QVRODBC.h"
#include "server/links/odbc/TQDThreadList.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <new>
#include <thread>

namespace hgserver {

namespace {

// Tokens come from one counter for the whole server, so that they are unique among its live sessions; 0 and -1
// are never given.
int32_t nextSessionToken()
{
    static std::atomic<uint32_t> s_lastToken{0};
    for (;;) {
        // fetch_add returns the old value, so the first token is 1. The counter is unsigned, so it
        // wraps round to 0 instead of overflowing, and the loop then takes the next number.
        const auto token = static_cast<int32_t>(s_lastToken.fetch_add(1) + 1);
        if (token != 0 && token != QD_TOKEN_NONE)
            return token;
    }
}

bool startDetachedThread(std::function<void()> body)
{
    // std::thread throws when no thread can be started, which the caller sees as false. A detached
    // thread cannot be joined, so its end is signalled through m_ended instead.
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string eventName(std::string_view base, uint32_t threadId)
{
    // The base QDStopThread and thread 1234 give QDStopThread-1234, so sessions on different live
    // threads get different event names.
    return std::string(base) + "-" + std::to_string(threadId);
}

} // namespace

// Members are initialised in the order of their declaration, so m_logPrefix must be declared
// before m_setup, which moves setup away, and m_setup before m_odbc, which reads its timing.
QDDBThread::QDDBThread(std::string database, Setup setup)
    : m_database(std::move(database)), m_logPrefix("QDCL" + std::to_string(setup.client->NetId()) + ": "),
      m_setup(std::move(setup)),
      m_odbc(std::make_unique<QVRODBC>(m_setup.timing.stillExecutingRetry, m_setup.timing.idleTimeout))
{
    m_odbc->SetDatabase(m_database);
}

// Defined here, where QVRODBC.h is included, because a unique_ptr needs the complete type to
// delete its object.
QDDBThread::~QDDBThread() = default;

bool QDDBThread::detailed() const
{
    return ServerFlags.isSet(SF_DETAILEDDEBUG);
}

std::shared_ptr<QDDBThread> QDDBThread::create(std::string database, Setup setup)
{
    assert(setup.client && setup.sessions && setup.storageManager.QDSessionCount);
    std::shared_ptr<QDDBThread> session;
    // Built before setup is moved from, so that a failure can be logged when there is no session
    // to ask for its prefix.
    const std::string logPrefix = "QDCL" + std::to_string(setup.client->NetId()) + ": ";
    try {
        session.reset(new QDDBThread(std::move(database), std::move(setup)));
    } catch (const std::bad_alloc&) {
        Logger().LogColorMsg(LogColor::Red,
                             logPrefix + "Could not allocate memory for ODBC environment.  Function terminated (21)");
        Logger().LogAllocFailure("QDConstructor21");
        return nullptr;
    }

    // The thread starts held: it names the session's events with its own id, and runs only once the session is
    // complete and listed.
    std::promise<uint32_t> threadId;
    std::future<uint32_t> idReady = threadId.get_future();
    auto go = std::make_shared<platform::Event>(platform::ResetMode::Manual);
    auto run = std::make_shared<std::atomic<bool>>(false);
    // The captured shared_ptr keeps the session alive until the thread is done with it, whoever
    // else lets go. The promise lives on the stack of create() and is captured by address, as
    // std::function needs a copyable body; create() must therefore wait for the id before it
    // returns. go and run are shared because the thread outlasts create().
    auto body = [session, go, run, promise = &threadId] {
        promise->set_value(platform::currentThreadId());
        go->wait();
        // Still false when makeEvents failed. The thread then ends without Execute or Finish, as
        // the session was not listed and has no usable events.
        if (!run->load())
            return;
        session->Execute();
        session->Finish();
        // Set last, so that waitForEnd reports the end only after Finish() has closed the
        // connection and taken the session off the list.
        session->m_ended.set();
    };
    // setup has been moved from, so the start function is read from the session. An empty one
    // means a detached std::thread.
    const StartThread& start = session->m_setup.startThread;
    bool started = false;
    try {
        started = start ? start(std::move(body)) : startDetachedThread(std::move(body));
    } catch (const std::exception&) {
        started = false;
    }
    if (!started) {
        Logger().LogColorMsg(LogColor::Red, logPrefix + "Could not start QDDB thread.");
        return nullptr;
    }
    try {
        // get() blocks until the new thread has stored its id. That thread then waits on go while
        // the events are made.
        session->makeEvents(idReady.get());
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, logPrefix + "Could not initialize QDDB thread events.");
        session->m_terminated = true;
        // Without this the thread would wait for ever and keep the session alive through its
        // shared_ptr.
        go->set();
        return nullptr;
    }

    // Listing comes before the release, so that Finish() cannot remove the session before it has
    // been added.
    session->m_setup.sessions->add(session);
    if (session->detailed())
        Logger().LogColorMsg(LogColor::Blue, logPrefix + "QDThread created for client " +
                                                 session->m_setup.client->Account() +
                                                 ", database = " + session->m_database);
    // Must come before go is set, or the released thread could read false and end at once.
    run->store(true);
    go->set();
    return session;
}

void QDDBThread::makeEvents(uint32_t threadId)
{
    // With automatic reset, several requests queued before the thread wakes may leave a single
    // signal. That is enough, because processQueue goes on until the queue is empty.
    m_msgReadyEvent =
        std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName("QDMsgReady", threadId));
    m_stopEvent =
        std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName("QDStopThread", threadId));
}

// Requests from the client session.

bool QDDBThread::QueueRequest(TNetRecvRecord* msg)
{
    size_t depth = 0;
    {
        std::lock_guard guard(m_queueLock);
        // Finish() sets this flag and clears the queue under the same lock, so no record can slip
        // in after the clean-up. On false the record was not queued, and the session will not free
        // it.
        if (m_finished)
            return false;
        m_queue.push_back(msg);
        depth = m_queue.size();
    }
    if (detailed())
        Logger().LogColorMsg(LogColor::Blue,
                             m_logPrefix + "QD Message queued for processing, queue depth is " + std::to_string(depth));
    // Set after the push, so a woken thread finds the record. If the record has already been
    // handled in an earlier pass, the signal only causes an empty one.
    m_msgReadyEvent->set();
    return true;
}

void QDDBThread::Disconnect()
{
    // Takes the same path as an idle time-out, so a requested disconnect writes the time-out log
    // line too.
    if (m_odbc->IsConnected())
        CheckTimeout();
}

void QDDBThread::stop()
{
    // The flag goes up before the event. Execute then leaves at its check after waitAny and does
    // not start on requests that are still queued.
    m_terminated = true;
    m_stopEvent->set();
}

bool QDDBThread::waitForEnd(platform::Timeout timeout) const
{
    return m_ended.wait(timeout);
}

// The thread.

void QDDBThread::Execute()
{
    // The wait has no limit until the first request has been handled; from then on the idle
    // time-out applies.
    platform::Timeout timeout = platform::Infinite;
    try {
        while (!m_terminated) {
            // The order fixes the results tested below: 0 is a queued request, 1 is the stop
            // event.
            platform::Event* const events[] = {m_msgReadyEvent.get(), m_stopEvent.get()};
            const int woken = platform::waitAny(events, timeout);
            if (m_terminated)
                break;
            if (woken == 0) {
                processQueue();
                timeout = m_setup.timing.idleTimeout;
            } else if (woken == 1) {
                // stop() raises m_terminated first and is caught above, so this branch serves a
                // stop that the session asks of itself, as QDConnect does after a failure.
                Disconnect();
                break;
            } else if (woken == platform::WaitTimedOut) {
                // Only the connection is closed; the session stays and can connect again on a
                // later request. With nothing left to time out, the next wait has no limit.
                if (m_odbc->IsConnected())
                    CheckTimeout();
                timeout = platform::Infinite;
            }
        }
    } catch (const std::exception& exception) {
        // Exceptions from a single request are caught in processQueue. One that gets here ends the
        // loop, and Finish() still runs afterwards.
        const std::string textA =
            m_logPrefix + "The following exception occured in QDDB processing: " + exception.what();
        const std::string textB = "Arkelon = " + m_setup.storageManager.Name + ", Database = " + m_database +
                                  ", Account = " + m_setup.client->Account();
        Logger().LogColorMsg(LogColor::Red, textA);
        Logger().LogColorMsg(LogColor::Red, m_logPrefix + textB);
        Logger().LogEvent(EVENT_ERROR, textA + ":" + textB);
        Logger().LogColorMsg(LogColor::Red, m_logPrefix + "   Query = " + m_odbc->GetSQL());
        Logger().LogEvent(EVENT_ERROR, "Failed query was = " + m_odbc->GetSQL());
    }
}

void QDDBThread::processQueue()
{
    while (!m_terminated) {
        TNetRecvRecord* msg = nullptr;
        {
            // Held only to look at the front, so QueueRequest is not blocked while a request runs.
            // It adds at the back, so msg is still the front entry when it is popped below.
            std::lock_guard guard(m_queueLock);
            if (m_queue.empty())
                return;
            msg = m_queue.front(); // stays queued until it has been processed
        }
        try {
            // A negative Length would turn into a huge size_t; max makes it 0, so -1 gives an
            // empty span.
            processMessage(std::span(reinterpret_cast<const std::byte*>(msg->Data),
                                     static_cast<size_t>(std::max(msg->Length, 0))));
        } catch (const std::exception& exception) {
            // A failed request is logged and then released like any other, and the loop goes on
            // with the next one.
            logException(m_logPrefix + "QDThread for " + m_setup.client->Account() +
                         " experienced the following exception processing a message: " + exception.what());
        }
        try {
            std::lock_guard guard(m_queueLock);
            m_setup.client->FreeRecv(msg);
            m_queue.pop_front();
        } catch (const std::exception&) {
            Logger().LogColorMsg(LogColor::Red, m_logPrefix + "Exception in QDDBThread freeing processed QVRNET msg.");
        }
    }
}

void QDDBThread::processMessage(std::span<const std::byte> record)
{
    const TMsgHeader header = readHeader(record);
    // Kept for SendResponse, which stamps it into the replies. Requests run one at a time, so it
    // belongs to the request in hand.
    m_currentFormId = header.FormId;
    switch (header.MsgType) {
    case MT_QDCONNECT:
        QDConnect(record);
        break;
    case MT_QDREQUEST:
        QDRequest(record);
        break;
    // Any other message type gets no reply here; processQueue still frees its record.
    default:
        break;
    }
}

void QDDBThread::logException(std::string_view message)
{
    Logger().LogColorMsg(LogColor::Red, message);
    Logger().LogEvent(EVENT_ERROR, message);
}

void QDDBThread::Finish()
{
    {
        std::lock_guard guard(m_countLock);
        m_odbc->Disconnect();
        // False when CheckTimeout has already counted the session off, so the counter is not
        // lowered twice.
        if (m_counted) {
            m_counted = false;
            m_setup.storageManager.QDSessionCount->subtract();
        }
    }
    {
        // Records of a client whose connection has gone were freed with its transport operation.
        std::lock_guard guard(m_queueLock);
        // From here on QueueRequest refuses records.
        m_finished = true;
        const bool clientConnected = m_setup.client->isConnected();
        for (TNetRecvRecord* msg : m_queue) {
            if (clientConnected)
                m_setup.client->FreeRecv(msg);
        }
        m_queue.clear();
    }
    // The list may hold the last other reference, but the thread body keeps its own, so the object
    // can still be used below.
    m_setup.sessions->remove(this);
    if (detailed())
        Logger().LogColorMsg(LogColor::Blue, m_logPrefix + "QDThread destroyed for client " +
                                                 m_setup.client->Account() + ", database = " + m_database);
}

// Connecting.

void QDDBThread::QDConnect(std::span<const std::byte> record)
{
    // The reply starts as a copy of the request; apart from the changed Token and Operation and
    // the stamped FormId, its fields go back as they came.
    TQDConnectRec reply = readRecord<TQDConnectRec>(record);
    const TMsgHeader request = reply.Header;
    auto sendReply = [&] { SendResponse(std::span(reinterpret_cast<std::byte*>(&reply), sizeof reply), sizeof reply); };

    if (reply.Operation == QD_OP_DISCONNECT) {
        Disconnect();
        reply.Token = QD_TOKEN_NONE;
        reply.Operation = 0;
        // Has to go out before m_terminated is set, as SendResponse sends nothing after that.
        sendReply();
        m_terminated = true; // the session ends after this request
        return;
    }

    const std::string& dnsName = m_setup.storageManager.DNSName;
    try {
        if (!SetupConnect()) {
            Logger().LogColorMsg(LogColor::Red, m_logPrefix + "ODBC Error...Unable to connect");
            SendError(request, m_odbc->GetErrorMessage(), "QDConnect1", m_odbc->GetReturnCode());
            // Unlike stop(), this leaves m_terminated alone, so processQueue still works through
            // requests already queued before Execute sees the event.
            m_stopEvent->set();
            return;
        }
        // The token is given once and kept, so a session that reconnects after a time-out answers
        // with the same one.
        if (m_token == 0)
            m_token = nextSessionToken();
        if (detailed())
            Logger().LogColorMsg(LogColor::Blue, m_logPrefix + "QDThread for " + m_setup.client->Account() +
                                                     " connected to " + m_database + " on " + dnsName);
        reply.Token = m_token;
        reply.Operation = 0;
        sendReply();
    } catch (const std::exception& exception) {
        reply.Token = QD_TOKEN_NONE;
        Logger().LogColorMsg(LogColor::Red, m_logPrefix + "QDThread for " + m_setup.client->Account() +
                                                " failed to connect to " + m_database + " on " + dnsName);
        Logger().LogColorMsg(LogColor::Red, std::string("Due to the following exception: ") + exception.what());
        SendError(request, exception.what(), "QDConnect2", QD_ERROR_INTERNAL);
        m_stopEvent->set();
    }
}

bool QDDBThread::SetupConnect()
{
    const QDStorageManager& storageManager = m_setup.storageManager;
    m_odbc->SetDSN(storageManager.DNSName);
    m_odbc->SetHost(storageManager.DNSName);
    // The account and password are asked of the client at each connect, including a reconnect.
    m_odbc->SetAccount(m_setup.client->Account());
    m_odbc->SetPassword(m_setup.client->Password());
    if (!m_odbc->Connect())
        return false;
    // A cancel may have closed the connection again at once; only an open connection is counted, and only once.
    std::lock_guard guard(m_countLock);
    if (m_odbc->IsConnected() && !m_counted) {
        m_counted = true;
        storageManager.QDSessionCount->add();
    }
    return true;
}

void QDDBThread::CheckTimeout()
{
    Logger().LogMsg(m_logPrefix + "Connection to " + m_database + " on " + m_setup.storageManager.DisplayName +
                    " timed out for " + m_setup.client->Account());
    // Closing and taking the counted flag are one step, so that a reconnect on the session thread can never be
    // counted off by a cancel that closed the connection before it.
    std::lock_guard guard(m_countLock);
    m_odbc->Disconnect();
    // An idle time-out and a cancel from another thread can both get here. The flag is read under
    // the lock, so only the first of them lowers the counter.
    if (m_counted) {
        m_counted = false;
        m_setup.storageManager.QDSessionCount->subtract();
    }
}

// Replies.

bool QDDBThread::SendResponse(std::span<std::byte> buffer, int32_t length)
{
    // The size of length counts, capped by the buffer, and a negative sign only suppresses the log
    // dump: with a 64-byte buffer, -40 sends 40 bytes unlogged and 100 sends 64. The 64-bit abs
    // also copes with the lowest int32_t, which has no positive counterpart in 32 bits.
    const size_t count = std::min(buffer.size(), static_cast<size_t>(std::abs(int64_t{length})));
    try {
        if (detailed() && length > 0) {
            Logger().LogMsg(m_logPrefix + "Sending " + std::to_string(length) + " bytes to client.");
            Logger().HexDisplay(buffer.data(), static_cast<int32_t>(count));
        }
        // This writes into the caller's buffer. A record too short for a header goes out
        // unstamped, and memcpy avoids any demand on the buffer's alignment.
        if (count >= sizeof(TMsgHeader)) {
            const uint16_t formId = m_currentFormId.load();
            std::memcpy(buffer.data() + offsetof(TMsgHeader, FormId), &formId, sizeof formId);
        }
        if (m_terminated || !m_setup.client->isConnected())
            return false;

        const int16_t result = m_setup.client->SendNetworkMsg(buffer.data(), static_cast<int32_t>(count));
        if (result == 0)
            return true;
        // These two results mean that the connection is gone. Once the client is marked, later
        // replies stop at the check above and Finish() does not free the queued records. Other
        // failures are only logged, and the client stays connected.
        if (result == NR_QUEUE_FAILED || result == NR_NOT_SENT) {
            m_setup.client->markDisconnected();
            Logger().LogColorMsg(LogColor::Yellow, m_logPrefix + "QDClient message send failed, client disconnected.");
        } else {
            Logger().LogColorMsg(LogColor::Yellow,
                                 m_logPrefix + "QDClient message send failed, rc = " + std::to_string(result));
        }
        return false;
    } catch (const std::exception& exception) {
        Logger().LogColorMsg(LogColor::Red, m_logPrefix + "Exception occurred in QDDBThread SendResponse");
        Logger().LogColorMsg(LogColor::Red, std::string("Exception was ") + exception.what());
        return false;
    }
}

void QDDBThread::SendError(const TMsgHeader& request, std::string_view text, std::string_view callerTag, int32_t code)
{
    // QDConnect calls this from inside a catch block, so an exception raised while building or
    // logging the error is caught here and goes no further.
    try {
        std::vector<std::byte> record = buildQDErrorRec(request, code, text);
        const std::string line = std::string(text) + ", rc = " + std::to_string(code);
        // Logged before sending, so the error is on record even when the client can no longer be
        // reached.
        Logger().LogEvent(EVENT_ERROR, line);
        Logger().LogColorMsg(LogColor::Red, line + ", caller was " + std::string(callerTag));
        SendResponse(record, static_cast<int32_t>(record.size()));
    } catch (const std::exception& exception) {
        Logger().LogColorMsg(LogColor::Red, m_logPrefix + "Exception occurred in QDDBThread SendError, caller was " +
                                                std::string(callerTag));
        Logger().LogColorMsg(LogColor::Red, std::string("Exception was ") + exception.what());
    }
}

} // namespace hgserver
