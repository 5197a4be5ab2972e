// The automatic commands of the storage-manager thread, the readings of their replies and the documents pushed to
// the client sessions.
#include "server/core/ClientSession.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/links/AutoCommandReplies.h"
#include "server/links/QNMonitorThread.h"

#include <cstring>
#include <ctime>
#include <exception>

namespace hgserver {

namespace {

// The library is told one byte less, 255, and the buffer is cleared before each call, so the last
// byte remains a zero.
constexpr int32_t LineBufferSize = 256;
//! A reply abandoned before its end is read on at most this many lines before it is aborted instead.
constexpr int DrainLimit = 100000;

// A value outside the enumeration falls through the switch and gives nullptr, which
// RunAutoCommands logs and refuses before it touches a flag or the session.
const char* commandLine(AutoCommand command)
{
    switch (command) {
    case AutoCommand::DeviceStatus:
        return "sh dev *";
    case AutoCommand::Monitor:
        return "mon /all /int=0 /xml";
    case AutoCommand::Release:
        return "sh sys release";
    case AutoCommand::SiteId:
        return "sh sys site_id";
    case AutoCommand::ContactInfo:
        return "service tp ! sh cat $HOME//CHCONFIG";
    case AutoCommand::HostName:
        return "service tp ! sh hostname";
    }
    return nullptr;
}

// Zero marks a command whose result is kept by the thread and not pushed; PushCmdToClient stops at
// once on it.
uint32_t busyFlagOf(AutoCommand command)
{
    switch (command) {
    case AutoCommand::DeviceStatus:
        return QNF_DEVSTATSBUSY;
    case AutoCommand::Monitor:
        return QNF_MONITORBUSY;
    default:
        return 0;
    }
}

std::string localStamp()
{
    // localtime_r fills the caller's own structure, so another thread's time conversion cannot
    // overwrite it as it could the shared result of localtime.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return documentTime(local);
}

//! The session is gone: also when the storage manager went away while the command ran (the library ends the
//! session then, and the next call would only say so).
bool isSessionLost(int32_t code)
{
    return code == LQNRC_NOT_COMPLETED || code == LQNRC_SESSION_ENDED || code == LQNRC_TASK_ENDED;
}

} // namespace

// Runs one command to the end of its reply on the thread's session. The lines are gathered
// according to the command, the rest of an unfinished reply is drained, and the result goes first
// to takeResult, which keeps identity values, then to PushCmdToClient, which sends documents. When
// the command is aborted or the session is lost, neither is called and the earlier values stand.
void QNMonitorThread::RunAutoCommands(AutoCommand command)
{
    const char* const text = commandLine(command);
    if (text == nullptr) {
        Logger().LogColorMsg(LogColor::Yellow, prefix() + "Unknown timer command encountered (Number " +
                                                   std::to_string(static_cast<int>(command)) + ")");
        return;
    }
    const uint32_t busy = busyFlagOf(command);
    // The ways out below clear this flag again: the abort and session-loss branches,
    // drainReplyRest when it fails, the exception handler, and PushCmdToClient on the normal path.
    // A new early return must do the same.
    setFlags(busy);
    try {
        const std::string stamp = localStamp();
        DeviceStatusDocument devices(stamp);
        MonitorDocument monitor;
        std::string result;
        int lines = 0;
        bool ended = false;
        bool abandoned = false;

        QnSciReply reply{};
        reply.Slots[SCI_SLOTS] = 6;
        char buffer[LineBufferSize] = {};
        // This first call carries the command; the call at the foot of the loop fetches the next
        // line of the same reply into the same buffer.
        int32_t code = m_context->qn->LQNSCI(&m_session, text, buffer, LineBufferSize - 1, &reply);
        for (;;) {
            if (code == LQNRC_CMD_ABORTED) {
                clearFlags(QNF_DEVSTATSBUSY | QNF_MONITORBUSY);
                Logger().LogColorMsg(LogColor::Yellow, prefix() + "External process terminated an automatic command.");
                return;
            }
            if (isSessionLost(code)) {
                clearFlags(QNF_DEVSTATSBUSY | QNF_MONITORBUSY);
                ProcQNDisconnect();
                return;
            }
            // Any other code, a truncated line included, ends the reading but not the handling:
            // what was gathered so far is still taken and pushed.
            if (code != LQNRC_OK)
                break;
            // Lines without length are passed over, so they neither count towards the third
            // contact line nor overwrite a result.
            if (reply.Slots[SCI_LINE_LENGTH] > 0) {
                const std::string_view line(buffer, strnlen(buffer, LineBufferSize - 1));
                switch (command) {
                case AutoCommand::ContactInfo:
                    // With fewer than three lines the result stays empty, and contactOfReply then
                    // gives its "not available" text.
                    if (++lines == 3) {
                        result = line;
                        abandoned = true;
                    }
                    break;
                case AutoCommand::Monitor:
                    monitor.addLine(line);
                    break;
                case AutoCommand::DeviceStatus:
                    devices.addLine(line);
                    break;
                default:
                    // Each line replaces the one before, so the release, site id and host name are
                    // read from the last line with text.
                    result = line;
                    break;
                }
                // The break inside the switch leaves only the switch; this one leaves the reading
                // loop.
                if (abandoned)
                    break;
            }
            // The end mark is looked at after the line, because the last line can arrive in the
            // same call as the mark.
            if (reply.Slots[SCI_END] != 0) {
                ended = true;
                break;
            }
            // Without this, a shorter line could be followed by the tail of a longer one.
            std::memset(buffer, 0, sizeof buffer);
            code = m_context->qn->LQNSCI(&m_session, "", buffer, LineBufferSize - 1, &reply);
        }
        // The rest of a reply that was not read to its end would be the next command's first lines.
        if (!ended && (code == LQNRC_OK || code == LQNRC_LINE_TRUNCATED) && !drainReplyRest(buffer, reply))
            return;

        // A device reply that broke off is pushed without its end tag, whereas a monitor document
        // is joined from whatever parts came.
        if (command == AutoCommand::DeviceStatus)
            result = ended ? std::move(devices).finish() : std::move(devices).partial();
        else if (command == AutoCommand::Monitor)
            result = monitor.finish();
        // This must come before the push, which moves the result away.
        takeResult(command, result);
        PushCmdToClient(command, std::move(result));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, "Exception occurred trying to run automatic commands.");
        clearFlags(busy);
    }
}

// Reads and discards lines until the reply is over. False means the session was lost and
// ProcQNDisconnect has already run, so the caller must return without using its result; true lets
// it go on.
bool QNMonitorThread::drainReplyRest(char* buffer, QnSciReply& reply)
{
    for (int read = 0; read < DrainLimit; ++read) {
        std::memset(buffer, 0, LineBufferSize);
        const int32_t code = m_context->qn->LQNSCI(&m_session, "", buffer, LineBufferSize - 1, &reply);
        if (isSessionLost(code)) {
            clearFlags(QNF_DEVSTATSBUSY | QNF_MONITORBUSY);
            ProcQNDisconnect();
            return false;
        }
        // The reply is over at an end mark or at any error except truncation; a truncated line
        // only means that more may follow.
        if ((code == LQNRC_OK && reply.Slots[SCI_END] != 0) || (code != LQNRC_OK && code != LQNRC_LINE_TRUNCATED))
            return true;
    }
    m_context->qn->LQNAB(&m_session);
    return true;
}

// An empty result leaves the release and site id as they were, but sets the contact information
// and host name to their fallbacks. The two document commands have nothing to keep here.
void QNMonitorThread::takeResult(AutoCommand command, const std::string& result)
{
    auto& log = Logger();
    switch (command) {
    case AutoCommand::Release:
        if (!result.empty()) {
            Release.store(releaseOfReply(result));
            // Below release 5 the storage manager has no activity-log server. A release still unknown (asked
            // again at the next tick) changes nothing.
            if (Release.load() > 0 && Release.load() < 5) {
                // ConnectALog returns at once without this flag. It is taken out of the
                // definition's flags as well as the thread's own.
                clearFlags(QNF_ALOGPORT);
                m_parms.Flags &= ~QNF_ALOGPORT;
            } else if (Release.load() >= 5) {
                GetQDDBList();
            }
        }
        break;
    case AutoCommand::SiteId:
        if (!result.empty()) {
            std::lock_guard guard(m_identityLock);
            m_siteId = siteIdOfReply(result);
        }
        break;
    case AutoCommand::ContactInfo: {
        std::lock_guard guard(m_identityLock);
        m_contactInfo = contactOfReply(result);
        break;
    }
    case AutoCommand::HostName: {
        {
            // The lock ends with this inner block, so it is not held while the summary is put
            // together and logged.
            std::lock_guard guard(m_identityLock);
            m_hostName = hostNameOfReply(result, m_parms.DNSName);
        }
        // The summary uses what the Release, SiteId and ContactInfo commands have stored by now,
        // so it is complete only when they ran before HostName.
        const std::string summary =
            "Arkelon at site " + siteId() + " named " + DisplayName + " is version " + std::to_string(Release.load());
        if (ServerFlags.isSet(SF_DEBUG)) {
            log.LogMsg(summary);
            log.LogMsg("   Contact information for this Arkelon is " + contactInfo());
            log.LogMsg("   UNIX HostName is " + hostName());
        }
        log.LogEvent(EVENT_EXCEPTION,
                     summary + " (UNIXHostName is " + hostName() + ", ContactInfo is " + contactInfo() + ")");
        break;
    }
    default:
        break;
    }
}

void QNMonitorThread::PushCmdToClient(AutoCommand command, std::string document)
{
    const uint32_t busy = busyFlagOf(command);
    // With no one to send to, or while stopping, the document is dropped, but the busy flag must
    // still be cleared.
    if (busy == 0 || hasFlags(QNF_STOPPING) || m_context->ClientThreadList.empty()) {
        clearFlags(busy);
        return;
    }
    const bool monitor = command == AutoCommand::Monitor;
    // An empty document is not skipped: buildPushRecord puts the unavailable text in its place, so
    // the sessions still get an answer.
    std::vector<std::byte> record = buildPushRecord(monitor ? PUSH_MONITOR : PUSH_DEVSTATUS, document);
    Logger().LogMsg(std::string(monitor ? "Sending MONITOR command to users, length is "
                                        : "Sending STATS command to users, length is ") +
                    std::to_string(record.size()));
    m_context->ClientThreadList.forEach([&](ClientSession& session) {
        // Only connected sessions attached to this very storage manager receive the record.
        if (session.attachedQN().get() != this || !session.hasFlags(CF_CONNECTED))
            return;
        // Each session writes its own request id into its copy.
        std::vector<std::byte> copy = record;
        // The length goes in negated, -57 for a record of 57 bytes, whereas ActLogSendToClient
        // passes it positive; the sign must be kept.
        session.SendResponse(copy, -static_cast<int32_t>(copy.size()));
    });
    clearFlags(busy);
}

} // namespace hgserver
