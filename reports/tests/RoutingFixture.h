// The console server hgserver2 in the foreground in front of the simulated storage manager, and the report
// plug-in on a shell whose connections go over the real transport: the fixture of the monitors' end-to-end tests.
// The server defines the storage managers `definitions()` names, all on the one simulator, and polls each once a
// minute; the plug-in's data source ARK1 points at the server.
#pragma once

#include "reports/Main.h"
#include "reports/QNActivity.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/testing/ScriptedResponder.h"

#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"
#include "shell/testing/SimulatedSite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace arkeo::testing {

using namespace hgtesting;
using namespace std::chrono_literals;

inline constexpr const char* s_dataSource = "Software\\Quorvane\\HG\\Systems\\ARK1";

class RoutingEndToEnd : public ::testing::Test
{
protected:
    //! The simulated site's fixture file.
    virtual std::string siteModel() { return modelFile(); }
    //! The storage managers the server defines.
    virtual std::vector<std::string> definitions() const { return {"ARK1"}; }
    //! The server logs the start and end of each client session.
    virtual bool detailedDebug() const { return false; }

    void SetUp() override
    {
        ASSERT_TRUE(m_serverHome.isValid() && m_pluginHome.isValid());
        const std::filesystem::path serverHome = m_serverHome.path().toStdString();
        const std::string qnsimPort =
            startQnsim(m_storageManager, {"--model", QString::fromStdString(siteModel())}, m_serverHome.path());
        ASSERT_FALSE(qnsimPort.empty()) << m_storageManager->output();
        {
            platform::Registry registry(serverHome / "registry.db");
            ASSERT_TRUE(registry.writeString(s_serverKey, "ListenPort", "0"));
            if (detailedDebug()) {
                ASSERT_TRUE(registry.writeString(std::string(s_serverKey) + "\\Debug", "DetailedDebug", "Yes"));
            }
            for (const std::string& name : definitions()) {
                const std::string key = std::string(s_serverKey) + "\\QNList\\" + name;
                ASSERT_TRUE(defineArkelon(registry, key, {.port = qnsimPort, .reconnectInterval = "0"}));
                ASSERT_TRUE(registry.writeString(key, "MonitorInterval", "1"));
            }
        }
        m_server = std::make_unique<ChildProgram>(buildProgram("hgserver2"), QStringList{"-debug"}, m_serverHome.path(),
                                                  serverHome / "hgserver2.out");
        ASSERT_TRUE(pollUntil([&] { return !m_server->listeningPorts().empty(); }, 30s)) << m_server->output();
        for (const std::string& name : definitions())
            ASSERT_TRUE(pollUntil(
                [&] { return m_server->output().find("Logged on to Arkelon " + name) != std::string::npos; }, 30s))
                << m_server->output();

        m_registry = std::make_unique<platform::Registry>(m_pluginHome.filePath("registry.db").toStdString());
        m_registry->writeString(s_dataSource, "QNName", "ARK1");
        m_registry->writeString(s_dataSource, "ServerAddress",
                                "127.0.0.1," + std::to_string(*m_server->listeningPorts().begin()));
        m_shell = std::make_unique<NetworkShell>();
        m_main = RunPlugin(&m_shell->host, m_shell->pointer, {*m_registry});
    }

    void TearDown() override
    {
        delete m_main.data();
        m_shell.reset();
        ui::testing::runPendingEvents();
        if (m_server)
            m_server->stop();
        if (m_storageManager)
            m_storageManager->stop();
    }

    static std::string modelFile()
    {
        const char* source = std::getenv("HELMGATE_SOURCE");
        return std::string(source ? source : ".") + "/sim/sites/sample.model";
    }

    TfrmQNActivity* monitor(size_t index) const
    {
        const auto& list = m_shell->intf->WindowList;
        return index < list.size() ? dynamic_cast<TfrmQNActivity*>(list[index].data()) : nullptr;
    }

    static bool hasPush(const TfrmQNActivity* window)
    {
        for (const auto& message : window->monitorMessages)
            if (message.size() > 5 && message[0] == 13)
                return true;
        return false;
    }

    QTemporaryDir m_serverHome;
    QTemporaryDir m_pluginHome;
    std::unique_ptr<ChildProgram> m_storageManager;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<platform::Registry> m_registry;
    ui::testing::ScriptedResponder m_boxes;
    std::unique_ptr<NetworkShell> m_shell;
    QPointer<TfrmMain> m_main;
};

} // namespace arkeo::testing
