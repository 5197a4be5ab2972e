// The task window end to end: the simulated storage manager, the console server hgserver2 in the foreground in
// front of it, and a plug-in instance whose connections go through the shell's network component and connection
// router over the real transport. The task window signs on on a session of its own, runs its command and shows
// the output lines; a command that prints nothing ends with "Command ended.".
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Main.h"
#include "admin/frame/QNTask.h"
#include "admin/frame/StartupSequence.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/testing/ScriptedResponder.h"

#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"
#include "shell/testing/SimulatedSite.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace arkadmin;
using namespace hgtesting;
using namespace std::chrono_literals;

namespace {

//! The start-up chain of the main session left out: its connection and replies are taken and nothing is asked.
class NoStartup : public StartupSequence
{
public:
    using StartupSequence::StartupSequence;
    void sessionStatus(int16_t) override {}
    void reply(std::span<const uint8_t>) override {}
};

class TaskEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_serverHome.isValid() && m_pluginHome.isValid());
        const std::filesystem::path serverHome = m_serverHome.path().toStdString();

        const std::string qnsimPort =
            startQnsim(m_storageManager, {"--site", QString::fromStdString(siteFile())}, m_serverHome.path());
        ASSERT_FALSE(qnsimPort.empty()) << m_storageManager->output();

        {
            platform::Registry registry(serverHome / "registry.db");
            const std::string ark1 = std::string(s_serverKey) + "\\QNList\\ARK1";
            ASSERT_TRUE(registry.writeString(s_serverKey, "ListenPort", "0"));
            ASSERT_TRUE(defineArkelon(registry, ark1, {.port = qnsimPort, .account = "MONITOR", .password = "monpw"}));
        }
        m_server = std::make_unique<ChildProgram>(buildProgram("hgserver2"), QStringList{"-debug"}, m_serverHome.path(),
                                                  serverHome / "hgserver2.out");
        ASSERT_TRUE(pollUntil([&] { return !m_server->listeningPorts().empty(); }, 30s)) << m_server->output();
        ASSERT_TRUE(
            pollUntil([&] { return m_server->output().find("Logged on to Arkelon ARK1") != std::string::npos; }, 30s))
            << m_server->output();
        m_serverAddress = "127.0.0.1," + std::to_string(*m_server->listeningPorts().begin());

        m_registry = std::make_unique<platform::Registry>(m_pluginHome.filePath("registry.db").toStdString());
        m_registry->writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "QNName", "ARK1");
        m_registry->writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "ServerAddress", m_serverAddress);
    }

    void TearDown() override
    {
        delete m_main.data();
        m_shell.reset();
        ui::testing::runPendingEvents();
        if (m_server) {
            EXPECT_EQ(m_server->stop(), 0) << m_server->output();
        }
        if (m_storageManager)
            m_storageManager->stop();
    }

    static std::string siteFile()
    {
        const char* source = std::getenv("HELMGATE_SOURCE");
        return std::string(source ? source : ".") + "/admin/tests/data/task.qnsim";
    }

    //! The instance, with the account a sign-on would have kept (the start-up's sign-on is not part of this test).
    TfrmMain* openInstance()
    {
        m_shell = std::make_unique<NetworkShell>();
        m_main = RunPlugin(&m_shell->host, m_shell->pointer, {*m_registry, m_pluginHome.path().toStdString()});
        m_main->Account = "ADMIN";
        m_main->Password.assign("secret");
        // The main session's start-up chain is left out: no login form stands in the way, and no dismissed one
        // ends the instance (its host frees it, as the shell's does).
        m_main->setStartupSequence(std::make_unique<NoStartup>(*m_main));
        return m_main;
    }

    static bool waitForText(const TfrmQNTask* task, const QString& text)
    {
        return QTest::qWaitFor([&] { return task->mmoMsg->toPlainText().contains(text); }, 20000);
    }

    QTemporaryDir m_serverHome;
    QTemporaryDir m_pluginHome;
    std::unique_ptr<ChildProgram> m_storageManager;
    std::unique_ptr<ChildProgram> m_server;
    std::string m_serverAddress;
    std::unique_ptr<platform::Registry> m_registry;
    ui::testing::ScriptedResponder m_boxes;
    std::unique_ptr<NetworkShell> m_shell;
    QPointer<TfrmMain> m_main;
};

TEST_F(TaskEndToEnd, ATaskRunsItsCommandOnItsOwnSessionAndShowsTheOutput)
{
    TfrmMain* main = openInstance();
    ASSERT_GT(m_shell->intf->NetId, 0);
    EXPECT_EQ(main->ServerAddress, m_serverAddress);

    TfrmQNTask* task = main->OpenQNTask("SHOW VSET * /BRIEF");
    ASSERT_GT(task->SessionID, 0);
    EXPECT_NE(task->SessionID, m_shell->intf->NetId);
    ASSERT_TRUE(waitForText(task, "ARCHIVE   TAPE  40 volumes")) << task->mmoMsg->toPlainText().toStdString();
    const QStringList lines = task->mmoMsg->toPlainText().split('\n');
    EXPECT_EQ(lines.value(0), "Task: SHOW VSET * /BRIEF");
    EXPECT_EQ(lines.value(1), "Processing...");
    EXPECT_TRUE(lines.contains("PRIMARY1  DISK   4 volumes ")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("BACKUP1   TAPE  12 volumes ")) << lines.join('|').toStdString();
    EXPECT_TRUE(task->statusText().contains("Ended: "));

    // A second task on a session of its own: a command that prints nothing.
    TfrmQNTask* quiet = main->OpenQNTask("SET QUIET");
    EXPECT_NE(quiet->SessionID, task->SessionID);
    ASSERT_TRUE(waitForText(quiet, "Command ended.")) << quiet->mmoMsg->toPlainText().toStdString();
    EXPECT_EQ(quiet->mmoMsg->toPlainText(), "Task: SET QUIET\nProcessing...\nCommand ended.");
    EXPECT_TRUE(m_boxes.records().empty());

    // Closing signs off and ends the task's own connection; the main session stays.
    const size_t before = m_shell->connections();
    task->close();
    quiet->close();
    EXPECT_EQ(m_shell->connections(), before - 2);
    EXPECT_TRUE(m_boxes.records().empty());
}

} // namespace
