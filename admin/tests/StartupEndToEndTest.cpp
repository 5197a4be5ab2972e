// The sign-on and start-up end to end: the simulated storage manager with the sample site, the console server
// hgserver2 in the foreground in front of it, and a plug-in instance whose main session goes through the shell's
// network component and connection router over the real transport. The login form is filled as a person would;
// the chain runs to the browser with the menus of the account. With the storage manager stopped and a serial port
// defined, the plug-in offers the terminal list with the server's port list instead.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Base.h"
#include "admin/frame/Login.h"
#include "admin/frame/Main.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/Terminals.h"

#include "platform/Registry.h"
#include "sim/peers/ConsolePeer.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include "ChildProgram.h"
#include "NetworkShell.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace arkadmin;
using namespace arkadmin::testing;
using namespace std::chrono_literals;

namespace {

//! Runs the action on the first visible form of that type once it shows (inside its modal loop); an action that
//! never ran goes with its owner.
template <typename Form> void whenShown(QObject* owner, std::function<void(Form&)> action)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
            if (auto* form = dynamic_cast<Form*>(entry.data()); form && form->isVisible()) {
                poll->stop();
                poll->deleteLater();
                action(*form);
                return;
            }
    });
    poll->start();
}

enum class StorageManager
{
    Running,
    Stopped,
};

class StartupEndToEnd : public ::testing::Test
{
protected:
    void start(StorageManager storageManager)
    {
        ASSERT_TRUE(m_serverHome.isValid() && m_pluginHome.isValid());
        const std::filesystem::path serverHome = m_serverHome.path().toStdString();
        std::string qnsimPort = "1"; // nothing listens there: the storage manager is down
        if (storageManager == StorageManager::Running) {
            m_storageManager = std::make_unique<ChildProgram>(
                buildProgram("qnsim"),
                QStringList{"--port", "0", "--model", QString::fromStdString(siteFile()), "--ready-file",
                            QString::fromStdString((serverHome / "qnsim.port").string())},
                m_serverHome.path(), serverHome / "qnsim.out");
            ASSERT_TRUE(pollUntil([&] { return !fileText(serverHome / "qnsim.port").empty(); }, 20s))
                << m_storageManager->output();
            qnsimPort = std::to_string(std::stoi(fileText(serverHome / "qnsim.port")));
        }
        {
            platform::Registry registry(serverHome / "registry.db");
            const std::string ark1 = std::string(s_serverKey) + "\\QNList\\ARK1";
            ASSERT_TRUE(registry.writeString(s_serverKey, "ListenPort", "0"));
            ASSERT_TRUE(registry.writeString(ark1, "DNSName", "127.0.0.1"));
            ASSERT_TRUE(registry.writeString(ark1, "DAZEVPort", qnsimPort));
            ASSERT_TRUE(registry.writeString(ark1, "Account", "ADMIN"));
            ASSERT_TRUE(registry.writeString(ark1, "Password", "ADMIN1"));
            ASSERT_TRUE(registry.writeString(ark1, "ReconnectInterval", "1"));
            // The console port of ARK1 is a simulated console on a pseudo-terminal, found by the server under
            // the port's name in a device folder of the test's own.
            auto console = simpeers::ConsolePeer::create();
            ASSERT_TRUE(console) << console.error().text;
            m_console = std::move(console.value());
            ASSERT_TRUE(m_deviceFolder.isValid());
            std::filesystem::create_symlink(m_console->slavePath(),
                                            std::filesystem::path(m_deviceFolder.path().toStdString()) / "ttyARK1");
            ASSERT_TRUE(registry.writeString(s_serverKey, "PortDeviceDir", m_deviceFolder.path().toStdString()));
            ASSERT_TRUE(registry.writeString(ark1 + "\\SerialPorts", "ttyARK1", "Console port,9600"));
        }
        m_server = std::make_unique<ChildProgram>(buildProgram("hgserver2"), QStringList{"-debug"}, m_serverHome.path(),
                                                  serverHome / "hgserver2.out");
        ASSERT_TRUE(pollUntil([&] { return !m_server->listeningPorts().empty(); }, 30s)) << m_server->output();
        if (storageManager == StorageManager::Running) {
            ASSERT_TRUE(pollUntil(
                [&] { return m_server->output().find("Logged on to Arkelon ARK1") != std::string::npos; }, 30s))
                << m_server->output();
        }
        const std::string address = "127.0.0.1," + std::to_string(*m_server->listeningPorts().begin());

        m_registry = std::make_unique<platform::Registry>(m_pluginHome.filePath("registry.db").toStdString());
        m_registry->writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "QNName", "ARK1");
        m_registry->writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "ServerAddress", address);
    }

    void TearDown() override
    {
        delete m_main.data();
        m_shell.reset();
        ui::testing::runPendingEvents();
        m_pollers.reset();
        if (m_server) {
            if (!m_storageManager) {
                // The server ends only once its storage-manager thread is back from the sign-on attempt it made
                // at start, and the client library retries a refused connection for several seconds (longer on a
                // loaded machine): the server is stopped after that attempt has failed, not in its middle.
                EXPECT_TRUE(pollUntil(
                    [&] { return m_server->output().find("Unable to logon to Arkelon ARK1") != std::string::npos; },
                    120s))
                    << m_server->output();
            }
            EXPECT_EQ(m_server->stop(60s), 0) << m_server->output();
        }
        if (m_storageManager)
            m_storageManager->stop();
    }

    static std::string siteFile()
    {
        const char* source = std::getenv("HELMGATE_SOURCE");
        return std::string(source ? source : ".") + "/sim/sites/sample.model";
    }

    TfrmMain* openInstance()
    {
        m_shell = std::make_unique<NetworkShell>();
        m_shell->host.resize(900, 640);
        m_main = RunPlugin(&m_shell->host, m_shell->pointer, {*m_registry, m_pluginHome.path().toStdString()});
        m_main->resize(900, 640);
        return m_main;
    }

    std::string serverOutput() const { return m_server ? m_server->output() : std::string(); }

    QTemporaryDir m_serverHome;
    QTemporaryDir m_pluginHome;
    QTemporaryDir m_deviceFolder;
    std::unique_ptr<simpeers::ConsolePeer> m_console;
    std::unique_ptr<ChildProgram> m_storageManager;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<platform::Registry> m_registry;
    ui::testing::ScriptedResponder m_boxes;
    std::unique_ptr<NetworkShell> m_shell;
    QPointer<TfrmMain> m_main;
    std::unique_ptr<QObject> m_pollers = std::make_unique<QObject>();
};

TEST_F(StartupEndToEnd, SignsOnAndReachesTheBrowserWithTheAccountsMenus)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    bool loginShown = false;
    whenShown<TfrmLogin>(m_pollers.get(), [&](TfrmLogin& login) {
        loginShown = true;
        QTest::keyClicks(login.edtName, "admin");
        QTest::keyClicks(login.edtPW, "admin1");
        EXPECT_EQ(login.edtName->text(), "ADMIN"); // typed in upper case
        EXPECT_FALSE(ui::testing::saveScreenshot(login, "startup-login").isEmpty());
        login.btnLogin->click();
    });
    TfrmMain* main = openInstance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_main && main->frmBase && !main->StartUpPending; }, 60000))
        << "state " << int(m_main ? main->State : 0) << "\n"
        << serverOutput();
    EXPECT_TRUE(loginShown);
    EXPECT_TRUE(main->LoggedIn);
    EXPECT_EQ(main->Account, "ADMIN");
    EXPECT_FALSE(main->QNVer.Release.empty());
    EXPECT_EQ(main->UserID.empty(), false);
    EXPECT_NE(main->Privs & Priv::ALLPRIVILEGE, 0u);
    EXPECT_EQ(main->State, 12);
    for (MenuCommand menu : {MenuCommand::User, MenuCommand::Edit, MenuCommand::Storage, MenuCommand::System})
        EXPECT_TRUE(main->menuItem(menu)->isEnabled()) << int(menu);
    ASSERT_FALSE(m_shell->intf->WindowList.empty());
    EXPECT_EQ(m_shell->intf->WindowList.front()->windowTitle(), "Arkelon Resources");
    EXPECT_TRUE(main->panelText(0).contains("Account: ADMIN"));
    EXPECT_FALSE(ui::testing::saveScreenshot(*main, "startup-signed-on").isEmpty());
    EXPECT_TRUE(m_boxes.records().empty()) << m_boxes.texts().front().toStdString();
}

TEST_F(StartupEndToEnd, StorageManagerDownOffersItsSerialPort)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Stopped));
    m_boxes.answer(ui::ModalResult::Ok); // select a terminal window
    QStringList listed;
    bool answered = false;
    whenShown<TfrmTerminals>(m_pollers.get(), [&](TfrmTerminals& terminals) {
        answered = QTest::qWaitFor([&] { return terminals.lstPorts->count() > 0; }, 20000);
        for (int i = 0; i < terminals.lstPorts->count(); ++i)
            listed << terminals.lstPorts->item(i)->text();
        terminals.btnCancel->click();
    });
    TfrmMain* main = openInstance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_shell->intf->CloseNoAsk; }, 60000))
        << "state " << int(m_main ? main->State : 0) << "\n"
        << serverOutput();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].endsWith("Select a terminal window?"));
    EXPECT_TRUE(answered) << serverOutput();
    // The console port is offered beside the chat, although the storage manager never answered.
    EXPECT_EQ(listed, (QStringList{"Chat  (0)", "Console port  (0)"})) << serverOutput();
}

} // namespace
