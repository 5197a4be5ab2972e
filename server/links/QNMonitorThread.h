// The storage-manager thread as far as the console server's core needs it today: it reads its storage manager's
// definition (which writes the [QNList] line that the client library reads), keeps the server's monitoring session
// to the storage manager signed on, so that QNF_CONNECTED says whether client sessions can sign on, tries again on
// the one-minute tick while it is not connected, and tells the signed-on client sessions when the storage manager
// is lost.
//
// It does not run the automatic commands, push documents, read the database list, link to the activity-log
// server or start serial-port threads.
//
// Threading: Execute and the monitoring session run on the thread's own worker thread; ProcQNDisconnect runs on
// client session threads too (it only changes flags and sends notices).
#pragma once

#include "server/core/QNDefinition.h"
#include "server/core/QnApi.h"
#include "server/core/ServerContext.h"
#include "server/core/TQNThread.h"

#include <atomic>
#include <memory>
#include <string>

namespace hgserver {

class QNMonitorThread final : public TQNThread, public std::enable_shared_from_this<QNMonitorThread>
{
public:
    //! Creates the thread of a definition; it lists and starts itself when the definition is usable.
    static void start(const std::shared_ptr<ServerContext>& context, const std::string& name);

    void ProcQNDisconnect() override;

private:
    QNMonitorThread(std::shared_ptr<ServerContext> context, std::string name);
    void Execute();
    void ConnectQN();
    int32_t QNLogon();
    void QNLogoff();
    void TimerTick();
    void GetQNMessages();
    bool QNErrorText(int32_t code);
    std::string alogPrefix() const { return "AK0: "; }

    const std::shared_ptr<ServerContext> m_context;
    TQNParms m_parms;
    QnHandle m_session;
    std::unique_ptr<platform::Event> m_reconnectEvent; //!< "QNReconnect-%d"
    int16_t m_reconnectCountdown = 0;
};

//! The starter that the server's main thread uses for every storage-manager definition.
QNThreadStarter qnMonitorThreadStarter();

} // namespace hgserver
