// The administration module in the console shell, under the offscreen platform: the shell opens an administration
// shortcut and loads libarkadmin.so, the module's menus merge into the frame's menu bar disabled (no sign-on has
// happened), and a fatal exception in the module gives its box, a two-line ARKAdminEx.log and a close without a
// question.
#include "shell/TfrmDLL.h"
#include "shell/TfrmMain.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/ExceptionRoute.h"
#include "ui/testing/ScriptedResponder.h"

#include <QHostAddress>
#include <QMenu>
#include <QMenuBar>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/socket.h>

namespace {

constexpr const char* s_consoles = "Software\\Quorvane\\HG\\Consoles";
constexpr const char* s_systems = "Software\\Quorvane\\HG\\Systems";

std::filesystem::path builtModule()
{
    const char* folder = std::getenv("HELMGATE_LIB");
    return std::filesystem::path(folder ? folder : ".") / "libarkadmin.so";
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ShellHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module runs from a folder of the test's own, where its exception log lands.
        const char* home = std::getenv("HELMGATE_HOME");
        ASSERT_NE(home, nullptr) << "the test runs in an installation folder of its own";
        m_folder = std::filesystem::path(home) / "modules";
        std::filesystem::create_directories(m_folder);
        m_module = m_folder / "libarkadmin.so";
        // Once per run: the module stays mapped after its first load, and a file written over in place would
        // change the mapped code. A copy of an earlier run is removed first (its inode may be mapped elsewhere).
        static bool s_copied = false;
        if (!s_copied) {
            std::filesystem::remove(m_module);
            std::filesystem::copy_file(builtModule(), m_module);
            s_copied = true;
        }
        std::filesystem::remove(m_folder / "ARKAdminEx.log");

        platform::Registry& registry = platform::Registry::machine();
        registry.deleteTree("Software\\Quorvane\\HG");
        registry.deleteTree("Software\\Quorvane\\ARKAdmin");
        const std::string module = std::string(s_consoles) + "\\Arkelon Admin";
        registry.writeString(module, "ExePath", m_module.string());
        registry.writeDword(module, "NeedsSystem", 1);
        registry.writeString(module + "\\ARK1", "System", "ARK1");
        registry.writeString(module + "\\ARK1", "Params", "");
        // A data source whose server nobody serves: the connection fails, which the module learns later.
        registry.writeString(std::string(s_systems) + "\\ARK1", "QNName", "ARK1");
        // A server that takes the connection and never answers: the start-up waits for its first reply.
        m_silentServer.setListenBacklogSize(SOMAXCONN);
        EXPECT_TRUE(m_silentServer.listen(QHostAddress::LocalHost, 0));
        registry.writeString(std::string(s_systems) + "\\ARK1", "ServerAddress",
                             "127.0.0.1," + std::to_string(m_silentServer.serverPort()));

        m_frame = std::make_unique<hgframe::TfrmMain>(registry);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    void TearDown() override
    {
        m_frame.reset();
        ui::testing::runPendingEvents();
    }

    hgframe::TfrmDLL* openShortcut()
    {
        m_frame->OpenShortcut("Arkelon Admin", "ARK1");
        const auto hosts = m_frame->hosts();
        return hosts.empty() ? nullptr : hosts.front();
    }

    QAction* menuBarItem(const QString& caption) const
    {
        for (QAction* item : m_frame->mnuMain->actions())
            if (item->text() == caption)
                return item;
        return nullptr;
    }

    QTcpServer m_silentServer;
    ui::testing::ScriptedResponder m_boxes;
    std::filesystem::path m_folder;
    std::filesystem::path m_module;
    std::unique_ptr<hgframe::TfrmMain> m_frame;
};

TEST_F(ShellHost, TheShellLoadsTheModuleAndItsMenusMergeDisabled)
{
    hgframe::TfrmDLL* host = openShortcut();
    ASSERT_NE(host, nullptr) << "the shell did not open the shortcut";
    hgshared::THGInterface* intf = host->interfaceObject();
    ASSERT_NE(intf, nullptr);
    ASSERT_TRUE(intf->MainForm);
    EXPECT_EQ(intf->MainForm->windowTitle(), "Arkelon/Admin");
    EXPECT_EQ(intf->MainForm->parentWidget(), host);
    EXPECT_GT(intf->NetId, 0); // the main session was asked for

    for (const char* caption : {"&User", "&Edit", "&Storage", "Sys&tem"}) {
        QAction* item = menuBarItem(caption);
        ASSERT_NE(item, nullptr) << caption;
        EXPECT_FALSE(item->isEnabled()) << caption;
        ASSERT_NE(item->menu(), nullptr) << caption;
        EXPECT_FALSE(item->menu()->actions().isEmpty()) << caption;
    }
    // The module's Help items go into the frame's own Help menu.
    const QList<QAction*> help = m_frame->Help1->actions();
    EXPECT_TRUE(std::any_of(help.begin(), help.end(),
                            [](const QAction* item) { return item->text() == "&Arkelon/Admin 2.1"; }));

    // The start-up waits for the server's first reply; the module stays as it is.
    QTest::qWait(50);
    EXPECT_EQ(m_frame->hosts().size(), 1u);
}

TEST_F(ShellHost, AFatalExceptionGivesTheBoxATwoLineLogAndAQuietClose)
{
    hgframe::TfrmDLL* host = openShortcut();
    ASSERT_NE(host, nullptr);
    QPointer<QWidget> mainForm = host->interfaceObject()->MainForm;
    ASSERT_TRUE(mainForm);

    // An exception that a handler of the module let out, as the handler guard hands it on.
    m_boxes.answer(ui::ModalResult::Ok);
    ui::handleException(mainForm, std::make_exception_ptr(std::runtime_error("module handler failed")));
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Fatal Error: "));
    EXPECT_TRUE(m_boxes.texts()[0].contains("module handler failed"));

    const std::string log = readFile(m_folder / "ARKAdminEx.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_TRUE(log.starts_with("Arkelon/Admin Version: 2.1.0  ")) << log;
    EXPECT_NE(log.find("module handler failed"), std::string::npos);

    // The shell closes the module without asking (no box is scripted for a question).
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_frame->hosts().empty(); }, 10000));
    EXPECT_FALSE(mainForm);
    EXPECT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(menuBarItem("&User"), nullptr);
}

} // namespace
