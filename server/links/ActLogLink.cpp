// The storage-manager thread's link to the activity-log server of its storage manager: a strict exchange of
// one-digit orders, each answered by one message whose first byte is a digit too. Operator messages of the log are
// pushed to the signed-on sessions of this storage manager; a record of type 2 makes the next loss a normal one.
//
// The transport posts the link's statuses and messages to this thread, so everything here runs on it. A record the
// transport hands over stays the transport's: it is returned with FreeRecv, or released by the transport itself
// when the link's operation ends, and so the queue is emptied without a look whenever this thread ends it.
#include "server/core/ClientSession.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/EndNetOps.h"
#include "server/core/MessageBox.h"
#include "server/core/SerialPortRecords.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/links/QNMonitorThread.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <exception>
#include <thread>

namespace hgserver {

namespace {

constexpr uint16_t WM_ALOGSTATUS = 1424;
constexpr uint16_t WM_ALOGRECEIVE = 1425;
//! Room of the partner address, without its NUL.
constexpr size_t PartnerRoom = sizeof(TNetOpsParams::Partner) - 1;
//! The most text an operator-message push carries.
constexpr size_t OperatorTextRoom = 1024;
//! The wait after the terminate order, so that it leaves before the link's operation ends.
constexpr auto TerminateWait = std::chrono::milliseconds(500);
constexpr std::string_view ViewerAccount = "ZELMON";

//! Field n (from 1) of a record message: the NUL-terminated texts after the order byte, read within the message;
//! a field the message does not hold is empty.
std::string_view recordField(std::string_view message, int n)
{
    std::string_view rest = message.empty() ? message : message.substr(1);
    for (int i = 1; !rest.empty(); ++i) {
        const size_t end = std::min(rest.find('\0'), rest.size());
        if (i == n)
            return rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return {};
}

int recordType(std::string_view field)
{
    int type = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), type);
    return error == std::errc() && end == field.data() + field.size() ? type : 0;
}

bool isViewer(const std::string& account)
{
    return account.size() == ViewerAccount.size() &&
           std::equal(account.begin(), account.end(), ViewerAccount.begin(),
                      [](char a, char b) { return std::toupper(uint8_t(a)) == b; });
}

} // namespace

void QNMonitorThread::ConnectALog()
{
    if (hasFlags(QNF_ALOGUP) || !hasFlags(QNF_ALOGPORT) || ServerFlags.isSet(SF_STOPPING) || m_parms.ALogPort == "0")
        return;
    // Signed on, the storage manager tells its release at the next tick; below 5 it has no activity-log server, so
    // the link waits for that answer (the next reconnect request comes after it).
    if (hasFlags(QNF_CONNECTED) && Release.load() == 0)
        return;
    auto& log = Logger();
    if (hasFlags(QNF_ALOGPENDING)) {
        // An attempt still waits for its status. It is given up and begun anew only once a whole tick has passed
        // over it: without a reconnect period every wake-up of the thread signs on again, and would end each
        // attempt before its status could come. The first tick counted may follow the attempt at once, so two
        // are needed.
        if (m_alogPendingTicks < 2)
            return;
        clearFlags(QNF_ALOGPENDING);
        if (m_alogNetId.load() > 0)
            endALogOperation("QNThreadWait");
        m_alogNetId.store(0);
    }
    const std::string partner = m_parms.DNSName + "," + m_parms.ALogPort;
    if (partner.size() > PartnerRoom) {
        // Cut to fit, the address could name another port; such a definition is not linked at all.
        if (!std::exchange(m_partnerRefused, true))
            log.LogColorMsg(LogColor::Red, "   The ActLog server address " + partner + " of Arkelon " + DisplayName +
                                               " is longer than " + std::to_string(PartnerRoom) +
                                               " characters; no connection is attempted.");
        return;
    }
    try {
        TNetOpsParams params{};
        params.nNetType = nmMessage | NET_ORDER_LENGTH;
        params.nRole = ROLE_CLIENT | ROLE_THREAD_MSG;
        std::memcpy(params.Partner, partner.data(), partner.size());
        params.StatusMsg = WM_ALOGSTATUS;
        params.ReceiveMsg = WM_ALOGRECEIVE;
        params.hWnd = m_threadId;
        log.LogMsg("   Attempting to establish connection to the ActLog server");
        log.LogMsg("      on " + DisplayName + " on port " + m_parms.ALogPort);
        const int16_t result = m_context->net->BeginNetworkOps(&params);
        if (result > 0) {
            m_alogNetId.store(result);
            m_alogPrefix = "AL" + std::to_string(result) + ": ";
            log.LogMsg(m_alogPrefix + "BNO complete for actLog server on " + DisplayName);
            log.LogMsg(m_alogPrefix + "   Now awaiting session_ready.");
            setFlags(QNF_ALOGPENDING);
            m_alogPendingTicks = 0;
        } else if (result == NR_NO_WINSOCK) {
            log.LogColorMsg(LogColor::Red, "   RARODU32 - could not find a tcp/ip network for " + partner);
        } else if (result == NR_BAD_PARAMETER) {
            log.LogColorMsg(LogColor::Red, "   RARODU32 - Incorrect DNS Name or port specified for " + partner);
        } else {
            log.LogColorMsg(LogColor::Yellow, m_alogPrefix + "Arkelon ActLog server defined as " + m_parms.DNSName +
                                                  " apparently is not available.(" + std::to_string(result) + ")");
        }
    } catch (const std::exception& failure) {
        const std::string text = shortDate() +
                                 ": An exception occurred in QVRNET trying to start a connection with ActLog on " +
                                 DisplayName + " on port " + m_parms.ALogPort;
        log.LogColorMsg(LogColor::Red, text);
        log.LogColorMsg(LogColor::Red,
                        "The exception handler describes this exception as '" + std::string(failure.what()) + "'");
        if (!ServerFlags.isSet(SF_SERVICE))
            showServerMessage("Helmgate Server", text);
    }
}

void QNMonitorThread::ALogStatus(int16_t status)
{
    clearFlags(QNF_ALOGPENDING);
    auto& log = Logger();
    switch (status) {
    case NS_CONNECTED:
        setFlags(QNF_ALOGUP);
        if (ServerFlags.isSet(SF_STOPPING)) {
            // The operation is gone with this, so the link counts as down: the end of the thread sends nothing.
            endALogOperation("QNThread");
            clearFlags(QNF_ALOGUP);
            m_alogNetId.store(0);
            StopEvent->set();
            return;
        }
        log.LogMsg(m_alogPrefix + "ActLog ready on " + DisplayName);
        SendToALog(4);
        log.LogMsg(m_alogPrefix + "Requested actlog dictionary from " + DisplayName);
        return;
    case NS_CLOSED:
        log.LogMsg(m_alogPrefix + "Session ended with Actlog on Arkelon " + DisplayName);
        endALogOperation("QNThread2");
        break;
    case NS_CONNECT_FAILED:
        log.LogColorMsg(LogColor::Red, m_alogPrefix + "Session failed with Actlog on Arkelon " + DisplayName);
        endALogOperation("QNThread2");
        break;
    default:
        log.LogColorMsg(LogColor::Yellow, m_alogPrefix + "Default case encountered after BNO for Actlog on " +
                                              DisplayName + ", rc = " + std::to_string(status));
        endALogOperation("QNThread default");
        break;
    }
    clearFlags(QNF_ALOGUP);
    m_alogNetId.store(0);
}

void QNMonitorThread::ALogReceive(TNetRecvRecord* record)
{
    if (ServerFlags.isSet(SF_STOPPING) || record == nullptr)
        return;
    const int16_t netId = m_alogNetId.load();
    if (!hasFlags(QNF_ALOGUP)) {
        m_context->net->FreeRecv(netId, record);
        return;
    }
    try {
        {
            std::lock_guard guard(m_alogQueueLock);
            m_alogQueue.push_back(record);
        }
        m_msgReadyEvent->set();
    } catch (const std::exception& failure) {
        auto& log = Logger();
        log.LogColorMsg(LogColor::Red, m_alogPrefix +
                                           "Exception occured while trying to add a msg to the queue for Arkelon " +
                                           DisplayName);
        log.LogColorMsg(LogColor::Red, m_alogPrefix + "Failed message information is:");
        log.LogColorMsg(LogColor::Red, m_alogPrefix + failure.what());
        m_context->net->FreeRecv(netId, record);
    }
}

void QNMonitorThread::ProcessALogMsg()
{
    if (ServerFlags.isSet(SF_STOPPING))
        return;
    TNetRecvRecord* record = nullptr;
    {
        std::lock_guard guard(m_alogQueueLock);
        if (m_alogQueue.empty())
            return;
        record = m_alogQueue.front();
    }
    const int16_t netId = m_alogNetId.load();
    auto& log = Logger();
    try {
        if (hasFlags(QNF_ALOGUP)) {
            // A copy, read within the received length: ending the link below releases the transport's record.
            const std::string message(static_cast<const char*>(record->Data),
                                      record->Data != nullptr ? size_t(std::max(record->Length, 0)) : 0);
            const uint8_t first = message.empty() ? 0 : uint8_t(message[0]);
            const int order = first >= '0' && first <= '9' ? first - '0' : 0;
            const bool detailed = ServerFlags.isSet(SF_DEBUG) && ServerFlags.isSet(SF_DETAILEDDEBUG);
            switch (order) {
            case 3:
                if (detailed)
                    log.LogMsg(m_alogPrefix + "Received a 'terminate' order from the Actlog Server");
                EndALog(true);
                // As for an error: the link is down, and the next reconnect request begins it again.
                clearFlags(QNF_ALOGUP);
                m_alogNetId.store(0);
                break;
            case 4:
                SendToALog(4);
                break;
            case 5:
                if (m_lastALogOrder == 4)
                    SendToALog(hasFlags(QNF_CATCHUP) ? 1 : 9);
                else if (m_lastALogOrder == 1)
                    processRecord(message);
                break;
            case 6:
                break;
            case 7:
                if (m_lastALogOrder == 9) {
                    SendToALog(1);
                } else if (message.size() > 1 && message[1] == 'Y') {
                    log.LogColorMsg(LogColor::Yellow, "There is data to retreive from actlog server.");
                    SendToALog(1);
                } else {
                    log.LogColorMsg(LogColor::Yellow, "There is NO data to retreive from actlog server.");
                }
                break;
            case 8:
                EndALog(true);
                clearFlags(QNF_ALOGUP);
                m_alogNetId.store(0);
                if (detailed)
                    log.LogColorMsg(LogColor::Yellow,
                                    m_alogPrefix + "ERROR: Actlog on " + DisplayName + " disconnected.");
                break;
            default:
                log.LogColorMsg(LogColor::Yellow, m_alogPrefix + DisplayName + " returned an unknown msg (number " +
                                                      std::to_string(order) + ")");
                break;
            }
        }
    } catch (const std::exception&) {
        log.LogColorMsg(LogColor::Red, "Exception occurred trying to process a actlog message.");
        log.LogColorMsg(LogColor::Red, "   Actlog message ignored.");
    }
    bool more = false;
    {
        // When the link ended meanwhile, its queue is gone with its records.
        std::lock_guard guard(m_alogQueueLock);
        if (!m_alogQueue.empty() && m_alogQueue.front() == record) {
            m_alogQueue.pop_front();
            m_context->net->FreeRecv(netId, record);
        }
        more = !m_alogQueue.empty();
    }
    if (more)
        m_msgReadyEvent->set();
}

void QNMonitorThread::processRecord(std::string_view message)
{
    if (ServerFlags.isSet(SF_STOPPING))
        return;
    const int type = recordType(recordField(message, 1));
    try {
        if (type == 21)
            ActLogSendToClient(message);
        else if (type == 2)
            setFlags(QNF_NORMALDISC);
    } catch (const std::exception&) {
        // A record that cannot be handled is acknowledged all the same.
    }
    if (!ServerFlags.isSet(SF_STOPPING))
        SendToALog(1);
}

void QNMonitorThread::ActLogSendToClient(std::string_view message)
{
    if (ServerFlags.isSet(SF_STOPPING))
        return;
    std::string text = recordField(message, 9) == "1" ? std::string(recordField(message, 8)) : std::string();
    text += recordField(message, 10);
    if (text.size() > OperatorTextRoom)
        text.resize(OperatorTextRoom);
    // The push: type 13, sequence 0, FormId 0 (each session writes its own), the kind, the text and its NUL.
    constexpr size_t TextAt = 5;
    std::vector<std::byte> record(TextAt + text.size() + 1);
    record[0] = std::byte{MT_PUSH};
    record[4] = std::byte{PUSH_OPERMSG};
    std::memcpy(record.data() + TextAt, text.data(), text.size());
    const auto length = static_cast<int32_t>(record.size());
    const bool detailed = ServerFlags.isSet(SF_DETAILEDDEBUG);
    auto& log = Logger();
    m_context->ClientThreadList.forEach([&](ClientSession& session) {
        if (session.attachedQN().get() != this || !session.hasFlags(CF_SIGNEDON) || isViewer(session.account()))
            return;
        if (detailed) {
            log.LogMsg("Operator message from " + DisplayName + ": " + text);
            log.LogMsg("Sending ActLog Oper Message (" + std::to_string(length) + " bytes) to NetId " +
                       std::to_string(session.NetId));
            log.HexDisplay(record.data(), length);
        }
        std::vector<std::byte> copy = record;
        session.SendResponse(copy, length);
    });
}

void QNMonitorThread::SendToALog(uint16_t order)
{
    if (order != 3 && ServerFlags.isSet(SF_STOPPING))
        return;
    auto& log = Logger();
    if (!hasFlags(QNF_ALOGUP)) {
        log.LogColorMsg(LogColor::Red,
                        m_alogPrefix + "We are no longer logged on to the ActLog on Arkelon " + DisplayName);
        return;
    }
    try {
        m_lastALogOrder = order;
        const char digit = char('0' + order % 10);
        const int16_t result = m_context->net->SendNetworkMsg(m_alogNetId.load(), &digit, 1);
        if (result == 0)
            return;
        clearFlags(QNF_ALOGUP);
        log.LogColorMsg(LogColor::Red, m_alogPrefix + "Error sending to ActLog on Arkelon " + DisplayName);
        if (result == NR_NOT_SENT || result == NR_QUEUE_FAILED)
            log.LogColorMsg(LogColor::Red, m_alogPrefix + "The Actlog Server has disconnected from us.");
        else
            log.LogColorMsg(LogColor::Red, m_alogPrefix + "Return code was " + std::to_string(result));
    } catch (const std::exception& failure) {
        clearFlags(QNF_ALOGUP);
        log.LogColorMsg(LogColor::Red, m_alogPrefix +
                                           "The following exception occured while sending a actlog message to the "
                                           "actlog server on " +
                                           DisplayName);
        log.LogColorMsg(LogColor::Red, m_alogPrefix + failure.what());
    }
}

void QNMonitorThread::EndALog(bool byServer)
{
    if (!hasFlags(QNF_ALOGUP))
        return;
    if (!byServer) {
        SendToALog(3);
        std::this_thread::sleep_for(TerminateWait);
    } else {
        Logger().LogColorMsg(LogColor::Yellow,
                             "ActLog connection was terminated by the actLog server on " + DisplayName);
    }
    m_context->net->EndNetworkOps(m_alogNetId.load());
    dropALogQueue();
}

void QNMonitorThread::endALogOperation(std::string_view tag)
{
    EndNetOps(*m_context->net, m_alogNetId.load(), tag);
    dropALogQueue();
}

void QNMonitorThread::dropALogQueue()
{
    std::lock_guard guard(m_alogQueueLock);
    m_alogQueue.clear();
}

bool QNMonitorThread::ofCurrentLink(uintptr_t wParam) const
{
    const int16_t netId = m_alogNetId.load();
    return netId > 0 && static_cast<int16_t>(wParam & 0xFFFF) == netId;
}

} // namespace hgserver
