/*
 * Plays a console over the real transport, so that a test can send requests and wait for the
 * answers. Transport notifications enter through deliver() into an inbox, and pump() takes them
 * out one at a time, turning them into stored records or a connection status. The receive
 * functions pump until they have a record or a whole reply, or until time runs out. Only the inbox
 * is guarded by the lock; records, replies and status are not, so one thread should do all the
 * receiving.
 */
#include "server/testclient/ConsoleTestClient.h"

#include "platform/ThreadMessages.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/LabelRecords.h"
#include "transport/Qvrnetmt.h"

#include <cstring>

namespace hgconsole {

using namespace hgserver;

namespace {

// The transport posts with these two numbers, which must differ because pump() tells records from
// status changes by them.
constexpr uint32_t StatusMessage = platform::WM_USER + 101;
constexpr uint32_t ReceiveMessage = platform::WM_USER + 102;

} // namespace

ConsoleTestClient::ConsoleTestClient() = default;

platform::Result<std::unique_ptr<ConsoleTestClient>> ConsoleTestClient::connect(const std::string& host, uint16_t port,
                                                                                Timeout timeout)
{
    std::unique_ptr<ConsoleTestClient> client(new ConsoleTestClient());
    // The callback holds the plain pointer because the unique_ptr is moved out to the caller. The
    // object itself stays where it is, and the destructor unregisters the window before it goes.
    ConsoleTestClient* self = client.get();
    client->m_window = platform::registerWindow(
        [self](const platform::Message& message) { self->deliver(message.message, message.wParam, message.lParam); });

    TNetOpsParams params{};
    params.nNetType = nmMessage;
    params.nRole = ROLE_CLIENT;
    const std::string partner = host + "," + std::to_string(port);
    // A length equal to the buffer is refused too, since the copy below also takes the terminating
    // zero.
    if (partner.size() >= sizeof params.Partner)
        return platform::Error{EINVAL, "partner address too long: " + partner};
    std::memcpy(params.Partner, partner.c_str(), partner.size() + 1);
    params.StatusMsg = StatusMessage;
    params.ReceiveMsg = ReceiveMessage;
    params.hWnd = client->m_window;
    const int16_t netId = BeginNetworkOps(&params);
    if (netId < 0)
        return platform::Error{netId, "BeginNetworkOps failed with " + std::to_string(netId)};
    // A notification may arrive before this assignment. It is not lost: it waits in the inbox, and
    // pump() compares ids only from here on.
    client->m_netId = netId;

    // One deadline covers the whole connection attempt, however many notifications come in
    // between. Each early return destroys the client, which also ends the operation.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (client->m_lastStatus != NS_CONNECTED) {
        if (client->m_lastStatus == NS_CONNECT_FAILED || client->m_closed)
            return platform::Error{ECONNREFUSED, "connection to " + partner + " failed"};
        if (!client->pump(deadline))
            return platform::Error{ETIMEDOUT, "connection to " + partner + " timed out"};
    }
    return client;
}

ConsoleTestClient::~ConsoleTestClient()
{
    // No notification arrives after the window is gone; ending the operation frees the records still queued.
    if (m_window != 0)
        platform::unregisterWindow(m_window);
    if (m_netId >= 0)
        EndNetworkOps(m_netId);
}

// Only queues the notification and wakes a waiting pump(); the record behind lParam is read and
// freed there.
void ConsoleTestClient::deliver(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard guard(m_lock);
    m_inbox.push_back(Notification{message, wParam, lParam});
    m_arrived.notify_all();
}

// Handles at most one notification. True means that one was taken, even if it changed nothing;
// false means that the inbox stayed empty up to the deadline. A deadline already past still takes
// a waiting notification, which makes it a way to poll.
bool ConsoleTestClient::pump(std::chrono::steady_clock::time_point deadline)
{
    Notification notification{};
    {
        std::unique_lock guard(m_lock);
        if (!m_arrived.wait_until(guard, deadline, [this] { return !m_inbox.empty(); }))
            return false;
        notification = m_inbox.front();
        m_inbox.pop_front();
    }
    // The lock has been released by now, so the transport can deliver more while this one is
    // handled.
    if (static_cast<int16_t>(notification.wParam) != m_netId)
        return true; // a notification of an earlier operation
    if (notification.message == ReceiveMessage) {
        auto* record = reinterpret_cast<TNetRecvRecord*>(notification.lParam);
        const auto* bytes = reinterpret_cast<const std::byte*>(record->Data);
        // The bytes are copied before FreeRecv gives the buffer back. A negative length counts as
        // zero and gives an empty record.
        m_records.emplace_back(bytes, bytes + std::max(record->Length, 0));
        FreeRecv(m_netId, record);
    } else if (notification.message == StatusMessage) {
        // The last status is overwritten by later ones, but m_closed stays set once the connection
        // has ended.
        m_lastStatus = static_cast<int16_t>(notification.lParam);
        if (m_lastStatus == NS_CLOSED || m_lastStatus == NS_SOCKET_ERROR)
            m_closed = true;
    }
    return true;
}

int16_t ConsoleTestClient::send(std::span<const std::byte> record)
{
    return SendNetworkMsg(m_netId, record.data(), static_cast<int32_t>(record.size()));
}

std::optional<Record> ConsoleTestClient::receiveRecord(Timeout timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Records already stored are handed out first, even when the connection has closed.
    while (m_records.empty()) {
        if (m_closed) {
            // Records that were posted before the close still come in.
            if (!pump(std::chrono::steady_clock::now()))
                return std::nullopt;
            continue;
        }
        if (!pump(deadline))
            return std::nullopt;
    }
    Record record = std::move(m_records.front());
    m_records.pop_front();
    return record;
}

std::optional<Reply> ConsoleTestClient::receiveReply(Timeout timeout)
{
    // These are replies that the overload with a form id read past and set aside. They are older
    // than anything still to come, so they go out first.
    if (!m_replies.empty()) {
        Reply reply = std::move(m_replies.front());
        m_replies.pop_front();
        return reply;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The time left is worked out for each record, so a reply in many parts cannot stretch the
        // timeout: after 400 ms of 1000, the next wait gets 600. The lower bound of zero still
        // lets a waiting record through.
        const auto left = std::chrono::duration_cast<Timeout>(deadline - std::chrono::steady_clock::now());
        auto record = receiveRecord(std::max(left, Timeout(0)));
        if (!record)
            return std::nullopt;
        if (auto reply = m_assembler.add(std::move(*record)))
            return reply;
    }
}

std::optional<Reply> ConsoleTestClient::receiveReply(uint16_t formId, Timeout timeout)
{
    // A matching reply may have been set aside by an earlier call for another form, so the stored
    // ones are searched before new records are read.
    for (auto it = m_replies.begin(); it != m_replies.end(); ++it) {
        if (it->formId == formId) {
            Reply reply = std::move(*it);
            m_replies.erase(it);
            return reply;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<Timeout>(deadline - std::chrono::steady_clock::now());
        auto record = receiveRecord(std::max(left, Timeout(0)));
        if (!record)
            return std::nullopt;
        auto reply = m_assembler.add(std::move(*record));
        if (!reply)
            continue;
        if (reply->formId == formId)
            return reply;
        // Replies to other forms are kept in order of arrival for later calls instead of being
        // dropped.
        m_replies.push_back(std::move(*reply));
    }
}

// Records that arrive during the wait are stored, so they can still be received after this returns
// true.
bool ConsoleTestClient::waitClosed(Timeout timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_closed) {
        if (!pump(deadline))
            return false;
    }
    return true;
}

// Tells only what pump() has already seen; a close still in the inbox does not show until a
// receive or wait call takes it out.
bool ConsoleTestClient::closed() const
{
    return m_closed;
}

int16_t ConsoleTestClient::sendSignon(uint16_t formId, std::string_view account, std::string_view password,
                                      std::string_view qnName)
{
    return send(buildSignonRequest(formId, account, password, SO_SIGNON, qnName));
}

int16_t ConsoleTestClient::sendSignoff(uint16_t formId)
{
    // A sign-off is the sign-on record with another operation code and the account, password and
    // name left empty.
    return send(buildSignonRequest(formId, {}, {}, SO_SIGNOFF, {}));
}

int16_t ConsoleTestClient::sendCommand(uint16_t formId, std::string_view text, int32_t code)
{
    return send(buildCommandRequest(formId, code, text));
}

int16_t ConsoleTestClient::sendCancel()
{
    return send(buildCancelRec());
}

int16_t ConsoleTestClient::sendQNList(uint16_t formId, std::optional<int32_t> clientLevel)
{
    return send(buildQNListRequest(formId, clientLevel));
}

int16_t ConsoleTestClient::sendAdminRequest(uint8_t msgType, uint16_t formId, uint8_t level)
{
    return send(hgserver::buildAdminHeaderRequest(msgType, formId, level));
}

int16_t ConsoleTestClient::sendConfigUpdate(const hgserver::AdminConfig& config, uint8_t level)
{
    std::vector<std::byte> record = hgserver::buildAdminConfig(config);
    // The update reuses the layout of the configuration record; only its first two bytes, the
    // message type and the level, are replaced.
    record[0] = std::byte{hgserver::MT_ADMUPDATE};
    record[1] = std::byte{level};
    return send(record);
}

int16_t ConsoleTestClient::sendCallHome(uint16_t formId, uint16_t op, const hgserver::CallHomeValues& values)
{
    return send(hgserver::buildCallHomeRequest(formId, op, values));
}

int16_t ConsoleTestClient::sendLabelRequest(uint16_t formId, std::string_view labelText)
{
    return send(hgserver::buildLabelRequest(formId, labelText));
}

int16_t ConsoleTestClient::sendFileXferOpen(uint16_t formId, const hgserver::FileXferOpenValues& values)
{
    return send(hgserver::buildFileXferOpen(formId, values));
}

int16_t ConsoleTestClient::sendFileXferRead(uint16_t formId, int32_t recordsWanted)
{
    return send(hgserver::buildFileXferRead(formId, recordsWanted));
}

int16_t ConsoleTestClient::sendFileXferWrite(uint16_t formId, std::span<const std::byte> data,
                                             std::optional<int32_t> count)
{
    return send(hgserver::buildFileXferWrite(formId, data, count));
}

int16_t ConsoleTestClient::sendFileXferControl(uint8_t msgType, uint16_t formId)
{
    return send(hgserver::buildFileXferControl(msgType, formId));
}

} // namespace hgconsole
