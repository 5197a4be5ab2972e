// The storage-manager thread (TQNThread): one per storage manager defined under QNList. It holds the server's own
// monitoring session to the storage manager and does everything the server does for the storage manager as a
// whole: it signs the session on, runs the one-minute tick that drives the reconnect attempts and the automatic
// commands, reads the storage manager's identity, pushes the device-status and monitor documents to the client
// sessions attached to it, reads the list of its relational databases, notices a lost storage manager, tells its
// sessions, and signs on again when it is back.
//
// It also keeps the link to the storage manager's activity-log server, when its definition names a port for one
// (ActLogLink.cpp): operator messages of that log are pushed to the signed-on sessions, and a record of a normal
// shutdown makes the next loss a normal one.
//
// Not here: the serial-port threads of the storage manager's operator consoles, which the server starts; the thread
// only tells them to end when it ends itself.
//
// Threading: Execute, the monitoring session, every command and the whole activity-log link run on the thread's own
// worker thread (the transport posts the link's statuses and messages to it). Other threads drive it through its
// named events and read its flag word; ProcQNDisconnect also runs on client session threads (it changes flags
// atomically and sends notices under ClientListLock); databaseNames takes DBListLock.
#pragma once

#include "platform/ThreadMessages.h"
#include "server/core/QNDefinition.h"
#include "server/core/QnApi.h"
#include "server/core/ServerContext.h"
#include "server/core/TQNThread.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hgserver {

//! What the call-home mail of a storage manager needs (the mail itself is sent by the server's call-home).
struct CallHomeNotice
{
    enum class Kind
    {
        Reconnected = 0,
        Disconnected = 1,
    };
    std::string displayName;
    std::string siteId;
    std::string contactInfo;
    std::string hostName;
    Kind kind = Kind::Disconnected;
    std::string downTime; //!< "D days, H hours, M minutes, S seconds" of a reconnect; empty otherwise
};
using CallHomeHook = std::function<void(const CallHomeNotice&)>;

//! The flag word's bit of an activity-log link begun whose first status has not come.
inline constexpr uint32_t QNF_ALOGPENDING = 0x4000;

//! Automatic command numbers.
enum class AutoCommand : int
{
    DeviceStatus = 1,
    Monitor = 2,
    Release = 4,
    SiteId = 5,
    ContactInfo = 6,
    HostName = 7,
};

class QNMonitorThread final : public TQNThread, public std::enable_shared_from_this<QNMonitorThread>
{
public:
    //! Creates the thread of a definition; it lists and starts itself when the definition is usable.
    static void start(const std::shared_ptr<ServerContext>& context, const std::string& name, CallHomeHook callHome);

    void ProcQNDisconnect() override;
    std::optional<std::vector<std::string>> databaseNames() const override;
    QDDefinition qdDefinition() const override;

    // Read by the statistics and the tests.
    std::string siteId() const;
    std::string contactInfo() const;
    std::string hostName() const;
    //! The activity-log link's transport operation; 0 when there is none.
    int16_t alogNetId() const { return m_alogNetId.load(); }
    //! The thread's own id, to which the link's statuses and messages are posted.
    platform::ThreadId threadId() const { return m_threadId; }

private:
    QNMonitorThread(std::shared_ptr<ServerContext> context, std::string name, CallHomeHook callHome);
    bool ProcQNRegEntry();
    void Execute();
    void runLoop();
    void ProcessThreadMsg(const platform::Message& message);
    std::chrono::milliseconds minute() const { return m_context->timing.tick; }
    platform::Timeout reconnectPeriod() const;

    // Sign-on, the tick, disconnect and reconnect (QNSignon.cpp).
    void ConnectQN();
    int32_t QNLogon();
    void QNLogoff();
    void TimerTick();
    void RunStartupCommands();
    void ReportReconnect();
    void GetQNMessages();
    bool QNErrorText(int32_t code);
    void callHome(CallHomeNotice::Kind kind, std::string downTime);

    // The automatic commands and the pushes (AutoCommands.cpp).
    void RunAutoCommands(AutoCommand command);

    //! Reads and drops what is left of a reply not read to its end; false when the session was lost meanwhile.
    bool drainReplyRest(char* buffer, QnSciReply& reply);
    void takeResult(AutoCommand command, const std::string& result);
    void PushCmdToClient(AutoCommand command, std::string document);

    // The database list (DatabaseList.cpp).
    void GetQDDBList();
    void SignalDBListWaiters();

    // The activity-log server link (ActLogLink.cpp).
    void ConnectALog();
    void ALogStatus(int16_t status);
    void ALogReceive(TNetRecvRecord* record);
    void ProcessALogMsg();
    void processRecord(std::string_view message);
    void SendToALog(uint16_t order);
    void EndALog(bool byServer);
    void ActLogSendToClient(std::string_view message);
    //! Ends the link's operation with the tag logged, and drops its queued messages (their records went with it).
    void endALogOperation(std::string_view tag);
    void dropALogQueue();
    //! A message of the link: a status or a record of the operation now begun, not of one ended earlier.
    bool ofCurrentLink(uintptr_t wParam) const;

    std::string prefix() const { return "AK" + std::to_string(m_alogNetId.load()) + ": "; }

    const std::shared_ptr<ServerContext> m_context;
    const CallHomeHook m_callHome;
    TQNParms m_parms; // the thread's own; DBNameList under DBListLock
    QnHandle m_session;
    std::atomic<bool> m_connecting{false};
    std::atomic<uint32_t> m_downTime{0}; // seconds since 1970 of the last reported abnormal loss
    int16_t m_reconnectCountdown = 0;
    std::unique_ptr<platform::Event> m_msgReadyEvent; // "QNMsgReady-%d"

    mutable std::mutex m_identityLock; // guards the three texts
    std::string m_siteId;
    std::string m_contactInfo;
    std::string m_hostName;
    mutable std::mutex m_dbListLock; // DBListLock; also guards m_qdDefinition
    QDDefinition m_qdDefinition;     // copied from m_parms at each re-read, for the client sessions

    platform::ThreadId m_threadId = 0;       // the worker thread's own id: the link's statuses are posted to it
    std::atomic<int16_t> m_alogNetId{0};     // ALogNetId
    std::string m_alogPrefix;                // ALogPrefix: "AL" + NetId + ": "
    uint16_t m_lastALogOrder = 0;            // LastALogOrder
    uint16_t m_alogPendingTicks = 0;         // ticks since the pending link was begun
    bool m_partnerRefused = false;           // the partner address was refused since the definition was read
    std::mutex m_alogQueueLock;              // ALogQueueLock
    std::deque<TNetRecvRecord*> m_alogQueue; // ALogQueue: the transport's records of the current link
};

//! The starter that the server's main thread uses for every storage-manager definition; callHome receives the
//! notices of lost and returned storage managers (none: they are only logged).
QNThreadStarter qnMonitorThreadStarter(CallHomeHook callHome = {});

} // namespace hgserver
