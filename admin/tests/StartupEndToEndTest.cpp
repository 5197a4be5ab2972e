// The sign-on and start-up end to end: the simulated storage manager with the sample site, the console server
// hgserver2 in the foreground in front of it, and a plug-in instance whose main session goes through the shell's
// network component and connection router over the real transport. The login form is filled as a person would;
// the chain runs to the browser with the menus of the account. With the storage manager stopped and a serial port
// defined, the plug-in offers the terminal list with the server's port list instead. A table of sites and accounts
// runs the start-up's failures through the same programs, each with its box and the instance freed by its host, and
// the menus each account of the sample site gets.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Base.h"
#include "admin/frame/Login.h"
#include "admin/frame/Main.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/SWCompat.h"
#include "admin/frame/Terminals.h"

#include "platform/Registry.h"
#include "sim/peers/ConsolePeer.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"
#include "shell/testing/WhenShown.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

using namespace arkadmin;
using namespace hgtesting;
using namespace std::chrono_literals;

namespace {

enum class StorageManager
{
    Running,
    Stopped,
};

class StartupEndToEnd : public ::testing::Test
{
protected:
    //! Starts the programs; the storage manager runs the sample site with each text of `siteChanges` replaced.
    void start(StorageManager storageManager, const std::vector<std::pair<std::string, std::string>>& siteChanges = {})
    {
        ASSERT_TRUE(m_serverHome.isValid() && m_pluginHome.isValid());
        const std::filesystem::path serverHome = m_serverHome.path().toStdString();
        std::string qnsimPort = "1"; // nothing listens there: the storage manager is down
        if (storageManager == StorageManager::Running) {
            m_storageManager = std::make_unique<ChildProgram>(
                buildProgram("qnsim"),
                QStringList{"--port", "0", "--model", QString::fromStdString(siteFile(serverHome, siteChanges)),
                            "--ready-file", QString::fromStdString((serverHome / "qnsim.port").string())},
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
        m_watch.cancel();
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

    //! The sample site, or a copy of it in the folder with the changes made.
    static std::string siteFile(const std::filesystem::path& folder,
                                const std::vector<std::pair<std::string, std::string>>& changes)
    {
        if (changes.empty())
            return siteFile();
        std::string site = fileText(siteFile());
        for (const auto& [from, to] : changes) {
            const size_t at = site.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                site.replace(at, from.size(), to);
        }
        const std::filesystem::path changed = folder / "site.model";
        std::ofstream(changed, std::ios::binary) << site;
        return changed.string();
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
    hgtesting::FormWatch m_watch;
};

TEST_F(StartupEndToEnd, SignsOnAndReachesTheBrowserWithTheAccountsMenus)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    bool loginShown = false;
    m_watch.whenShown<TfrmLogin>([&](TfrmLogin& login) {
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
    m_watch.whenShown<TfrmTerminals>([&](TfrmTerminals& terminals) {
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

// --- The start-up table: one site or account per row. ---

//! The login form signs on with the account; each rejection's box is waited for before the next attempt.
void signOn(TfrmLogin& login, const QString& account, const QString& password)
{
    QTest::keyClicks(login.edtName, account);
    QTest::keyClicks(login.edtPW, password);
    login.btnLogin->click();
}

struct StartupRow
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> site;
    const char* account;
    const char* password;
    std::vector<QString> boxStarts;  //!< the boxes shown, by their first words
    bool reachesBrowser;             //!< or the plug-in ends
    std::vector<MenuCommand> shown;  //!< items visible once the menus are set
    std::vector<MenuCommand> hidden; //!< items hidden once the menus are set
    bool sessionDefaults = true;     //!< User > Session Defaults enabled
    bool retentionSteps = true;      //!< the replication classes were asked for (release at least 5.6)
};

void PrintTo(const StartupRow& row, std::ostream* out)
{
    *out << row.name;
}

const QString s_rejected = "Your login attempt was unsuccessful. Please try again.";

class StartupTable : public StartupEndToEnd, public ::testing::WithParamInterface<StartupRow>
{
};

TEST_P(StartupTable, EachRowEndsWithItsBoxOrReachesTheBrowserWithItsMenus)
{
    const StartupRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, row.site));
    for (size_t i = 0; i < row.boxStarts.size(); ++i)
        m_boxes.answer(ui::ModalResult::Ok);
    const bool wrongPasswords = row.boxStarts.size() == 3 && row.boxStarts[0] == s_rejected;
    m_watch.whenShown<TfrmLogin>([&](TfrmLogin& login) {
        if (!wrongPasswords) {
            signOn(login, row.account, row.password);
            return;
        }
        for (size_t attempt = 0; attempt < 3; ++attempt) {
            signOn(login, row.account, row.password);
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.records().size() > attempt; }, 30000)) << attempt;
        }
    });
    // The relational manager below 2.3: the program is ended from the dialog.
    m_watch.whenShown<TfrmSWCompat>([](TfrmSWCompat& dialog) {
        dialog.radEnd->setChecked(true);
        dialog.btnOK->click();
    });
    TfrmMain* main = openInstance();
    if (row.reachesBrowser) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_main && main->frmBase && !main->StartUpPending; }, 60000))
            << "state " << int(m_main ? main->State : 0) << "\n"
            << serverOutput();
        EXPECT_EQ(main->Account, row.account);
        for (MenuCommand item : row.shown)
            EXPECT_TRUE(main->menuItem(item)->isVisible()) << main->menuItem(item)->objectName().toStdString();
        for (MenuCommand item : row.hidden)
            EXPECT_FALSE(main->menuItem(item)->isVisible()) << main->menuItem(item)->objectName().toStdString();
        EXPECT_EQ(main->menuItem(MenuCommand::CurrUser)->isEnabled(), row.sessionDefaults);
        const std::vector<std::string> classes = {"<none>", "GOLD", "SILVER"};
        EXPECT_EQ(main->RplClasses, row.retentionSteps ? classes : std::vector<std::string>());
        EXPECT_FALSE(m_shell->intf->CloseNoAsk);
    } else {
        // The box, the close, and the instance freed by its host once the chain is back in the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_main; }, 60000))
            << "state " << int(m_main ? main->State : 0) << "\n"
            << serverOutput();
        EXPECT_TRUE(m_shell->intf->CloseNoAsk);
        EXPECT_EQ(m_shell->host.closeCount, 1);
        EXPECT_EQ(m_shell->intf->ModulePath, ""); // no hand-over to the older module
    }
    std::vector<QString> starts;
    for (const QString& text : m_boxes.texts()) {
        const auto expected = std::find_if(row.boxStarts.begin(), row.boxStarts.end(),
                                           [&](const QString& start) { return text.startsWith(start); });
        starts.push_back(expected == row.boxStarts.end() ? text : *expected);
    }
    EXPECT_EQ(starts, row.boxStarts);
}

// The menu items that tell the accounts apart (the sample site's relational manager is 3.3, so the items of older
// ones stay hidden for all).
const std::vector<MenuCommand> s_systemItems = {MenuCommand::Directory, MenuCommand::Archive,   MenuCommand::Migrate,
                                                MenuCommand::VolRetire, MenuCommand::SysConfig, MenuCommand::NewLog};

INSTANTIATE_TEST_SUITE_P(
    SampleSite, StartupTable,
    ::testing::Values(
        StartupRow{"ThreeWrongPasswords",
                   {},
                   "ADMIN",
                   "WRONG",
                   {s_rejected, s_rejected, "Three failed login attempts is the maximum allowed"},
                   false},
        StartupRow{
            "NoXML", {{"NO_XML = NO", "NO_XML = YES"}}, "ADMIN", "ADMIN1", {"MISMATCHED SOFTWARE VERSIONS"}, false},
        // Below the retention release: the retention and replication steps are left out, the road goes on.
        StartupRow{"ReleaseBelowRetention",
                   {{"RELEASE = \"5.6\"", "RELEASE = \"5.5\""}},
                   "ADMIN",
                   "ADMIN1",
                   {},
                   true,
                   {},
                   {},
                   true,
                   false},
        StartupRow{"ReleaseBelowRequired",
                   {{"RELEASE = \"5.6\"", "RELEASE = \"4.1\""}},
                   "ADMIN",
                   "ADMIN1",
                   {"Arkelon/Admin is intended for use with Arkelon release 4.2 or later."},
                   false},
        StartupRow{"ReleaseWithheld",
                   {{"RELEASE_PRIVILEGE_ERROR = NO", "RELEASE_PRIVILEGE_ERROR = YES"}},
                   "ADMIN",
                   "ADMIN1",
                   {"The account you are attempting to login with does not have sufficient privileges"},
                   false},
        StartupRow{
            "RelationalBelow23", {{"ARKELON_REL = \"3.3\"", "ARKELON_REL = \"2.2\""}}, "ADMIN", "ADMIN1", {}, false},
        StartupRow{"AccountWithoutConsolePrivileges",
                   {},
                   "CLERK",
                   "CLERK1",
                   {"The account you are attempting to login with is missing one of the following"},
                   false},
        // OPER: operator and schedule commands, the file search (SETGROUP), no SYSTEM items.
        StartupRow{"OperatorMenus",
                   {},
                   "OPER",
                   "OPER1",
                   {},
                   true,
                   {MenuCommand::FileSearch, MenuCommand::VolMove, MenuCommand::VolSearch, MenuCommand::Schedule,
                    MenuCommand::Script},
                   s_systemItems},
        // SQLBK: the console's three privileges and the database ones only.
        StartupRow{"DatabaseBackupMenus",
                   {},
                   "SQLBK",
                   "SQLBK1",
                   {},
                   true,
                   {MenuCommand::VolSearch, MenuCommand::Script},
                   [] {
                       std::vector<MenuCommand> hidden = s_systemItems;
                       hidden.insert(hidden.end(), {MenuCommand::FileSearch, MenuCommand::VolMove,
                                                    MenuCommand::Schedule, MenuCommand::CopyMove});
                       return hidden;
                   }(),
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
