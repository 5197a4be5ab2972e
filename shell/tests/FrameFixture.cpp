/*
 * Seeds the machine registry with console entries that work, fail or are to be ignored, and lets a
 * test start a console server and open the frame on them. The frame reads the registry as it
 * opens, so a test changes keys between the constructor and openFrame(), and starts the server
 * before it clicks a shortcut that should connect. Entries and hosts are found by their caption,
 * "module - shortcut". What a module did is read from the list widget on its main form, usually by
 * polling events() inside waitFor().
 */
#include "shell/tests/FrameFixture.h"

#include "shell/tests/MouseEvents.h"

#include "shell/ShortcutList.h"
#include "shell/TfrmDLL.h"

#include "platform/Registry.h"

#include <QListWidget>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdlib>

namespace hgframe::test {

FrameTest::FrameTest() : registry(platform::Registry::machine())
{
    // The registry is not made by this fixture, so values written by an earlier test could still
    // be there. The tree is cleared before seeding.
    registry.deleteTree("Software\\Quorvane\\HG");
    // The modules sheet: a working module with two shortcuts, one of another major version, broken ones.
    addModule("HG Test", modulePath("shell_module_good"));
    registry.writeDword(consolesKey("HG Test"), "NeedsSystem", 1);
    // Both shortcuts name the same data source, but just this one has parameters. The tests that
    // wait for two connections open it.
    addShortcut("HG Test", "Site A", "Site A", "sessions=2");
    addShortcut("HG Test", "Quiet", "Site A");
    addModule("HG Future", modulePath("shell_module_future"));
    addModule("HG Broken", modulePath("shell_module_throws"));
    addModule("HG NoForm", modulePath("shell_module_noform"));
    addModule("HG NoEntry", modulePath("shell_module_noentry"));
    addModule("HG Missing", "/nonexistent/libmissing.so");
    // A document and an application.
    addModule("Guide", "/opt/viewer/ACRORD32.EXE");
    addModule("Recorder", "/bin/true");
    // The source exists but has no address yet; startServer() adds it. Until then a module's
    // connections fail while its host still opens.
    registry.createKey("Software\\Quorvane\\HG\\Systems\\Site A");
}

FrameTest::~FrameTest()
{
    // The frame goes first, and then the events its teardown left behind run while the server is
    // still there. The server ends last.
    frame.reset();
    ui::testing::runPendingEvents();
    server.reset();
}

std::string FrameTest::modulePath(const std::string& name)
{
    // Without the variable the current folder is used, so "shell_module_good" gives
    // "./libshell_module_good.so".
    const char* folder = std::getenv("HELMGATE_LIB");
    return std::string(folder ? folder : ".") + "/lib" + name + ".so";
}

std::string FrameTest::consolesKey(const std::string& path)
{
    // An empty path gives the key itself, without a trailing backslash.
    return std::string(ConsolesKey) + (path.empty() ? "" : "\\" + path);
}

void FrameTest::addModule(const std::string& module, const std::string& path)
{
    registry.writeString(consolesKey(module), "ExePath", path);
}

void FrameTest::addShortcut(const std::string& module, const std::string& shortcut, const std::string& system,
                            const std::string& params)
{
    const std::string key = consolesKey(module + "\\" + shortcut);
    registry.writeString(key, "System", system);
    registry.writeString(key, "Params", params);
}

ConsoleTestServer& FrameTest::startServer()
{
    server = std::make_unique<ConsoleTestServer>();
    EXPECT_NE(server->port(), 0);
    // The port is known only once the server runs, so the address cannot be seeded in the
    // constructor.
    registry.writeString("Software\\Quorvane\\HG\\Systems\\Site A", "ServerAddress", server->address());
    return *server;
}

TfrmMain& FrameTest::openFrame()
{
    // The new frame is built before the assignment destroys the old one. A test that reopens the
    // frame must reset it first, or two would exist at once. Answers for a box shown at start have
    // to be queued before this call.
    frame = std::make_unique<TfrmMain>(registry);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    return *frame;
}

void FrameTest::clickEntry(TShortcutList* list, const QString& caption)
{
    for (int i = 0; i < list->items().count(); ++i) {
        TShortcutItem* item = list->items().item(i);
        if (item->caption() == caption) {
            mouseClick(list, item->imageRect.center());
            return;
        }
    }
    // Reported as a failure without ending the test, so the calling test goes on.
    ADD_FAILURE() << "no entry " << caption.toStdString();
}

TfrmDLL* FrameTest::host(const QString& caption) const
{
    // Needs an open frame. The first host with the caption is returned, or null, which polling
    // conditions rely on while a host is being replaced.
    for (TfrmDLL* host : frame->hosts())
        if (host->caption() == caption)
            return host;
    return nullptr;
}

QStringList FrameTest::events(TfrmDLL* host)
{
    QStringList lines;
    // Gives an empty list when the host, its interface or its form is absent, so a condition may
    // poll while the module is still loading.
    if (!host || !host->interfaceObject() || !host->interfaceObject()->MainForm)
        return lines;
    const auto* log = host->interfaceObject()->MainForm->findChild<QListWidget*>("lstEvents");
    for (int i = 0; log && i < log->count(); ++i)
        lines << log->item(i)->text();
    return lines;
}

bool FrameTest::waitFor(const std::function<bool()>& condition, int milliseconds)
{
    // Returns as soon as the condition holds, or false when the time is up. With a condition that
    // stays false it serves as a pause that keeps handling events.
    return QTest::qWaitFor(condition, milliseconds);
}

std::vector<QString> captions(const TShortcutList* list)
{
    std::vector<QString> result;
    for (int i = 0; i < list->items().count(); ++i)
        result.push_back(list->items().item(i)->caption());
    return result;
}

} // namespace hgframe::test
