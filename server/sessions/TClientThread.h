// TClientThread: the session of one accepted console connection. The main server thread hands it every record
// received on the connection (QueueMsg); the session handles them one at a time, in arrival order, on its own
// thread: it signs the client on to a storage manager through its own storage-manager session, relays command
// texts, and answers the other requests. Every record to the client goes through SendResponse.
//
// A received record is copied into the session's queue and returned to the transport at once, so a record never
// outlives its connection's transport operation.
//
// Threading: the session's own thread runs Execute, the dispatcher and every handler. The main thread calls
// QueueMsg and clears CF_CONNECTED; the shutdown thread sets StopEvent; storage-manager threads send pushes and
// notices with SendResponse and clear CF_SIGNEDON and CF_BUSY. ClientFlags changes with atomic bit operations;
// Account and AttachedQN are read under the session's state lock; MsgQueue only under MsgQueueLock, held for list
// operations only.
#pragma once

#include "platform/Event.h"
#include "platform/ThreadMessages.h"
#include "server/core/AdminRecords.h"
#include "server/core/ClientSession.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/QnApi.h"
#include "transport/ListeningPort.h"
#include "transport/Qvrnetmt.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

struct ServerContext;
class TQNThread;
class QDDBThread;
class TQDThreadList;
class TFXferThread;

//! The account of a session that has not signed on yet.
inline constexpr std::string_view LoggingOnAccount = "Logging On";
//! The account of a viewer sign-on.
inline constexpr std::string_view ViewerAccount = "ZELMON";

class TClientThread : public ClientSession, public std::enable_shared_from_this<TClientThread>
{
public:
    //! The session of a new connection: lists itself in ClientThreadList and starts its thread. Null when it could
    //! not be set up (logged).
    static std::shared_ptr<TClientThread> create(const std::shared_ptr<ServerContext>& context, int16_t netId);
    //! A session with no thread of its own and not listed; the caller runs ProcMsgFromClient. For the dispatcher's
    //! tests and fuzzer.
    static std::shared_ptr<TClientThread> createUnthreaded(const std::shared_ptr<ServerContext>& context,
                                                           int16_t netId);
    ~TClientThread();
    TClientThread(const TClientThread&) = delete;
    TClientThread& operator=(const TClientThread&) = delete;

    //! Main thread: takes a received record (copied; the record goes back to the transport at once).
    void QueueMsg(TNetRecvRecord* record);
    //! The same for bytes that belong to no transport record.
    void QueueMsg(std::span<const std::byte> bytes);

    //! Sends a record to the client: true when the transport queued it. A negative length sends |length| bytes
    //! without the trace lines. A FormId of 0 in the record is replaced by CurrentFormId. Any thread.
    bool SendResponse(std::span<std::byte> record, int32_t length) override;
    //! Sends a status record for the request being handled.
    void SendError(int32_t code, std::string_view text);

    //! Handles the request at the head of MsgQueue.
    void ProcMsgFromClient();

    //! Tells the session to end as soon as it can: its relay stops (aborting the command unless it must not be
    //! aborted) and its thread ends. Any thread.
    void terminate() override;
    bool terminated() const override { return m_terminated.load(); }

    std::string account() const override;
    std::shared_ptr<TQNThread> attachedQN() const override;
    //! The handles of the ports the session holds slots on, one entry per slot.
    std::vector<int32_t> attachedPorts() const;
    //! Frees every port slot and chat entry of the session (its connection has ended). Any thread; must not be
    //! called with ClientListLock held.
    void releasePortsAndChat();
    size_t queuedCount() const;
    //! The session's relational-database sessions, for observers. Any thread.
    const TQDThreadList& databaseSessions() const { return *m_qdThreadList; }
    //! Pushes one log line to this administration session (type 36). The logger's thread.
    void HGAdminDebugMsg(uint32_t colour, std::string_view line);

    const std::string LogPrefix; //!< "CL" + NetId + ": "
    const std::time_t LoginTime;
    std::atomic<uint16_t> CurrentFormId{0};
    std::atomic<uint32_t> SendFailures{0};
    std::atomic<int32_t> ClientLevel{0};
    std::unique_ptr<platform::Event> MsgReadyEvent; //!< "ClientMsgReady-%d": a request waits

private:
    TClientThread(const std::shared_ptr<ServerContext>& context, int16_t netId);
    void makeEvents(platform::ThreadId threadId);
    void Execute();
    //! The end of the session's thread: frees what is queued and unlists the session.
    void Finish();
    //! Waits up to the duration unless the session is told to terminate; false when it was.
    bool pause(std::chrono::milliseconds duration);

    //! The oldest queued record, left in the queue (the session's own thread only). Only that thread removes
    //! records, and a deque keeps its elements where they are while others are added behind them, so the record
    //! is read in place rather than copied for every request.
    const std::vector<std::byte>* headOfQueue() const;
    void removeHeadOfQueue();
    void logException(std::string_view where, std::string_view what);
    void dispatch(std::span<const std::byte> record);
    void unknownRequest(uint8_t type);

    // Sign-on and the session's storage-manager session (ClientSignon.cpp).
    void QNCMMachineNameList(std::span<const std::byte> record);
    void QNCMSignon(std::span<const std::byte> record);
    int32_t QNConnect();
    void QNDisconnect();
    void GetQNMessages();
    bool QNErrorText(int32_t status);
    void setAccount(std::string account);
    void setAttachedQN(std::shared_ptr<TQNThread> thread);
    std::string attachedName() const;

    // Serial-port and chat requests (ClientPortRequests.cpp).
    void QNCMCommConnect(std::span<const std::byte> record);
    void QNCMPostList(std::span<const std::byte> record);
    void QNCMCommBuffer(std::span<const std::byte> record);
    void WriteToChatPort(std::span<const std::byte> record);
    //! Sign-on while the storage manager is down: grants CF_PORTACCESS when the credential is known good.
    void grantPortAccessWhileDown(const TQNThread& thread, std::string_view account, std::string_view password);

    // The label request (ClientLabelRequests.cpp).
    void QNCMPrtLabel(std::span<const std::byte> record);

    // Relational-database requests (ClientDatabaseRequests.cpp).
    //! True while the session may use the storage manager's relational databases.
    bool databaseRequestsAllowed() const;
    void QNCMDBNames();
    //! True when the request was handed to a database session, which answers it.
    bool QNCMDBConnect(std::span<const std::byte> record);
    bool QNCMDBRequest(std::span<const std::byte> record);
    void QNCMDBCancel(std::span<const std::byte> record);
    //! The database session of this client with that token, held while the caller uses it; null when none.
    std::shared_ptr<QDDBThread> FindQDDBThread(int32_t token) const;
    void QNCMDBConnectError(std::string text, const TMsgHeader& request);
    //! Hands a copy of the request to the session; false when the session has ended.
    bool queueDatabaseRequest(QDDBThread& session, std::span<const std::byte> record);
    //! The end of the session: ends its database sessions and waits for them.
    void endDatabaseSessions();

    // Administration requests (ClientAdminRequests.cpp).
    //! Sets CF_ADMINAUTH when the connection's peer is an administration host.
    void authoriseByPeer();
    //! Sets CF_ADMINAUTH after a sign-on that the storage manager accepted, when the account is listed.
    void authoriseBySignon(std::string_view account);
    //! Answers an administration request of a session that may not administer with SC_NOT_AUTHORISED.
    void refuseAdministration(const TMsgHeader& request);
    std::string peerText() const;
    void HGAdminConfigRequest();
    void HGAdminConfigUpdate(std::span<const std::byte> record);
    void HGAdminStatsRequest();
    void HGAdminEntryRequest();
    void HGAdminCallHomeConfig(std::span<const std::byte> record);
    void storeCallHome(const TAdminCallHomeRec& request);
    //! Saves the registry once per session, before its first change.
    void backUpOnce();

    // File transfers (ClientFileXferRequests.cpp).
    void QNCMFileXfer(std::span<const std::byte> record);
    void startFileTransfer(std::span<const std::byte> record);
    //! The end of the session: stops every transfer it started.
    void endFileTransfers();

    // The command relay (CommandRelay.cpp).
    void QNCMBuffer(std::span<const std::byte> record);
    void SendCommandThruAPI(const TCommandRec& request);
    bool CommandAborted(int32_t status);
    //! True when the relay must stop: told to terminate, a cancel, or the connection gone.
    bool relayInterrupted() const;

    const std::shared_ptr<ServerContext> m_context;

    mutable std::mutex m_stateLock; // guards m_account, m_attachedQN and m_attachedPorts
    std::string m_account{LoggingOnAccount};
    std::shared_ptr<TQNThread> m_attachedQN;
    std::vector<int32_t> m_attachedPorts; // AttachedPorts: port handles, one per slot held

    // The session's own thread only.
    std::string m_password;
    QnHandle m_qnSession;
    TMsgHeader m_commandHeader{};

    mutable std::mutex m_queueLock; // MsgQueueLock
    std::deque<std::vector<std::byte>> m_msgQueue;

    std::atomic<bool> m_terminated{false};
    platform::Event m_terminateSignal{platform::ResetMode::Manual};

    // The connection's addresses at accept; none when the transport does not know them.
    std::optional<transport::ConnectionAddresses> m_addresses;
    // The session's own thread only.
    bool m_adminRefusalLogged = false; // the first refused administration request has been logged
    bool m_configReplyCut = false;     // the last configuration reply left entries out: updates are refused

    // The session's own thread only: the transfer that gets the requests (FXThread) and every transfer started.
    std::shared_ptr<TFXferThread> m_fxThread;
    std::vector<std::shared_ptr<TFXferThread>> m_fxThreads;

    // QDThreadList (with QDListLock inside): the session's database sessions.
    const std::shared_ptr<TQDThreadList> m_qdThreadList;
};

} // namespace hgserver
