// The shell's server connections: which owner (a plug-in's host window, or the configuration wizard) each
// connection belongs to, and the routing of its status notices and received messages to that owner. A server
// notice (message type 14) goes to no owner: the shell shows it once for all connections that deliver it.
//
// The router opens and ends connections through the network component; it does not know windows. An owner that
// goes away calls forgetOwner, which ends its connections. A handler that throws loses its connection; the
// exception goes no further.
//
// Threading: GUI thread only. Handlers may run nested loops (a modal box) in which further notices are routed.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hgframe {

class Tqvrnetmt;

//! The receiver of a connection's traffic.
class ConnectionOwner
{
public:
    virtual ~ConnectionOwner() = default;
    virtual void connectionStatus(uint16_t netId, int16_t status) = 0;
    //! The bytes are valid only while this runs.
    virtual void connectionReceive(uint16_t netId, int32_t size, const char* data) = 0;
};

class ConnectionRouter
{
public:
    //! Shows the notice text in a modal warning box (a nested loop runs meanwhile).
    using NoticeDisplay = std::function<void(const QString& text)>;

    ConnectionRouter(Tqvrnetmt& component, NoticeDisplay showNotice);

    //! Opens a client connection to the address for the owner: the NetId (> 0), or the failure (0 or negative),
    //! in which case nothing is registered.
    int32_t netConnect(ConnectionOwner* owner, const std::string& serverAddress);
    //! Ends the operation, always, then unregisters the NetId when it is registered.
    void netDisconnect(int32_t netId);
    int16_t netSend(uint16_t netId, const void* data, int32_t length);
    //! Ends and unregisters every connection of the owner.
    void forgetOwner(const ConnectionOwner* owner);

    //! From the component: a status notice or a received message of a connection.
    void routeStatus(uint16_t netId, int16_t status);
    void routeReceive(uint16_t netId, int32_t size, const char* data);

    ConnectionOwner* ownerOf(uint16_t netId) const;
    size_t connectionCount() const { return m_routes.size(); }
    std::vector<uint16_t> connectionsOf(const ConnectionOwner* owner) const;
    int noticeCounter() const { return m_noticeCounter; }

private:
    struct Route
    {
        uint16_t netId;
        ConnectionOwner* owner;
    };

    void showNotice(const char* data, int32_t size);

    Tqvrnetmt& m_component;
    NoticeDisplay m_showNotice;
    std::vector<Route> m_routes; // a NetId stands here at most once
    int m_noticeCounter = 0;
};

} // namespace hgframe
