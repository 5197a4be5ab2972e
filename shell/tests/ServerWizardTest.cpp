// The configuration wizard against the real console server: hgserver2 -debug with two storage-manager
// definitions on the simulated storage manager (qnsim), both programs of this build run as child processes with an
// installation folder of their own.
#include "shell/tests/FrameFixture.h"
#include "shell/tests/ModalDriver.h"

#include "shell/TfrmConfigWizard.h"

#include "server/tests/ProcessSupport.h"

#include "platform/Registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

namespace hgframe::test {
namespace {

using hgserver::testing::ChildProcess;
using hgserver::testing::programPath;
using hgserver::testing::readWholeFile;

constexpr const char* ServerKey = "Software\\Quorvane\\hg\\Server2";

class ServerWizardTest : public FrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid() && m_output.isValid());
        const std::filesystem::path home = m_home.path().toStdString();
        {
            std::ofstream site(home / "site.qnsim");
            site << "account MONITOR monpw SYSTEM SYSFS PRIMARY1 Monitoring session.\n";
        }
        // The simulator has to come first, because the server's definitions below need its port.
        // Port 0 lets the system pick a free one, so test runs do not collide, and the ready file
        // tells which one it became.
        m_qnsim = std::make_unique<ChildProcess>(
            programPath("qnsim"),
            std::vector<std::string>{"--port", "0", "--site", (home / "site.qnsim").string(), "--ready-file",
                                     (home / "qnsim.port").string()},
            std::vector<std::string>{}, m_output.path().toStdString());
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(home / "qnsim.port"); })) << m_qnsim->standardError();
        // Going through a number and back drops a line end that may follow the port in the file,
        // which would otherwise end up in the registry value. Text that does not begin with a
        // number throws here.
        const std::string qnPort = std::to_string(std::stoi(readWholeFile(home / "qnsim.port")));

        {
            // The registry is filled and closed in a block of its own before the server starts, so
            // the server finds both definitions in the folder it is given as HELMGATE_HOME.
            platform::Registry server(home / "registry.db");
            // Port 0 again: the real port is not known until the server listens, and is then read
            // from the process itself.
            server.writeString(ServerKey, "ListenPort", "0");
            for (const std::string name : {"QNPROD", "QNTEST"}) {
                const std::string key = std::string(ServerKey) + "\\QNList\\" + name;
                server.writeString(key, "DNSName", "127.0.0.1");
                server.writeString(key, "DAZEVPort", qnPort);
                server.writeString(key, "Account", "MONITOR");
                server.writeString(key, "Password", "monpw");
            }
        }
        const std::filesystem::path serverOutput = home / "server";
        std::filesystem::create_directories(serverOutput);
        // A child takes the first HELMGATE_HOME of its environment: this program's own must not be there.
        const std::string ownHome = std::getenv("HELMGATE_HOME") ? std::getenv("HELMGATE_HOME") : "";
        ::unsetenv("HELMGATE_HOME");
        m_server =
            std::make_unique<ChildProcess>(programPath("hgserver2"), std::vector<std::string>{"-debug"},
                                           std::vector<std::string>{"HELMGATE_HOME=" + home.string()}, serverOutput);
        // The child was given its folder explicitly, so this program's own value can come back
        // now.
        if (!ownHome.empty())
            ::setenv("HELMGATE_HOME", ownHome.c_str(), 1);
        // The server counts as ready once it listens. The predicate also stores the port, which
        // stays 0 until then; if the wait fails, everything the server wrote goes into the
        // message.
        ASSERT_TRUE(waitFor([&] {
            const auto ports = m_server->listeningPorts();
            if (!ports.empty())
                m_port = *ports.begin();
            return m_port != 0;
        })) << m_server->standardOutput()
            << m_server->standardError();
    }

    // GoogleTest also calls this after a fatal failure in SetUp, so either process may not exist.
    // The server ends before the simulator it is configured to use, and only the server's ending
    // is checked.
    void TearDown() override
    {
        if (m_server) {
            m_server->signal(SIGTERM);
            EXPECT_TRUE(m_server->waitExit(std::chrono::seconds(20))) << "hgserver2 did not end";
        }
        if (m_qnsim) {
            m_qnsim->signal(SIGTERM);
            m_qnsim->waitExit(std::chrono::seconds(10));
        }
    }

    // The folders are declared before the processes and so are destroyed after them: no child
    // loses its working files while its object still exists.
    QTemporaryDir m_home;
    QTemporaryDir m_output;
    std::unique_ptr<ChildProcess> m_qnsim;
    std::unique_ptr<ChildProcess> m_server;
    uint16_t m_port = 0;
};

TEST_F(ServerWizardTest, ListsTheServersStorageManagersAndWritesTheDataSource)
{
    const QString address = QString("127.0.0.1,%1").arg(m_port);
    registry.writeString(std::string(SystemsKey) + "\\Site A", "ServerAddress", address.toStdString());
    TfrmMain& main = openFrame();
    // The steps are registered before the action is triggered further down, since the dialog is
    // modal and they have to run while it is open.
    whenModal<TfrmConfigWizard>([&](TfrmConfigWizard& w) {
        w.btnNext->click();
        choose(w.cbModules, "HG Test");
        choose(w.cbServer, address);
        // The list comes from the server over the network. It may be read only when the box is
        // enabled and no request is outstanding; checking earlier could see an empty list.
        ASSERT_TRUE(waitFor([&] { return w.cbArkelon->isEnabled() && w.pendingNetId() == 0; }, 20000))
            << m_server->standardOutput();
        ASSERT_EQ(w.cbArkelon->count(), 2) << m_server->standardOutput();
        EXPECT_EQ(w.cbArkelon->itemText(0), "QNPROD");
        EXPECT_EQ(w.cbArkelon->itemText(1), "QNTEST");
        choose(w.cbArkelon, "QNTEST");
        w.btnNext->click();
        // The suggested name joins the chosen manager and the host; the port is left out of it.
        EXPECT_EQ(w.edDataSourceName->text(), "QNTEST (127.0.0.1)");
        w.btnNext->click();
        w.btnNext->click();
    });
    main.ConfigurationWizard1->trigger();
    EXPECT_EQ(registry.readString(std::string(SystemsKey) + "\\QNTEST (127.0.0.1)", "QNName").valueOr(""), "QNTEST");
    EXPECT_EQ(registry.readString(consolesKey("HG Test\\QNTEST on 127.0.0.1"), "System").valueOr(""),
              "QNTEST (127.0.0.1)");
    // The connection used to fetch the list must not outlive the wizard.
    EXPECT_EQ(main.router().connectionCount(), 0u);
    EXPECT_TRUE(responder.records().empty());
}

} // namespace
} // namespace hgframe::test
