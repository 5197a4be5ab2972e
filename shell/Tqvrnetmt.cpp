#include "shell/Tqvrnetmt.h"

#include "ui/WindowMessages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace hgframe {

namespace {

// Posted to our own handle by Close; outside the range of the transport's notice numbers, which are 16-bit.
constexpr uint32_t CloseBarrierMessage = 0x10000;

} // namespace

Tqvrnetmt::Tqvrnetmt(QObject* owner, NetworkTransport& transport) : QObject(owner), m_transport(transport)
{
    int highest = 0;
    if (owner)
        for (const Tqvrnetmt* other : owner->findChildren<Tqvrnetmt*>(Qt::FindDirectChildrenOnly))
            if (other != this)
                highest = std::max(highest, other->m_number);
    m_number = highest + 1;

    const uint16_t receive = receiveMessage();
    NetworkTransport* library = &transport;
    m_messages = new ui::WindowMessages(
        this, [this](const platform::Message& message) { windowMessage(message); },
        // Runs in whichever thread drops the message; touches only the transport, which any thread may call.
        [library, receive](const platform::Message& message) {
            if (message.message == receive)
                library->freeRecv(int16_t(message.wParam), reinterpret_cast<TNetRecvRecord*>(message.lParam));
        });
}

Tqvrnetmt::~Tqvrnetmt() = default;

platform::WindowHandle Tqvrnetmt::windowHandle() const
{
    return m_messages->handle();
}

int16_t Tqvrnetmt::Open()
{
    if (Port.size() > MaxAddressText || Partner.size() > MaxAddressText)
        return NR_BAD_PARAMETER;
    TNetOpsParams params{};
    switch (NetMode) {
    case TnetMode::nmMessage:
        params.nNetType = ::nmMessage;
        break;
    case TnetMode::nmRaw:
        params.nNetType = ::nmRaw;
        break;
    case TnetMode::nmBlock:
        params.nNetType = ::nmBlock;
        break;
    }
    params.nRole = NetType == TnetType::ntClient ? ROLE_CLIENT : ROLE_SERVER;
    std::memcpy(params.OurName, Port.data(), Port.size());
    std::memcpy(params.Partner, Partner.data(), Partner.size());
    params.StatusMsg = statusMessage();
    params.ReceiveMsg = receiveMessage();
    params.hWnd = windowHandle();
    return m_transport.beginNetworkOps(params);
}

void Tqvrnetmt::Close(uint16_t netId)
{
    m_transport.endNetworkOps(int16_t(netId));
    // The operation's threads have ended, so every notice it posted is already queued ahead of the barrier.
    if (platform::postMessage(windowHandle(), CloseBarrierMessage, netId, 0))
        ++m_closeBarriers[netId];
}

bool Tqvrnetmt::isStale(uint16_t netId) const
{
    return m_closeBarriers.contains(netId);
}

int16_t Tqvrnetmt::Send(uint16_t netId, const void* data, int32_t length)
{
    return m_transport.sendNetworkMsg(int16_t(netId), data, length);
}

void Tqvrnetmt::windowMessage(const platform::Message& message)
{
    const auto netId = uint16_t(message.wParam & 0xFFFF);
    if (message.message == CloseBarrierMessage) {
        const auto it = m_closeBarriers.find(netId);
        if (it != m_closeBarriers.end() && --it->second == 0)
            m_closeBarriers.erase(it);
        return;
    }
    // A notice of an ended operation: its record, if any, was freed by the transport.
    if (isStale(netId))
        return;
    if (message.message == statusMessage())
        statusStep(message);
    else if (message.message == receiveMessage())
        receiveStep(message);
}

void Tqvrnetmt::statusStep(const platform::Message& message)
{
    const auto netId = uint16_t(message.wParam & 0xFFFF);
    const auto status = int16_t(uint16_t(message.lParam & 0xFFFF));
    const TStatusEvent* event = &OnError;
    if (status == NS_CONNECTED)
        event = &OnConnect;
    else if (status == NS_LISTENING)
        event = &OnListen;
    else if (status == NS_CLOSED)
        event = &OnDisconnect;
    if (*event)
        (*event)(this, netId, status);
}

void Tqvrnetmt::receiveStep(const platform::Message& message)
{
    const auto netId = uint16_t(message.wParam & 0xFFFF);
    auto* record = reinterpret_cast<TNetRecvRecord*>(message.lParam);
    // Returns the record after the handler, also when it throws.
    struct ReturnRecord
    {
        NetworkTransport& transport;
        uint16_t netId;
        TNetRecvRecord* record;
        ~ReturnRecord() { transport.freeRecv(int16_t(netId), record); }
    } returnRecord{m_transport, netId, record};

    if (!record || !OnReceive)
        return;
    const int32_t size = record->Data ? std::max<int32_t>(record->Length, 0) : 0;
    const std::vector<char> copy(record->Data, record->Data + size);
    const TRecvEvent handler = OnReceive; // the handler may replace the event while it runs
    handler(this, netId, size, copy.data());
}

} // namespace hgframe
