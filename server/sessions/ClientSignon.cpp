// The session's sign-on: the storage-manager list, sign-on and sign-off, and the session's own storage-manager
// session.
#include "server/core/ConfigValues.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/TQNThread.h"
#include "server/sessions/TClientThread.h"

#include <exception>

namespace hgserver {

namespace {

// One byte more than LQNMSG is offered, so the last byte of the zeroed buffer stays NUL and the
// text is always terminated.
constexpr int32_t MessageBufferSize = 255;

bool isUnavailable(int32_t status)
{
    return isQNUnavailable(status);
}

} // namespace

// Gives an empty name when nothing is attached, so log texts can be built without a check.
std::string TClientThread::attachedName() const
{
    const auto thread = attachedQN();
    return thread ? thread->Name : std::string();
}

// Answers with the known storage managers and, on the way, records the client's interface level,
// which QNCMSignon later reports in its debug log.
void TClientThread::QNCMMachineNameList(std::span<const std::byte> record)
{
    const auto request = readRecord<TQNListRequestRec>(record);
    const int32_t level = record.size() < sizeof(TQNListRequestRec) ? 0 : request.ClientLevel;
    // The unsigned comparison catches negative levels as well: -1 becomes 4294967295, exceeds
    // SERVER_IFACE_LEVEL and is stored as 1. A record too short to carry the level counts as 0.
    ClientLevel.store(static_cast<uint32_t>(level) > SERVER_IFACE_LEVEL ? 1 : level);

    std::vector<QNListEntryValue> entries;
    m_context->QNThreadList.forEach([&](TQNThread& thread) {
        if (entries.size() >= QNLIST_MAX_ENTRIES)
            return;
        QNListEntryValue entry;
        // A stopping storage manager still takes up an entry, left at its default values, so it
        // also counts towards QNLIST_MAX_ENTRIES.
        if (!thread.hasFlags(QNF_STOPPING)) {
            entry.name = thread.Name;
            entry.serialPorts = SPParmsList().CountSerialPorts(thread.Name);
            entry.up = thread.hasFlags(QNF_CONNECTED);
        }
        entries.push_back(std::move(entry));
    });
    std::vector<std::byte> reply = buildQNListReply(ServerSettings().MinClientBuildNumber.get(), entries);
    SendResponse(reply, static_cast<int32_t>(reply.size()));
}

// Takes a session from request to signed-on state. The storage manager is attached first; then an
// unavailable one, a viewer with no account, and a real login part ways. Only the real login calls
// QNConnect.
void TClientThread::QNCMSignon(std::span<const std::byte> record)
{
    try {
        // The reply is the request itself with Sequence 0 and the result, sent back with the length it came with;
        // a short request is read as if its missing bytes were zero.
        std::vector<std::byte> reply(std::max(record.size(), sizeof(TSignonRec)), std::byte{0});
        // The buffer has at least the full record's size, so answer() can write Op even for a
        // short request; the length sent remains that of the request.
        std::copy(record.begin(), record.end(), reply.begin());
        const auto request = readRecord<TSignonRec>(record);
        const auto replyLength = static_cast<int32_t>(record.size());
        auto answer = [&](uint8_t result) {
            reply[offsetof(TMsgHeader, Sequence)] = std::byte{0};
            reply[offsetof(TSignonRec, Op)] = std::byte{result};
            SendResponse(reply, replyLength);
        };

        if (request.Op == SO_SIGNOFF) {
            // Signing off only signals the session to stop; no reply is sent from here.
            StopEvent->set();
            return;
        }
        if (request.Op != SO_SIGNON)
            return;

        // A second sign-on replaces the first: its storage-manager session is signed off first.
        QNDisconnect();
        // Cleared even when the sign-off above was left pending, so access to the consoles has to
        // be proved again for the storage manager now named.
        clearFlags(CF_PORTACCESS);

        const std::string qnName(fieldText(request.QNName));
        auto thread = m_context->QNThreadList.findByName(qnName);
        // Set even when the lookup found nothing, so that a failed sign-on does not leave the
        // session attached to its former storage manager.
        setAttachedQN(thread);
        if (!thread) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Could not locate Arkelon '" + qnName + "' for signon.");
            answer(SIGNON_REJECTED);
            return;
        }
        if (!thread->hasFlags(QNF_CONNECTED)) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Allowing client a connection to Arkelon '" + thread->Name +
                                                    "', even though it is not available.");
            // The storage manager stays attached although the client is told SIGNON_REJECTED.
            // QNCMCommConnect needs both the attachment and the flag that this call may set.
            grantPortAccessWhileDown(*thread, fieldText(request.Account), fieldText(request.Password));
            answer(SIGNON_REJECTED);
            return;
        }

        const std::string account(fieldText(request.Account));
        // No account means a viewer: it gets ViewerAccount and pushes, and no library session is
        // opened here.
        if (account.empty()) {
            setAccount(std::string(ViewerAccount));
            setFlags(CF_PUSHES);
            Logger().LogMsg(LogPrefix + "ZELMON Client Arkelon is " + thread->Name);
            answer(SIGNON_OK);
            // Both countdowns are zeroed before the event is set, so the thread finds them at zero
            // when it wakes. This follows the answer, so the client has its reply first.
            thread->MonitorCountdown.store(0);
            thread->DevStatsCountdown.store(0);
            thread->TimerEvent->set();
            return;
        }

        setAccount(account);
        // Overwrites the previous password in place before the new one is assigned.
        std::fill(m_password.begin(), m_password.end(), '\0');
        m_password = std::string(fieldText(request.Password));
        // QNConnect takes no arguments: it reads the attached storage manager, the account and the
        // password, so all three must be set by now.
        const int32_t status = QNConnect();
        if (status == LQNRC_OK) {
            authoriseBySignon(account);
            if (ServerFlags.isSet(SF_DEBUG)) {
                Logger().LogMsg(LogPrefix + "QNConnect successfully completed for account " + account + " on Arkelon " +
                                thread->Name + ".");
                const int32_t level = ClientLevel.load();
                if (level == 0)
                    Logger().LogMsg(LogPrefix + "Client " + account +
                                    ": This is a secondary connection for long running commands.");
                else if (level >= 1 && level <= 20)
                    Logger().LogColorMsg(LogColor::Yellow, LogPrefix + "Client " + account +
                                                               " is using older software - version is " +
                                                               std::to_string(level));
            }
            answer(SIGNON_OK);
            return;
        }
        // Detached only after QNConnect has returned, because its messages take the name from the
        // attached storage manager. From here on, port and database requests find none and stop.
        setAttachedQN(nullptr);
        clearFlags(CF_SIGNEDON);
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "QNConnect Failed, return code " + std::to_string(status));
        if (status == LQNRC_CONFIG_ERROR)
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Invalid entries found in the QUORVANE.INI file.  "
                                                            "Please contact Quorvane customer support.");
        answer(isUnavailable(status) ? SIGNON_QNDOWN : SIGNON_REJECTED);
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client logon failed due to exception in QNCMSignon");
    }
}

// Opens the library session and sets the flags that other requests check. Failures come back as
// the library's status; having no storage manager attached counts as LQNRC_CONFIG_ERROR.
int32_t TClientThread::QNConnect()
{
    const auto thread = attachedQN();
    if (!thread)
        return LQNRC_CONFIG_ERROR;
    // A session left open is closed first, since the same session variable is about to be filled
    // again.
    if (m_qnSession.open())
        m_context->qn->LQNDIS(&m_qnSession);
    const int32_t keep = ServerFlags.isSet(SF_DETAILEDDEBUG) ? 1 : 0;
    const std::string who = account();
    const int32_t status =
        m_context->qn->LQNCON(&m_qnSession, keep, who.c_str(), m_password.c_str(), thread->Name.c_str());
    // Returns before QNErrorText, which has its own ProcQNDisconnect call for an inactive storage
    // manager.
    if (isUnavailable(status)) {
        Logger().LogColorMsg(LogColor::Yellow, LogPrefix + "The Arkelon " + thread->Name + " appears inactive.");
        thread->ProcQNDisconnect();
        return status;
    }
    if (status == LQNRC_OK) {
        setFlags(CF_SIGNEDON);
        // Paired with the decrement in QNDisconnect, which is reached only while CF_SIGNEDON is
        // set.
        thread->SessionCount.fetch_add(1);
        // A viewer never reaches the serial consoles, whatever its command relay signs on with.
        if (who != ViewerAccount) {
            setFlags(CF_PORTACCESS);
            // Remembering the login is what lets grantPortAccessWhileDown accept it later. A
            // failure here is only logged and the sign-on stands.
            try {
                m_context->verifiedCredentials.remember(thread->Name, who, m_password);
            } catch (const std::exception& failure) {
                Logger().LogColorMsg(LogColor::Yellow,
                                     LogPrefix + "The sign-on could not be recorded: " + failure.what());
            }
        }
    }
    if (keep != 0)
        GetQNMessages();
    QNErrorText(status);
    return status;
}

// Signs off according to the flags: without CF_SIGNEDON only a leftover library session is closed,
// during a command nothing is closed, and otherwise the session ends and the count is taken back.
void TClientThread::QNDisconnect()
{
    if (!hasFlags(CF_SIGNEDON)) {
        // A sign-on voided by the loss of its storage manager still holds the library's session.
        if (m_qnSession.open())
            m_context->qn->LQNDIS(&m_qnSession);
        return;
    }
    // The library session and CF_SIGNEDON are left as they are, so a later call has to finish the
    // sign-off.
    if (hasFlags(CF_BUSY)) {
        Logger().LogColorMsg(LogColor::Yellow,
                             LogPrefix + "Logoff is now pending because the client is still executing a command.");
        return;
    }
    const int32_t status = m_context->qn->LQNDIS(&m_qnSession);
    GetQNMessages();
    QNErrorText(status);
    const auto thread = attachedQN();
    if (thread) {
        Logger().LogColorMsg(LogColor::Red,
                             LogPrefix + "Client " + account() + " disconnected from Arkelon " + thread->DisplayName);
        thread->SessionCount.fetch_sub(1);
    } else {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Could not disconnect client " + account() +
                                                " from Arkelon , rc = " + std::to_string(status));
    }
    // Cleared whatever LQNDIS returned. A second call then takes the first branch and cannot lower
    // SessionCount twice.
    clearFlags(CF_SIGNEDON);
}

// Logs the library's waiting messages one by one until it reports that there are no more, or
// returns any status other than LQNRC_OK.
void TClientThread::GetQNMessages()
{
    for (;;) {
        char buffer[MessageBufferSize] = {};
        int32_t length = 0;
        const int32_t status = m_context->qn->LQNMSG(&m_qnSession, buffer, MessageBufferSize - 1, &length);
        if (status == LQNRC_NO_MORE_MESSAGES)
            return;
        // Logged before the status is judged, so text that arrives together with an error is not
        // lost.
        if (buffer[0] != '\0')
            Logger().LogMsg(LogPrefix + buffer);
        if (status != LQNRC_OK)
            return;
    }
}

// Logs a readable reason for a status and returns true only for the two successful ones. It does
// more than log: an inactive storage manager is also reported to its thread through
// ProcQNDisconnect.
bool TClientThread::QNErrorText(int32_t status)
{
    const std::string name = attachedName();
    auto& log = Logger();
    switch (status) {
    case LQNRC_OK:
    case LQNRC_WARNING_OK:
        return true;
    case LQNRC_BAD_PORT:
        log.LogColorMsg(LogColor::Red, LogPrefix + "Invalid Port number specified in the System Registry");
        log.LogColorMsg(LogColor::Red, LogPrefix + "    for at least one Arkelon, or the Arkelon");
        log.LogColorMsg(LogColor::Red, LogPrefix + "    software is not running on the specified Arkelon.");
        return false;
    case LQNRC_BAD_LOGON:
        log.LogColorMsg(LogColor::Red, LogPrefix + "Invalid ACCOUNT or PASSWORD specified for signon to " + name + ".");
        return false;
    case LQNRC_QN_NOT_ACTIVE:
    case LQNRC_NOT_COMPLETED:
    case LQNRC_SESSION_ENDED:
        log.LogColorMsg(LogColor::Yellow, LogPrefix + "The Arkelon " + name + " appears inactive.");
        if (const auto thread = attachedQN())
            thread->ProcQNDisconnect();
        return false;
    case LQNRC_NO_HOST:
        log.LogColorMsg(LogColor::Red, LogPrefix + "QN_SP dns name is not defined in the HOSTS file for " + name + ".");
        return false;
    // Other codes get no text here; for a failed sign-on, QNCMSignon logs the number itself.
    default:
        return false;
    }
}

} // namespace hgserver
