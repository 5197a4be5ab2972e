#include "server/links/QNMonitorThread.h"

#include "platform/ThreadMessages.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/links/serial/TSPThread.h"
#include "transport/Qvrnetmt.h"

#include <exception>
#include <thread>

namespace hgserver {

namespace {

constexpr size_t MaxNameLength = 6;

// Thread messages of the activity-log link.
constexpr uint32_t WM_ALOGSTATUS = 1424;
constexpr uint32_t WM_ALOGRECEIVE = 1425;
constexpr uint32_t WM_ALOGDLLTEXT = 1426;

std::string eventName(std::string_view base, platform::ThreadId threadId)
{
    return std::string(base) + "-" + std::to_string(threadId);
}

std::unique_ptr<platform::Event> namedEvent(std::string_view base, platform::ThreadId threadId)
{
    return std::make_unique<platform::Event>(platform::ResetMode::Auto, false, eventName(base, threadId));
}

} // namespace

QNMonitorThread::QNMonitorThread(std::shared_ptr<ServerContext> context, std::string name, CallHomeHook callHome)
    : m_context(std::move(context)), m_callHome(std::move(callHome))
{
    Name = std::move(name);
}

void QNMonitorThread::start(const std::shared_ptr<ServerContext>& context, const std::string& name,
                            CallHomeHook callHome)
{
    auto& log = Logger();
    if (name.size() > MaxNameLength) {
        log.LogColorMsg(LogColor::Red, "The Arkelon defined as " + name + " has too long of a name.");
        log.LogColorMsg(LogColor::Red, "   This Arkelon definition will be ignored.");
        return;
    }
    std::shared_ptr<QNMonitorThread> thread(new QNMonitorThread(context, name, std::move(callHome)));
    thread->m_parms.Name = name;
    thread->m_parms.Flags = thread->Flags.load();
    if (!thread->ProcQNRegEntry())
        return;
    thread->DisplayName = name + " (dns=" + thread->m_parms.DNSName + ")";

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
        platform::ensureMessageQueue();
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
    thread->m_threadId = id;
    thread->m_msgReadyEvent = namedEvent("QNMsgReady", id);
    thread->StopEvent = namedEvent("QNStopThread", id);
    thread->UpdateParmsEvent = namedEvent("QNUpdateParms", id);
    thread->QDDBListEvent = namedEvent("QNQDDBList", id);
    thread->ReconnectEvent = namedEvent("QNReconnect", id);
    thread->TimerEvent = namedEvent("QNTimerEvt", id);
    context->QNThreadList.add(thread);
    gate->go.set();
}

bool QNMonitorThread::ProcQNRegEntry()
{
    {
        std::lock_guard guard(m_dbListLock);
        m_parms.DBNameList.reset();
    }
    const uint32_t before = Flags.load();
    m_parms.Flags = before;
    if (!ReadQNEntry(m_parms, m_context->registry))
        return false;
    // A storage manager known to be below release 5 has no activity-log server, whatever the definition says.
    const int16_t release = Release.load();
    if (release > 0 && release < 5)
        m_parms.Flags &= ~QNF_ALOGPORT;
    m_partnerRefused = false;
    if ((before & QNF_ALOGPORT) != 0 && (m_parms.Flags & QNF_ALOGPORT) == 0 && hasFlags(QNF_ALOGUP)) {
        // The definition lost its port: the link ends as this thread's decision, its operation with it.
        EndALog(false);
        clearFlags(QNF_ALOGUP);
        m_alogNetId.store(0);
    }
    // The run-time bits that other threads changed meanwhile are kept; the configuration bits are the new ones.
    constexpr uint32_t configurationBits = QNF_PRIMARY | QNF_ALOGPORT | QNF_CATCHUP | QNF_SQLSUPPORT | QNF_DATASOURCE;
    const uint32_t configured = m_parms.Flags & configurationBits;
    clearFlags(configurationBits & ~configured);
    setFlags(configured);
    clearFlags(QNF_REFRESH);
    m_parms.Flags &= ~QNF_REFRESH;
    {
        std::lock_guard guard(m_dbListLock);
        m_qdDefinition = QDDefinition{m_parms.DNSName, m_parms.MaxQDSessions};
    }
    return true;
}

platform::Timeout QNMonitorThread::reconnectPeriod() const
{
    if (m_parms.ReconnectInterval <= 0)
        return platform::Infinite;
    return minute() * m_parms.ReconnectInterval;
}

void QNMonitorThread::Execute()
{
    try {
        runLoop();
    } catch (const std::exception& failure) {
        Logger().LogColorMsg(LogColor::Red, prefix() + "Exception occured while processing a message.");
        Logger().LogColorMsg(LogColor::Red, failure.what());
    }
    QNLogoff();
    if (hasFlags(QNF_ALOGUP))
        EndALog(false);
    else if (m_alogNetId.load() > 0)
        endALogOperation("QNThread"); // begun, never up: nothing more may be posted to this thread
    clearFlags(QNF_ALOGUP | QNF_ALOGPENDING);
    m_alogNetId.store(0);
    dropALogQueue();
    // Its consoles end with it, also when only this storage manager ends (its definition removed or changed); the
    // list lock is let go before the thread list's is taken.
    StopPortThreads(Name);
    m_context->QNThreadList.remove(this);
    Logger().LogMsg(prefix() + "Thread ended for " + DisplayName);
}

void QNMonitorThread::runLoop()
{
    using Clock = std::chrono::steady_clock;
    platform::Event* const events[] = {m_msgReadyEvent.get(),  StopEvent.get(),     ReconnectEvent.get(),
                                       UpdateParmsEvent.get(), QDDBListEvent.get(), TimerEvent.get()};
    constexpr int MessageWaiting = 6;
    platform::Timeout period = reconnectPeriod();
    platform::Timeout timeout = period;
    std::chrono::milliseconds elapsed{0};
    ConnectQN();
    auto last = Clock::now();
    const auto restartPeriod = [&] {
        period = reconnectPeriod();
        timeout = period;
        elapsed = std::chrono::milliseconds(0);
    };

    for (;;) {
        const int woken = platform::waitAnyOrMessage(events, timeout);
        // The wait is shortened by the time spent on what woke it, so that the period runs on. Without a period
        // the wait has no bound of its own: whatever woke it is followed at once by a sign-on attempt.
        if (woken != platform::WaitTimedOut && woken != 2 && !period) {
            timeout = std::chrono::milliseconds(0);
        } else if (woken != platform::WaitTimedOut && woken != 2) {
            const auto now = Clock::now();
            elapsed += std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
            last = now;
            if (elapsed >= *period) {
                elapsed = std::chrono::milliseconds(0);
                timeout = period;
            } else {
                timeout = std::max(*period - elapsed, minute() / 60);
            }
        }
        switch (woken) {
        case 0:
            if (!ServerFlags.isSet(SF_STOPPING))
                ProcessALogMsg();
            break;
        case 1:
            setFlags(QNF_STOPPING);
            return;
        case 2:
            ConnectQN();
            restartPeriod();
            break;
        case 3:
            if (ServerFlags.isSet(SF_CONFIGUPDATE)) {
                std::this_thread::sleep_for(m_context->timing.configUpdateWait);
                UpdateParmsEvent->set();
            } else {
                setFlags(QNF_REFRESH);
                ProcQNRegEntry();
                restartPeriod();
            }
            break;
        case 4:
            GetQDDBList();
            break;
        case 5:
            TimerTick();
            break;
        case MessageWaiting: {
            platform::Message message;
            while (platform::peekMessage(message, platform::PeekMode::Remove)) {
                // While stopping, only the link's statuses are taken: a link that comes up then is ended at once.
                if (!ServerFlags.isSet(SF_STOPPING) || message.message == WM_ALOGSTATUS)
                    ProcessThreadMsg(message);
                else if (message.message == WM_ALOGRECEIVE)
                    m_context->net->FreeRecv(static_cast<int16_t>(message.wParam & 0xFFFF),
                                             reinterpret_cast<TNetRecvRecord*>(message.lParam));
            }
            break;
        }
        case platform::WaitTimedOut:
            if (!ServerFlags.isSet(SF_CONFIGUPDATE))
                ConnectQN();
            restartPeriod();
            break;
        default:
            break;
        }
    }
}

void QNMonitorThread::ProcessThreadMsg(const platform::Message& message)
{
    // A status or message posted by an operation that this thread has ended since is not the link's: its record
    // went with the operation, and its status would end the link begun since.
    if (message.message == WM_ALOGSTATUS) {
        if (ofCurrentLink(message.wParam))
            ALogStatus(static_cast<int16_t>(message.lParam & 0xFFFF));
        return;
    }
    if (message.message == WM_ALOGRECEIVE) {
        auto* record = reinterpret_cast<TNetRecvRecord*>(message.lParam);
        if (ofCurrentLink(message.wParam))
            ALogReceive(record);
        else if (record != nullptr)
            m_context->net->FreeRecv(static_cast<int16_t>(message.wParam & 0xFFFF), record);
        return;
    }
    if (message.message == WM_ALOGDLLTEXT && message.lParam != 0) {
        Logger().LogColorMsg(0xFFFFFF, std::string("+++ ALOGDLL: ") + reinterpret_cast<const char*>(message.lParam));
        return;
    }
    Logger().LogColorMsg(LogColor::Yellow, m_alogPrefix + "Unknown message received from ActLog for netid " +
                                               std::to_string(message.wParam) + ", Msgid is " +
                                               std::to_string(message.lParam));
}

std::optional<std::vector<std::string>> QNMonitorThread::databaseNames() const
{
    std::lock_guard guard(m_dbListLock);
    return m_parms.DBNameList;
}

TQNThread::QDDefinition QNMonitorThread::qdDefinition() const
{
    std::lock_guard guard(m_dbListLock);
    return m_qdDefinition;
}

std::string QNMonitorThread::siteId() const
{
    std::lock_guard guard(m_identityLock);
    return m_siteId;
}

std::string QNMonitorThread::contactInfo() const
{
    std::lock_guard guard(m_identityLock);
    return m_contactInfo;
}

std::string QNMonitorThread::hostName() const
{
    std::lock_guard guard(m_identityLock);
    return m_hostName;
}

QNThreadStarter qnMonitorThreadStarter(CallHomeHook callHome)
{
    return [callHome](const std::shared_ptr<ServerContext>& context, const std::string& name) {
        QNMonitorThread::start(context, name, callHome);
    };
}

} // namespace hgserver
