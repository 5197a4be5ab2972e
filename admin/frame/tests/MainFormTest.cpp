// The main form on a fake shell: what RunDLL fills in, the menus and tool bar before and after the start-up, the
// fatal-exception path, closing one and two instances, and the shared helpers for dialogs.
#include "PluginFixture.h"

#include "admin/frame/LeastBrowser.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/Debug.h"
#include "admin/frame/Prefs.h"
#include "admin/frame/Privileges.h"

#include "shell/shared/About.h"

#include "ui/ExceptionRoute.h"
#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Unlike the command tests, each test here makes its own FakeShell, since some need another module
// path, a registry value set before the form opens, or two shells at once. callsFor picks one
// item's calls out of the shell's record, so tests can check both how often and in what order the
// form asked for a state.
class MainForm : public PluginTest
{
protected:
    // The shell's calls for one item, in order.
    std::vector<MenuStateCall> callsFor(const FakeShell& shell, MenuCommand command, const TfrmMain* main) const
    {
        std::vector<MenuStateCall> calls;
        // Items are matched by pointer, so the calls found belong to this form's own menu item.
        for (const MenuStateCall& call : shell.menuStates)
            if (call.item == main->menuItem(command))
                calls.push_back(call);
        return calls;
    }
};

TEST_F(MainForm, RunDLLFillsTheInterfaceAndAsksForTheMainSession)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    EXPECT_EQ(shell.intf->MainForm, main);
    EXPECT_EQ(shell.intf->MainMenu, main->mnuMain);
    EXPECT_TRUE(shell.intf->OnStatus);
    EXPECT_TRUE(shell.intf->OnReceive);
    // The form is a child of the shell's host widget, so it lives no longer than the host.
    EXPECT_EQ(main->parentWidget(), &shell.host);
    EXPECT_EQ(main->windowTitle(), "Arkelon/Admin");

    // The data source names the storage manager and the server; the main session is asked for at once.
    EXPECT_EQ(main->QNName, "ARK1");
    EXPECT_EQ(main->ServerAddress, "127.0.0.1,8020");
    // Stops the test before the element access below when no session was asked for.
    ASSERT_EQ(shell.connects.size(), 1u);
    EXPECT_EQ(shell.connects[0].first, main);
    EXPECT_EQ(shell.connects[0].second, "127.0.0.1,8020");
    // The fake shell gives 7 as the connection's id. The closing test expects the same number in
    // the sign-off and the disconnect.
    EXPECT_EQ(shell.intf->NetId, 7);
    EXPECT_EQ(main->panelText(0), "Contacting HG Server at 127.0.0.1,8020");
    // The count is shared by all forms of the process, so it is 1 only if the instances of earlier
    // tests are gone.
    EXPECT_EQ(TfrmMain::instanceCount(), 1);

    // The first run made the preferences with their defaults.
    EXPECT_EQ(AdminPrefs.TimeOutSecs, 60);
    EXPECT_TRUE(m_registry.keyExists("Software\\Quorvane\\ARKAdmin"));
}

TEST_F(MainForm, MenusAndToolBarStayDisabledUntilTheStartUpSetsThem)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    const QList<QAction*> top = main->mnuMain->actions();
    // The loop below indexes captions by position, so the number of top menus has to be right
    // first.
    ASSERT_EQ(top.size(), 5);
    const QStringList captions = {"&User", "&Edit", "&Storage", "Sys&tem", "Help"};
    for (int i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i]->text(), captions[i]);
        EXPECT_FALSE(top[i]->isEnabled()) << captions[i].toStdString();
        EXPECT_NE(top[i]->menu(), nullptr);
    }
    for (const QToolButton* button : main->toolButtons)
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(main->menuItem(MenuCommand::LoadBlanks)->isVisible());
    EXPECT_FALSE(main->menuItem(MenuCommand::ISQL)->isVisible());
    // Nothing has gone through the shell yet, so the calls counted further down all come from
    // SetMenuStates.
    EXPECT_TRUE(shell.menuStates.empty());

    // The end of the start-up: every top menu through the shell, the edit buttons off.
    main->Privs = Priv::ALLPRIVILEGE;
    main->IntfVersion = 2;
    main->SetMenuStates();
    for (MenuCommand command :
         {MenuCommand::User, MenuCommand::Edit, MenuCommand::Storage, MenuCommand::System, MenuCommand::Help}) {
        // Exactly one call per top menu is expected, and the item itself must be enabled too, not
        // just the request recorded.
        const auto calls = callsFor(shell, command, main);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, hgshared::MenuItemEnabled);
        EXPECT_TRUE(calls[0].value);
        EXPECT_TRUE(main->menuItem(command)->isEnabled());
    }
    // Shutdown is governed by visibility rather than by enabling, and with all privileges it is
    // shown.
    const auto shutdown = callsFor(shell, MenuCommand::Shutdown, main);
    ASSERT_EQ(shutdown.size(), 1u);
    EXPECT_EQ(shutdown[0].what, hgshared::MenuItemVisible);
    EXPECT_TRUE(shutdown[0].value);
    EXPECT_TRUE(main->btnFileSearch->isEnabled());
    EXPECT_TRUE(main->btnVolSearch->isEnabled());
    EXPECT_TRUE(main->btnContextHelp->isEnabled());
    EXPECT_FALSE(main->btnProps->isEnabled());
    // Only the last call counts, as it gives the state the item ended up with.
    EXPECT_FALSE(callsFor(shell, MenuCommand::AddCreate, main).back().value);

    // One letter per edit action, E to enable and D to disable. The two D in the middle switch off
    // copy and delete, while properties, create and print are on. The menu items follow the
    // buttons, so Add/Create is on and Copy/Clone is off.
    main->SetEditState("EEDDEE");
    EXPECT_TRUE(main->btnProps->isEnabled());
    EXPECT_TRUE(main->btnCreate->isEnabled());
    EXPECT_FALSE(main->btnCopy->isEnabled());
    EXPECT_FALSE(main->btnDelete->isEnabled());
    EXPECT_TRUE(main->btnPrint->isEnabled());
    EXPECT_TRUE(callsFor(shell, MenuCommand::AddCreate, main).back().value);
    EXPECT_FALSE(callsFor(shell, MenuCommand::CopyClone, main).back().value);
}

// Runs the action on the modal form of that type once its loop runs.
template <typename Form> void onModal(std::function<void(Form&)> action)
{
    // This has to be called before the form is opened, because opening blocks until the form
    // closes. The zero timer then fires inside the modal loop. Whatever the action captures by
    // reference must live until that loop ends.
    QTimer::singleShot(0, [action] {
        auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget());
        // The ASSERT leaves only this lambda, so the action is never run on a null form. The cast
        // gives null both when no modal widget is active and when it is of another type.
        ASSERT_NE(form, nullptr) << "no modal form of the expected type";
        action(*form);
    });
}

// Every tool button shows its icon (the hint stays as its tip); until the start-up enables them they are drawn
// grey and faded.
TEST_F(MainForm, ToolButtonsHaveIconsWithADisabledLook)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    for (const QToolButton* button : main->toolButtons) {
        ASSERT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(button->toolTip().isEmpty());
        // Compares the drawn pictures, as an icon object alone does not tell whether its disabled
        // look differs from the normal one.
        EXPECT_NE(button->icon().pixmap(18, QIcon::Normal).toImage(),
                  button->icon().pixmap(18, QIcon::Disabled).toImage());
    }
    // Taken before SetMenuStates, while the buttons are still disabled. The second picture follows
    // once the states are set.
    EXPECT_FALSE(ui::testing::saveScreenshot(*main->ToolBar, "tool-bar-disabled").isEmpty());
    main->Privs = Priv::ALLPRIVILEGE;
    main->IntfVersion = 2;
    main->SetMenuStates();
    main->SetEditState("EEDDEE");
    EXPECT_FALSE(ui::testing::saveScreenshot(*main->ToolBar, "tool-bar-signed-on").isEmpty());
}

TEST_F(MainForm, CommandsStillToComeSayInABoxThatTheyAreNotAvailable)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    // The client panel is the parent and so owns the browser; the test does not delete it.
    main->frmBase = new TfrmLeastBase(main->pnlClient); // the browser, still without its lists
    // Runs one command and returns the text of its box. Any number of boxes other than one gives a
    // text such as "<0 boxes>", which matches no expected message and shows the count in the
    // failure.
    const auto boxFor = [&](auto&& choose) {
        const size_t before = m_boxes.records().size();
        m_boxes.answer(ModalResult::Ok);
        choose();
        if (m_boxes.records().size() != before + 1)
            return QString("<%1 boxes>").arg(m_boxes.records().size() - before);
        EXPECT_EQ(m_boxes.records().back().kind, ui::MessageKind::Information);
        return m_boxes.records().back().text;
    };
    const auto notAvailable = [](const char* command) {
        return QString("The command \"%1\" is not available in this version of Arkelon/Admin.").arg(command);
    };
    // Every command of the menu answers: the built ones with their forms (below), the others with the box.
    for (const MenuEntry& entry : kMainMenu) {
        QAction* item = main->menuItem(entry.command);
        // Passes over submenus, separators and the commands that open something of their own. A
        // command that gets its own form must be added here, unless commandTableHandles already
        // knows it, or this test will expect the box for it.
        if (item->menu() || item->isSeparator() || entry.command == MenuCommand::Prefs ||
            entry.command == MenuCommand::About || entry.command == MenuCommand::Terminals ||
            entry.command == MenuCommand::IACL ||
            entry.command == MenuCommand::GetMsgs || entry.command == MenuCommand::MediaTypes ||
            entry.command == MenuCommand::ScrMaker || entry.command == MenuCommand::ScrPlayer ||
            entry.command == MenuCommand::CmdLangHelp || entry.command == MenuCommand::ISQL ||
            TfrmMain::commandTableHandles(entry.command))
            continue; // built: TerminalWindow.TheTerminalListOpensTheChosenPort, CommandConsole tests, StatusWindow
                      // tests, the ScriptPlayer tests, MainCommands tests
        item->setEnabled(true);
        // The box names the command without its accelerator mark and dots, so a caption of the
        // form "&Name..." is expected as "Name". The length is passed along because the text is
        // not assumed to end at a null.
        QString caption = QString::fromUtf8(entry.caption.data(), qsizetype(entry.caption.size())).remove('&');
        if (caption.endsWith("..."))
            caption.chop(3);
        EXPECT_EQ(boxFor([&] { item->trigger(); }), notAvailable(caption.toUtf8().constData())) << entry.name.data();
    }
    // These two names are written out, so they also pin the wording that the loop above takes from
    // the table itself.
    EXPECT_EQ(boxFor([&] { main->menuItem(MenuCommand::CopyClone)->trigger(); }), notAvailable("Copy/Clone"));
    EXPECT_EQ(boxFor([&] { main->menuItem(MenuCommand::AddCreate)->trigger(); }), notAvailable("Add/Create"));
    for (QToolButton* button : main->toolButtons)
        button->setEnabled(true);
    // The buttons have no caption from the menu table here, so their names in the message are
    // checked against fixed texts.
    EXPECT_EQ(boxFor([&] { main->btnProps->click(); }), notAvailable("Properties"));
    EXPECT_EQ(boxFor([&] { main->btnExport->click(); }), notAvailable("Export List"));
}

TEST_F(MainForm, PreferencesOpenFromTheirMenuItemAndTheDiagnosticsFollowThem)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    // The preferences are global and click() toggles the box, so the starting value must be known
    // for the first click to mean on.
    AdminPrefs.Debug = false;
    AdminPrefs.IsOperator = false;
    QString caption;
    // Queued before the trigger, which does not return until OK has closed the form.
    onModal<TfrmPrefs>([&](TfrmPrefs& prefs) {
        caption = prefs.windowTitle();
        prefs.chkDebug->click();
        prefs.btnOK->click();
    });
    main->menuItem(MenuCommand::Prefs)->trigger();
    EXPECT_EQ(caption, "Preferences");
    EXPECT_TRUE(AdminPrefs.Debug);
    ASSERT_TRUE(main->frmDebug);
    EXPECT_FALSE(main->frmDebug->isHidden());
    // Kept separately, since the form's own pointer is expected to be empty once diagnostics are
    // off.
    const QPointer<QWidget> debug = main->frmDebug.data();
    ASSERT_EQ(shell.intf->WindowList.size(), 1u);
    // With IsOperator off, the last call for Print Label is expected to hide it.
    const auto printLabel = callsFor(shell, MenuCommand::PrnLabel, main);
    ASSERT_FALSE(printLabel.empty());
    EXPECT_EQ(printLabel.back().what, hgshared::MenuItemVisible);
    EXPECT_FALSE(printLabel.back().value);

    // Diagnostics off again: the window goes through the shell.
    onModal<TfrmPrefs>([&](TfrmPrefs& prefs) {
        // The box starts out checked this time, so the same click switches diagnostics off.
        prefs.chkDebug->click();
        prefs.btnOK->click();
    });
    main->menuItem(MenuCommand::Prefs)->trigger();
    EXPECT_FALSE(AdminPrefs.Debug);
    EXPECT_FALSE(main->frmDebug);
    // Either outcome is accepted: the window is already destroyed, or it still exists but is
    // hidden.
    EXPECT_TRUE(!debug || debug->isHidden()); // closed by the shell's CloseWorkingWindow
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(MainForm, TheAboutBoxOpensFromItsMenuItem)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    QString product;
    // The product name is copied out inside the loop, while the box is still open.
    onModal<hgshared::about::TfrmAbout>([&](hgshared::about::TfrmAbout& about) {
        product = about.lblProdName->text();
        about.btnOK->click();
    });
    main->menuItem(MenuCommand::About)->trigger();
    EXPECT_EQ(product, "Arkelon/Admin");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(m_boxes.records().empty());
}

// The exception passes from the handler to the form, which shows the box, writes the log and asks
// the host to close without a question. The steps are checked in that order.
TEST_F(MainForm, AFatalExceptionGivesTheBoxATwoLineLogAndAQuietClose)
{
    const std::filesystem::path moduleFolder = m_folder / "modules";
    std::filesystem::create_directories(moduleFolder);
    // The older log has four lines, so finding exactly two afterwards shows that it was replaced
    // and not added to.
    writeFile(moduleFolder / "ARKAdminEx.log", "an older log\nwith\nfour\nlines\n");
    // The log is expected next to the module, so the folder in this path decides where it goes.
    // The test creates only the folder, not the module.
    FakeShell shell("ARK1", (moduleFolder / "libarkadmin.so").string());
    TfrmMain* main = open(shell);

    // An exception that a handler of the instance let out.
    m_boxes.answer(ModalResult::Ok);
    // guarded gets a widget of the form along with the throwing function, and the exception ends
    // up with that form instead of leaving the call.
    ui::guarded(main->btnPrint, [] { throw std::logic_error("handler failed"); });
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Fatal Error: "));
    EXPECT_TRUE(m_boxes.texts()[0].contains("handler failed"));
    EXPECT_TRUE(m_boxes.texts()[0].contains("libarkadmin.so"));

    const std::string log = readFile(moduleFolder / "ARKAdminEx.log");
    const size_t firstEnd = log.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    // The first line holds the version and date of the module.
    EXPECT_EQ(log.substr(0, firstEnd),
              "Arkelon/Admin Version: " + main->VersionInfo.FileVersion + "  " + main->VersionInfo.FileDate);
    // The second line carries the text of the box, indented by two spaces and without its lead-in:
    // "Fatal Error: " is 13 characters long, hence mid(13).
    EXPECT_NE(log.find("  " + m_boxes.texts()[0].mid(13).toStdString() + "\n"), std::string::npos);

    EXPECT_TRUE(shell.intf->CloseNoAsk);
    EXPECT_EQ(shell.host.closeCount, 0); // posted: the handler that failed finishes first
    // Delivers the posted close by hand, as no event loop runs here. The count goes from 0 to 1.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shell.host.closeCount, 1);
}

TEST_F(MainForm, TheExceptionLogGoesToTheLogFolderWhenTheModulesFolderCannotBeWritten)
{
    // This folder is never created, so the log cannot be opened there and goes to the form's log
    // folder instead.
    FakeShell shell("ARK1", (m_folder / "no such folder" / "libarkadmin.so").string());
    TfrmMain* main = open(shell);
    m_boxes.answer(ModalResult::Ok);
    // Calls the handler directly with a ready-made exception pointer, leaving out the route
    // through a widget.
    main->AppException(main, std::make_exception_ptr(std::runtime_error("no folder")));
    const std::string log = readFile(main->logFolder() / "ARKAdminEx.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_NE(log.find("no folder"), std::string::npos);
    EXPECT_TRUE(shell.intf->CloseNoAsk);
}

TEST_F(MainForm, ClosingSignsOffDisconnectsAndClearsThePassword)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->Account = "ADMIN";
    main->Password.assign("SECRET");
    main->LoggedIn = true;
    // Throws away what the start-up sent, so that the one record found after the closing is the
    // sign-off.
    shell.takeSent();
    QPointer<TfrmMain> watched(main);
    main->close();
    const auto sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The form id is taken from the record itself because the test does not know it beforehand.
    // Account, password, sign-off code and storage manager name are all compared byte by byte.
    const Bytes expected = buildSignonRecord(sent[0].formId(), "ADMIN", "SECRET", SO_SIGNOFF, "ARK1");
    EXPECT_EQ(sent[0].bytes, expected);
    EXPECT_EQ(sent[0].netId, 7);
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{7});
    EXPECT_EQ(shell.intf->NetId, 0);
    // The closed form is only marked for deletion, so it can still be read to check that the
    // password and the signed-on state are cleared.
    ASSERT_TRUE(watched);
    EXPECT_TRUE(main->Password.empty());
    EXPECT_FALSE(main->LoggedIn);
    // Deferred deletions wait for an event loop, which the test does not run, so they are sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched); // close action "free"
}

TEST_F(MainForm, TheLastOfTwoInstancesClearsTheApplicationHandleAndSavesTheTreeWidthOnce)
{
    QWidget frame;
    FakeShell first;
    FakeShell second;
    // Both instances share one application handle, which has to survive the first closing and go
    // with the last.
    first.intf->AppHandle = &frame;
    second.intf->AppHandle = &frame;
    TfrmMain* one = open(first);
    TfrmMain* two = open(second);
    EXPECT_EQ(TfrmMain::instanceCount(), 2);
    EXPECT_EQ(TfrmMain::applicationHandle(), &frame);
    one->TreeWidth = 111;
    two->TreeWidth = 222;

    one->close();
    EXPECT_EQ(TfrmMain::instanceCount(), 1);
    EXPECT_EQ(TfrmMain::applicationHandle(), &frame);
    // Nothing has been saved yet. A missing value and a stored 0 look the same here, but the first
    // form's 111 would show.
    EXPECT_EQ(m_registry.readDword("Software\\Quorvane\\ARKAdmin", "Splitter").valueOr(0), 0u);
    // The second goes on working.
    RecordingDialog dialog(two);
    // The reply is matched to the dialog by this tag, so the dialog must carry the same one that
    // goes into commandReply.
    dialog.Tag = two->NextTag();
    second.receive(uint32_t(second.intf->NetId), commandReply(uint16_t(dialog.Tag), "still here"));
    EXPECT_EQ(dialog.replies.size(), 1u);

    two->close();
    EXPECT_EQ(TfrmMain::instanceCount(), 0);
    EXPECT_EQ(TfrmMain::applicationHandle(), nullptr);
    // Only the last form's width is saved, so 222 is stored and 111 is dropped.
    EXPECT_EQ(m_registry.readDword("Software\\Quorvane\\ARKAdmin", "Splitter").valueOr(0), 222u);
}

TEST_F(MainForm, StatusBarLines)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->Account = "ADMIN";
    main->UserID = "ADMIN01";
    main->DefGroup = "SYSTEM";
    main->ShowSessionLine();
    // The volume set and file set were not set here and appear as "none".
    EXPECT_EQ(main->panelText(0), " Account: ADMIN  User: ADMIN01   Defaults:  Group=SYSTEM  VSET=none  FSET=none");

    main->QNVer.Release = "5.6";
    // The timer's handler is called directly, so the test need not wait for it. With one release
    // known the line starts with "v5.6", and once the second is set it becomes "v5.6/3.1".
    main->tmrGeneralFired();
    EXPECT_TRUE(main->panelText(1).startsWith("v5.6    ")) << main->panelText(1).toStdString();
    main->QDVer.Release = "3.1";
    main->tmrGeneralFired();
    EXPECT_TRUE(main->panelText(1).startsWith("v5.6/3.1    "));

    main->show();
    main->resize(900, 600);
    main->FormResize();
    main->ShowTerminating();
    const auto labels = main->pnlClient->findChildren<QLabel*>();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0]->text(), " **** Arkelon/Admin Terminating ... Please Wait ****");
}

TEST_F(MainForm, DiagnosticsWindowStartsWithItsHeader)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    // The preference is global and is set before the window is opened; further down, lines are
    // dropped as soon as it is off.
    AdminPrefs.Debug = true;
    main->OpenDebug();
    ASSERT_TRUE(main->frmDebug);
    ASSERT_EQ(shell.intf->WindowList.size(), 1u);
    EXPECT_EQ(shell.intf->WindowList[0], main->frmDebug.data());
    EXPECT_EQ(main->frmDebug->parentWidget(), main->pnlClient);
    const QStringList lines = main->frmDebug->mmoDebug->toPlainText().split('\n');
    EXPECT_TRUE(lines.contains("HG Server Interface Version: 1"));
    EXPECT_TRUE(lines.contains(" TimeOutSecs     = 60"));
    EXPECT_TRUE(lines.contains("Registry Entries:"));

    // Diagnostics lines go nowhere while the preference is off.
    AdminPrefs.Debug = false;
    main->LogDebug("hidden");
    // The window is still open at this point, so the line is missing because of the preference and
    // not for want of a place to write.
    EXPECT_FALSE(main->frmDebug->mmoDebug->toPlainText().contains("hidden"));
}

TEST_F(MainForm, DeviceAndWindowHelpers)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    std::vector<std::string> list;
    // With no devices loaded there is nothing to list, which is reported as false.
    EXPECT_FALSE(main->ListDevices("L", 3, list));
    main->Devices.addRow({"L01", "UP", "", "3590: 12 "});
    main->Devices.addRow({"L01D01", "UP", "", "3590:A LTO:B x)"});
    main->Devices.addRow({"L01D02", "DOWN", "READ_ONLY", "LTO:C 3592:D x)"});
    main->Devices.addRow({"M01", "UP", "", ""});
    // A name must begin with the given letter and have the given length. L01 fits, L01D01 and
    // L01D02 are six characters long, and M01 starts with another letter.
    EXPECT_TRUE(main->ListDevices("L", 3, list));
    EXPECT_EQ(list, std::vector<std::string>{"L01"});
    list.clear();
    // Each character of the first argument is a permitted initial, so "LM" finds both L01 and M01.
    EXPECT_TRUE(main->ListDevices("LM", 3, list));
    EXPECT_EQ(list, (std::vector<std::string>{"L01", "M01"}));

    std::vector<std::string> media;
    // The media are the words before the colons, gathered over the library's drives. L01D01 gives
    // 3590 and LTO, and L01D02 adds 3592, its LTO being known already. The drive that is down
    // counts as well, and the trailing "x)" is left out.
    EXPECT_TRUE(main->GetLibMedia("L01", &media));
    EXPECT_EQ(media, (std::vector<std::string>{"3590", "LTO", "3592"}));
    // An unknown library, an empty name and a null list are each answered with false.
    EXPECT_FALSE(main->GetLibMedia("L02", &media));
    EXPECT_FALSE(main->GetLibMedia("", &media));
    EXPECT_FALSE(main->GetLibMedia("L01", nullptr));

    // The number is turned into the status text of the row with that name, 3 into GOING_DOWN and 1
    // into COMING_UP. L01D02 was added third, so it is at index 2.
    main->SetDeviceState("L01D02", 3);
    EXPECT_EQ(main->Devices.rows()[2].status, "GOING_DOWN");
    main->SetDeviceState("L01D02", 1);
    EXPECT_EQ(main->Devices.rows()[2].status, "COMING_UP");
    EXPECT_EQ(main->glvDevices->model()->rowCount(), 4);

    QWidget status;
    status.setWindowTitle("Arkelon Status");
    shell.intf->AddWorkingWindow(&status);
    EXPECT_TRUE(main->IsWindowOpen("Arkelon Status"));
    // The title is compared with regard to case.
    EXPECT_FALSE(main->IsWindowOpen("arkelon status"));

    // The port after " on " is cut off, and a name without one is returned unchanged.
    EXPECT_EQ(TfrmMain::printerToSelect("Label on LPT1:"), "Label");
    EXPECT_EQ(TfrmMain::printerToSelect("Office"), "Office");
    // Replacing this function keeps a real printer dialog from opening. A name counts as a choice
    // and an empty optional as a cancel.
    main->choosePrinterDialog = [](QPrinter&) { return std::optional<std::string>("Lab Printer on LPT1:"); };
    EXPECT_TRUE(main->ChoosePrinter());
    main->choosePrinterDialog = [](QPrinter&) { return std::optional<std::string>(); };
    EXPECT_FALSE(main->ChoosePrinter());
}

TEST_F(MainForm, CentreFormPutsADialogInTheMiddleOfTheClientArea)
{
    FakeShell shell;
    shell.host.resize(800, 600);
    TfrmMain* main = open(shell);
    // Both windows are shown before the measuring, so that the panel has its final size and place
    // on the screen.
    shell.host.show();
    main->show();
    RecordingDialog dialog(main);
    dialog.resize(200, 100);
    main->CentreForm(&dialog);
    const QPoint centre = main->pnlClient->mapToGlobal(main->pnlClient->rect().center());
    // The dialog is 200 by 100, so its middle lies 100 to the right of and 50 below its top left
    // corner.
    EXPECT_EQ(dialog.pos() + QPoint(100, 50), centre);
}

TEST_F(MainForm, MissingCriticalPreferencesEndTheInstance)
{
    FakeShell shell;
    // Written before the form opens, because the preferences are read during the start-up. An
    // entry that exists but is empty counts as missing.
    m_registry.writeString("Software\\Quorvane\\ARKAdmin", "XferDest", "");
    // The box comes up inside open(), so its answer has to be ready beforehand.
    m_boxes.answer(ModalResult::Ok);
    open(shell);
    EXPECT_EQ(m_boxes.texts(),
              std::vector<QString>{"One or more critical Arkelon/Admin Registry entries are missing."});
    EXPECT_TRUE(shell.intf->CloseNoAsk);
    // The check comes before the connection, so no session is asked for when it fails.
    EXPECT_TRUE(shell.connects.empty());
}

} // namespace
