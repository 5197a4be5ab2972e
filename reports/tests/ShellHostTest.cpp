// The report module in the console shell, under the offscreen platform: the shell opens a report shortcut and
// loads libarkeo.so, the main window fills the host window, the menus merge into the frame's menu bar with the
// chart commands disabled, and a raw data window opens in the work area with Print offered, shows the data
// source's file of a chosen day and beeps when stepped past the last record.
#include "shell/TfrmDLL.h"
#include "shell/TfrmMain.h"

#include "platform/Registry.h"
#include "reports/tools/PerfGen.h"
#include "shell/shared/THGInterface.h"
#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* s_consoles = "Software\\Quorvane\\HG\\Consoles";
constexpr const char* s_systems = "Software\\Quorvane\\HG\\Systems";

std::filesystem::path builtModule()
{
    const char* folder = std::getenv("HELMGATE_LIB");
    return std::filesystem::path(folder ? folder : ".") / "libarkeo.so";
}

QAction* itemOf(const QList<QAction*>& items, const QString& caption)
{
    for (QAction* item : items)
        if (item->text() == caption)
            return item;
    return nullptr;
}

class ReportShellHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HELMGATE_HOME");
        ASSERT_NE(home, nullptr) << "the test runs in an installation folder of its own";
        m_home = home;
        const std::filesystem::path folder = m_home / "modules";
        std::filesystem::create_directories(folder);
        const std::filesystem::path module = folder / "libarkeo.so";
        // A fresh copy, never written over in place while a mapping of an earlier run may exist.
        std::filesystem::remove(module);
        std::filesystem::copy_file(builtModule(), module);

        platform::Registry& registry = platform::Registry::machine();
        registry.deleteTree("Software\\Quorvane\\HG");
        registry.deleteTree("Software\\Quorvane\\ArkelonEO");
        const std::string shortcut = std::string(s_consoles) + "\\Arkelon EO";
        registry.writeString(shortcut, "ExePath", module.string());
        registry.writeDword(shortcut, "NeedsSystem", 1);
        registry.writeString(shortcut + "\\ARK1", "System", "ARK1");
        registry.writeString(shortcut + "\\ARK1", "Params", "");
        registry.writeString(std::string(s_systems) + "\\ARK1", "QNName", "ARK1");
        registry.writeString(std::string(s_systems) + "\\ARK1", "ServerAddress", "127.0.0.1,1");
        // The data source's performance data: March 2025 as the file copy leaves it.
        arkeo::perfgen::Options data;
        data.Folder = m_home / "data";
        data.StartYear = 2025;
        data.StartMonth = 3;
        data.Plausible = true;
        ASSERT_TRUE(arkeo::perfgen::generate(data));
        registry.writeString(std::string(s_systems) + "\\ARK1", "DataPath", data.Folder.string());

        m_frame = std::make_unique<hgframe::TfrmMain>(registry);
        m_frame->resize(1000, 720);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    void TearDown() override
    {
        m_frame.reset();
        ui::testing::runPendingEvents();
    }

    std::filesystem::path m_home;
    ui::testing::ScriptedResponder m_boxes;
    std::unique_ptr<hgframe::TfrmMain> m_frame;
};

TEST_F(ReportShellHost, TheShellHostsTheModuleWithItsMenusMerged)
{
    m_frame->OpenShortcut("Arkelon EO", "ARK1");
    const auto hosts = m_frame->hosts();
    ASSERT_EQ(hosts.size(), 1u) << "the shell did not open the shortcut";
    hgframe::TfrmDLL* host = hosts.front();
    hgshared::THGInterface* intf = host->interfaceObject();
    ASSERT_TRUE(intf && intf->MainForm);
    QWidget* main = intf->MainForm;
    EXPECT_EQ(main->parentWidget(), host);
    ui::testing::runPendingEvents();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->geometry(), host->contentsRect()) << "the main window fills its host";

    QAction* display = itemOf(m_frame->mnuMain->actions(), QStringLiteral("&Display"));
    QAction* options = itemOf(m_frame->mnuMain->actions(), QStringLiteral("&Options"));
    ASSERT_TRUE(display && display->menu() && options && options->menu());
    for (const char* caption : {"&New Report ...", "&Raw Data ...", "&Activity Monitor ...", "&Combine Reports ..."}) {
        QAction* item = itemOf(display->menu()->actions(), QString::fromLatin1(caption));
        ASSERT_NE(item, nullptr) << caption;
        EXPECT_TRUE(item->isEnabled()) << caption;
    }
    for (const char* caption : {"&Report Tools ...", "Zoom &In", "Zoom &Out", "Show &Value At Point",
                                "&Export Data ...", "&Save Report Layout ..."}) {
        QAction* item = itemOf(options->menu()->actions(), QString::fromLatin1(caption));
        ASSERT_NE(item, nullptr) << caption;
        EXPECT_FALSE(item->isEnabled()) << caption;
    }
    EXPECT_TRUE(itemOf(options->menu()->actions(), QStringLiteral("&Preferences ..."))->isEnabled());
    EXPECT_NE(itemOf(m_frame->Help1->actions(), QStringLiteral("Arkelon/&EO")), nullptr);
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-in-shell"));

    // Raw Data through the merged copy: a working window of the shell in the module's work area.
    itemOf(display->menu()->actions(), QStringLiteral("&Raw Data ..."))->trigger();
    ui::testing::runPendingEvents();
    ASSERT_EQ(intf->WindowList.size(), 1u);
    QWidget* raw = intf->WindowList.front();
    EXPECT_EQ(intf->ActiveWindow, raw);
    EXPECT_TRUE(raw->isVisible());
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-raw-window"));

    // The data source's file of 17 March shows day 17 at midnight; stepping past the month's last record beeps.
    QTimer::singleShot(0, raw, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog && dialog->objectName() == QStringLiteral("frmOpen"));
        dialog->findChild<QDateEdit*>(QStringLiteral("dpDate"))->setDate(QDate(2025, 3, 17));
        dialog->findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
    });
    raw->findChild<QPushButton*>(QStringLiteral("btnOpenFiles"))->click();
    const auto field = [raw](const char* name) { return raw->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    EXPECT_EQ(field("edDay")->text(), "17");
    EXPECT_EQ(field("edHour")->text(), "0");
    EXPECT_EQ(field("edInt")->text(), "0");
    EXPECT_EQ(field("edCurInt")->text(), "Mon Mar 17, 2025  00:00");
    ui::testing::runPendingEvents();
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-raw-day-17"));
    field("edDay")->setText("31");
    field("edHour")->setText("23");
    field("edInt")->setText("3");
    raw->findChild<QPushButton*>(QStringLiteral("btnDirect"))->click();
    EXPECT_EQ(field("edCurInt")->text(), "Mon Mar 31, 2025  23:45");
    const uint64_t beeps = ui::beepCount();
    raw->findChild<QToolButton*>(QStringLiteral("spnIntDown"))->click();
    EXPECT_EQ(ui::beepCount(), beeps + 1);
    EXPECT_EQ(field("edInt")->text(), "3");

    // Print is offered for it (the PDF page itself is looked at in the main window's own test).
    auto* printAction = main->findChild<QAction*>(QStringLiteral("aPrint"));
    ASSERT_NE(printAction, nullptr);
    EXPECT_TRUE(printAction->isEnabled());
}

} // namespace
