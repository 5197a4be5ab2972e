// The frame on a seeded registry: the shortcuts, opening modules in host windows, connections through the shell
// to a console server, the server's notice, the hand-over, failing modules, working windows, menus, closing.
#include "shell/tests/FrameFixture.h"
#include "shell/tests/ModalDriver.h"
#include "shell/tests/MouseEvents.h"

#include "shell/LauncherSplitter.h"
#include "shell/ShortcutBar.h"
#include "shell/ShortcutList.h"
#include "shell/TfrmConfigWizard.h"
#include "shell/TfrmDLL.h"
#include "shell/shared/THGInterface.h"

#include "ui/testing/Screenshot.h"

#include "platform/Registry.h"

#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>

#include <functional>

namespace hgframe::test {
namespace {

using ui::ModalResult;

// Separators are left out, so a size counts real entries.
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

QStringList menuBarTexts(const QMenuBar* bar)
{
    QStringList texts;
    for (const QAction* action : bar->actions())
        texts << action->text();
    return texts;
}

// Finds the frame's copy of a module's menu item by the tag stored on the original. The lookup
// goes through the active host, so the module in question must be the active one; the result may
// be null if the item has no copy in its menu.
QAction* copyOf(TfrmMain& frame, QAction* original)
{
    return frame.activeHost()->mergedMenu().copyOf(original->property(hgshared::MenuItemTagProperty).toLongLong());
}

QAction* moduleItem(TfrmDLL* host, const char* name)
{
    return host->interfaceObject()->MainForm->findChild<QAction*>(name);
}

// The assertion leaves this helper alone, not the test that called it. A missing button is
// recorded as a failure and the test continues.
void clickButton(TfrmDLL* host, const char* name)
{
    auto* button = host->interfaceObject()->MainForm->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

TEST_F(FrameTest, ShortcutsAppearOnTheirSheetsWithoutTheModuleOfAnotherVersion)
{
    TfrmMain& main = openFrame();
    EXPECT_EQ(main.windowTitle(), "Quorvane Helmgate");
    // HG Future is seeded but must not be listed. HG Test appears through its two shortcuts, while
    // modules without shortcuts appear under their own name.
    EXPECT_EQ(captions(main.slHG), (std::vector<QString>{"HG Broken", "HG Missing", "HG NoEntry", "HG NoForm",
                                                         "HG Test - Quiet", "HG Test - Site A"}));
    EXPECT_EQ(captions(main.slDocs), std::vector<QString>{"Guide"});
    EXPECT_EQ(captions(main.slUserApps), std::vector<QString>{"Recorder"});
    EXPECT_EQ(main.slDocs->items().item(0)->imageIndex(), 1);
    EXPECT_EQ(main.slHG->items().item(0)->imageIndex(), 0);
    // Six HG entries, one document and one application make eight; the menu gathers the entries of
    // all three sheets.
    EXPECT_EQ(menuTexts(main.Selections1).size(), 8);
    EXPECT_TRUE(main.pnlSplash->isVisible());
    EXPECT_FALSE(main.btnClose->isEnabled());
    EXPECT_EQ(menuBarTexts(main.mnuMain), (QStringList{"&File", "&Selections", "&Window", "&Help"}));
    EXPECT_FALSE(ui::testing::saveScreenshot(main, "frame-start").isEmpty());
}

TEST_F(FrameTest, ClickOpensTheModuleInAHostAndASecondClickRaisesIt)
{
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Quiet");
    ASSERT_EQ(main.hosts().size(), 1u);
    TfrmDLL* quiet = host("HG Test - Quiet");
    ASSERT_NE(quiet, nullptr);
    hgshared::THGInterface* intf = quiet->interfaceObject();
    ASSERT_NE(intf->MainForm, nullptr);
    // The module's form lives inside the host window, which is why its size is compared with the
    // host's below.
    EXPECT_EQ(intf->MainForm->parentWidget(), quiet);
    EXPECT_EQ(intf->ShortcutName, "Quiet");
    EXPECT_EQ(intf->SystemName, "Site A");
    EXPECT_EQ(intf->ModulePath, modulePath("shell_module_good"));
    EXPECT_EQ(intf->AppHandle, &main);
    EXPECT_EQ(quiet->ModuleName, "HG Test");
    EXPECT_EQ(main.currentIntf(), intf);
    EXPECT_TRUE(quiet->subWindow()->isMaximized());
    EXPECT_EQ(intf->MainForm->size(), quiet->size());
    EXPECT_FALSE(main.pnlSplash->isVisible());
    EXPECT_TRUE(main.btnClose->isEnabled());
    EXPECT_TRUE(main.miCloseAll->isEnabled());
    EXPECT_EQ(events(quiet), QStringList{"loaded Quiet"});

    // The caption is already open, so the click raises that host and the count stays at one.
    clickEntry(main.slHG, "HG Test - Quiet");
    EXPECT_EQ(main.hosts().size(), 1u);

    clickEntry(main.slHG, "HG Test - Site A"); // no server: its connections fail, the host opens
    ASSERT_EQ(main.hosts().size(), 2u);
    EXPECT_EQ(main.activeHost(), host("HG Test - Site A"));
    // Opening by caption follows the same rule as a click: the existing host becomes active and no
    // third one is created.
    main.OpenByCaption("HG Test - Quiet");
    EXPECT_EQ(main.activeHost(), quiet);
    EXPECT_EQ(main.hosts().size(), 2u);
    EXPECT_FALSE(ui::testing::saveScreenshot(main, "frame-module").isEmpty());
}

TEST_F(FrameTest, ModuleConnectsThroughTheShellAndGetsItsRepliesByNetId)
{
    // Comes before the frame opens, so the data source has its address by the time the module
    // connects.
    ConsoleTestServer& console = startServer();
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Site A");
    TfrmDLL* site = host("HG Test - Site A");
    ASSERT_NE(site, nullptr);
    // The shortcut's parameters ask for two sessions, and their replies arrive through the event
    // loop. Nothing about them can be checked until both are logged.
    ASSERT_TRUE(waitFor([&] { return events(site).filter("receive").size() == 2; }))
        << events(site).join("\n").toStdString();

    // The ids come in the order of connecting: the first belongs to form 100 and session 0, the
    // second to form 101 and session 1. A reply handed to the wrong connection would break one of
    // the pairs below.
    const std::vector<uint16_t> netIds = main.router().connectionsOf(site);
    ASSERT_EQ(netIds.size(), 2u);
    const QStringList lines = events(site);
    EXPECT_TRUE(lines.contains(QString("receive %1 type 2 form 100 REPLY SHOW SESSION 0").arg(netIds[0])))
        << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains(QString("receive %1 type 2 form 101 REPLY SHOW SESSION 1").arg(netIds[1])));
    EXPECT_TRUE(lines.contains(QString("status %1 3").arg(netIds[0])));
    EXPECT_EQ(console.requests().size(), 2u);
    // A second connection does not replace the id held in the interface; it still names the first.
    EXPECT_EQ(site->interfaceObject()->NetId, netIds[0]);
}

TEST_F(FrameTest, ServersNoticeIsShownOnceForAllConnections)
{
    ConsoleTestServer& console = startServer();
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Site A");
    TfrmDLL* site = host("HG Test - Site A");
    // Both connections must be up before the notice goes out, or one of them would not get it and
    // the counter would not come back to zero.
    ASSERT_TRUE(waitFor([&] { return events(site).filter("receive").size() == 2; }));

    // While the box is up the second connection's notice arrives in its loop and is only counted.
    const auto whileShown = [&main] { EXPECT_TRUE(waitFor([&main] { return main.router().noticeCounter() == 0; })); };
    // The answer carries a callback that runs while the box is showing. Waiting there keeps the
    // box up until the router has counted the other connection's notice.
    responder.answer(ModalResult::Ok, whileShown);
    console.broadcastNotice();
    ASSERT_TRUE(waitFor([&] { return responder.records().size() == 1; }));
    EXPECT_FALSE(waitFor([] { return false; }, 300)); // nothing more comes
    ASSERT_EQ(responder.records().size(), 1u);
    EXPECT_EQ(responder.records()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(responder.records()[0].text, QString(ShutdownNotice));
    EXPECT_TRUE(events(site).filter("type 14").isEmpty()); // the shell keeps it

    // Counting starts afresh after a full round, so a second broadcast brings one more box instead
    // of being swallowed as a late copy of the first.
    responder.answer(ModalResult::Ok, whileShown);
    console.broadcastNotice();
    EXPECT_TRUE(waitFor([&] { return responder.records().size() == 2; }));
}

TEST_F(FrameTest, HandOverRewritesTheShortcutsModuleAndReopensIt)
{
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Quiet");
    TfrmDLL* first = host("HG Test - Quiet");
    ASSERT_NE(first, nullptr);
    // The old and the new host have the same caption. The guarded pointer turns null once the old
    // one is destroyed, which tells them apart and cannot dangle.
    QPointer<TfrmDLL> old(first);
    clickButton(first, "btnHandOver");
    // Both halves are needed: the old host must be gone, and a host with the new module path must
    // have taken its place. In between, the lookup may return null or the host that is closing.
    ASSERT_TRUE(waitFor([&] {
        TfrmDLL* now = host("HG Test - Quiet");
        return !old && now && now->interfaceObject()->ModulePath == modulePath("shell_module_other");
    }));
    EXPECT_EQ(main.hosts().size(), 1u);
    // The new path is stored with the shortcut, not with the module, so other shortcuts of HG Test
    // keep the module's own file.
    EXPECT_EQ(registry.readString(consolesKey("HG Test\\Quiet"), "ExePath").valueOr(""),
              modulePath("shell_module_other"));

    // Back to the module's own file: the override goes.
    old = host("HG Test - Quiet");
    clickButton(old, "btnHandOver");
    ASSERT_TRUE(waitFor([&] {
        TfrmDLL* now = host("HG Test - Quiet");
        return !old && now && now->interfaceObject()->ModulePath == modulePath("shell_module_good");
    }));
    // Handing over to the file that the module itself names needs no override. Keeping one would
    // pin the shortcut to that path even if the module's entry changed later.
    EXPECT_FALSE(registry.valueExists(consolesKey("HG Test\\Quiet"), "ExePath"));
    EXPECT_TRUE(responder.records().empty()); // the plug-in closes itself without a question
}

TEST_F(FrameTest, FailingModulesGiveTheirTextAndCloseWithoutAQuestion)
{
    struct Case
    {
        QString caption;
        QString text;
    };
    // A module that throws and one that gives no form end in the same text. A library without its
    // entry point loads but cannot be executed, and a file that does not exist cannot be loaded;
    // both of these texts name the path.
    const Case cases[] = {
        {"HG Broken", "Error - incompatible module types"},
        {"HG NoForm", "Error - incompatible module types"},
        {"HG NoEntry", QString::fromStdString("Unable to Execute " + modulePath("shell_module_noentry"))},
        {"HG Missing", "Unable to Load /nonexistent/libmissing.so"},
    };
    TfrmMain& main = openFrame();
    // All cases run in one frame, so each also shows that the failure before it left nothing
    // behind.
    for (const Case& c : cases) {
        const size_t before = responder.records().size();
        // The box comes up inside the click, so its answer must already be waiting. For the same
        // reason the record can be checked right after the click without a wait.
        responder.answer(ModalResult::Ok);
        clickEntry(main.slHG, c.caption);
        ASSERT_EQ(responder.records().size(), before + 1) << c.caption.toStdString();
        EXPECT_EQ(responder.records().back().text, c.text);
        EXPECT_EQ(responder.records().back().kind, ui::MessageKind::Error);
        // The failed host is closed through the event loop, so its window may still be listed when
        // the click returns.
        EXPECT_TRUE(waitFor([&] { return main.mdiArea->subWindowList().isEmpty(); })) << c.caption.toStdString();
        EXPECT_TRUE(main.pnlSplash->isVisible());
        EXPECT_FALSE(main.btnClose->isEnabled());
        EXPECT_EQ(main.currentIntf(), nullptr);
    }
}

TEST_F(FrameTest, MissingDataSourceOpensNothing)
{
    // This shortcut has an empty source, while Site A's shortcut names a source whose key is
    // deleted next. The two situations give different texts: "No data source has been configured"
    // and "is invalid".
    addShortcut("HG Test", "Nowhere", "");
    registry.deleteTree("Software\\Quorvane\\HG\\Systems\\Site A");
    TfrmMain& main = openFrame();
    // Answers are used in the order they are queued: Cancel for the first click, which ends there,
    // and OK for the second, which leads on to the wizard.
    responder.answer(ModalResult::Cancel).answer(ModalResult::Ok);
    clickEntry(main.slHG, "HG Test - Site A");
    // OK starts the configuration wizard for a shortcut of the module; cancelled, it leaves nothing open.
    QString wizardModule;
    // Has to be set up before the click, because the click does not return while the wizard is
    // open. The module's name is copied out here, as the wizard cannot be asked for it afterwards.
    whenModal<TfrmConfigWizard>([&](TfrmConfigWizard& wizard) {
        wizardModule = wizard.cbModules->currentText();
        wizard.btnCancel->click();
    });
    clickEntry(main.slHG, "HG Test - Nowhere");
    EXPECT_EQ(wizardModule, "HG Test");
    ASSERT_EQ(responder.records().size(), 2u);
    const QString tail = "\nClick OK to configure the shortcut now or click Cancel to exit.";
    EXPECT_EQ(responder.records()[0].text, "The data source for this HG Test shortcut is invalid." + tail);
    EXPECT_EQ(responder.records()[1].text, "No data source has been configured for HG Test." + tail);
    EXPECT_EQ(responder.records()[0].kind, ui::MessageKind::Information);
    EXPECT_TRUE(main.hosts().empty());
}

TEST_F(FrameTest, UsersCloseAsksFirstAndClosingTheLastHostShowsTheSplash)
{
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Quiet");
    TfrmDLL* quiet = host("HG Test - Quiet");
    ASSERT_NE(quiet, nullptr);
    // Shows later whether the host still exists; the plain pointer must not be used once it is
    // destroyed.
    QPointer<TfrmDLL> alive(quiet);

    // The refusal comes first: the host and its visible form must survive it, so that the second
    // attempt closes a host that is still whole.
    responder.answer(ModalResult::No);
    quiet->subWindow()->close();
    ASSERT_EQ(responder.records().size(), 1u);
    EXPECT_EQ(responder.records()[0].text, "Are you sure you want to close HG Test - Quiet?");
    EXPECT_EQ(responder.records()[0].kind, ui::MessageKind::Confirmation);
    EXPECT_TRUE(alive);
    EXPECT_TRUE(quiet->interfaceObject()->MainForm->isVisible());

    responder.answer(ModalResult::Yes);
    // The tool bar's button asks just as the window's own close does, hence the second queued
    // answer.
    main.btnClose->click();
    // Destruction is deferred to the event loop. The splash and the disabled commands are checked
    // after the host is really gone.
    ASSERT_TRUE(waitFor([&] { return !alive; }));
    EXPECT_TRUE(main.pnlSplash->isVisible());
    EXPECT_FALSE(main.btnClose->isEnabled());
    EXPECT_FALSE(main.miTileVertical->isEnabled());
    EXPECT_EQ(main.cbWinList->count(), 0);
}

// The tool bar's buttons carry the suite's icons; a disabled one is drawn grey and faded, not as if it worked.
TEST_F(FrameTest, ToolBarButtonsHaveIconsThatShowWhenTheyAreDisabled)
{
    TfrmMain& main = openFrame();
    for (QToolButton* button : {main.tbConsole, main.tbWinClose, main.btnClose, main.tbExit}) {
        ASSERT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        // The two states are compared as drawn pixels, since an icon can exist and still look the
        // same when disabled.
        EXPECT_NE(button->icon().pixmap(20, QIcon::Normal).toImage(),
                  button->icon().pixmap(20, QIcon::Disabled).toImage())
            << button->objectName().toStdString();
    }
    EXPECT_FALSE(main.btnClose->isEnabled());
    EXPECT_TRUE(main.tbExit->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(*main.tbMain, "frame-tool-bar").isEmpty());
}

TEST_F(FrameTest, WithoutShortcutsTheBoxNamesTheRegistryDatabase)
{
    registry.deleteTree("Software\\Quorvane\\HG\\Consoles");
    // Queued before the frame opens, because the box about the empty bar comes up during the
    // start.
    responder.answer(ModalResult::Ok);
    TfrmMain& main = openFrame();
    ASSERT_EQ(responder.records().size(), 1u);
    const QString text = responder.records()[0].text;
    EXPECT_EQ(responder.records()[0].kind, ui::MessageKind::Error);
    // The final dot is part of the search text, so the path has to be complete and not just begin
    // the same way.
    EXPECT_TRUE(text.contains("registry database " + QString::fromStdString(registry.databaseFile().string()) + "."))
        << text.toStdString();
    EXPECT_FALSE(text.contains("HKEY_LOCAL_MACHINE")) << text.toStdString();
    EXPECT_TRUE(captions(main.slHG).empty());
}

TEST_F(FrameTest, WorkingWindowsFollowTheRecentList)
{
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Quiet");
    TfrmDLL* quiet = host("HG Test - Quiet");
    ASSERT_NE(quiet, nullptr);
    hgshared::THGInterface* intf = quiet->interfaceObject();
    for (int i = 0; i < 3; ++i)
        clickButton(quiet, "btnNewWindow");
    // Each new window becomes the active one, so the third is current in the interface and in the
    // combo box alike.
    ASSERT_EQ(intf->WindowList.size(), 3u);
    EXPECT_EQ(main.cbWinList->count(), 3);
    EXPECT_EQ(main.cbWinList->currentText(), "Window 3");
    EXPECT_EQ(intf->ActiveWindow->windowTitle(), "Window 3");
    EXPECT_TRUE(main.tbWinClose->isEnabled());

    main.SelectWorkingWindow("window 1"); // letter case does not matter
    EXPECT_EQ(intf->ActiveWindow->windowTitle(), "Window 1");
    // After opening, the most recent order was 2, 1, 0. Selecting index 0 moves it to the front
    // and leaves the others in their order, giving 0, 2, 1.
    EXPECT_EQ(quiet->recentWindows().indices(), (std::vector<int>{0, 2, 1}));
    main.SelectWorkingWindow("no such window"); // the active window stays
    EXPECT_EQ(intf->ActiveWindow->windowTitle(), "Window 1");

    // Closing the active first window: the next most recent (Window 3, now index 1) becomes active.
    main.cbWinList->setCurrentIndex(0);
    main.tbWinClose->click();
    ASSERT_EQ(intf->WindowList.size(), 2u);
    // Taking index 0 out of 0, 2, 1 leaves 2, 1. The list of windows has closed up by one place,
    // so both indices drop by one to 1, 0. Without that shift the front index would point past the
    // end of the two remaining windows.
    EXPECT_EQ(quiet->recentWindows().indices(), (std::vector<int>{1, 0}));
    EXPECT_EQ(intf->ActiveWindow->windowTitle(), "Window 3");
    EXPECT_EQ(main.cbWinList->currentText(), "Window 3");

    // A window with a tab stop is one the tool bar must not close.
    intf->ActiveWindow->setFocusPolicy(Qt::TabFocus);
    // Index 1 is Window 3, which is active already. Changing the focus policy does not notify the
    // frame, so the window is selected again to have the button's state worked out anew.
    main.SelectWorkingWindowAt(1);
    EXPECT_FALSE(main.tbWinClose->isEnabled());

    // Closed from the back, so index 0 still names the remaining window in the next call.
    intf->CloseWorkingWindow(intf->WindowList[1]);
    intf->CloseWorkingWindow(intf->WindowList[0]);
    EXPECT_TRUE(intf->WindowList.empty());
    EXPECT_EQ(intf->ActiveWindow, nullptr);
    EXPECT_FALSE(main.tbWinClose->isEnabled());
    EXPECT_EQ(main.cbWinList->count(), 0);
    // Closing the last working window leaves the module itself open, with its main form showing.
    EXPECT_TRUE(intf->MainForm->isVisible());
}

// Notes each close of the widgets it watches and posts a message from it, as a closing window of a plug-in does.
class CloseRecorder : public QObject
{
public:
    // The callback is optional. It runs inside the close event, while the widget still exists, and
    // after the recorder has queued its own message.
    explicit CloseRecorder(std::function<void(QObject*)> posted = {}) : m_posted(std::move(posted)) {}
    void watch(QObject* widget) { widget->installEventFilter(this); }
    //! Watches the module's working windows and its main form.
    void watchModule(const hgshared::THGInterface& intf)
    {
        // Covers the windows open at this moment. One opened later is not watched, so the test
        // creates its windows first.
        for (QWidget* window : intf.WindowList)
            watch(window);
        watch(intf.MainForm);
    }
    QStringList order;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The name is copied because the queued message runs later, when the widget may be
        // deleted. "close" is noted at once and "posted by" when the event loop next runs, so the
        // order of the lines shows whether pending events were handled between two closes.
        if (event->type() == QEvent::Close) {
            const QString name = watched->objectName();
            order << "close " + name;
            QMetaObject::invokeMethod(
                this, [this, name] { order << "posted by " + name; }, Qt::QueuedConnection);
            if (m_posted)
                m_posted(watched);
        }
        // The event is only observed: returning true would swallow it and the widget would not
        // handle its close.
        return false;
    }

private:
    std::function<void(QObject*)> m_posted;
};

class FrameCloseTest : public FrameTest
{
protected:
    //! Opens "HG Test - Quiet" with two working windows.
    TfrmDLL* openWithTwoWindows(TfrmMain& main)
    {
        // Returns null when the host did not open, which callers check before they use it. The new
        // windows are called Window 1 and Window 2, the latter being the active one.
        clickEntry(main.slHG, "HG Test - Quiet");
        TfrmDLL* quiet = host("HG Test - Quiet");
        if (quiet)
            for (int i = 0; i < 2; ++i)
                clickButton(quiet, "btnNewWindow");
        return quiet;
    }
};

TEST_F(FrameCloseTest, PendingMessagesOfAClosedWorkingWindowRunBeforeTheNextOneCloses)
{
    TfrmMain& main = openFrame();
    TfrmDLL* quiet = openWithTwoWindows(main);
    ASSERT_NE(quiet, nullptr);
    hgshared::THGInterface* intf = quiet->interfaceObject();
    CloseRecorder recorder;
    recorder.watchModule(*intf);

    // Suppresses the question, so no answer is queued and the close runs straight through.
    intf->CloseNoAsk = true;
    quiet->subWindow()->close();
    ASSERT_TRUE(waitFor([&] { return main.mdiArea->subWindowList().isEmpty(); }));
    // Three closes and three posted messages make six lines. The last message may still be pending
    // when the window list is already empty, hence this second wait.
    ASSERT_TRUE(waitFor([&] { return recorder.order.size() >= 6; }));
    // Working windows close from the newest to the oldest and the main form last. If the events
    // were not handled in between, the three "close" lines would stand together ahead of the
    // "posted by" lines.
    EXPECT_EQ(recorder.order, (QStringList{"close Window 2", "posted by Window 2", "close Window 1",
                                           "posted by Window 1", "close frmTestModule", "posted by frmTestModule"}));
}

TEST_F(FrameCloseTest, APluginThatEndsItselfWhileItsWindowsCloseClosesOnce)
{
    TfrmMain& main = openFrame();
    // A guarded pointer, because the host is destroyed during the test and the callback below also
    // reads it.
    QPointer<TfrmDLL> quiet = openWithTwoWindows(main);
    ASSERT_NE(quiet, nullptr);
    // Window 2's close makes the plug-in end itself: a close request posted to the host that is closing already.
    CloseRecorder recorder([&](QObject* watched) {
        if (watched->objectName() == "Window 2")
            QMetaObject::invokeMethod(quiet.data(), "close", Qt::QueuedConnection);
    });
    recorder.watchModule(*quiet->interfaceObject());

    // One answer for one question. The plug-in's own request must not ask again, which the count
    // of records at the end confirms.
    responder.answer(ModalResult::Yes);
    quiet->subWindow()->close();
    ASSERT_TRUE(waitFor([&] { return !quiet && main.mdiArea->subWindowList().isEmpty(); }));
    // The filter text ends in a blank and drops the "posted by" lines. A main form or window
    // closed twice would show up here as an extra line.
    EXPECT_EQ(recorder.order.filter("close "),
              (QStringList{"close Window 2", "close Window 1", "close frmTestModule"}));
    EXPECT_EQ(responder.records().size(), 1u); // the user's question only
    EXPECT_TRUE(main.pnlSplash->isVisible());
}

TEST_F(FrameTest, ModuleMenusMergeIntoTheFrameAndFollowSetMenuItemState)
{
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Quiet");
    TfrmDLL* quiet = host("HG Test - Quiet");
    ASSERT_NE(quiet, nullptr);
    // The module's menus are merged some time after the click, so the bar is polled before its
    // exact order is compared.
    ASSERT_TRUE(waitFor([&] { return menuBarTexts(main.mnuMain).contains("&Module"); }));
    // The module's menu goes between Selections and Window, and its help entry before About in the
    // frame's own Help menu.
    EXPECT_EQ(menuBarTexts(main.mnuMain), (QStringList{"&File", "&Selections", "&Module", "&Window", "&Help"}));
    EXPECT_EQ(menuTexts(main.Help1), (QStringList{"Test Module Help", "&About..."}));

    // A copy runs the module's own handler.
    QAction* connectCopy = copyOf(main, moduleItem(quiet, "miConnect"));
    ASSERT_NE(connectCopy, nullptr);
    // Triggering the copy must reach the original's handler, which writes the line to the module's
    // log.
    connectCopy->trigger();
    EXPECT_TRUE(events(quiet).contains("menu connect"));

    hgshared::THGInterface* intf = quiet->interfaceObject();
    QAction* status = moduleItem(quiet, "miStatus");
    // The module changes the state of its own item, and the frame's copy has to follow. The copy
    // is looked up again for each check, so the test does not depend on it being the same object
    // throughout.
    intf->SetMenuItemState(status, hgshared::MenuItemChecked, true);
    EXPECT_TRUE(copyOf(main, status)->isChecked());
    intf->SetMenuItemState(status, hgshared::MenuItemEnabled, false);
    EXPECT_FALSE(copyOf(main, status)->isEnabled());
    intf->SetMenuItemState(status, hgshared::MenuItemVisible, false);
    EXPECT_FALSE(copyOf(main, status)->isVisible());
    intf->SetMenuItemState(status, 9, true); // other codes do nothing
    intf->SetMenuItemState(moduleItem(quiet, "miModuleHelp"), hgshared::MenuItemEnabled, false); // no copy here
    EXPECT_TRUE(main.Help1->actions().first()->isEnabled());

    // A second instance of the module adds no second help entry; closing the first takes its entries away.
    clickEntry(main.slHG, "HG Test - Site A");
    // Both instances come from the same library and bring the same help text, so the count below
    // would be two if entries were merged without a check.
    ASSERT_EQ(main.hosts().size(), 2u);
    EXPECT_EQ(menuTexts(main.Help1).count("Test Module Help"), 1);
    QPointer<TfrmDLL> first(quiet);
    clickButton(quiet, "btnClosePlugin");
    ASSERT_TRUE(waitFor([&] { return !first; }));
    EXPECT_EQ(menuTexts(main.Help1), QStringList{"&About..."});
}

TEST_F(FrameTest, AutoStartOpensTheDefaultShortcutAndHidesTheBar)
{
    // DefaultShortcut holds the module's name and DefaultSource the shortcut's. Together they give
    // the caption "HG Test - Quiet". Both must be stored before the frame starts, as they act on
    // the start itself.
    registry.writeString(consolesKey(), "DefaultShortcut", "HG Test");
    registry.writeString(consolesKey(), "DefaultSource", "Quiet");
    TfrmMain& main = openFrame();
    // The shortcut may open after the frame is already showing, so its host is waited for.
    ASSERT_TRUE(waitFor([&] { return host("HG Test - Quiet") != nullptr; }));
    EXPECT_FALSE(main.sbLauncher->isVisible());
    EXPECT_FALSE(main.SelectionBar1->isChecked());
    EXPECT_FALSE(main.tbConsole->isChecked());
    // The hidden bar can still be brought back: the handler toggles it.
    main.tbConsoleOldClick();
    EXPECT_TRUE(main.sbLauncher->isVisible());
}

TEST_F(FrameTest, DeletingEntriesAndTheModuleThatMustBeUninstalled)
{
    TfrmMain& main = openFrame();
    // The popup and the delete command act on the list's hot item, which the mouse would set. Here
    // it is set directly.
    main.slHG->setHotItem(main.slHG->items().item(main.moduleEntryIndex("HG Test - Quiet")));
    main.tvPopUpPopup(main.slHG);
    EXPECT_TRUE(main.Delete1->isEnabled());
    responder.answer(ModalResult::Yes);
    main.Delete1Click();
    EXPECT_EQ(responder.records().back().text, "Are you sure you want to delete\nthis entry from the shortcut bar?");
    // The entry must go from the registry as well as from the list and the Selections menu, or it
    // would be back at the next start.
    EXPECT_FALSE(registry.keyExists(consolesKey("HG Test\\Quiet")));
    EXPECT_EQ(main.moduleEntryIndex("HG Test - Quiet"), -1);
    EXPECT_FALSE(menuTexts(main.Selections1).contains("HG Test - Quiet"));

    // This entry stands for the module and not for a shortcut below it. Deleting it is refused
    // with a message, so the queued answer is OK rather than Yes and the key stays.
    main.slHG->setHotItem(main.slHG->items().item(main.moduleEntryIndex("HG Broken")));
    responder.answer(ModalResult::Ok);
    main.Delete1Click();
    EXPECT_EQ(responder.records().back().text, "You must remove HG Broken by\nuninstalling it using Control Panel");
    EXPECT_TRUE(registry.keyExists(consolesKey("HG Broken")));

    // Without an entry under the pointer there is nothing to delete, and the menu is brought up
    // again to refresh its state.
    main.slHG->setHotItem(nullptr);
    main.tvPopUpPopup(main.slHG);
    EXPECT_FALSE(main.Delete1->isEnabled());
}

TEST_F(FrameTest, ProgramStartsWithItsArgumentsInItsFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.filePath("record.sh");
    const QString output = folder.filePath("record.out");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes its folder and then one argument per line, so a wrong split would show. It
    // writes to a ".part" file and renames it at the end: the test waits for the final name and
    // must not read a half-written result.
    file.write(
        QString("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > \"%1.part\" && mv \"%1.part\" \"%1\"\n")
            .arg(output)
            .toUtf8());
    file.close();
    ::chmod(script.toLocal8Bit().constData(), 0755);
    const QString work = folder.filePath("work");
    QDir().mkpath(work);
    // Replaces the path of the seeded application, so the entry keeps its caption and its sheet.
    addModule("Recorder", script.toStdString());
    registry.writeString(consolesKey("Recorder"), "WorkingDir", work.toStdString());
    // Quotes hold words together: this text has to arrive as two arguments, "one" and "two words".
    registry.writeString(consolesKey("Recorder"), "Params", "one \"two words\"");

    TfrmMain& main = openFrame();
    // Applications are on the third sheet, which is brought to the front before its list is
    // clicked.
    main.sbLauncher->setActiveSheet(main.ShortcutSheet3);
    clickEntry(main.slUserApps, "Recorder");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(output); }));
    QFile result(output);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The temporary folder may be reached through a symbolic link, so the expected path is
    // resolved to compare with what the program reports.
    EXPECT_EQ(QString::fromUtf8(result.readAll()), QDir(work).canonicalPath() + "\none\ntwo words\n");

    // A parameter text too long for its field is refused, not cut.
    registry.writeString(consolesKey("Recorder"), "Params", std::string(129, 'x'));
    // Removes the first run's output. Otherwise the check that no file appears would fail on the
    // old one.
    QFile::remove(output);
    responder.answer(ModalResult::Ok);
    // The frame was not reopened, so this click shows that the parameters are read from the
    // registry when the program is started.
    clickEntry(main.slUserApps, "Recorder");
    ASSERT_EQ(responder.records().size(), 1u);
    EXPECT_TRUE(responder.records()[0].text.startsWith("Unable to Execute " + script + "\n\n"))
        << responder.records()[0].text.toStdString();
    // The short wait gives a wrongly started program time to write its file.
    EXPECT_FALSE(waitFor([&] { return QFile::exists(output); }, 300));
}

// A document goes to the desktop's opener; when it cannot be opened the box, which comes when the opener ends,
// says why.
TEST_F(FrameTest, ADocumentThatCannotBeOpenedSaysWhy)
{
    TfrmMain& main = openFrame();
    main.sbLauncher->setActiveSheet(main.ShortcutSheet2);
    // The box does not come up within the click, but its answer is queued ahead all the same, as
    // it appears while the test is waiting.
    responder.answer(ModalResult::Ok);
    clickEntry(main.slDocs, "Guide");
    ASSERT_TRUE(waitFor([&] { return !responder.records().empty(); }));
    const QString text = responder.records()[0].text;
    EXPECT_TRUE(text.startsWith("Unable to Execute /opt/viewer/ACRORD32.EXE\n\n")) << text.toStdString();
    // The opener says the file is missing; without the opener the box says what to install.
    EXPECT_TRUE(text.endsWith("the file /opt/viewer/ACRORD32.EXE does not exist") ||
                text.endsWith("is not installed (package xdg-utils)"))
        << text.toStdString();
}

TEST_F(FrameTest, SplitterDragResizesTheBarWithinTheScreen)
{
    TfrmMain& main = openFrame();
    EXPECT_EQ(main.sbLauncher->width(), 77);
    // The drag moves 23 pixels to the right, from 1 to 24, and the bar grows from its default 77
    // to 100. The new width is stored on release.
    mousePress(main.Splitter1, QPoint(1, 10));
    mouseRelease(main.Splitter1, QPoint(24, 10));
    EXPECT_EQ(main.sbLauncher->width(), 100);
    EXPECT_EQ(registry.readDword(consolesKey(), "LaunchWidth").valueOr(0), 100u);
    mousePress(main.Splitter1, QPoint(1, 10));
    mouseRelease(main.Splitter1, QPoint(5000, 10));
    // The second drag goes far beyond the screen. The width is held at 30 pixels less than the
    // screen: on one 1280 wide that would be 1250.
    const int screenWidth = main.screen()->size().width();
    EXPECT_EQ(registry.readDword(consolesKey(), "LaunchWidth").valueOr(0), uint32_t(screenWidth - 30));

    // The width is read back at the next start, with the sheets' styles.
    registry.writeDword(consolesKey(), "LaunchWidth", 120);
    registry.writeDword(consolesKey(), "Sheet0", 1);
    // The first frame must be gone before the next one is opened, because openFrame() would build
    // the second while the first still exists. The reference main is dead from here on.
    frame.reset();
    TfrmMain& again = openFrame();
    EXPECT_EQ(again.sbLauncher->width(), 120);
    // The stored value 1 for the first sheet selects small images.
    EXPECT_EQ(again.slHG->style(), TShortcutStyle::ssSmallImages);
    EXPECT_FALSE(ui::testing::saveScreenshot(again, "frame-small-icons").isEmpty());
}

TEST_F(FrameTest, ExitClosesModulesWithoutAsking)
{
    startServer();
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Quiet");
    clickEntry(main.slHG, "HG Test - Site A");
    ASSERT_EQ(main.hosts().size(), 2u);
    // The connections must be up before the exit, or their ending would prove nothing. Both belong
    // to Site A's module, as the other shortcut asks for none.
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 2; }));
    // The frame hides at once, while its hosts close afterwards through the event loop. That is
    // why visibility is checked directly and the window list is waited for.
    main.Exit1Click();
    EXPECT_TRUE(main.exiting());
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(waitFor([&] { return main.mdiArea->subWindowList().isEmpty(); }));
    // Two modules were open and no question was recorded: an exit closes hosts without the
    // confirmation that a user's close brings.
    EXPECT_TRUE(responder.records().empty());
    // The connections that the module left open end with its host.
    EXPECT_TRUE(waitFor([&] { return main.router().connectionCount() == 0; }));
    // The server learns of the end over its sockets, later than the router, so its count has a
    // wait of its own.
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }));
}

TEST_F(FrameTest, HostThatGoesEndsTheConnectionsItsModuleLeftOpen)
{
    startServer();
    TfrmMain& main = openFrame();
    clickEntry(main.slHG, "HG Test - Site A");
    TfrmDLL* site = host("HG Test - Site A");
    // Waits for the server's side of both connections, so that the zero checked later is a real
    // drop from two.
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 2; }));
    // The module is closed by the user, not by itself: it never disconnects.
    QPointer<TfrmDLL> alive(site);
    // A close by the user is confirmed first; without this answer the host would have no reply to
    // go on with.
    responder.answer(ModalResult::Yes);
    site->subWindow()->close();
    ASSERT_TRUE(waitFor([&] { return !alive; }));
    // Checked without waiting: by the time the host is destroyed, the router must already have
    // dropped its connections, or replies could still be routed to an object that is gone.
    EXPECT_EQ(main.router().connectionCount(), 0u);
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }));
}

} // namespace
} // namespace hgframe::test
