// The fixture of the end-to-end tests that sign on: the simulated storage manager with the sample site (or a
// changed copy of it), the console server hgserver2 in the foreground in front of it (optionally with an ODBC data
// source for its relational-database sessions), and a plug-in instance whose main session goes through the shell's
// network component and connection router over the real transport. Forms that show modally are driven with
// whenShown.
#pragma once

#include "admin/frame/Login.h"
#include "admin/frame/Main.h"

#include "platform/Registry.h"
#include "sim/peers/ConsolePeer.h"
#include "sim/qd/DataSourceFiles.h"
#include "ui/Screen.h"
#include "ui/testing/ScriptedResponder.h"

#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"
#include "shell/testing/SimulatedSite.h"

#include <QLineEdit>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::testing {

using namespace hgtesting;

using namespace std::chrono_literals;

//! The SQLite ODBC driver of the machine.
inline constexpr const char* s_sqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

//! Whether a shown form can be driven: once it is in front, as a person finds it, so that its activation handler has
//! run first (the window system activates a shown window a little later, and a test waiting for an answer meanwhile
//! would see the handler undo what it did). A form that never comes to the front is driven a second after it showed.
class InFront
{
public:
    bool operator()(const QWidget& form)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!m_shown)
            m_shown = now;
        return form.isActiveWindow() || now - *m_shown >= std::chrono::seconds(1);
    }

private:
    std::optional<std::chrono::steady_clock::time_point> m_shown;
};

//! Runs the action on the first visible form of that type once it shows and is in front (inside its modal loop); an
//! action that never ran goes with its owner.
template <typename Form> inline void whenShown(QObject* owner, std::function<void(Form&)> action)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, inFront = InFront()]() mutable {
        for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
            if (auto* form = dynamic_cast<Form*>(entry.data()); form && form->isVisible() && inFront(*form)) {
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

//! The relational catalogues beside the data source's databases (sim/qd): none (catalogue queries fail), or the
//! sample's (sim/sites/sample.qd).
enum class Catalogue
{
    None,
    Sample,
};

class SignedOnTest : public ::testing::Test
{
protected:
    //! Starts the programs; the storage manager runs the sample site with each text of `siteChanges` replaced.
    //! With `odbc` the server finds the driver manager's files in its home, which is also its working folder: the
    //! SQLite driver and a data source named like the storage manager's address, whose connections load the
    //! catalogue extension; with Catalogue::Sample the sample catalogue's databases have their catalogues there.
    void start(StorageManager storageManager, const std::vector<std::pair<std::string, std::string>>& siteChanges = {},
               bool odbc = false, Catalogue catalogue = Catalogue::None)
    {
        ASSERT_TRUE(m_serverHome.isValid() && m_pluginHome.isValid());
        const std::filesystem::path serverHome = m_serverHome.path().toStdString();
        std::string qnsimPort = "1"; // nothing listens there: the storage manager is down
        if (storageManager == StorageManager::Running) {
            // The storage manager's log of every message its sessions receive, for tests that wait on what it
            // was asked.
            qnsimPort = startQnsim(m_storageManager,
                                   QStringList{"--model", QString::fromStdString(siteFile(serverHome, siteChanges)),
                                               "--log", m_serverHome.filePath("qnsim.log")} +
                                       m_qnsimArguments,
                                   m_serverHome.path());
            ASSERT_FALSE(qnsimPort.empty()) << m_storageManager->output();
            // A storage manager whose site serves the activity log names that port on its ready file's second line.
            const std::string ready = fileText((serverHome / "qnsim.port").string());
            if (const size_t at = ready.find("actlog-port "); at != std::string::npos)
                m_definitionValues.emplace_back("ActLog\\ALogPort", std::to_string(std::stoi(ready.substr(at + 12))));
        }
        {
            platform::Registry registry(serverHome / "registry.db");
            const std::string ark1 = std::string(s_serverKey) + "\\QNList\\ARK1";
            ASSERT_TRUE(registry.writeString(s_serverKey, "ListenPort", "0"));
            ASSERT_TRUE(defineArkelon(registry, ark1, {.port = qnsimPort}));
            for (const auto& [path, value] : m_definitionValues) {
                // "Sub\Name" is a value of a subkey of the definition.
                const size_t cut = path.rfind('\\');
                const std::string key = cut == std::string::npos ? ark1 : ark1 + "\\" + path.substr(0, cut);
                ASSERT_TRUE(registry.writeString(key, cut == std::string::npos ? path : path.substr(cut + 1), value));
            }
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
        QProcessEnvironment environment;
        if (odbc) {
            auto written = qdsim::writeDataSourceFiles(serverHome, {.catalogues = catalogue == Catalogue::Sample});
            ASSERT_TRUE(written) << written.error().text;
        }
        // Without the files the driver manager finds no data source at all.
        environment.insert("ODBCSYSINI", m_serverHome.path());
        environment.insert("ODBCINI", m_serverHome.filePath("user-odbc.ini"));
        m_server = std::make_unique<ChildProgram>(buildProgram("hgserver2"), QStringList{"-debug"}, m_serverHome.path(),
                                                  serverHome / "hgserver2.out", environment, m_serverHome.path());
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

    //! Opens an instance that signs on as ADMIN through the login form; its main form once the start-up has
    //! ended, or null (after a failure) when it did not end within a minute.
    TfrmMain* openSignedOnAsAdmin()
    {
        whenShown<TfrmLogin>(m_pollers.get(), [](TfrmLogin& login) {
            QTest::keyClicks(login.edtName, "admin");
            QTest::keyClicks(login.edtPW, "admin1");
            login.btnLogin->click();
        });
        TfrmMain* main = openInstance();
        if (!QTest::qWaitFor([&] { return m_main && main->frmBase && !main->StartUpPending; }, 60000)) {
            ADD_FAILURE() << "not signed on\n" << serverOutput();
            return nullptr;
        }
        return main;
    }

    std::string serverOutput() const { return m_server ? m_server->output() : std::string(); }

    std::string storageManagerLog() const { return fileText(m_serverHome.filePath("qnsim.log").toStdString()); }

    //! More values of the storage-manager definition, written before the server starts ("ActLog\\ALogPort": a
    //! value of a subkey).
    std::vector<std::pair<std::string, std::string>> m_definitionValues;
    QStringList m_qnsimArguments; //!< given to the storage manager besides its site (before start)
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

} // namespace arkadmin::testing
