#include "server/links/QNMonitorThread.h"

#include "platform/ThreadMessages.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/TClientThread.h"

#include <exception>

namespace hgserver {

namespace {

constexpr size_t MaxNameLength = 6;
constexpr int32_t MessageBufferSize = 255;

std::string eventName(std::string_view base, platform::ThreadId threadId)
{
    return std::string(base) + "-" + std::to_string(threadId);
}

} // namespace

QNMonitorThread::QNMonitorThread(std::shared_ptr<ServerContext> context, std::string name)
    : m_context(std::move(context))
{
    Name = std::move(name);
}

void QNMonitorThread::start(const std::shared_ptr<ServerContext>& context, const std::string& name)
{
    auto& log = Logger();
    if (name.size() > MaxNameLength) {
        log.LogColorMsg(LogColor::Red, "The Arkelon defined as " + name + " has too long of a name.");
        log.LogColorMsg(LogColor::Red, "   This Arkelon definition will be ignored.");
        return;
    }
    std::shared_ptr<QNMonitorThread> thread(new QNMonitorThread(context, name));
    thread->m_parms.Name = name;
    thread->m_parms.Flags = thread->Flags.load();
    if (!ReadQNEntry(thread->m_parms, context->registry))
        return;
    thread->DisplayName = name + " (dns=" + thread->m_parms.DNSName + ")";
    thread->Flags.store(thread->m_parms.Flags);

    // The thread names its events with its own id and runs once it is listed. The gate is shared, so neither side
    // outlives what the other still touches.
    struct StartGate
    {
        std::atomic<platform::ThreadId> threadId{0};
        platform::Event started{platform::ResetMode::Manual};
        platform::Event go{platform::ResetMode::Manual};
    };
    auto gate = std::make_shared<StartGate>();
    const bool launched = context->workers.start([thread, gate] {
        gate->threadId.store(platform::currentThreadId());
        gate->started.set();
        gate->go.wait();
        if (thread->StopEvent)
            thread->Execute();
    });
    if (!launched) {
        log.LogColorMsg(LogColor::Red, "   Could not create events in QN Thread.");
        return;
    }
    gate->started.wait();
    const platform::ThreadId id = gate->threadId.load();
    thread->StopEvent =
        std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName("QNStopThread", id));
    thread->TimerEvent =
        std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName("QNTimerEvt", id));
    thread->m_reconnectEvent =
        std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName("QNReconnect", id));
    context->QNThreadList.add(thread);
    gate->go.set();
}

void QNMonitorThread::Execute()
{
    platform::Event* const events[] = {StopEvent.get(), m_reconnectEvent.get(), TimerEvent.get()};
    try {
        ConnectQN();
        for (;;) {
            const int woken = platform::waitAny(events);
            if (woken == 0) {
                setFlags(QNF_STOPPING);
                break;
            }
            if (woken == 1)
                ConnectQN();
            else if (woken == 2)
                TimerTick();
        }
    } catch (const std::exception& failure) {
        Logger().LogColorMsg(LogColor::Red, alogPrefix() + "Exception occured while processing a message.");
        Logger().LogColorMsg(LogColor::Red, failure.what());
    }
    QNLogoff();
    m_context->QNThreadList.remove(this);
}

void QNMonitorThread::ConnectQN()
{
    if (ServerFlags.isSet(SF_STOPPING) || hasFlags(QNF_CONNECTED))
        return;
    auto& log = Logger();
    log.LogMsg("Connecting to Arkelon " + DisplayName);
    const int32_t code = QNLogon();
    if (code == LQNRC_OK) {
        DevStatsCountdown.store(0);
        MonitorCountdown.store(0);
        clearFlags(QNF_DOWN);
        return;
    }
    const std::string text =
        alogPrefix() + "Unable to logon to Arkelon " + DisplayName + " using account " + m_parms.Account;
    log.LogColorMsg(LogColor::Red, text);
    log.LogEvent(EVENT_ERROR, text + " - return code = " + std::to_string(code));
    log.LogColorMsg(LogColor::Red, alogPrefix() + "   return code = " + std::to_string(code));
    if (code == LQNRC_CONFIG_ERROR)
        log.LogColorMsg(LogColor::Red,
                        alogPrefix() + "Ensure that the Quorvane.INI file contains a valid QNLIST section.");
    else if (code == LQNRC_BAD_LOGON)
        log.LogColorMsg(LogColor::Red, alogPrefix() + "The account and password pair is not valid");
    else if (code == LQNRC_QN_NOT_ACTIVE)
        log.LogColorMsg(LogColor::Red, alogPrefix() + "The Arkelon machine " + DisplayName + " is unavailable.");
    clearFlags(QNF_CONNECTED);
}

int32_t QNMonitorThread::QNLogon()
{
    clearFlags(QNF_CONNECTED);
    // A session lost earlier is given back to the library before the new sign-on.
    if (m_session.open())
        m_context->qn->LQNDIS(&m_session);
    const int32_t keep = ServerFlags.isSet(SF_DETAILEDDEBUG) ? 1 : 0;
    const int32_t code =
        m_context->qn->LQNCON(&m_session, keep, m_parms.Account.c_str(), m_parms.Password.c_str(), Name.c_str());
    if (keep != 0)
        GetQNMessages();
    if (code == LQNRC_OK) {
        Logger().LogMsg("Logged on to Arkelon " + DisplayName + " using account " + m_parms.Account + " on port " +
                        m_parms.DAZEVPort);
        setFlags(QNF_CONNECTED);
        MonitorCountdown.store(0);
        DevStatsCountdown.store(0);
    } else {
        QNErrorText(code);
    }
    return code;
}

void QNMonitorThread::QNLogoff()
{
    if (!hasFlags(QNF_CONNECTED))
        return;
    clearFlags(QNF_CONNECTED);
    const int32_t code = m_context->qn->LQNDIS(&m_session);
    GetQNMessages();
    QNErrorText(code);
}

void QNMonitorThread::TimerTick()
{
    if (hasFlags(QNF_CONNECTED))
        return;
    if (--m_reconnectCountdown < 0) {
        m_reconnectCountdown = m_parms.ReconnectInterval;
        m_reconnectEvent->set();
    }
}

void QNMonitorThread::GetQNMessages()
{
    for (;;) {
        char buffer[MessageBufferSize] = {};
        int32_t length = 0;
        const int32_t code = m_context->qn->LQNMSG(&m_session, buffer, MessageBufferSize - 1, &length);
        if (code == LQNRC_NO_MORE_MESSAGES)
            return;
        if (ServerFlags.isSet(SF_DETAILEDDEBUG) && buffer[0] != '\0')
            Logger().LogMsg(buffer);
        if (code != LQNRC_OK)
            return;
    }
}

bool QNMonitorThread::QNErrorText(int32_t code)
{
    auto& log = Logger();
    switch (code) {
    case LQNRC_OK:
    case LQNRC_WARNING_OK:
        return true;
    case LQNRC_BAD_PORT:
        log.LogColorMsg(LogColor::Red, "Invalid Port number specified in the System Registry");
        log.LogColorMsg(LogColor::Red, "for at least one Arkelon, or the Arkelon");
        log.LogColorMsg(LogColor::Red, "software is not running on the specified Arkelon.");
        return false;
    case LQNRC_BAD_LOGON:
        log.LogColorMsg(LogColor::Red, "Invalid ACCOUNT or PASSWORD specified for Arkelon signon to " + DisplayName);
        return false;
    case LQNRC_NO_HOST:
        log.LogColorMsg(LogColor::Red, "QN_SP dns name is not defined in the HOSTS file for " + DisplayName);
        return false;
    default:
        return false;
    }
}

void QNMonitorThread::ProcQNDisconnect()
{
    clearFlags(QNF_DEVSTATSBUSY | QNF_MONITORBUSY);
    if (ServerFlags.isSet(SF_STOPPING))
        return;
    auto& log = Logger();
    log.LogMsg(" ");
    std::string text;
    if (Flags.fetch_and(~QNF_NORMALDISC) & QNF_NORMALDISC) {
        text = "Arkelon " + DisplayName + " has disconnected (normally).";
        log.LogColorMsg(LogColor::Yellow, text);
    } else {
        text = "Arkelon " + DisplayName + " has disconnected (abnormally).";
        log.LogColorMsg(LogColor::Red, text);
        // FIXME: the call-home notice of the lost storage manager goes out here once call-home mail exists.
        setFlags(QNF_DOWN);
    }
    log.LogMsg(" ");
    clearFlags(QNF_CONNECTED);
    if (m_context->ClientThreadList.empty())
        return;

    const TMsgHeader header{};
    const std::vector<std::byte> notice = buildStatusRec(header, SC_QN_DISCONNECTED, text);
    log.LogMsg("Notifying clients that " + DisplayName + " has disconnected.");
    m_context->ClientThreadList.forEach([&](TClientThread& session) {
        if (session.attachedQN().get() != this || !session.hasFlags(CF_SIGNEDON | CF_PUSHES))
            return;
        std::vector<std::byte> record = notice;
        session.SendResponse(record, static_cast<int32_t>(record.size()));
        session.clearFlags(CF_SIGNEDON | CF_BUSY);
    });
}

QNThreadStarter qnMonitorThreadStarter()
{
    return [](const std::shared_ptr<ServerContext>& context, const std::string& name) {
        QNMonitorThread::start(context, name);
    };
}

} // namespace hgserver
