// The console server in front of the simulated storage manager for the administration plug-in's end-to-end tests:
// the storage managers and the server as child programs in a temporary home whose registry the test writes, the
// plug-in on the network shell, and waits for the server's log, the rows' icons and the server's registry.
#pragma once

#include "serveradmin/forms/Config.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/forms/QNAdd.h"
#include "serveradmin/forms/Signon.h"

#include "platform/Registry.h"
#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"
#include "shell/testing/SimulatedSite.h"
#include "shell/testing/WhenShown.h"
#include "sim/peers/ConsolePeer.h"
#include "ui/testing/ScriptedResponder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hgadmin::endtoend {

using namespace hgtesting;
using namespace std::chrono_literals;

constexpr const char* s_qn1 = "Software\\Quorvane\\hg\\Server2\\QNList\\QN1";
constexpr const char* s_qn2 = "Software\\Quorvane\\hg\\Server2\\QNList\\QN2";
constexpr const char* s_qn3 = "Software\\Quorvane\\hg\\Server2\\QNList\\QN3";

//! What start() defines beside QN1.
struct Definitions
{
    bool qn2 = false;              //!< QN2 on localhost, the same storage manager
    bool qn3 = false;              //!< QN3 on a second storage manager of release 4.2.1
    bool serialPorts = false;      //!< QN1's ports COM3 on a simulated console and COM4 with no device
    bool activityLog = false;      //!< QN1's storage manager also serves its activity log, and QN1 names its port
    bool activityLogApart = false; //!< with activityLog: a second storage manager serves it, which outlives QN1's
    const char* qn1Monitor = "5";  //!< QN1's monitor interval in minutes
};

class ServerAdminEndToEnd : public ::testing::Test
{
protected:
    //! Starts a storage manager on the site file; its port number is `port`.
    void startStorageManager(std::unique_ptr<ChildProgram>& program, const std::string& site, const std::string& name,
                             std::string& port, const QStringList& extraArguments = {})
    {
        port = startQnsim(program, QStringList{"--model", QString::fromStdString(site)} + extraArguments,
                          m_serverHome.path(), name);
        ASSERT_FALSE(port.empty()) << program->output();
    }

    //! Starts a storage manager with an activity-log server beside it; `alogPort` is that server's port.
    void startWithActivityLog(std::unique_ptr<ChildProgram>& program, const std::string& name, std::string& port,
                              std::string& alogPort)
    {
        const std::filesystem::path fixture = std::filesystem::path(m_serverHome.path().toStdString()) / "alog.site";
        std::ofstream(fixture, std::ios::binary) << "actlog-server 0\n";
        startStorageManager(program, sampleSite(), name, port, {"--site", QString::fromStdString(fixture.string())});
        ASSERT_FALSE(HasFatalFailure());
        const std::string marker = "actlog-port ";
        ASSERT_TRUE(pollUntil([&] { return program->output().find(marker) != std::string::npos; }, 20s))
            << program->output();
        const std::string output = program->output();
        alogPort = std::to_string(std::stoi(output.substr(output.find(marker) + marker.size())));
    }

    //! A copy of the sample site in the server's folder whose storage manager reports release 4.2.1.
    std::string olderSite()
    {
        std::string site = fileText(sampleSite());
        const std::string release = "RELEASE = \"5.6\"";
        const size_t at = site.find(release);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            site.replace(at, release.size(), "RELEASE = \"4.2.1\"");
        const std::filesystem::path copy = std::filesystem::path(m_serverHome.path().toStdString()) / "older.model";
        std::ofstream(copy, std::ios::binary) << site;
        return copy.string();
    }

    static std::string sampleSite()
    {
        const char* source = std::getenv("HELMGATE_SOURCE");
        return std::string(source ? source : ".") + "/sim/sites/sample.model";
    }

    //! Writes a definition on a storage manager that signs on with the sample's account.
    static void define(platform::Registry& registry, const std::string& key, const std::string& host,
                       const std::string& port)
    {
        ASSERT_TRUE(defineArkelon(registry, key, {.host = host, .port = port}));
    }

    //! Starts the storage manager and the server with QN1 defined; `settings` are set with -set first.
    void start(const std::vector<std::pair<QString, QString>>& settings = {}, Definitions definitions = {})
    {
        ASSERT_TRUE(m_serverHome.isValid() && m_pluginHome.isValid());
        const std::filesystem::path home = m_serverHome.path().toStdString();
        std::string qnsimPort;
        std::string alogPort;
        if (definitions.activityLog && definitions.activityLogApart) {
            std::string unused;
            startWithActivityLog(m_logStorageManager, "logqnsim", unused, alogPort);
            ASSERT_FALSE(HasFatalFailure());
        }
        if (definitions.activityLog && !definitions.activityLogApart)
            startWithActivityLog(m_storageManager, "qnsim", qnsimPort, alogPort);
        else
            startStorageManager(m_storageManager, sampleSite(), "qnsim", qnsimPort);
        ASSERT_FALSE(HasFatalFailure());
        std::string olderPort;
        if (definitions.qn3) {
            startStorageManager(m_olderStorageManager, olderSite(), "older", olderPort);
            ASSERT_FALSE(HasFatalFailure());
        }
        {
            platform::Registry registry(home / "registry.db");
            ASSERT_TRUE(registry.writeString(s_serverKey, "ListenPort", "0"));
            define(registry, s_qn1, "127.0.0.1", qnsimPort);
            ASSERT_TRUE(registry.writeString(s_qn1, "MonitorInterval", definitions.qn1Monitor));
            if (definitions.activityLog) {
                ASSERT_TRUE(registry.writeString(std::string(s_qn1) + "\\ActLog", "ALogPort", alogPort));
            }
            if (definitions.qn2)
                define(registry, s_qn2, "localhost", qnsimPort);
            if (definitions.qn3) {
                define(registry, s_qn3, "127.0.0.1", olderPort);
                ASSERT_TRUE(registry.writeString(s_qn3, "MonitorInterval", "1"));
            }
            if (definitions.serialPorts) {
                // COM3 is a simulated console on a pseudo-terminal, found by the server under the port's name in
                // a device folder of the test's own; COM4 has no device there.
                auto console = simpeers::ConsolePeer::create();
                ASSERT_TRUE(console) << console.error().text;
                m_console = std::move(console.value());
                ASSERT_TRUE(m_deviceFolder.isValid());
                std::filesystem::create_symlink(m_console->slavePath(),
                                                std::filesystem::path(m_deviceFolder.path().toStdString()) / "COM3");
                ASSERT_TRUE(registry.writeString(s_serverKey, "PortDeviceDir", m_deviceFolder.path().toStdString()));
                ASSERT_TRUE(registry.writeString(std::string(s_qn1) + "\\SerialPorts", "COM3", "Console,9600"));
                ASSERT_TRUE(registry.writeString(std::string(s_qn1) + "\\SerialPorts", "COM4", "Spare,19200"));
            }
        }
        for (const auto& [name, value] : settings) {
            ChildProgram set(buildProgram("hgserver2"), {"-set", name, value}, m_serverHome.path(), home / "set.out");
            ASSERT_EQ(set.waitForExit(30s), 0) << fileText(home / "set.out");
        }
        m_server = std::make_unique<ChildProgram>(buildProgram("hgserver2"), QStringList{"-debug"}, m_serverHome.path(),
                                                  home / "hgserver2.out");
        ASSERT_TRUE(pollUntil([&] { return !m_server->listeningPorts().empty(); }, 30s)) << m_server->output();
        ASSERT_TRUE(waitForLog("Logged on to Arkelon QN1")) << m_server->output();
        m_registry = std::make_unique<platform::Registry>(m_pluginHome.filePath("registry.db").toStdString());
        m_registry->writeString("Software\\Quorvane\\HG\\Systems\\SRV1", "ServerAddress",
                                "127.0.0.1," + std::to_string(*m_server->listeningPorts().begin()));
    }

    void TearDown() override
    {
        m_watch.cancel();
        delete m_main.data();
        m_shell.reset();
        ui::testing::runPendingEvents();
        if (m_server) {
            EXPECT_EQ(m_server->stop(60s), 0) << m_server->output();
        }
        if (m_storageManager)
            m_storageManager->stop();
        if (m_olderStorageManager)
            m_olderStorageManager->stop();
        if (m_logStorageManager)
            m_logStorageManager->stop();
    }

    bool waitForLog(const std::string& text, std::chrono::milliseconds limit = 30s)
    {
        return pollUntil([&] { return m_server->output().find(text) != std::string::npos; }, limit);
    }

    TfrmMain* openInstance()
    {
        m_shell = std::make_unique<NetworkShell>();
        m_shell->intf->SystemName = "SRV1";
        m_main = RunPlugin(&m_shell->host, m_shell->pointer, *m_registry);
        m_main->resize(900, 700);
        return m_main;
    }

    //! Opens the plug-in and waits for its first configuration to load.
    bool openLoaded()
    {
        openInstance();
        if (!QTest::qWaitFor([&] { return m_main && m_main->frmConfig; }, 20000))
            return false;
        m_main->SplashGraphicClick();
        return QTest::qWaitFor(
            [&] {
                return m_main && !m_main->AwaitingFirstReply && m_main->frmConfig->QNListView->topLevelItemCount() > 0;
            },
            20000);
    }

    //! Changes QN1 in its properties dialog and applies.
    void changeQN1(std::function<void(TfrmQNAdd&)> edit)
    {
        TfrmConfig& config = *m_main->frmConfig;
        config.QNListView->topLevelItem(0)->setSelected(true);
        m_watch.whenShown<TfrmQNAdd>([edit](TfrmQNAdd& dialog) {
            edit(dialog);
            dialog.btnOK->click();
        });
        m_boxes.answer(ui::ModalResult::Ok);
        config.QNProperties();
    }

    int rowOf(const QString& name)
    {
        QTreeWidget* list = m_main->frmConfig->QNListView;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->text(ColName) == name)
                return row;
        return -1;
    }

    //! Refreshes every second until the row shows the icon.
    bool waitForIcon(const QString& name, int icon, std::chrono::milliseconds limit = 60s)
    {
        return waitForRefreshed([&] { return m_main->frmConfig->rowIcon(rowOf(name)) == icon; }, limit);
    }

    //! The icon of a serial port's row, -1 without the row.
    int portIcon(const QString& port)
    {
        QTreeWidget* list = m_main->frmConfig->SPListView;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->text(SPColPort) == port)
                return list->topLevelItem(row)->data(SPColPort, Qt::UserRole).toInt();
        return -1;
    }

    bool waitForPortIcon(const QString& port, int icon)
    {
        return waitForRefreshed([&] { return portIcon(port) == icon; });
    }

    bool waitForRefreshed(const std::function<bool()>& shown, std::chrono::milliseconds limit = 60s)
    {
        return QTest::qWaitFor(
            [&] {
                if (shown())
                    return true;
                m_main->frmConfig->btnRefreshStatsClick();
                QTest::qWait(1000);
                return shown();
            },
            int(limit.count()));
    }

    std::string serverValue(const std::string& key, const std::string& name)
    {
        platform::Registry registry(std::filesystem::path(m_serverHome.path().toStdString()) / "registry.db");
        return registry.readString(key, name).valueOr(std::string("<none>"));
    }

    QTemporaryDir m_serverHome;
    QTemporaryDir m_pluginHome;
    QTemporaryDir m_deviceFolder;
    std::unique_ptr<simpeers::ConsolePeer> m_console;
    std::unique_ptr<ChildProgram> m_storageManager;
    std::unique_ptr<ChildProgram> m_olderStorageManager;
    std::unique_ptr<ChildProgram> m_logStorageManager;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<platform::Registry> m_registry;
    std::unique_ptr<NetworkShell> m_shell;
    QPointer<TfrmMain> m_main;
    ui::testing::ScriptedResponder m_boxes;
    FormWatch m_watch;
};

} // namespace hgadmin::endtoend
