// The server administration module in the console shell, under the offscreen platform: the shell opens a server
// administration shortcut and loads libhgadmin2.so; the module's menus merge into the frame's menu bar, its main
// form fills the host, and once the connection stands its configuration window is registered.
#include "shell/TfrmDLL.h"
#include "shell/TfrmMain.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/testing/ScriptedResponder.h"

#include <QHostAddress>
#include <QMenu>
#include <QMenuBar>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* s_consoles = "Software\\Quorvane\\HG\\Consoles";
constexpr const char* s_systems = "Software\\Quorvane\\HG\\Systems";

std::filesystem::path builtModule()
{
    const char* folder = std::getenv("HELMGATE_LIB");
    return std::filesystem::path(folder ? folder : ".") / "libhgadmin2.so";
}

TEST(ServerAdminShellHost, TheShellLoadsTheModuleAndItsWindowAppearsOnceConnected)
{
    const char* home = std::getenv("HELMGATE_HOME");
    ASSERT_NE(home, nullptr) << "the test runs in an installation folder of its own";
    const std::filesystem::path folder = std::filesystem::path(home) / "modules";
    std::filesystem::create_directories(folder);
    const std::filesystem::path module = folder / "libhgadmin2.so";
    std::filesystem::remove(module);
    std::filesystem::copy_file(builtModule(), module);

    // A server that takes the connection and never answers.
    QTcpServer silentServer;
    ASSERT_TRUE(silentServer.listen(QHostAddress::LocalHost, 0));
    platform::Registry& registry = platform::Registry::machine();
    registry.deleteTree("Software\\Quorvane\\HG");
    const std::string entry = std::string(s_consoles) + "\\HGAdmin Server";
    registry.writeString(entry, "ExePath", module.string());
    registry.writeDword(entry, "NeedsSystem", 1);
    registry.writeString(entry + "\\SRV1", "System", "SRV1");
    registry.writeString(entry + "\\SRV1", "Params", "");
    registry.writeString(std::string(s_systems) + "\\SRV1", "ServerAddress",
                         "127.0.0.1," + std::to_string(silentServer.serverPort()));

    ui::testing::ScriptedResponder boxes;
    auto frame = std::make_unique<hgframe::TfrmMain>(registry);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->OpenShortcut("HGAdmin Server", "SRV1");
    const auto hosts = frame->hosts();
    ASSERT_EQ(hosts.size(), 1u) << "the shell did not open the shortcut";
    hgshared::THGInterface* intf = hosts.front()->interfaceObject();
    ASSERT_NE(intf, nullptr);
    ASSERT_TRUE(intf->MainForm);
    EXPECT_EQ(intf->MainForm->windowTitle(), "HGAdmin");
    EXPECT_EQ(intf->MainForm->parentWidget(), hosts.front());

    const auto menuBarItem = [&frame](const QString& caption) -> QAction* {
        for (QAction* item : frame->mnuMain->actions())
            if (item->text() == caption)
                return item;
        return nullptr;
    };
    for (const char* caption : {"&Configure", "&Statistics"})
        EXPECT_NE(menuBarItem(caption), nullptr) << caption;

    // The connection stands: the configuration window is the module's working window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !intf->WindowList.empty(); }, 10000));
    EXPECT_EQ(intf->WindowList.front()->windowTitle(), "HG Server Configuration");
    EXPECT_TRUE(boxes.records().empty());
    frame.reset();
    ui::testing::runPendingEvents();
}

} // namespace
