// The storage-manager thread's sign-on and sign-off, its one-minute tick, and the loss and return of its storage
// manager.
#include "server/core/ClientSession.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/links/AutoCommandReplies.h"
#include "server/links/QNMonitorThread.h"

#include <ctime>
#include <exception>
#include <thread>

namespace hgserver {

namespace {

// Reads pass one byte less than this, which leaves the last byte of the zeroed buffer as the
// terminator for logging.
constexpr int32_t MessageBufferSize = 255;

uint32_t secondsNow()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

} // namespace

// Called by runLoop at its start, on ReconnectEvent and when the wait times out. It serves the
// session and the activity-log link alike: with the session already up, it goes straight on to the
// link.
void QNMonitorThread::ConnectQN()
{
    // The stopping test comes first, so a call refused for that reason does not leave m_connecting
    // set.
    if (ServerFlags.isSet(SF_STOPPING) || m_connecting.exchange(true))
        return;
    try {
        // A sign-on during a configuration update waits until the update has ended; a server stop
        // also ends the wait.
        while (ServerFlags.isSet(SF_CONFIGUPDATE) && !ServerFlags.isSet(SF_STOPPING))
            std::this_thread::sleep_for(m_context->timing.configUpdateWait);
        if (!hasFlags(QNF_CONNECTED)) {
            auto& log = Logger();
            log.LogMsg("Connecting to Arkelon " + DisplayName);
            const int32_t code = QNLogon();
            if (code != LQNRC_OK) {
                const std::string text =
                    prefix() + "Unable to logon to Arkelon " + DisplayName + " using account " + m_parms.Account;
                log.LogColorMsg(LogColor::Red, text);
                log.LogEvent(EVENT_ERROR, text + " - return code = " + std::to_string(code));
                log.LogColorMsg(LogColor::Red, prefix() + "   return code = " + std::to_string(code));
                if (code == LQNRC_CONFIG_ERROR)
                    log.LogColorMsg(LogColor::Red,
                                    prefix() + "Ensure that the Quorvane.INI file contains a valid QNLIST section.");
                else if (code == LQNRC_BAD_LOGON)
                    log.LogColorMsg(LogColor::Red, prefix() + "The account and password pair is not valid");
                else if (code == LQNRC_QN_NOT_ACTIVE)
                    log.LogColorMsg(LogColor::Red,
                                    prefix() + "The Arkelon machine " + DisplayName + " is unavailable.");
                clearFlags(QNF_CONNECTED);
            } else {
                // With both countdowns at zero, the next tick runs the monitor and device-status
                // commands at once if clients are listed. The tick requested here is handled by
                // runLoop on this same thread, so it comes after this method has returned.
                DevStatsCountdown.store(0);
                MonitorCountdown.store(0);
                // Makes up for the extra tick, which takes one off the countdown while the
                // activity-log link is down: 3 becomes 4 here and 3 again in that tick.
                ++m_reconnectCountdown;
                TimerEvent->set();
                // QNF_DOWN is set by an abnormal loss, so a return after a normal one skips this
                // block. The report must come before RunStartupCommands, which clears the site,
                // contact and host texts that the notice carries.
                if (hasFlags(QNF_DOWN)) {
                    ReportReconnect();
                    GetQDDBList();
                    RunStartupCommands();
                    clearFlags(QNF_DOWN);
                }
            }
        }
        // Tests the definition's flags in m_parms, not the flag word: a link whose port is no
        // longer defined is ended before ConnectALog runs.
        if (hasFlags(QNF_ALOGUP) && (m_parms.Flags & QNF_ALOGPORT) == 0) {
            EndALog(false);
            clearFlags(QNF_ALOGUP);
            m_alogNetId.store(0);
        }
        // Reached after a failed sign-on too, since the link does not wait for the monitoring
        // session.
        ConnectALog();
    } catch (const std::exception& failure) {
        Logger().LogColorMsg(LogColor::Red, prefix() + "Exception occured while logging on.");
        Logger().LogColorMsg(LogColor::Red, failure.what());
    }
    // Also reached after a caught exception; if the flag stayed set, every later call would return
    // at once and no reconnect could happen.
    m_connecting.store(false);
}

// Leaves QNF_CONNECTED set only when the library returns LQNRC_OK, and returns the code so that
// ConnectQN can log its own advice.
int32_t QNMonitorThread::QNLogon()
{
    clearFlags(QNF_CONNECTED);
    // The handle of a lost session is given back to the library before the new sign-on.
    if (m_session.open())
        m_context->qn->LQNDIS(&m_session);
    const int32_t keep = ServerFlags.isSet(SF_DETAILEDDEBUG) ? 1 : 0;
    const int32_t code =
        m_context->qn->LQNCON(&m_session, keep, m_parms.Account.c_str(), m_parms.Password.c_str(), Name.c_str());
    // The library's messages are fetched before the code is judged, so those of a failed sign-on
    // reach the log as well.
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

// Called by Execute once the loop has ended, whether by a stop or by an exception.
void QNMonitorThread::QNLogoff()
{
    if (!hasFlags(QNF_CONNECTED)) {
        // A session whose storage manager was lost still holds the library's control block until it is signed
        // off; without a later sign-on attempt, nothing else gives it back.
        if (m_session.open())
            m_context->qn->LQNDIS(&m_session);
        return;
    }
    if (hasFlags(QNF_DEVSTATSBUSY | QNF_MONITORBUSY)) {
        m_context->qn->LQNAB(&m_session);
        clearFlags(QNF_DEVSTATSBUSY | QNF_MONITORBUSY);
    }
    // Cleared before the library call, so threads that read the flag word no longer take the
    // session for usable while it is being signed off.
    clearFlags(QNF_CONNECTED);
    const int32_t code = m_context->qn->LQNDIS(&m_session);
    GetQNMessages();
    QNErrorText(code);
}

// Reads the queued messages until the library reports that there are no more. They are taken even
// when detailed debugging is off, and then simply not logged.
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
        // Any other failure ends the loop too; otherwise a call that keeps failing would be
        // repeated without end.
        if (code != LQNRC_OK)
            return;
    }
}

// Returns true for the two codes that count as success. The codes without a text of their own
// return false silently; ConnectQN still logs the number of a failed sign-on.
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

// Runs on the worker thread for each TimerEvent: first the reconnect countdown, then identity
// values still missing, and last the periodic pushes.
void QNMonitorThread::TimerTick()
{
    if (StopEvent == nullptr || hasFlags(QNF_STOPPING))
        return;
    // Counted ahead of the return for a missing session, so a pending link ages while the session
    // is down.
    if (hasFlags(QNF_ALOGPENDING))
        ++m_alogPendingTicks;
    const bool connected = hasFlags(QNF_CONNECTED);
    const bool alogUp = hasFlags(QNF_ALOGUP);
    if (!connected || !alogUp) {
        // With a ReconnectInterval of 5 the countdown goes from 5 to 0 in five ticks, and the
        // sixth takes it to -1, sets it back to 5 and asks for an attempt. An interval of 0 asks
        // on every tick.
        if (--m_reconnectCountdown < 0) {
            m_reconnectCountdown = m_parms.ReconnectInterval;
            // With the session up, only a defined activity-log port justifies an attempt. Going
            // through the event lets runLoop restart its wait period afterwards.
            if (!connected || hasFlags(QNF_ALOGPORT))
                ReconnectEvent->set();
        }
        if (!connected)
            return;
    }

    // Each value is asked for again on every tick until it is known, so a command that brought no
    // answer needs no retry of its own.
    if (Release.load() == 0)
        RunAutoCommands(AutoCommand::Release);
    if (siteId().empty())
        RunAutoCommands(AutoCommand::SiteId);
    if (contactInfo().empty())
        RunAutoCommands(AutoCommand::ContactInfo);
    if (hostName().empty())
        RunAutoCommands(AutoCommand::HostName);

    // The pushes below are for client sessions; with none listed their countdowns stand still,
    // while the identity reads above go on.
    if (m_context->ClientThreadList.empty())
        return;
    const bool detailed = ServerFlags.isSet(SF_DETAILEDDEBUG);
    // fetch_sub returns the old value, hence the further -1. With an interval of 3, a countdown of
    // 0 runs the command now, is set to 3, and runs it again on the third tick after. An interval
    // of 0 switches the push off.
    if (m_parms.MonitorInterval != 0 && MonitorCountdown.fetch_sub(1) - 1 <= 0) {
        // Set back before the busy test, so a skipped command waits a full interval instead of
        // being tried on the next tick.
        MonitorCountdown.store(m_parms.MonitorInterval);
        if (hasFlags(QNF_MONITORBUSY)) {
            if (detailed)
                Logger().LogColorMsg(LogColor::Yellow, "'monitor /all' command skipped for Arkelon " + DisplayName +
                                                           " because it is still busy.");
        } else {
            RunAutoCommands(AutoCommand::Monitor);
        }
    }
    if (m_parms.DevStatsInterval != 0 && DevStatsCountdown.fetch_sub(1) - 1 <= 0) {
        DevStatsCountdown.store(m_parms.DevStatsInterval);
        if (hasFlags(QNF_DEVSTATSBUSY)) {
            if (detailed)
                Logger().LogColorMsg(LogColor::Yellow, "'Show Device*' command skipped for Arkelon " + DisplayName +
                                                           " because it is still busy.");
        } else {
            RunAutoCommands(AutoCommand::DeviceStatus);
        }
    }
}

// Forgets the identity read before the loss and asks again. A text that stays empty is picked up
// by TimerTick.
void QNMonitorThread::RunStartupCommands()
{
    {
        // The lock covers just the clearing; holding it through the commands would block threads
        // that call siteId() and its siblings.
        std::lock_guard guard(m_identityLock);
        m_siteId.clear();
        m_contactInfo.clear();
        m_hostName.clear();
    }
    RunAutoCommands(AutoCommand::SiteId);
    RunAutoCommands(AutoCommand::ContactInfo);
    RunAutoCommands(AutoCommand::HostName);
    CommandCount.fetch_add(3);
}

// Runs on the thread that noticed the event, which for a loss may be a client session's. The
// getters release m_identityLock before the hook is called, so the hook does not run under it.
void QNMonitorThread::callHome(CallHomeNotice::Kind kind, std::string downTime)
{
    // The mail itself is the server's call-home; this thread hands it what the mail says.
    if (!m_callHome)
        return;
    CallHomeNotice notice;
    notice.displayName = DisplayName;
    notice.siteId = siteId();
    notice.contactInfo = contactInfo();
    notice.hostName = hostName();
    notice.kind = kind;
    notice.downTime = std::move(downTime);
    m_callHome(notice);
}

void QNMonitorThread::ReportReconnect()
{
    if (!hasFlags(QNF_DOWN))
        return;
    // Computed in 64 bits so that a clock set back gives a negative number, which is then raised
    // to 0, rather than a huge unsigned one. A loss at 1000 and a return at 4661 give 3661
    // seconds: 1 hour, 1 minute and 1 second.
    const int64_t seconds = static_cast<int64_t>(secondsNow()) - m_downTime.load();
    callHome(CallHomeNotice::Kind::Reconnected, downTimeText(std::max<int64_t>(seconds, 0)));
    clearFlags(QNF_DOWN);
}

void QNMonitorThread::ProcQNDisconnect()
{
    clearFlags(QNF_DEVSTATSBUSY | QNF_MONITORBUSY);
    // During a server stop nobody is notified and QNF_CONNECTED stays as it is, so QNLogoff still
    // takes its full path.
    if (ServerFlags.isSet(SF_STOPPING))
        return;
    auto& log = Logger();
    log.LogMsg(" ");
    std::string text;
    if (Flags.fetch_and(~QNF_NORMALDISC) & QNF_NORMALDISC) {
        // This branch leaves QNF_DOWN alone and sends no call-home notice.
        text = "Arkelon " + DisplayName + " has disconnected (normally).";
        log.LogColorMsg(LogColor::Yellow, text);
    } else {
        text = "Arkelon " + DisplayName + " has disconnected (abnormally).";
        log.LogColorMsg(LogColor::Red, text);
        // Several sessions may report the same loss: only the report that marks the storage manager down stamps
        // the time and calls home, so the down time runs from the first report and one mail goes out.
        if ((Flags.fetch_or(QNF_DOWN) & QNF_DOWN) == 0) {
            m_downTime.store(secondsNow());
            callHome(CallHomeNotice::Kind::Disconnected, {});
        }
    }
    log.LogMsg(" ");
    // Done for both kinds of loss; from the next tick on, TimerTick counts down to a new sign-on.
    clearFlags(QNF_CONNECTED);
    if (m_context->ClientThreadList.empty())
        return;

    const TMsgHeader header{};
    const std::vector<std::byte> notice = buildStatusRec(header, SC_QN_DISCONNECTED, text);
    log.LogMsg("Notifying clients that " + DisplayName + " has disconnected.");
    m_context->ClientThreadList.forEach([&](ClientSession& session) {
        if (session.attachedQN().get() != this || !session.hasFlags(CF_SIGNEDON | CF_PUSHES))
            return;
        // Each session gets its own copy, so whatever sending does to the record does not reach
        // the next session's.
        std::vector<std::byte> record = notice;
        session.SendResponse(record, static_cast<int32_t>(record.size()));
        // The voided sign-on no longer counts; the session gives its library session back itself.
        if (session.ClientFlags.fetch_and(~(CF_SIGNEDON | CF_BUSY)) & CF_SIGNEDON)
            SessionCount.fetch_sub(1);
    });
}

} // namespace hgserver
