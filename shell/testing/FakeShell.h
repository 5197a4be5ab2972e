// A fake shell for one plug-in instance, for the form tests of every plug-in: the host window and an interface
// object whose shell functions record what the plug-in asks (sent messages, connections, menu states, working
// windows), and helpers that deliver status notices and hand-built records to the plug-in's handlers.
#pragma once

#include "shell/shared/THGInterface.h"
#include "shell/testing/FakeHost.h"

#include <QAction>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hgtesting {

using Bytes = std::vector<uint8_t>;

struct SentMessage
{
    uint16_t netId;
    Bytes bytes;
    //! The NUL-terminated text of a command record, from offset 12.
    std::string text() const
    {
        if (bytes.size() <= 12)
            return {};
        const auto end = std::find(bytes.begin() + 12, bytes.end(), uint8_t(0));
        return std::string(bytes.begin() + 12, end);
    }
    uint16_t formId() const { return uint16_t(bytes[2] | bytes[3] << 8); }
};

struct MenuStateCall
{
    QAction* item;
    int32_t what;
    bool value;
};

//! One fake shell for one plug-in instance.
class FakeShell
{
public:
    explicit FakeShell(std::string systemName = "ARK1", std::string modulePath = {})
    {
        intf = std::make_unique<hgshared::THGInterface>();
        pointer = intf.get();
        host.interfaceObject = intf.get();
        intf->SystemName = std::move(systemName);
        intf->ModulePath = std::move(modulePath);
        intf->NetSend = [this](uint16_t netId, const void* data, int32_t length) -> int16_t {
            const auto* first = static_cast<const uint8_t*>(data);
            sent.push_back({netId, Bytes(first, first + length)});
            return sendResult;
        };
        intf->NetConnect = [this](QWidget* requester, const std::string& address) -> int32_t {
            connects.emplace_back(requester, address);
            return connectResult != 0 ? connectResult : nextNetId++;
        };
        intf->NetDisconnect = [this](int32_t netId) { disconnects.push_back(netId); };
        intf->AddWorkingWindow = [this](QWidget* window) {
            intf->WindowList.emplace_back(window);
            intf->ActiveWindow = window;
        };
        intf->CloseWorkingWindow = [](QWidget* window) { window->close(); };
        intf->SetMenuItemState = [this](QAction* item, int32_t what, bool value) {
            menuStates.push_back({item, what, value});
        };
        intf->SelectWorkingWindow = [this](const QString& caption) { selected.push_back(caption); };
    }

    //! A status notice of a connection, as the shell delivers it.
    void status(uint32_t netId, int32_t code) { intf->OnStatus(netId, code); }
    //! A message on a connection; the bytes are the plug-in's only during the call, as in the shell.
    void receive(uint32_t netId, const Bytes& message)
    {
        Bytes copy = message;
        intf->OnReceive(netId, int32_t(copy.size()), reinterpret_cast<const char*>(copy.data()));
        if (!copy.empty())
            std::memset(copy.data(), 0xEE, copy.size()); // the shell frees the bytes after the handler
    }

    //! The messages sent on a connection since the last call.
    std::vector<SentMessage> takeSent()
    {
        std::vector<SentMessage> taken;
        taken.swap(sent);
        return taken;
    }

    FakeHost host;
    std::unique_ptr<hgshared::THGInterface> intf;
    hgshared::THGInterface* pointer = nullptr; // the shell's pointer, to which the plug-in keeps a reference
    std::vector<SentMessage> sent;
    std::vector<std::pair<QWidget*, std::string>> connects;
    std::vector<int32_t> disconnects;
    std::vector<MenuStateCall> menuStates;
    std::vector<QString> selected;
    int16_t sendResult = 0;
    int32_t nextNetId = 7;
    int32_t connectResult = 0; //!< not 0: what NetConnect returns instead of a new NetId
};

} // namespace hgtesting
