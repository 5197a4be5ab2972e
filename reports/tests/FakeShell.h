// The report plug-in on a fake shell: the host window, an interface object whose shell functions record what the
// plug-in asks (connections, sent messages, menu states, working windows), and a registry of the test's own with
// one data source.
#pragma once

#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/tools/PerfGen.h"

#include "platform/Registry.h"
#include "platform/tests/TempFolder.h"
#include "shell/shared/THGInterface.h"
#include "ui/testing/ScriptedResponder.h"

#include "shell/testing/FakeHost.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace arkeo::testing {

using Bytes = std::vector<uint8_t>;

struct MenuStateCall
{
    QAction* item;
    int32_t what;
    bool value;
};

//! The host window: when the plug-in closes it, the main form closes and goes, as in the shell.
using FakeHost = hgtesting::FakeHost;

class FakeShell
{
public:
    explicit FakeShell(std::string modulePath = "/opt/helmgate/lib/libarkeo.so")
    {
        intf = std::make_unique<hgshared::THGInterface>();
        pointer = intf.get();
        host.interfaceObject = intf.get();
        host.resize(900, 700);
        intf->ModulePath = std::move(modulePath);
        intf->AppHandle = &frame;
        intf->NetSend = [this](uint16_t netId, const void* data, int32_t length) -> int16_t {
            const auto* first = static_cast<const uint8_t*>(data);
            sent.emplace_back(netId, Bytes(first, first + length));
            return 0;
        };
        intf->NetConnect = [this](QWidget* requester, const std::string& address) -> int32_t {
            connects.emplace_back(requester, address);
            return connectResult > 0 ? connectResult++ : connectResult;
        };
        intf->NetDisconnect = [this](int32_t netId) { disconnects.push_back(netId); };
        intf->AddWorkingWindow = [this](QWidget* window) {
            intf->WindowList.emplace_back(window);
            intf->ActiveWindow = window;
        };
        intf->CloseWorkingWindow = [this](QWidget* window) {
            closedByShell.emplace_back(window);
            auto& list = intf->WindowList;
            list.erase(std::remove(list.begin(), list.end(), window), list.end());
            window->close();
            intf->ActiveWindow = list.empty() ? nullptr : list.back();
        };
        intf->SetMenuItemState = [this](QAction* item, int32_t what, bool value) {
            menuStates.push_back({item, what, value});
        };
        intf->SelectWorkingWindow = [](const QString&) {};
    }

    //! The main form goes first, as the shell's host frees it while the interface object still stands.
    ~FakeShell() { delete intf->MainForm.data(); }

    void status(uint32_t netId, int32_t code) { intf->OnStatus(netId, code); }
    void receive(uint32_t netId, Bytes message)
    {
        static const char nothing = 0; // a message of no bytes still has an address
        const char* data = message.empty() ? &nothing : reinterpret_cast<const char*>(message.data());
        intf->OnReceive(netId, int32_t(message.size()), data);
        std::fill(message.begin(), message.end(), 0xEE); // the shell frees the bytes after the handler
    }

    //! The last state pushed for the item's merged copy: -1 when none was pushed.
    int lastState(QAction* item, int32_t what) const
    {
        for (auto it = menuStates.rbegin(); it != menuStates.rend(); ++it)
            if (it->item == item && it->what == what)
                return it->value ? 1 : 0;
        return -1;
    }

    QWidget frame; // the shell's frame window, its application handle
    FakeHost host;
    std::unique_ptr<hgshared::THGInterface> intf;
    hgshared::THGInterface* pointer = nullptr;
    std::vector<std::pair<uint16_t, Bytes>> sent;
    std::vector<std::pair<QWidget*, std::string>> connects;
    std::vector<int32_t> disconnects;
    std::vector<QPointer<QWidget>> closedByShell;
    std::vector<MenuStateCall> menuStates;
    int32_t connectResult = 5;
};

//! A registry with one data source "ARK1" served by a console server, with data files of March to May 2025; the dialog
//! responder every box goes to.
class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest() : m_registry(m_folder / "registry.db")
    {
        const std::string key = "Software\\Quorvane\\HG\\Systems\\ARK1";
        m_registry.writeString(key, "QNName", "ARK1");
        m_registry.writeString(key, "ServerAddress", "127.0.0.1,8020");
        m_registry.writeString(key, "DataPath", (m_folder.path() / "data").string());
        // The months the tests' reports cover, so that charts collect their data without boxes.
        perfgen::Options data;
        data.Folder = m_folder.path() / "data";
        data.StartYear = 2025;
        data.StartMonth = 3;
        data.Months = 3;
        perfgen::generate(data);
    }

    ~MainWindowTest() override
    {
        for (auto& main : m_mains)
            delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TfrmMain* open(FakeShell& shell)
    {
        TfrmMain* main = RunPlugin(&shell.host, shell.pointer, {m_registry});
        m_mains.emplace_back(main);
        main->resize(shell.host.size());
        shell.host.show();
        main->show();
        return main;
    }

    TempFolder m_folder;
    platform::Registry m_registry;
    ui::testing::ScriptedResponder m_boxes;
    std::vector<QPointer<TfrmMain>> m_mains;
};

} // namespace arkeo::testing
