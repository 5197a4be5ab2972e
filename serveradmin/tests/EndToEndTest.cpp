// The server administration plug-in through the real console server in front of the simulated storage manager:
// a changed definition reaches the server with the command it asks for and reads back, a renamed one signs on
// with its typed password and keeps it out of the logs, and the sign-on form when no host may administer.
#include "serveradmin/forms/Config.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/forms/QNAdd.h"
#include "serveradmin/forms/Signon.h"

#include "platform/Registry.h"
#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"
#include "shell/testing/WhenShown.h"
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

using namespace hgadmin;
using namespace hgtesting;
using namespace std::chrono_literals;

namespace {

constexpr const char* s_qn1 = "Software\\Quorvane\\hg\\Server2\\QNList\\QN1";
constexpr const char* s_qn2 = "Software\\Quorvane\\hg\\Server2\\QNList\\QN2";

class ServerAdminEndToEnd : public ::testing::Test
{
protected:
    //! Starts the storage manager and the server with QN1 defined; `settings` are set with -set first.
    void start(const std::vector<std::pair<QString, QString>>& settings = {}, bool withQN2 = false)
    {
        ASSERT_TRUE(m_serverHome.isValid() && m_pluginHome.isValid());
        const std::filesystem::path home = m_serverHome.path().toStdString();
        const char* source = std::getenv("HELMGATE_SOURCE");
        const std::string site = std::string(source ? source : ".") + "/sim/sites/sample.model";
        m_storageManager = std::make_unique<ChildProgram>(
            buildProgram("qnsim"),
            QStringList{"--port", "0", "--model", QString::fromStdString(site), "--ready-file",
                        QString::fromStdString((home / "qnsim.port").string())},
            m_serverHome.path(), home / "qnsim.out");
        ASSERT_TRUE(pollUntil([&] { return !fileText(home / "qnsim.port").empty(); }, 20s))
            << m_storageManager->output();
        const std::string qnsimPort = std::to_string(std::stoi(fileText(home / "qnsim.port")));
        {
            platform::Registry registry(home / "registry.db");
            ASSERT_TRUE(registry.writeString(s_serverKey, "ListenPort", "0"));
            ASSERT_TRUE(registry.writeString(s_qn1, "DNSName", "127.0.0.1"));
            ASSERT_TRUE(registry.writeString(s_qn1, "DAZEVPort", qnsimPort));
            ASSERT_TRUE(registry.writeString(s_qn1, "Account", "ADMIN"));
            ASSERT_TRUE(registry.writeString(s_qn1, "Password", "ADMIN1"));
            ASSERT_TRUE(registry.writeString(s_qn1, "ReconnectInterval", "1"));
            ASSERT_TRUE(registry.writeString(s_qn1, "MonitorInterval", "5"));
            if (withQN2) {
                ASSERT_TRUE(registry.writeString(s_qn2, "DNSName", "localhost"));
                ASSERT_TRUE(registry.writeString(s_qn2, "DAZEVPort", qnsimPort));
                ASSERT_TRUE(registry.writeString(s_qn2, "Account", "ADMIN"));
                ASSERT_TRUE(registry.writeString(s_qn2, "Password", "ADMIN1"));
                ASSERT_TRUE(registry.writeString(s_qn2, "ReconnectInterval", "1"));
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
    bool waitForIcon(const QString& name, int icon)
    {
        return QTest::qWaitFor(
            [&] {
                TfrmConfig& config = *m_main->frmConfig;
                if (config.rowIcon(rowOf(name)) == icon)
                    return true;
                config.btnRefreshStatsClick();
                QTest::qWait(1000);
                return config.rowIcon(rowOf(name)) == icon;
            },
            60000);
    }

    std::string serverValue(const std::string& key, const std::string& name)
    {
        platform::Registry registry(std::filesystem::path(m_serverHome.path().toStdString()) / "registry.db");
        return registry.readString(key, name).valueOr(std::string("<none>"));
    }

    QTemporaryDir m_serverHome;
    QTemporaryDir m_pluginHome;
    std::unique_ptr<ChildProgram> m_storageManager;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<platform::Registry> m_registry;
    std::unique_ptr<NetworkShell> m_shell;
    QPointer<TfrmMain> m_main;
    ui::testing::ScriptedResponder m_boxes;
    FormWatch m_watch;
};

TEST_F(ServerAdminEndToEnd, AChangedIntervalIsSignalledOrRestartsAndReadsBack)
{
    start();
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    TfrmConfig& config = *m_main->frmConfig;
    EXPECT_EQ(config.QNListView->topLevelItem(0)->text(ColMonitor), "5");

    changeQN1([](TfrmQNAdd& dialog) {
        dialog.seMonitor->setValue(7);
        dialog.ckStartQN->setChecked(false);
    });
    ASSERT_TRUE(waitForLog("Signaling Arkelon QN1 to re-read the registry.")) << m_server->output();
    EXPECT_TRUE(pollUntil([&] { return serverValue(s_qn1, "MonitorInterval") == "7"; }, 10s))
        << serverValue(s_qn1, "MonitorInterval");
    // The Refresh after the Apply brought the server's copy: Undo shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_main->IconRefreshOnly() && !m_main->ChangesPending; }, 10000));
    QTest::qWait(1000);
    config.btnUndoClick();
    EXPECT_EQ(config.QNListView->topLevelItem(0)->text(ColMonitor), "7");

    changeQN1([](TfrmQNAdd& dialog) { dialog.seMonitor->setValue(8); });
    EXPECT_TRUE(waitForLog("Attempting to restart connection to Arkelon QN1")) << m_server->output();
    EXPECT_TRUE(m_boxes.records().size() >= 2);
}

TEST_F(ServerAdminEndToEnd, ARenamedDefinitionSignsOnWithItsTypedPasswordKeptOutOfTheLogs)
{
    start();
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    changeQN1([](TfrmQNAdd& dialog) {
        dialog.ebQNName->setText("QN5");
        dialog.ebPassword->setText("ADMIN1");
        emit dialog.ebPassword->textEdited("ADMIN1");
        dialog.ebConfirmPassword->setText("ADMIN1");
        emit dialog.ebConfirmPassword->textEdited("ADMIN1");
    });
    ASSERT_TRUE(waitForLog("Logged on to Arkelon QN5", 60s)) << m_server->output();
    EXPECT_EQ(m_server->output().find("ADMIN1"), std::string::npos);
    EXPECT_NE(serverValue("Software\\Quorvane\\hg\\Server2\\QNList\\QN5", "Password"), "ADMIN1");
}

TEST_F(ServerAdminEndToEnd, DisconnectConnectAndRemoveOfASecondDefinition)
{
    start({}, true);
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(waitForLog("Logged on to Arkelon QN2")) << m_server->output();
    ASSERT_TRUE(openLoaded()) << m_server->output();
    TfrmConfig& config = *m_main->frmConfig;
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("QN2") >= 0; }, 10000));
    ASSERT_TRUE(waitForIcon("QN2", 1));

    config.QNListView->topLevelItem(rowOf("QN2"))->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok);
    config.QNDisconnect();
    ASSERT_TRUE(waitForLog("Attempting to stop connection to Arkelon QN2")) << m_server->output();
    EXPECT_TRUE(waitForIcon("QN2", 3)) << m_server->output();

    config.QNListView->clearSelection();
    config.QNListView->topLevelItem(rowOf("QN2"))->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok);
    config.QNConnect();
    EXPECT_TRUE(pollUntil(
        [&] {
            const std::string log = m_server->output();
            return log.find("Attempting to restart connection to Arkelon QN2") != std::string::npos ||
                   log.find("Attempting to start connection to Arkelon QN2") != std::string::npos;
        },
        30s))
        << m_server->output();
    EXPECT_TRUE(waitForIcon("QN2", 1)) << m_server->output();

    config.QNListView->clearSelection();
    config.QNListView->topLevelItem(rowOf("QN2"))->setSelected(true);
    m_boxes.answer(ui::ModalResult::Yes).answer(ui::ModalResult::Ok);
    config.QNRemove();
    EXPECT_TRUE(waitForLog("Disconnecting from Arkelon QN2")) << m_server->output();
    EXPECT_EQ(rowOf("QN2"), -1);
}

TEST_F(ServerAdminEndToEnd, WithoutAnAdministrationHostTheSignOnFormAppears)
{
    start({{"AdminHosts", ""}, {"AdminAccounts", "ADMIN"}});
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    int shown = 0;
    std::function<void(TfrmSignon&)> fill;
    fill = [&](TfrmSignon& form) {
        ++shown;
        EXPECT_EQ(form.cbQNName->currentText(), "QN1");
        form.edtAccount->setText("ADMIN");
        form.edtPassword->setText(shown == 1 ? "WRONG" : "ADMIN1");
        if (shown == 1)
            m_boxes.answer(ui::ModalResult::Ok, [&] { m_watch.whenShown<TfrmSignon>(fill); });
        form.btnOK->click();
    };
    m_watch.whenShown<TfrmSignon>(fill);
    ASSERT_TRUE(openLoaded()) << m_server->output();
    EXPECT_EQ(shown, 2);
    ASSERT_FALSE(m_boxes.records().empty());
    EXPECT_EQ(m_boxes.records()[0].text, "The HG Server refused the sign-on.");
    EXPECT_EQ(m_main->frmConfig->QNListView->topLevelItem(0)->text(ColName), "QN1");
    EXPECT_EQ(m_server->output().find("ADMIN1"), std::string::npos);

    // Another instance cancels its sign-on: it ends.
    delete m_main.data();
    m_shell.reset();
    m_boxes.answer(ui::ModalResult::Ok);
    m_watch.whenShown<TfrmSignon>([](TfrmSignon& form) { form.btnCancel->click(); });
    openInstance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_main && m_main->frmConfig; }, 20000));
    m_main->SplashGraphicClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_shell->host.closeCount == 1; }, 20000));
    EXPECT_TRUE(m_boxes.records().back().text.contains("AdminHosts"));
}

} // namespace
