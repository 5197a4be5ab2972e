// QDDBThread: one relational-database session of a client. A worker thread that owns one ODBC connection
// (QVRODBC) to one database, queues the client's requests for that session (connect and disconnect, SQL
// requests), answers them on the client's connection and returns each request record with the client's FreeRecv.
// An idle connection is closed after a while; the next SQL request opens it again.
//
// Each opened connection is counted once in the storage manager's QDSessionCount and counted off exactly once,
// by whichever path closes it first (cancel, idle time-out, disconnect request, stop, end of the thread).
//
// The session is shared: the client's TQDThreadList holds it while it runs, and a handler that found it by its
// token holds it while it uses it. The thread ends by a disconnect request, a failed connect, stop() (the client
// session's end) or an exception; it then unlists itself, and the object goes with its last holder.
//
// Threading: the session's own thread runs Execute and every request. QueueRequest, Disconnect, stop and the
// getters may be called from any thread (the client session's handlers). QueueLock guards the queue; the count
// lock makes "close the connection and take the counted flag" one step against the session's reconnect.
#pragma once

#include "platform/Event.h"
#include "server/links/odbc/QDClient.h"
#include "server/links/odbc/QDRecords.h"
#include "server/links/odbc/QDTiming.h"
#include "transport/Qvrnetmt.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace hgserver {

class QVRODBC;
class TQDThreadList;

class QDDBThread : public std::enable_shared_from_this<QDDBThread>
{
public:
    //! Runs the body on a new thread; false when no thread could be started.
    using StartThread = std::function<bool(std::function<void()> body)>;

    struct Setup
    {
        std::shared_ptr<QDClient> client;
        //! The client session's QDThreadList: the session lists itself there while it runs.
        std::shared_ptr<TQDThreadList> sessions;
        QDStorageManager storageManager;
        //! Empty: a thread of its own that is let go (the body holds the session).
        StartThread startThread;
        QDTiming timing;
    };

    //! Creates the session for a database and starts its thread. Null when it could not start (its events, its
    //! memory or its thread; logged): the connect handler then answers the connect request itself.
    static std::shared_ptr<QDDBThread> create(std::string database, Setup setup);
    ~QDDBThread();
    QDDBThread(const QDDBThread&) = delete;
    QDDBThread& operator=(const QDDBThread&) = delete;

    //! Hands over a received request (type 65 or 66); the session returns it with the client's FreeRecv. False
    //! when the session has ended: the record then stays with the caller.
    bool QueueRequest(TNetRecvRecord* msg);
    //! Ends the connection when it is open (a cancel); the session stays and reconnects on its next SQL request.
    void Disconnect();
    //! The client session's end: the thread ends as soon as it can, without further replies.
    void stop();
    //! Waits until the thread has ended; false on the time-out.
    bool waitForEnd(platform::Timeout timeout) const;

    //! Sends a record to the client with the FormId of the request being processed. |length| bytes are sent; a
    //! negative length sends without the trace lines.
    bool SendResponse(std::span<std::byte> buffer, int32_t length);
    //! Sends a TQDErrorRec for the request, logs it and reports it as an error event.
    void SendError(const TMsgHeader& request, std::string_view text, std::string_view callerTag, int32_t code);

    //! The session's token: 0 until its connection first opened, then unique among live sessions, never -1.
    int32_t token() const { return m_token.load(); }
    bool terminated() const { return m_terminated.load(); }
    const std::string& Database() const { return m_database; }
    const std::string& LogPrefix() const { return m_logPrefix; }
    //! The client session as this session sees it.
    const std::shared_ptr<QDClient>& client() const { return m_setup.client; }
    //! The session's connection, for observers.
    const QVRODBC& ODBC() const { return *m_odbc; }

private:
    QDDBThread(std::string database, Setup setup);

    void makeEvents(uint32_t threadId);
    void Execute();
    void processQueue();
    void processMessage(std::span<const std::byte> record);
    //! The end of the thread: counts off and closes the connection, returns what is queued, unlists the session.
    void Finish();

    void QDConnect(std::span<const std::byte> record);
    bool SetupConnect();
    void CheckTimeout();

    // SQL execution and replies (QDRequest.cpp).
    void QDRequest(std::span<const std::byte> record);
    void runStatement(const TQDRequestRec& request, int32_t rowLimit);
    void sendQueryResult(const TQDRequestRec& request, int32_t rowLimit);
    //! Throws when the connection closed under the running statement (a cancel).
    void throwWhenCancelled() const;

    bool detailed() const;
    void logException(std::string_view message);

    const std::string m_database;
    const std::string m_logPrefix; //!< "QDCL" + the client's NetId + ": "
    const Setup m_setup;
    std::unique_ptr<QVRODBC> m_odbc;

    std::unique_ptr<platform::Event> m_msgReadyEvent;             //!< "QDMsgReady-%d"
    std::unique_ptr<platform::Event> m_stopEvent;                 //!< "QDStopThread-%d"
    mutable platform::Event m_ended{platform::ResetMode::Manual}; //!< set when the thread has ended
    std::atomic<bool> m_terminated{false};
    std::atomic<int32_t> m_token{0};

    std::mutex m_queueLock; // QueueLock
    std::deque<TNetRecvRecord*> m_queue;
    bool m_finished = false; //!< the thread has returned what was queued: nothing more is taken

    std::mutex m_countLock;
    bool m_counted = false; //!< the open connection has been counted in QDSessionCount

    // The session thread's own.
    std::atomic<uint16_t> m_currentFormId{0};
    int32_t m_rowNumber = 0;
};

} // namespace hgserver
