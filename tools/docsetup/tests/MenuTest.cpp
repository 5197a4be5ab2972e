// The disc menu under the offscreen platform: its three windows, the hover rule, every button's action with its
// boxes, the guide's shortcut as the shell reads and starts it, and the start rule of the program.
#include "tools/docsetup/DiscServices.h"
#include "tools/docsetup/GuideShortcut.h"
#include "tools/docsetup/TfrmDocs.h"
#include "tools/docsetup/TfrmHG.h"
#include "tools/docsetup/TfrmMain.h"

#include "platform/Registry.h"
#include "shell/ConsoleRegistry.h"
#include "shell/ProgramLauncher.h"
#include "shell/shared/InstanceName.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace docsetup {
namespace {

using ui::ModalResult;
using ui::testing::ScriptedResponder;

// Drives the menu windows with mouse moves and emitted clicks, then checks the boxes, starts,
// registry entries and visibility that follow. The fixture gives each test a temporary disc folder
// and a registry database in another folder, and both reach the windows through one DiscServices
// value. Its start function normally records the call; where a real start matters, shell script
// stubs leave a record of how they were run. Box answers are queued in a ScriptedResponder before
// the click that opens the box. The tests of the start rule do without the fixture, and one of
// them runs the built program.
constexpr const char* GuideEntry = "Software\\Quorvane\\HG\\Consoles\\Online Guide";

// One recorded call of the start function. The defaulted comparison lets a test compare whole
// lists, so program, arguments and working folder must all match, in the order of the calls.
struct Start
{
    std::string program;
    std::vector<std::string> arguments;
    std::string workingDir;
    bool operator==(const Start&) const = default;
};

//! Handles events until `done` holds (or a generous deadline passes: the caller's expectation then fails).
template <typename Predicate> bool waitUntil(Predicate done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        // Timers, sockets and queued events of this process make progress only while its events
        // are handled, so a plain sleep would not do. The 20 limits one pass to about 20 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asked once more, so that a condition met in the last pass still counts although the deadline
    // has expired.
    return done();
}

// Sends the move straight to the widget, so neither the real pointer nor a shown window is needed.
// The point (5, 5) is in the widget's own coordinates and is mapped to global ones for the event's
// second position.
void mouseMove(QWidget* widget)
{
    const QPoint point(5, 5);
    QMouseEvent event(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the caller can check the effect at once.
    QApplication::sendEvent(widget, &event);
}

//! A disc folder and a registry of its own; starts are recorded unless a test asks for real ones.
class DiscMenuTest : public ::testing::Test
{
protected:
    // The registry's database lies in home and not on the disc, so tests that fill or switch the
    // disc folder leave it alone. The assertions are fatal because the paths of both folders are
    // used right after.
    void SetUp() override
    {
        ASSERT_TRUE(disc.isValid());
        ASSERT_TRUE(home.isValid());
        registry = std::make_unique<platform::Registry>(home.filePath("registry.db").toStdString());
        useDisc(disc.path().toStdString());
    }

    // Points services at another disc root and keeps the same registry. It also puts the recording
    // start function back, so a test that wants real starts must replace services.start after this
    // call. Starts recorded earlier are not cleared.
    void useDisc(const std::string& root)
    {
        services.discRoot = root;
        services.registry = registry.get();
        services.start = [this](const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& workingDir) {
            starts.push_back({program, arguments, workingDir});
            // Reports success, so the menu goes on as after a start that worked.
            return true;
        };
        // Reads the member at the time of the call, so a test may set desktopReader after its
        // window was made.
        services.desktopPdfReader = [this] { return desktopReader; };
    }

    //! An executable stub at `relative` of `folder` that writes its arguments, one a line, and its working folder.
    std::string stub(const std::string& folder, const std::string& relative)
    {
        const std::filesystem::path path = std::filesystem::path(folder) / relative;
        std::filesystem::create_directories(path.parent_path());
        // The script fills a temporary file and renames it as its last step, so the record appears
        // whole and a waiting test cannot read half of it. The stream is a temporary object: it is
        // closed at the end of this statement, before the script can be run.
        std::ofstream(path) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$0.ran.tmp\"\n"
                               "mv \"$0.ran.tmp\" \"$0.ran\"\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }

    // Waits for the record of the stub at this path and returns its text: the working folder on
    // the first line, then each argument in brackets on a line of its own. If no record appears in
    // time, the text returned is one that no stub writes, so the caller's comparison fails with a
    // readable message. The record is not removed, so a stub that is to run twice needs its old
    // record deleted first.
    static std::string ranRecord(const std::string& stubPath)
    {
        const QString record = QString::fromStdString(stubPath + ".ran");
        if (!waitUntil([&] { return QFile::exists(record); }))
            return "(not started)";
        QFile file(record);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }

    // To the menu an installed reader is a path in the registry. No file has to exist there unless
    // the test really starts it.
    void installReader(const std::string& path) { registry->writeString(ReaderAppPathKey, "", path); }
    // The key alone makes the shell count as installed; it needs no values and no running shell.
    void installShell() { registry->createKey(hgframe::ConsolesKey); }

    QTemporaryDir disc;
    QTemporaryDir home;
    // Declared after home, so it is destroyed before the folder that holds its database is
    // removed.
    std::unique_ptr<platform::Registry> registry;
    // Borrows the registry by plain pointer, and its functions capture the fixture, so it must not
    // be used beyond the test.
    DiscServices services;
    // In the order of the calls. A test that checks several clicks clears it in between.
    std::vector<Start> starts;
    // Empty unless a test sets it, which means that the desktop offers no PDF reader.
    std::optional<std::string> desktopReader;
};

// What one window is expected to show. The buttons are listed in position order, because the test
// compares them index by index.
struct WindowLooks
{
    const char* screenshot;
    std::vector<std::pair<QString, QString>> buttons; // name, hint
};

TEST_F(DiscMenuTest, ThreeBorderlessWindowsWithTheirButtonsHintsAndPictures)
{
    TfrmMain frmMain(services);
    TfrmDocs frmDocs(services);
    TfrmHG frmHG(services);
    const std::vector<std::pair<TDiscMenu*, WindowLooks>> windows{
        {&frmMain,
         {"menu-main",
          {{"imgDocSetup", "Install Arkelon on-line documentation."},
           {"imgHGSetup", "Install Helmgate software."},
           {"imgBrowse", "Browse the Quorvane Documents CD."},
           {"imgExit", "Exit this setup program."}}}},
        {&frmHG,
         {"menu-hg",
          {{"imgHGServer", "Install Helmgate Server."},
           {"imgHGAdmin", "Install Helmgate Admin."},
           {"imgARKAdmin", "Install Arkelon/Admin"},
           {"imgARKEO", "Install Arkelon/Efficiency Observer."},
           {"imgExit", "Exit Helmgate installation."}}}},
        {&frmDocs,
         {"menu-docs",
          {{"imgAdobe", "Install the Adobe Acrobat Reader."},
           {"imgHG", "Create a shortcut on the Helmgate selection bar for the Online Guide."},
           {"imgView", "View the Online Guide."},
           {"imgExit", "Exit documents setup."}}}},
    };
    for (const auto& [window, looks] : windows) {
        SCOPED_TRACE(looks.screenshot);
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(window->versionLabel()->text(), "2.1");
        // The windows are not shown in this test, so isVisible would be false for every control.
        // isVisibleTo tells whether the control would appear if its window did.
        EXPECT_FALSE(window->imgEmpty()->isVisibleTo(window));
        // Before any mouse move the background is the remembered control, so the first move onto a
        // button counts as a change.
        EXPECT_EQ(window->rememberedControl(), window->background());
        EXPECT_FALSE(window->Wave1().WaveData().IsEmpty());
        // Fatal, because the loop below uses the position as an index into the expected buttons
        // and would run past their end if the counts differed.
        ASSERT_EQ(window->buttonCount(), static_cast<int>(looks.buttons.size()));
        // Three pictures for each button: a window with four buttons has 12, at the indexes 0 to
        // 11.
        ASSERT_EQ(window->ilSetup().size(), 3 * looks.buttons.size());
        for (int position = 0; position < window->buttonCount(); ++position) {
            TPictureButton* button = window->button(position);
            EXPECT_EQ(button->objectName(), looks.buttons[static_cast<size_t>(position)].first);
            EXPECT_EQ(button->toolTip(), looks.buttons[static_cast<size_t>(position)].second);
            EXPECT_TRUE(button->isEnabled());
            EXPECT_FALSE(button->Highlighted);
            // Each look shows picture 3 x position + look; look 1 disables, look 2 marks.
            for (int look : {2, 1, 0}) {
                // For the button at position 2, look 1 is picture 3 * 2 + 1 = 7. Look 0 comes
                // last, so each button is left enabled and unmarked for the screenshot.
                window->SetButtonState(position, look);
                EXPECT_EQ(button->pixmap().toImage(),
                          window->ilSetup()[static_cast<size_t>(3 * position + look)].toImage());
                EXPECT_EQ(button->isEnabled(), look != 1);
                EXPECT_EQ(button->Highlighted, look == 2);
            }
        }
        window->SetButtonState(0, 2); // the picture shows the highlighted look of the first button
        EXPECT_FALSE(ui::testing::saveScreenshot(*window, QString::fromLatin1(looks.screenshot)).isEmpty());
        window->SetButtonState(0, 0);
    }
}

// The pointer goes from the background to the first button, to the second, stays there, and
// returns to the background. The sound count runs 0, 1, 2, 2, 2: entering a button adds one, while
// staying on it or leaving for the background adds none.
TEST_F(DiscMenuTest, MovingOverTwoButtonsHighlightsTheSecondRestoresTheFirstAndPlaysOncePerButton)
{
    std::vector<std::string> played;
    // The player is shared by the whole process, so the former one is kept and put back at the
    // end. The lambda refers to a local of this test and must not stay installed after it.
    const SoundPlayer before =
        setSoundPlayer([&played](std::span<const std::uint8_t> wav) { played.push_back(std::to_string(wav.size())); });
    {
        TfrmMain frmMain(services);
        int onPlay = 0;
        frmMain.Wave1().OnPlay = [&onPlay] { ++onPlay; };
        TPictureButton* first = frmMain.button(0);
        TPictureButton* second = frmMain.button(1);

        mouseMove(frmMain.background());
        EXPECT_EQ(onPlay, 0);
        mouseMove(first);
        EXPECT_TRUE(first->Highlighted);
        EXPECT_EQ(onPlay, 1);
        mouseMove(second);
        EXPECT_FALSE(first->Highlighted);
        EXPECT_EQ(first->pixmap().toImage(), frmMain.ilSetup()[0].toImage());
        EXPECT_TRUE(second->Highlighted);
        // The second button has position 1, so its look 2 is picture 3 * 1 + 2 = 5.
        EXPECT_EQ(second->pixmap().toImage(), frmMain.ilSetup()[3 + 2].toImage());
        EXPECT_EQ(onPlay, 2);
        mouseMove(second); // staying on it plays no more
        mouseMove(second);
        EXPECT_EQ(onPlay, 2);
        mouseMove(frmMain.background());
        EXPECT_FALSE(second->Highlighted);
        EXPECT_EQ(onPlay, 2);
        EXPECT_EQ(frmMain.rememberedControl(), frmMain.background());
        // Fatal, because the next check reads the first element.
        ASSERT_EQ(played.size(), 2u);
        // The recorder notes each sound's size as text; an equal size shows that the player got
        // the window's own sound in full length.
        EXPECT_EQ(played[0], std::to_string(frmMain.Wave1().WaveData().Size()));
    }
    setSoundPlayer(before);
}

// Each button is clicked twice: first with nothing at its path, which must give an error box, then
// with a stub there, which must run. The same window serves both clicks, so the file has to be
// looked for at the click and not when the window is made.
TEST_F(DiscMenuTest, EachSetupButtonStartsItsProgramInItsFolderOrSaysItIsMissing)
{
    services.start = DiscServices::system(services.discRoot).start; // real, detached starts of the stubs
    TfrmHG frmHG(services);
    struct Case
    {
        const char* button;
        const char* path;
        const char* missing;
    };
    const Case cases[] = {
        {"imgHGServer", "HGServer/setup", "The setup file for HG Server could not be found."},
        {"imgHGAdmin", "HGAdmin/setup", "The setup file for HG Admin could not be found."},
        {"imgARKAdmin", "ArkelonAdmin/setup", "The setup file for Arkelon/Admin could not be found."},
        {"imgARKEO", "ArkelonEO/setup", "The setup file for Arkelon/EO could not be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        {
            // Lives only in this block, since the second click is expected to open no box.
            ScriptedResponder boxes;
            boxes.answer(ModalResult::Ok);
            emit frmHG.button(c.button)->clicked();
            EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(c.missing)});
            EXPECT_EQ(boxes.records().at(0).kind, ui::MessageKind::Error);
        }
        const std::string program = stub(services.discRoot, c.path);
        emit frmHG.button(c.button)->clicked();
        // The record holds the working folder and no argument lines, so the setup ran in its own
        // folder and without arguments.
        EXPECT_EQ(ranRecord(program), std::filesystem::path(program).parent_path().string() + "\n");
    }
}

TEST_F(DiscMenuTest, AFolderThatIsNotAProgramCountsAsMissing)
{
    // The path exists, so a check for mere existence would accept it; only a check of the kind of
    // file tells a folder from a program.
    std::filesystem::create_directories(services.discPath("HGServer/setup"));
    TfrmHG frmHG(services);
    ScriptedResponder boxes;
    boxes.answer(ModalResult::Ok);
    emit frmHG.imgEmpty()->clicked(); // imgEmpty acts as the server's setup
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"The setup file for HG Server could not be found."});
    EXPECT_TRUE(starts.empty());
}

// The root is the text before the last slash, which leaves nothing for a program at the top.
// discPath adds the slash between root and relative path, so the result is "/HGServer/setup" with
// one slash and still absolute.
TEST_F(DiscMenuTest, DiscRootOfAProgramAtTheRootIsEmpty)
{
    EXPECT_EQ(discRootOf("/docsetup"), "");
    EXPECT_EQ(discRootOf("/media/cd rom/docsetup"), "/media/cd rom");
    useDisc(discRootOf("/docsetup"));
    EXPECT_EQ(services.discPath("HGServer/setup"), "/HGServer/setup");
    TfrmHG frmHG(services);
    ScriptedResponder boxes;
    boxes.answer(ModalResult::Ok);
    // This looks in the real root folder, so the expected box depends on the machine having no
    // /HGServer/setup.
    emit frmHG.button("imgHGServer")->clicked();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"The setup file for HG Server could not be found."});
}

TEST_F(DiscMenuTest, BrowseOpensTheDiscAndEndsExitEndsAfterItsWait)
{
    {
        TfrmMain frmMain(services);
        frmMain.show();
        emit frmMain.button("imgBrowse")->clicked();
        // The disc folder is passed to xdg-open as its one argument and serves as the working
        // folder too.
        EXPECT_EQ(starts, (std::vector<Start>{{"xdg-open", {services.discRoot}, services.discRoot}}));
        // Checked without handling events: Browse hides the menu within the click itself, while
        // Exit below does so later.
        EXPECT_FALSE(frmMain.isVisible());
    }
    {
        TfrmMain frmMain(services);
        frmMain.show();
        emit frmMain.button("imgExit")->clicked();
        EXPECT_TRUE(frmMain.isVisible()); // the menu stays painted during the wait
        // The end of the wait arrives through the event loop, so events must be handled until the
        // window has gone.
        EXPECT_TRUE(waitUntil([&] { return !frmMain.isVisible(); }));
    }
}

TEST_F(DiscMenuTest, ASubMenuRunsModallyWhileTheMainMenuIsHiddenAndReturnsToIt)
{
    TfrmMain frmMain(services);
    TfrmDocs frmDocs(services);
    TfrmHG frmHG(services);
    frmMain.setSubMenus(&frmDocs, &frmHG);
    frmMain.show();
    for (const auto& entry : {std::pair<QString, TDiscMenu*>{"imgDocSetup", &frmDocs},
                              std::pair<QString, TDiscMenu*>{"imgHGSetup", &frmHG}}) {
        // Named apart, not bound: a lambda below uses the sub-menu, and not every compiler captures a binding.
        const QString& button = entry.first;
        TDiscMenu* const subMenu = entry.second;
        SCOPED_TRACE(button.toStdString());
        // The sub-menu runs its own modal loop: a timer in it sees the windows and clicks the sub-menu's Exit.
        bool subMenuAlone = false;
        QTimer poller;
        poller.setInterval(10);
        QObject::connect(&poller, &QTimer::timeout, [&] {
            // Ticks that come before the sub-menu is up do nothing, and the next one follows 10 ms
            // later.
            if (!subMenu->isVisible())
                return;
            // Stopped before the click, so that further ticks do not click Exit again while the
            // sub-menu is still closing.
            poller.stop();
            // Noted while the sub-menu is up, because the main menu comes back once it has closed
            // and the answer would be lost.
            subMenuAlone = !frmMain.isVisible();
            emit subMenu->button("imgExit")->clicked();
        });
        poller.start();
        emit frmMain.button(button)->clicked();
        EXPECT_FALSE(frmMain.isVisible());
        // The main menu is still hidden when the click returns and comes back while events are
        // handled here. The check is fatal because the next round clicks in the main menu again.
        ASSERT_TRUE(waitUntil([&] { return frmMain.isVisible(); }));
        EXPECT_TRUE(subMenuAlone);
        EXPECT_FALSE(subMenu->isVisible());
    }
}

// The shell is checked before the reader: with both absent only the message about Helmgate
// appears, and once the consoles key exists the one about the reader takes its place. Neither
// refusal may leave an entry behind.
TEST_F(DiscMenuTest, RegisteringTheGuideNeedsTheShellAndAReader)
{
    TfrmDocs frmDocs(services);
    {
        ScriptedResponder boxes;
        boxes.answer(ModalResult::Ok);
        emit frmDocs.button("imgHG")->clicked();
        EXPECT_EQ(boxes.texts(),
                  std::vector<QString>{"Sorry.  You must install Helmgate before you can create a shortcut."});
    }
    installShell();
    {
        ScriptedResponder boxes;
        boxes.answer(ModalResult::Ok);
        emit frmDocs.button("imgHG")->clicked();
        EXPECT_EQ(boxes.texts(),
                  std::vector<QString>{"You must have Adobe Acrobat Reader installed to create a Helmgate shortcut."});
    }
    EXPECT_FALSE(registry->keyExists(GuideEntry));
}

// Runs with a plain disc path and with one that holds blanks. The guide is registered twice each
// time, so the second click must renew the entry and not add another. The entry is then read and
// started with the shell's own classes, which shows that both sides agree on its format.
TEST_F(DiscMenuTest, TheGuidesShortcutIsOneEntryTheShellListsAndStarts)
{
    QTemporaryDir spaced(QDir::tempPath() + "/disc with blank-XXXXXX");
    ASSERT_TRUE(spaced.isValid());
    for (const std::string& root : {disc.path().toStdString(), spaced.path().toStdString()}) {
        SCOPED_TRACE(root);
        // Removes the entry of the previous round. This also takes away the key that marks the
        // shell as installed, so installShell has to follow.
        registry->deleteTree(hgframe::ConsolesKey);
        installShell();
        useDisc(root);
        const std::string reader = stub(home.path().toStdString(), "reader/acroread");
        // The stub has the same path in both rounds, so the first round's record would end the
        // second wait before the reader had run.
        std::filesystem::remove(reader + ".ran");
        installReader(reader);
        TfrmDocs frmDocs(services);
        for (int time = 0; time < 2; ++time) {
            ScriptedResponder boxes;
            boxes.answer(ModalResult::Ok);
            emit frmDocs.button("imgHG")->clicked();
            EXPECT_EQ(boxes.texts(), std::vector<QString>{"A Helmgate shortcut has been created."});
        }
        const std::string guide = root + "/Docs/OnlineGuide.PDF";
        EXPECT_EQ(registry->subkeyNames(hgframe::ConsolesKey), std::vector<std::string>{"Online Guide"});
        EXPECT_EQ(registry->valueNames(GuideEntry),
                  (std::vector<std::string>{"ExePath", "Params", "WorkingDir", "Sheet"}));
        // The fallbacks here and below differ from every expected value, so a missing value fails
        // the comparison.
        EXPECT_EQ(registry->readString(GuideEntry, "ExePath").valueOr("?"), reader);
        // The quotes keep a path with blanks together as one argument when the parameter text is
        // split at the start.
        EXPECT_EQ(registry->readString(GuideEntry, "Params").valueOr("?"), "\"" + guide + "\"");
        EXPECT_EQ(registry->readString(GuideEntry, "WorkingDir").valueOr("?"), "");
        EXPECT_EQ(registry->readDword(GuideEntry, "Sheet").valueOr(9), 1u);

        hgframe::ConsoleRegistry consoles(*registry);
        const std::vector<hgframe::ShortcutEntry> entries =
            consoles.loadShortcuts(consoles.readSettings().modules, std::nullopt, {});
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].caption(), "Online Guide");
        EXPECT_EQ(entries[0].sheet, hgframe::SheetKind::OnlineDocs);
        const std::optional<hgframe::ShortcutTarget> target = consoles.shortcutTarget("Online Guide", "");
        ASSERT_TRUE(target);
        ASSERT_TRUE(hgframe::startProgramOrDocument(target->path, target->params, target->workingDir));
        // Cuts off the first line, the working folder. What remains must be one bracketed
        // argument: the guide's path without its quotes, blanks included.
        EXPECT_EQ(ranRecord(reader).substr(ranRecord(reader).find('\n') + 1), "[" + guide + "]\n");
    }
}

TEST_F(DiscMenuTest, AGuidePathTheShellCouldNotStartIsRefusedAndNothingIsWritten)
{
    installShell();
    installReader("/opt/reader/acroread");
    // With the slash and the guide's relative path this makes MaxLaunchText - 1 characters. The
    // two quotes around it bring the parameter to MaxLaunchText + 1, one too many.
    const std::string tooLong =
        "/" + std::string(hgframe::MaxLaunchText - std::string("/Docs/OnlineGuide.PDF").size() - 2, 'd');
    // One character less in the folder name: the path has MaxLaunchText - 2 characters and the
    // quoted parameter exactly MaxLaunchText, which is still accepted.
    const std::string fits =
        "/" + std::string(hgframe::MaxLaunchText - std::string("/Docs/OnlineGuide.PDF").size() - 3, 'd');
    struct Case
    {
        std::string root;
        bool created;
    };
    // A quote inside the path would end the quoted parameter early, so the first path is refused
    // although it is short.
    const Case cases[] = {{"/media/a\"b", false}, {tooLong, false}, {fits, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        // Each case starts without an entry, so keyExists below tells of this case alone.
        registry->deleteTree(GuideEntry);
        useDisc(c.root);
        const GuideOutcome outcome = registerOnlineGuide(services);
        EXPECT_EQ(outcome.created, c.created);
        EXPECT_EQ(outcome.text,
                  c.created ? "A Helmgate shortcut has been created." : "Unable to create shortcut in HG.");
        EXPECT_EQ(registry->keyExists(GuideEntry), c.created);
    }
    // Now the guide's path is short and the reader's is too long: a slash and MaxLaunchText
    // letters, one above the limit.
    installReader("/" + std::string(hgframe::MaxLaunchText, 'r'));
    useDisc("/media/cd");
    EXPECT_EQ(registerOnlineGuide(services).text, "Unable to create shortcut in HG.");
}

TEST_F(DiscMenuTest, AFailingRegistryLeavesNoHalfEntry)
{
    installShell();
    installReader("/opt/reader/acroread");
    // A value that registering does not write. It lets the last check tell taking back the new
    // values from deleting the whole key.
    registry->writeString(GuideEntry, "Keep", "me");
    // The database refuses the last of the four values, after the other three were written.
    sqlite3* db = nullptr;
    // A second connection to the same file is enough, because a trigger is stored in the database
    // and so applies to the registry's own connection as well.
    ASSERT_EQ(sqlite3_open(home.filePath("registry.db").toLocal8Bit().constData(), &db), SQLITE_OK);
    // RAISE(ABORT) undoes only the statement that failed. Rows written by earlier statements stay
    // unless the code under test takes them back, which is what this test checks.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse_sheet BEFORE INSERT ON vals WHEN NEW.name = 'Sheet' "
                           "BEGIN SELECT RAISE(ABORT, 'injected'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const GuideOutcome outcome = registerOnlineGuide(services);
    EXPECT_FALSE(outcome.created);
    EXPECT_EQ(outcome.text, "Unable to create shortcut in HG.");
    // ExePath, Params and WorkingDir are gone again and the older value is still there.
    EXPECT_EQ(registry->valueNames(GuideEntry), std::vector<std::string>{"Keep"});
}

TEST_F(DiscMenuTest, ViewingTheGuideStartsTheReaderOrOffersItsSetup)
{
    {
        installReader("/opt/reader/acroread");
        TfrmDocs frmDocs(services);
        frmDocs.show();
        emit frmDocs.button("imgView")->clicked();
        // The working folder is the reader's own. The guide's path has no quotes here, because
        // arguments are handed over as a list and are not split from a text.
        EXPECT_EQ(starts, (std::vector<Start>{
                              {"/opt/reader/acroread", {services.discPath("Docs/OnlineGuide.PDF")}, "/opt/reader"}}));
        EXPECT_FALSE(frmDocs.isVisible());
    }
    // Takes away the reader installed above, so the clicks below find none.
    registry->deleteTree("Software\\Microsoft");
    starts.clear();
    const std::string setup = stub(services.discRoot, "Adobe Acrobat/acroinst");
    const QString question = "Before you can view the Online Guide, you must install the Adobe Acrobat Reader.\n"
                             "Would you like to install the Acrobat Reader now?";
    TfrmDocs frmDocs(services);
    {
        ScriptedResponder boxes;
        boxes.answer(ModalResult::No);
        emit frmDocs.button("imgView")->clicked();
        EXPECT_EQ(boxes.texts(), std::vector<QString>{question});
        EXPECT_EQ(boxes.records().at(0).buttons, (ui::Buttons{ModalResult::Yes, ModalResult::No}));
        EXPECT_TRUE(starts.empty());
    }
    {
        ScriptedResponder boxes;
        boxes.answer(ModalResult::Yes);
        emit frmDocs.button("imgView")->clicked();
        EXPECT_EQ(boxes.texts(), std::vector<QString>{question});
        // Yes starts the reader's setup in its own folder and does not go on to open the guide;
        // the list would otherwise hold a second start.
        EXPECT_EQ(starts, (std::vector<Start>{{setup, {}, std::filesystem::path(setup).parent_path().string()}}));
    }
    // The desktop's reader counts as well: the guide then opens through it.
    desktopReader = "/usr/bin/xdg-open";
    starts.clear();
    emit frmDocs.button("imgView")->clicked();
    EXPECT_EQ(starts,
              (std::vector<Start>{{"/usr/bin/xdg-open", {services.discPath("Docs/OnlineGuide.PDF")}, "/usr/bin"}}));
}

TEST_F(DiscMenuTest, InstallingTheReaderAsksWhenOneIsThereAndSaysWhenItsSetupIsMissing)
{
    const QString reinstall = "Adobe Acrobat Reader is already installed.  Would you like to re-install it?";
    const QString missing = "The setup file for Adobe Acrobat could not be found.";
    struct Case
    {
        bool reader;
        bool setupOnDisc;
        // Empty where no question is expected, because then there is no Yes or No to give.
        std::optional<ModalResult> answer;
        std::vector<QString> boxes;
        bool started;
    };
    // Read the third row so: a reader is installed, its setup is not on the disc and the user says
    // Yes, so the question is followed by the message about the missing file and nothing starts.
    // Without a reader the question is left out.
    const Case cases[] = {
        {true, true, ModalResult::No, {reinstall}, false},
        {true, true, ModalResult::Yes, {reinstall}, true},
        {true, false, ModalResult::Yes, {reinstall, missing}, false},
        {false, true, std::nullopt, {}, true},
        {false, false, std::nullopt, {missing}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reader << c.setupOnDisc << c.boxes.size());
        // The registry, the disc folder and the recorded starts are shared by all cases, so each
        // is cleared before the case sets up its own state.
        registry->deleteTree("Software\\Microsoft");
        std::filesystem::remove_all(services.discPath("Adobe Acrobat"));
        starts.clear();
        if (c.reader)
            installReader("/opt/reader/acroread");
        if (c.setupOnDisc)
            stub(services.discRoot, "Adobe Acrobat/acroinst");
        TfrmDocs frmDocs(services);
        ScriptedResponder boxes;
        if (c.answer)
            boxes.answer(*c.answer);
        // Queues an Ok exactly where the message about the missing setup is due: after the
        // question when two boxes are expected, or alone when no question is asked. It comes after
        // the answer above, as the boxes do.
        if (c.boxes.size() > 1 || (!c.answer && !c.boxes.empty()))
            boxes.answer(ModalResult::Ok);
        emit frmDocs.button("imgAdobe")->clicked();
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_EQ(starts.size(), c.started ? 1u : 0u);
    }
}

TEST(DiscStartTest, WithAnArgumentWhileTheShellRunsTheMenuDoesNotShow)
{
    struct Case
    {
        int arguments;
        bool shell;
        bool shows;
    };
    for (const Case& c : {Case{0, false, true}, Case{0, true, true}, Case{1, false, true}, Case{1, true, false},
                          Case{2, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.arguments << c.shell);
        bool probed = false;
        // The comma operator first notes that the probe was called and then yields c.shell as its
        // answer.
        EXPECT_EQ(menuShouldShow(c.arguments, [&] { return probed = true, c.shell; }), c.shows);
        EXPECT_EQ(probed, c.arguments > 0); // without an argument the shell is not even asked
    }
}

TEST(DiscStartTest, TheProgramEndsAtOnceWhileTheShellListensForItsInstallation)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EXPECT_FALSE(shellRunning(home.path().toStdString()));
    QLocalServer shell;
    // Listening under the name derived from home makes this process look like the running shell of
    // that installation. Before this nothing answers there, so the probe above is false.
    ASSERT_TRUE(shell.listen(hgshared::frameInstanceName(home.path())));
    EXPECT_TRUE(shellRunning(home.path().toStdString()));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program must find the same home to arrive at the same instance name; with another one it
    // would miss this server and open its menu.
    environment.insert("HELMGATE_HOME", home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    // HELMGATE_BIN must name the folder that holds the built program. The one argument matters,
    // since without any the shell is not asked and the menu shows.
    program.start(qEnvironmentVariable("HELMGATE_BIN") + "/docsetup", {"/autorun"});
    ASSERT_TRUE(program.waitForStarted());
    // The stand-in shell accepts the probe; nothing is ever sent to it.
    QByteArray sent;
    const bool ended = waitUntil([&] {
        // Connections have to be taken while waiting, and each gets up to 50 ms to send something.
        // nextPendingConnection returns null when none is left, which ends the inner loop; the
        // sockets belong to the server and are deleted with it.
        while (QLocalSocket* socket = shell.nextPendingConnection()) {
            socket->waitForReadyRead(50);
            sent += socket->readAll();
        }
        return program.state() == QProcess::NotRunning;
    });
    // A program that is still running is ended here, before the fatal check leaves the test.
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
} // namespace docsetup
