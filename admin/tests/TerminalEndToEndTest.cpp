// The serial-port terminal window end to end: the simulated storage manager with the sample site, hgserver2 with
// ARK1's console port on a simulated console (a pseudo-terminal), and a signed-on plug-in instance. The terminal
// list names the port; Open attaches, the console's output and a VT100 script show in the window, and what is
// typed reaches the console and comes back by its echo.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleView.h"
#include "admin/frame/Login.h"
#include "admin/frame/Main.h"
#include "admin/frame/TermWin.h"
#include "admin/frame/Terminals.h"

#include "sim/peers/ConsolePeer.h"
#include "ui/ColorFontChooser.h"
#include "ui/FileChooser.h"
#include "ui/testing/Screenshot.h"

#include "SignedOnFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::testing;
using namespace std::chrono_literals;

namespace {

std::string trimmedRow(const TConsole& console, int row)
{
    std::string text(console.rowText(row));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

//! Whether some row of the console reads the text.
bool shows(const TConsole& console, const std::string& text)
{
    for (int row = 0; row < console.Rows(); ++row)
        if (trimmedRow(console, row) == text)
            return true;
    return false;
}

class TerminalEndToEnd : public SignedOnTest
{
protected:
    void TearDown() override
    {
        ui::setColorChooser({});
        ui::setFileChooser({});
        SignedOnTest::TearDown();
    }

    //! Signs on as ADMIN, opens "Console port" from "&Terminals..." and waits until it is attached; the ports
    //! the list offered go to `listed`.
    TfrmTermWin* openConsolePort(QStringList& listed)
    {
        TfrmMain* main = openSignedOnAsAdmin();
        if (!main)
            return nullptr;
        // Output the console printed before anyone attached comes with the replay.
        EXPECT_TRUE(m_console->write("\r\nBOOT DONE\r\n"));
        QTest::qWait(300);

        whenShown<TfrmTerminals>(m_pollers.get(), [&](TfrmTerminals& terminals) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return terminals.lstPorts->count() > 0; }, 20000));
            for (int i = 0; i < terminals.lstPorts->count(); ++i)
                listed << terminals.lstPorts->item(i)->text();
            terminals.lstPorts->setCurrentRow(int(listed.indexOf("Console port  (0)")));
            terminals.btnOpen->click();
        });
        main->menuItem(MenuCommand::Terminals)->trigger();
        auto* window = dynamic_cast<TfrmTermWin*>(main->LastTermWin.data());
        if (!window) {
            ADD_FAILURE() << "no terminal window\n" << serverOutput();
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->statusText().startsWith(" Connected at "); }, 20000))
            << serverOutput();
        return window;
    }
};

TEST_F(TerminalEndToEnd, TheConsolePortShowsItsOutputAndTakesTheKeysTyped)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    QStringList listed;
    TfrmTermWin* window = openConsolePort(listed);
    EXPECT_EQ(listed, (QStringList{"Chat  (0)", "Console port  (0)"})) << serverOutput();
    ASSERT_NE(window, nullptr);
    TfrmMain* main = m_main;
    EXPECT_EQ(window->windowTitle(), "Console port Terminal");
    m_shell->host.show(); // the console gets its real size, as on a screen
    window->setGeometry(main->pnlClient->rect());
    ui::testing::runPendingEvents();
    TColorConsole& console = window->ccConsole->console();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(console, "BOOT DONE"); }, 20000)) << serverOutput();

    // A VT100 script: the screen cleared, a menu put in place, a line erased.
    ASSERT_TRUE(m_console->write("\x1B[2J\x1B[H\x1B[1;30HSYSTEM MENU\x1B[3;5H1) Status\x1B[4;5H2) Halt"
                                 "\x1B[6;1HJUNK\x1B[6;1H\x1B[2KSelect: "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trimmedRow(console, 5) == "Select:"; }, 20000)) << serverOutput();
    EXPECT_FALSE(shows(console, "BOOT DONE"));
    const int top = 0; // the clear put the view at the top; positions count from there
    EXPECT_EQ(trimmedRow(console, top), std::string(29, ' ') + "SYSTEM MENU");
    EXPECT_EQ(trimmedRow(console, top + 2), "    1) Status");
    EXPECT_EQ(trimmedRow(console, top + 3), "    2) Halt");

    // What is typed goes to the console; its echo shows it. An arrow goes as one three-byte sequence.
    m_console->setEcho(true);
    window->ccConsole->setFocus();
    QTest::keyClicks(window->ccConsole, "1");
    ASSERT_TRUE(m_console->waitForReceived(1, 20s)) << serverOutput();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trimmedRow(console, top + 5) == "Select: 1"; }, 20000)) << serverOutput();
    m_console->setEcho(false);
    QTest::keyClick(window->ccConsole, Qt::Key_Up);
    QTest::keyClick(window->ccConsole, Qt::Key_Delete);
    ASSERT_TRUE(m_console->waitForReceived(5, 20s)) << serverOutput();
    EXPECT_EQ(m_console->received(), "1\x1BOA\x7F");
    ui::testing::runPendingEvents();
    EXPECT_FALSE(ui::testing::saveScreenshot(*window, "terminal-vt100").isEmpty());

    // Closing detaches: the port's next output reaches no window, and the server says so.
    window->close();
    ui::testing::runPendingEvents();
    EXPECT_FALSE(main->LastTermWin);
    EXPECT_TRUE(m_boxes.records().empty()) << m_boxes.texts().front().toStdString();
}

TEST_F(TerminalEndToEnd, ThePortsOutputIsLoggedSavedAndShownInTheColoursChosen)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    QStringList listed;
    TfrmTermWin* window = openConsolePort(listed);
    ASSERT_NE(window, nullptr);
    TColorConsole& console = window->ccConsole->console();

    // Logging writes what the port sends; switched on again, A becomes B and the new A holds only what follows.
    window->btnLogging->click();
    ASSERT_TRUE(window->btnLogging->isChecked());
    const std::filesystem::path logA = window->LogFileA;
    const std::filesystem::path logB = window->LogFileB;
    EXPECT_EQ(logA.filename(), "Console_portA.log");
    EXPECT_EQ(logB.filename(), "Console_portB.log");
    ASSERT_TRUE(m_console->write("FIRST LOGGED LINE\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileText(logA).find("FIRST LOGGED LINE") != std::string::npos; }, 20000))
        << serverOutput();
    window->btnLogging->click();
    EXPECT_EQ(window->pnlLogging->text(), "Logging: Off");
    ASSERT_TRUE(m_console->write("NOT LOGGED\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(console, "NOT LOGGED"); }, 20000)) << serverOutput();
    window->btnLogging->click();
    ASSERT_TRUE(m_console->write("SECOND LOGGED LINE\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(console, "SECOND LOGGED LINE"); }, 20000)) << serverOutput();
    window->btnLogging->click(); // off: the log is complete
    EXPECT_NE(fileText(logB).find("FIRST LOGGED LINE"), std::string::npos);
    EXPECT_EQ(fileText(logA).find("FIRST LOGGED LINE"), std::string::npos);
    EXPECT_NE(fileText(logA).find("SECOND LOGGED LINE"), std::string::npos);
    for (const std::filesystem::path& log : {logA, logB})
        EXPECT_EQ(fileText(log).find("NOT LOGGED"), std::string::npos) << log;

    // Save writes the buffer to the file chosen; the user's clipboard stays as it was.
    QGuiApplication::clipboard()->setText("the user's own");
    const std::filesystem::path target = m_pluginHome.filePath("terminal.txt").toStdString();
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(target.string())});
    });
    m_boxes.answer(ui::ModalResult::Ok);
    window->btnSave->click();
    EXPECT_EQ(m_boxes.texts().back(), "Contents of terminal window buffer successfully saved to file.");
    const std::string saved = fileText(target);
    for (const char* line : {"BOOT DONE", "FIRST LOGGED LINE", "NOT LOGGED", "SECOND LOGGED LINE"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's own");

    // A text colour equal to the window's is refused; another recolours what is shown and is kept.
    const uint32_t windowColor = console.Color;
    ui::setColorChooser(
        [&](QWidget*, const ui::ColorRequest&) { return std::optional<QColor>(TConsoleView::qtColor(windowColor)); });
    m_boxes.answer(ui::ModalResult::Ok);
    window->btnFontColor->click();
    EXPECT_EQ(m_boxes.texts().back(), "The font and background colors may not be the same.");
    ui::setColorChooser([](QWidget*, const ui::ColorRequest&) { return std::optional<QColor>(QColor(0, 255, 0)); });
    window->btnFontColor->click();
    EXPECT_EQ(console.Font().Color, 0x0000FF00u);
    EXPECT_EQ(console.attributes().at(console.attribute(0, 0))->Font.Color, 0x0000FF00u);
    EXPECT_EQ(m_registry->readDword(PrefsStore::kKey, "CWWinTextColor").valueOr(1), 0x0000FF00u);
    ASSERT_EQ(m_boxes.records().size(), 2u);

    // Closing detaches; logging ends with the window.
    window->close();
    ui::testing::runPendingEvents();
    EXPECT_FALSE(m_main->LastTermWin);
}

//! With the storage manager down, the start-up offers the ports; the login form signs on once, the terminal list
//! opens the console port, and the server attaches it for the definition's account only.
class DownPathTerminal : public SignedOnTest
{
protected:
    //! Signs on with the password and opens the console port from the list the start-up shows.
    TfrmTermWin* openFromDownPath(const char* password)
    {
        m_boxes.answer(ui::ModalResult::Ok); // select a terminal window
        whenShown<TfrmLogin>(m_pollers.get(), [password](TfrmLogin& login) {
            QTest::keyClicks(login.edtName, "admin");
            QTest::keyClicks(login.edtPW, password);
            login.btnLogin->click();
        });
        whenShown<TfrmTerminals>(m_pollers.get(), [&](TfrmTerminals& terminals) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return terminals.lstPorts->count() > 1; }, 20000));
            for (int i = 0; i < terminals.lstPorts->count(); ++i)
                if (terminals.lstPorts->item(i)->text().startsWith("Console port"))
                    terminals.lstPorts->setCurrentRow(i);
            terminals.btnOpen->click();
        });
        TfrmMain* main = openInstance();
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_main && main->LastTermWin; }, 60000)) << serverOutput();
        return m_main ? dynamic_cast<TfrmTermWin*>(main->LastTermWin.data()) : nullptr;
    }
};

TEST_F(DownPathTerminal, TheDefinitionsAccountAttachesTheConsolePort)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Stopped));
    // Watched: a refused attach closes the window.
    const QPointer<TfrmTermWin> window = openFromDownPath("admin1");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window || window->statusText().startsWith(" Connected at "); }, 20000) &&
                window)
        << serverOutput();
    ASSERT_TRUE(m_console->write("PORT ALIVE\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window && shows(window->ccConsole->console(), "PORT ALIVE"); }, 20000))
        << serverOutput();
    EXPECT_EQ(m_boxes.records().size(), 1u);
}

TEST_F(DownPathTerminal, AWrongPasswordIsRefusedAtTheAttachAndTheWindowCloses)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Stopped));
    m_boxes.answer(ui::ModalResult::Ok); // the refusal, after the question
    QPointer<TfrmTermWin> window = openFromDownPath("wrong");
    ASSERT_TRUE(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 30000)) << serverOutput();
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_TRUE(m_boxes.texts()[1].startsWith("Aborting: Unable to connect to the port."));
}

} // namespace
