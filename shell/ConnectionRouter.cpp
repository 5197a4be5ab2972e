#include "shell/ConnectionRouter.h"

#include "shell/ConsoleRecords.h"
#include "shell/Tqvrnetmt.h"

#include <algorithm>

namespace hgframe {

ConnectionRouter::ConnectionRouter(Tqvrnetmt& component, NoticeDisplay showNotice)
    : m_component(component), m_showNotice(std::move(showNotice))
{
    m_routes.reserve(10);
}

int32_t ConnectionRouter::netConnect(ConnectionOwner* owner, const std::string& serverAddress)
{
    m_component.Partner = serverAddress;
    const int16_t netId = m_component.Open();
    if (netId <= 0)
        return netId;
    // A NetId is listed once: one that the transport gives again replaces a stale entry.
    std::erase_if(m_routes, [netId](const Route& route) { return route.netId == uint16_t(netId); });
    m_routes.push_back({uint16_t(netId), owner});
    return netId;
}

void ConnectionRouter::netDisconnect(int32_t netId)
{
    m_component.Close(uint16_t(netId));
    std::erase_if(m_routes, [netId](const Route& route) { return route.netId == uint16_t(netId); });
}

int16_t ConnectionRouter::netSend(uint16_t netId, const void* data, int32_t length)
{
    return m_component.Send(netId, data, length);
}

void ConnectionRouter::forgetOwner(const ConnectionOwner* owner)
{
    for (uint16_t netId : connectionsOf(owner))
        netDisconnect(netId);
}

ConnectionOwner* ConnectionRouter::ownerOf(uint16_t netId) const
{
    const auto it =
        std::find_if(m_routes.begin(), m_routes.end(), [netId](const Route& route) { return route.netId == netId; });
    return it == m_routes.end() ? nullptr : it->owner;
}

std::vector<uint16_t> ConnectionRouter::connectionsOf(const ConnectionOwner* owner) const
{
    std::vector<uint16_t> netIds;
    for (const Route& route : m_routes)
        if (route.owner == owner)
            netIds.push_back(route.netId);
    return netIds;
}

void ConnectionRouter::routeStatus(uint16_t netId, int16_t status)
{
    ConnectionOwner* owner = ownerOf(netId);
    if (!owner)
        return;
    try {
        owner->connectionStatus(netId, status);
    } catch (...) {
        netDisconnect(netId);
    }
}

void ConnectionRouter::routeReceive(uint16_t netId, int32_t size, const char* data)
{
    try {
        ConnectionOwner* owner = ownerOf(netId);
        if (!owner)
            return;
        if (size > 0 && isNotice({data, size_t(size)})) {
            showNotice(data, size);
            return;
        }
        try {
            owner->connectionReceive(netId, size, data);
        } catch (...) {
            netDisconnect(netId);
        }
    } catch (...) {
        // Nothing of a failed notice box or disconnect goes further.
    }
}

void ConnectionRouter::showNotice(const char* data, int32_t size)
{
    // The server sends its notice on every connection; while the first one's box is up, the others arrive in its
    // nested loop and only count. Once every connection has delivered it the count starts again.
    ++m_noticeCounter;
    if (m_noticeCounter == 1 && m_showNotice)
        m_showNotice(QString::fromLatin1(noticeText({data, size_t(size)})));
    if (m_noticeCounter >= int(m_routes.size()))
        m_noticeCounter = 0;
}

} // namespace hgframe
