// The activity monitors' routing end to end: the simulated storage manager of the sample site, the console server
// hgserver2 in the foreground in front of it, and the report plug-in whose connections go through the shell's
// network component and connection router over the real transport. Two monitors on one data source are numbered
// and each takes the pushed monitor messages of its own connection; stopping the server gives the box naming the
// window; a port nobody listens on gives the failure box and the shell closes that monitor.
#include "reports/Main.h"
#include "reports/QNActivity.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/testing/ScriptedResponder.h"

#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace hgtesting;
using namespace std::chrono_literals;

namespace arkeo {
namespace {

constexpr const char* s_dataSource = "Software\\Quorvane\\HG\\Systems\\ARK1";

class RoutingEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_serverHome.isValid() && m_pluginHome.isValid());
        const std::filesystem::path serverHome = m_serverHome.path().toStdString();
        m_storageManager = std::make_unique<ChildProgram>(
            buildProgram("qnsim"),
            QStringList{"--port", "0", "--model", QString::fromStdString(modelFile()), "--ready-file",
                        QString::fromStdString((serverHome / "qnsim.port").string())},
            m_serverHome.path(), serverHome / "qnsim.out");
        ASSERT_TRUE(pollUntil([&] { return !fileText(serverHome / "qnsim.port").empty(); }, 20s))
            << m_storageManager->output();
        const std::string qnsimPort = std::to_string(std::stoi(fileText(serverHome / "qnsim.port")));
        {
            platform::Registry registry(serverHome / "registry.db");
            const std::string ark1 = std::string(s_serverKey) + "\\QNList\\ARK1";
            ASSERT_TRUE(registry.writeString(s_serverKey, "ListenPort", "0"));
            ASSERT_TRUE(registry.writeString(ark1, "DNSName", "127.0.0.1"));
            ASSERT_TRUE(registry.writeString(ark1, "DAZEVPort", qnsimPort));
            ASSERT_TRUE(registry.writeString(ark1, "Account", "ADMIN"));
            ASSERT_TRUE(registry.writeString(ark1, "Password", "ADMIN1"));
            ASSERT_TRUE(registry.writeString(ark1, "MonitorInterval", "1"));
            ASSERT_TRUE(registry.writeString(ark1, "ReconnectInterval", "0"));
        }
        m_server = std::make_unique<ChildProgram>(buildProgram("hgserver2"), QStringList{"-debug"}, m_serverHome.path(),
                                                  serverHome / "hgserver2.out");
        ASSERT_TRUE(pollUntil([&] { return !m_server->listeningPorts().empty(); }, 30s)) << m_server->output();
        ASSERT_TRUE(
            pollUntil([&] { return m_server->output().find("Logged on to Arkelon ARK1") != std::string::npos; }, 30s))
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

TEST_F(RoutingEndToEnd, TwoMonitorsTakeTheirPushesAndHearTheServerStop)
{
    m_main->aActivityMonitor->trigger();
    m_main->aActivityMonitor->trigger();
    TfrmQNActivity* first = monitor(0);
    TfrmQNActivity* second = monitor(1);
    ASSERT_TRUE(first && second) << m_boxes.texts().size();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("1 - Activity on ARK1"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("2 - Activity on ARK1"));
    EXPECT_NE(first->ConnNo, second->ConnNo);
    EXPECT_EQ(m_shell->connections(), 2u);

    // The viewers are signed on when their connections come up; the server's next minute pushes the documents.
    // The data source names no library counts, so each window asks once whether to take the site's.
    m_boxes.answer(ui::ModalResult::No).answer(ui::ModalResult::No);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPush(first) && hasPush(second); }, 150000)) << m_server->output();
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    for (const QString& text : m_boxes.texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Arkelon reports that this system has "))) << text.toStdString();

    // Stopping the server ends both connections: one box per window, naming it.
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    m_server->stop(40s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.records().size() >= 4; }, 40000)) << m_server->output();
    std::vector<QString> texts = m_boxes.texts();
    texts.erase(texts.begin(), texts.begin() + 2); // the questions
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts[0], QStringLiteral("The HG Server for Window 1 - Activity on ARK1\nhas terminated the connection.  "
                                       "Monitoring has stopped."));
    EXPECT_EQ(texts[1], QStringLiteral("The HG Server for Window 2 - Activity on ARK1\nhas terminated the connection.  "
                                       "Monitoring has stopped."));
}

TEST_F(RoutingEndToEnd, AClosedPortShowsTheFailureAndClosesTheMonitor)
{
    QTcpServer probe; // a port that was free a moment ago and is closed now
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = probe.serverPort();
    probe.close();
    m_registry->writeString(s_dataSource, "ServerAddress", "127.0.0.1," + std::to_string(port));

    m_boxes.answer(ui::ModalResult::Ok);
    m_main->aActivityMonitor->trigger();
    QPointer<TfrmQNActivity> window = monitor(0);
    ASSERT_TRUE(window || !m_boxes.records().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_boxes.records().empty(); }, 20000));
    EXPECT_EQ(m_boxes.texts()[0], QStringLiteral("Arkelon/EO was unable to contact the desired\nHG Server.  It may "
                                                 "not be active or there\nmay be a network problem."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000)) << "the shell did not close the monitor";
    EXPECT_EQ(m_shell->connections(), 0u);
}

} // namespace
} // namespace arkeo
