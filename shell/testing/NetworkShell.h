// The shell's side of one plug-in instance for the end-to-end tests: the interface object, with the connection
// functions of the shell's network component and router over the real transport; the router hands the traffic
// back to the instance's handlers. Also the server's registry key the tests write the storage-manager list into.
#pragma once

#include "shell/ConnectionRouter.h"
#include "shell/Tqvrnetmt.h"

#include "shell/shared/THGInterface.h"

#include "shell/testing/FakeHost.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace hgtesting {

constexpr const char* s_serverKey = "Software\\Quorvane\\hg\\Server2";

// The shell's side of one plug-in instance: the interface object, with the connection functions of the shell's
// network component and router; the router hands the traffic back to the instance's handlers.
class NetworkShell : public hgframe::ConnectionOwner
{
public:
    NetworkShell() : m_component(&host), m_router(m_component, [](const QString&) {})
    {
        const auto status = [this](hgframe::Tqvrnetmt*, uint16_t netId, int16_t code) {
            m_router.routeStatus(netId, code);
        };
        m_component.OnConnect = status;
        m_component.OnDisconnect = status;
        m_component.OnError = status;
        m_component.OnReceive = [this](hgframe::Tqvrnetmt*, uint16_t netId, int32_t size, const char* data) {
            m_router.routeReceive(netId, size, data);
        };
        intf = std::make_unique<hgshared::THGInterface>();
        pointer = intf.get();
        host.interfaceObject = intf.get();
        intf->SystemName = "ARK1";
        intf->NetSend = [this](uint16_t netId, const void* data, int32_t length) {
            return m_router.netSend(netId, data, length);
        };
        intf->NetConnect = [this](QWidget*, const std::string& address) { return m_router.netConnect(this, address); };
        intf->NetDisconnect = [this](int32_t netId) { m_router.netDisconnect(netId); };
        intf->AddWorkingWindow = [this](QWidget* window) { intf->WindowList.emplace_back(window); };
        intf->CloseWorkingWindow = [](QWidget* window) { window->close(); };
        intf->SetMenuItemState = [](QAction*, int32_t, bool) {};
        intf->SelectWorkingWindow = [](const QString&) {};
    }
    ~NetworkShell() override { m_router.forgetOwner(this); }

    void connectionStatus(uint16_t netId, int16_t status) override
    {
        if (intf->OnStatus)
            intf->OnStatus(netId, status);
    }
    void connectionReceive(uint16_t netId, int32_t size, const char* data) override
    {
        if (intf->OnReceive)
            intf->OnReceive(netId, size, data);
    }

    size_t connections() const { return m_router.connectionCount(); }

    FakeHost host; //!< closes and frees the instance as the shell's host does
    std::unique_ptr<hgshared::THGInterface> intf;
    hgshared::THGInterface* pointer = nullptr;

private:
    hgframe::Tqvrnetmt m_component;
    hgframe::ConnectionRouter m_router;
};

} // namespace hgtesting
