// The storage-manager thread (TQNThread): one per storage manager defined under QNList. It holds the server's own
// monitoring session to the storage manager and does everything the server does for the storage manager as a
// whole: it signs the session on, runs the one-minute tick that drives the reconnect attempts and the automatic
// commands, reads the storage manager's identity, pushes the device-status and monitor documents to the client
// sessions attached to it, reads the list of its relational databases, notices a lost storage manager, tells its
// sessions, and signs on again when it is back.
//
// Not here: the activity-log server link (no link is begun, so its thread messages 1424 to 1426 are only logged or
// returned to the transport) and the serial-port threads of the storage manager's operator consoles, which the
// server starts; the thread only tells them to end when it ends itself.
//
// Threading: Execute, the monitoring session and every command run on the thread's own worker thread. Other
// threads drive it through its named events and read its flag word; ProcQNDisconnect also runs on client session
// threads (it changes flags atomically and sends notices under ClientListLock); databaseNames takes DBListLock.
#pragma once

#include "platform/ThreadMessages.h"
#include "server/core/QNDefinition.h"
#include "server/core/QnApi.h"
#include "server/core/ServerContext.h"
#include "server/core/TQNThread.h"

#include <atomic>
#include <chrono>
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

    std::string prefix() const { return "AK0: "; }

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
};

//! The starter that the server's main thread uses for every storage-manager definition; callHome receives the
//! notices of lost and returned storage managers (none: they are only logged).
QNThreadStarter qnMonitorThreadStarter(CallHomeHook callHome = {});

} // namespace hgserver
