// The serial-port terminal window on a fake shell: opened from the terminal list, it attaches to its port, shows
// the port's output through the console's VT100 subset, sends what is typed in one keys record per key, logs,
// saves, copies and keeps its colours, and detaches when it closes.
#include "PluginFixture.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleView.h"
#include "admin/frame/TermWin.h"
#include "admin/frame/Terminals.h"

#include "shell/testing/WhenShown.h"
#include "ui/ColorFontChooser.h"
#include "ui/FileChooser.h"
#include "ui/testing/Screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Terminal windows have no session of their own: their traffic runs on the main session, and the
// form id in a record, taken from the window's Tag, decides which window gets it.
constexpr uint32_t s_mainSession = 7;
// Two different non-zero bytes show up a mistake in byte order: the number is stored as 5, 1, 0,
// 0, as in the short record of the refused attach.
constexpr int32_t s_port = 0x0105;

// The answer has the same layout as the request, with the result in the place of the action, so
// the request's builder serves for both.
Bytes attachEcho(uint16_t formId, uint8_t result)
{
    Bytes record = buildPortAttachRecord(formId, s_port, result);
    return record;
}

// Builds a header of four bytes, the port, the byte count at offset 8 and then the data. The tests
// damage the count through that offset. The default type is the one used for the replay, while
// live output passes MT_PORTDATA.
Bytes portOutput(uint16_t formId, std::string_view bytes, uint8_t type = MT_COMMAND)
{
    Bytes record = header(type, formId);
    appendInt32(record, s_port);
    appendInt32(record, int32_t(bytes.size()));
    record.insert(record.end(), bytes.begin(), bytes.end());
    return record;
}

std::string trimmedRow(const TConsole& console, int row)
{
    std::string text(console.rowText(row));
    // Rows come padded with blanks. For a blank row the search returns npos, and npos + 1 wraps to
    // 0, so the whole text is erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class TerminalWindow : public PluginTest
{
protected:
    void SetUp() override
    {
        main = open(shell);
        shell.takeSent();
        // The preferences are global, so the log folder is put aside here and put back in
        // TearDown(). Without that, later tests would log into this test's temporary folder.
        m_logDir = AdminPrefs.LogDir;
        AdminPrefs.LogDir = (m_folder.path() / "logs").string() + "/";
    }
    void TearDown() override
    {
        AdminPrefs.LogDir = m_logDir;
        // The choosers outlive a test, and the ones set here refer to its local variables.
        // Clearing them keeps a later click from calling into variables that no longer exist.
        ui::setFileChooser({});
        ui::setColorChooser({});
        ui::setFontChooser({});
    }

    //! Opens a window on the port and answers its attach.
    TfrmTermWin* openAttached(std::string_view name = "tty1 ")
    {
        TfrmTermWin* window = main->OpenTermWin(name, s_port);
        // An ASSERT would not compile here, as it returns without a value and this function
        // returns a pointer.
        EXPECT_NE(window, nullptr);
        shell.takeSent();
        shell.receive(s_mainSession, attachEcho(uint16_t(window->Tag), PA_ATTACHED));
        QCoreApplication::processEvents();
        return window;
    }

    TColorConsole& consoleOf(TfrmTermWin* window) { return window->ccConsole->console(); }

    FakeShell shell;
    TfrmMain* main = nullptr;
    std::string m_logDir;
};

TEST_F(TerminalWindow, OpensAttachedWithTheStoredLookAndShowsThePortsOutput)
{
    // The blank in front and the capitals are deliberate: the title is built from the trimmed name
    // with only its first letter in upper case, "Tty1".
    TfrmTermWin* window = main->OpenTermWin(" TTY1", s_port);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(main->LastTermWin, window);
    EXPECT_EQ(window->parentWidget(), main->pnlClient);
    EXPECT_EQ(window->windowTitle(), "Tty1 Terminal");
    EXPECT_EQ(window->pnlTitle->text(), "Tty1 Terminal:");
    ASSERT_EQ(shell.intf->WindowList.size(), 1u);
    EXPECT_EQ(shell.selected, std::vector<QString>{"Tty1 Terminal"});
    std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].netId, s_mainSession);
    EXPECT_EQ(sent[0].bytes, buildPortAttachRecord(uint16_t(window->Tag), s_port, PA_ATTACH));
    EXPECT_NE(window->Tag, 0);

    // The first run's look: "Courier New" 8 points, aqua on black; 250 rows.
    TColorConsole& console = consoleOf(window);
    EXPECT_EQ(console.Font().Name, "Courier New");
    EXPECT_EQ(console.Font().Size, 8);
    // Colours are stored with red in the lowest byte, then green, then blue. Aqua, with green and
    // blue full and no red, is therefore 0x00FFFF00.
    EXPECT_EQ(console.Font().Color, 0x00FFFF00u);
    EXPECT_EQ(console.Color, 0u);
    EXPECT_EQ(console.Rows(), 250);
    // Looks at row 249, the last of the buffer, to show that the stored look reaches rows that
    // have never been written.
    EXPECT_EQ(console.attributes().at(console.attribute(0, 249))->Font.Color, 0x00FFFF00u);

    shell.receive(s_mainSession, attachEcho(uint16_t(window->Tag), PA_ATTACHED));
    EXPECT_TRUE(window->statusText().startsWith(" Connected at "));
    // The replay, then live output as type 5 with a VT100 script; a count beyond the bytes delivered reads them.
    shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), "login: \r\n"));
    // The script first clears the screen, which removes "login:". Its positions count from 1, so
    // 3;5 puts "MENU" in row 2 behind four blanks, and 5;1 starts the 90 signs in row 4, where the
    // row ends at 80 and the next text goes to row 5.
    shell.receive(s_mainSession,
                  portOutput(uint16_t(window->Tag), "\x1B[2J\x1B[3;5HMENU\x1B[5;1H" + std::string(90, '=') + "\r\n",
                             MT_PORTDATA));
    Bytes cut = portOutput(uint16_t(window->Tag), "tail");
    // Offset 8 is the low byte of the count, so the record now claims 200 bytes but carries 4.
    // Those 4 are shown and nothing is read past the end.
    cut[8] = 200;
    shell.receive(s_mainSession, cut);
    Bytes negative = portOutput(uint16_t(window->Tag), "never");
    // Four bytes of 0xFF make the count -1. Such a record shows nothing, which is why row 5 still
    // reads just "tail".
    for (size_t i = 8; i < 12; ++i)
        negative[i] = 0xFF;
    shell.receive(s_mainSession, negative);
    EXPECT_EQ(trimmedRow(console, 0), "");
    EXPECT_EQ(trimmedRow(console, 2), "    MENU");
    EXPECT_EQ(trimmedRow(console, 4), std::string(80, '=')); // no automatic wrap
    EXPECT_EQ(trimmedRow(console, 5), "tail");
    EXPECT_TRUE(m_boxes.records().empty());

    m_boxes.answer(ModalResult::Ok);
    shell.receive(s_mainSession, statusRecord(uint16_t(window->Tag), 0) /* type 0 */);
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "An unrecognized response message type (0) was received from the HG server for "
                                  "this port.");
    QPointer<TfrmTermWin> watched(window);
    // Delivers a deletion if one was scheduled, so the check below proves that the unknown type
    // did not close the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched); // the window stays
}

TEST_F(TerminalWindow, TypedKeysGoToThePortOneRecordEach)
{
    TfrmTermWin* window = openAttached();
    window->show();
    window->ccConsole->setFocus();
    struct Case
    {
        const char* name;
        Qt::Key key;
        std::string bytes;
    };
    // The cursor key is sent in its ESC O form and Delete as 0x7F. A letter pressed without Shift
    // goes out in lower case.
    const Case cases[] = {
        {"letter", Qt::Key_A, "a"},         {"Enter", Qt::Key_Return, "\r"}, {"Up", Qt::Key_Up, "\x1BOA"},
        {"Delete", Qt::Key_Delete, "\x7F"}, {"Tab", Qt::Key_Tab, "\t"},
    };
    for (const Case& c : cases) {
        QTest::keyClick(window->ccConsole, c.key);
        // Taking the records after each key empties the list, so the count of one holds for that
        // key alone.
        const std::vector<SentMessage> sent = shell.takeSent();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].bytes, buildPortKeysRecord(uint16_t(window->Tag), s_port, c.bytes)) << c.name;
    }
    // Typing is not shown locally: the port's echo shows it.
    EXPECT_EQ(trimmedRow(consoleOf(window), 0), "");
    EXPECT_EQ(consoleOf(window).queuedKeys(), 0u);
}

TEST_F(TerminalWindow, ARefusedAttachClosesTheWindowAndStillDetaches)
{
    // The second echo stops right after the port number and carries no result. A missing result
    // has to count as a refusal, just like PA_REFUSED.
    for (const Bytes& echo : {attachEcho(0, PA_REFUSED), Bytes{MT_PORTATTACH, 0, 0, 0, 5, 1, 0, 0}}) {
        TfrmTermWin* window = main->OpenTermWin("tty9", s_port);
        ASSERT_NE(window, nullptr);
        QPointer<TfrmTermWin> watched(window);
        shell.takeSent();
        Bytes reply = echo;
        // The window's id is known only once it is open, so it is written into the prepared echo
        // here, low byte first. Without it the reply would not find the window.
        reply[2] = uint8_t(window->Tag & 0xFF);
        reply[3] = uint8_t(window->Tag >> 8);
        m_boxes.answer(ModalResult::Ok);
        shell.receive(s_mainSession, reply);
        EXPECT_EQ(m_boxes.texts().back(), "Aborting: Unable to connect to the port.\r\nCheck HG Server hardware "
                                          "connections and A-B switch, if any.");
        const std::vector<SentMessage> sent = shell.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        // The window is closed by now but not yet freed, as its deletion is still pending, so its
        // Tag can be read until the next line delivers the delete.
        EXPECT_EQ(sent[0].bytes, buildPortAttachRecord(uint16_t(window->Tag), s_port, PA_DETACH));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(watched);
        EXPECT_FALSE(main->LastTermWin);
    }
}

TEST_F(TerminalWindow, LoggingWritesThePortsOutputAndRotatesThePair)
{
    // The name becomes part of a file name, so the two dots, the slash and the blank each turn
    // into an underscore: "../odd name" gives "___odd_name". Kept as typed, it would lead out of
    // the log folder.
    TfrmTermWin* window = openAttached("../odd name");
    const auto logs = m_folder.path() / "logs";
    const auto fileA = logs / "___odd_nameA.log";
    const auto fileB = logs / "___odd_nameB.log";
    window->btnLogging->click();
    EXPECT_TRUE(window->btnLogging->isChecked());
    EXPECT_EQ(window->pnlLogging->text().toStdString(), "Logging to: " + fileA.string());
    EXPECT_EQ(window->btnLogging->toolTip(), "Stop Logging");
    shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), "first\r\n"));
    // The file is read while logging is still on, so the output must have reached the disk by the
    // time the record has been handled.
    EXPECT_EQ(readFile(fileA), "first\r\n");

    window->btnLogging->click(); // off
    EXPECT_EQ(window->pnlLogging->text(), "Logging: Off");
    shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), "unlogged\r\n"));
    window->btnLogging->click(); // on again: A becomes B, the new A starts empty
    EXPECT_EQ(readFile(fileB), "first\r\n");
    EXPECT_EQ(readFile(fileA), "");
    shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), "second"));
    EXPECT_EQ(readFile(fileA), "second");
    // Only the two files, inside the log folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(logs), std::filesystem::directory_iterator()), 2);

    // A log that can no longer be written ends logging with one box; the output is shown all the same.
    std::filesystem::remove(fileA);
    // A folder with the log's name cannot be opened for writing, so the next output meets a real
    // failure of the file system.
    std::filesystem::create_directory(fileA);
    m_boxes.answer(ModalResult::Ok);
    shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), "\r\nstill shown"));
    // The second output finds logging already switched off, which is why only one box is expected
    // for the two.
    shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), " and more"));
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0].toStdString(), "Logging stopped: unable to write to " + fileA.string() + ".");
    EXPECT_FALSE(window->btnLogging->isChecked());
    EXPECT_EQ(window->pnlLogging->text(), "Logging: Off");
    // Rows 0 to 2 hold "first", "unlogged" and "second". The line break in front of "still shown"
    // moves it to row 3, and the next output continues there.
    EXPECT_EQ(trimmedRow(consoleOf(window), 3), "still shown and more");
}

TEST_F(TerminalWindow, SaveWritesTheBufferAndLeavesTheClipboard)
{
    TfrmTermWin* window = openAttached();
    shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), "saved line\r\n"));
    QGuiApplication::clipboard()->setText("the user's own");
    const auto target = m_folder.path() / "out.txt";
    ui::FileRequest asked;
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{QString::fromStdString(target.string())});
    });
    m_boxes.answer(ModalResult::Ok);
    window->btnSave->click();
    EXPECT_EQ(asked.kind, ui::FileRequest::Kind::Save);
    EXPECT_EQ(asked.title, "Save");
    EXPECT_EQ(asked.defaultExtension, "txt");
    EXPECT_TRUE(asked.fileName.isEmpty());
    EXPECT_EQ(asked.folder.toStdString(), (m_folder.path() / "logs").string() + "/");
    EXPECT_EQ(m_boxes.texts().back(), "Contents of terminal window buffer successfully saved to file.");
    const std::string saved = readFile(target);
    // The whole buffer is saved, blank rows included: 250 rows of 80 columns, each followed by a
    // carriage return and a line feed, make 20500 bytes.
    EXPECT_EQ(saved.size(), 250u * 82u);
    EXPECT_EQ(saved.substr(0, 10), "saved line");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's own");

    // The folder "no" does not exist, so the file cannot be created and the failure text is shown
    // instead of the success text.
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(
            QStringList{QString::fromStdString((m_folder.path() / "no" / "x.txt").string())});
    });
    m_boxes.answer(ModalResult::Ok);
    window->btnSave->click();
    EXPECT_EQ(m_boxes.texts().back(), "Save failed: console buffer size may be too large.");
}

TEST_F(TerminalWindow, CopyPutsTheVisibleAreaOnTheClipboard)
{
    TfrmTermWin* window = openAttached();
    for (int line = 0; line < 300; ++line)
        shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), "line " + std::to_string(line) + "\r\n"));
    QCoreApplication::processEvents();
    m_boxes.answer(ModalResult::Ok);
    window->btnCopy->click();
    EXPECT_EQ(m_boxes.texts().back(), "Visible area of terminal window successfully copied to Clipboard");
    const QString copied = QGuiApplication::clipboard()->text();
    // 26 line ends against 250 rows in the buffer show that only the visible part was taken.
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 26);
    EXPECT_TRUE(copied.contains(QStringLiteral("line 299")));
}

TEST_F(TerminalWindow, ColoursAndFontAreCheckedAppliedAndKept)
{
    TfrmTermWin* window = openAttached();
    TColorConsole& console = consoleOf(window);
    // A text colour equal to the background is refused and nothing changes.
    ui::setColorChooser([](QWidget*, const ui::ColorRequest&) { return std::optional<QColor>(QColor(0, 0, 0)); });
    m_boxes.answer(ModalResult::Ok);
    window->btnFontColor->click();
    EXPECT_EQ(m_boxes.texts().back(), "The font and background colors may not be the same.");
    EXPECT_EQ(console.Font().Color, 0x00FFFF00u);

    // Red text: every cell recoloured and the look kept in the preferences.
    QColor asked;
    ui::setColorChooser([&](QWidget*, const ui::ColorRequest& request) {
        asked = request.initial;
        return std::optional<QColor>(QColor(255, 0, 0));
    });
    window->btnFontColor->click();
    EXPECT_EQ(asked, QColor(0, 255, 255));
    // The cell at column 10 of row 100 has never been written, so the new colour reaches blank
    // cells too and not just text. Red sits in the lowest byte, hence 0x000000FF.
    EXPECT_EQ(console.attributes().at(console.attribute(10, 100))->Font.Color, 0x000000FFu);
    EXPECT_EQ(m_registry.readDword(PrefsStore::kKey, "CWWinTextColor").valueOr(0), 0x000000FFu);

    // The window colour: refused when equal to the text colour, else the console's and the cells' background.
    m_boxes.answer(ModalResult::Ok);
    // The chooser from the step before is still in place and answers red, which is now the text
    // colour. The same rule is thus tested from the background's side.
    window->btnWinColor->click(); // red again
    EXPECT_EQ(m_boxes.texts().back(), "The font and background colors may not be the same.");
    ui::setColorChooser([&](QWidget*, const ui::ColorRequest&) { return std::optional<QColor>(QColor(0, 0, 128)); });
    window->btnWinColor->click();
    // Dark blue, 128 in the blue part, lands in the third byte and gives 0x00800000.
    EXPECT_EQ(console.Color, 0x00800000u);
    EXPECT_EQ(console.attributes().at(console.attribute(0, 0))->Font.BkColor, 0x00800000u);
    EXPECT_EQ(m_registry.readDword(PrefsStore::kKey, "CWWinBackColor").valueOr(0), 0x00800000u);

    // A font: fixed-pitch faces with effects offered; the stored size and style bits follow.
    ui::FontRequest fontAsked;
    ui::setFontChooser([&](QWidget*, const ui::FontRequest& request) {
        fontAsked = request;
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(12);
        font.setBold(true);
        font.setUnderline(true);
        return std::optional<QFont>(font);
    });
    window->btnFont->click();
    EXPECT_TRUE(fontAsked.fixedPitchOnly);
    EXPECT_TRUE(fontAsked.effects);
    EXPECT_EQ(console.Font().Size, 12);
    EXPECT_EQ(m_registry.readDword(PrefsStore::kKey, "CWFontSize").valueOr(0), 12u);
    EXPECT_EQ(m_registry.readDword(PrefsStore::kKey, "CWFontStyle").valueOr(0), uint32_t(fsBold | fsUnderline));
    EXPECT_EQ(m_registry.readDword(PrefsStore::kKey, "CWFontHeight").valueOr(0), 11u); // as read
    // Changing the font must not undo the colours: the cells keep the background chosen in the
    // step before.
    EXPECT_EQ(console.attributes().at(console.attribute(0, 0))->Font.BkColor, 0x00800000u);

    // A second window takes the stored look.
    TfrmTermWin* second = openAttached("tty2");
    EXPECT_EQ(consoleOf(second).Font().Color, 0x000000FFu);
    EXPECT_EQ(consoleOf(second).Color, 0x00800000u);
    EXPECT_EQ(consoleOf(second).Font().Size, 12);
}

TEST_F(TerminalWindow, ClearAsksFirstAndClosingDetaches)
{
    TfrmTermWin* window = openAttached();
    shell.receive(s_mainSession, portOutput(uint16_t(window->Tag), "kept"));
    // Any answer but Ok would be a reason to keep the text. Cancel is given first, while "kept" is
    // still there to be lost, and Ok after it.
    m_boxes.answer(ModalResult::Cancel);
    window->btnClear->click();
    EXPECT_EQ(m_boxes.texts().back(), "Clear contents of terminal window?");
    EXPECT_EQ(trimmedRow(consoleOf(window), 0), "kept");
    m_boxes.answer(ModalResult::Ok);
    window->btnClear->click();
    EXPECT_EQ(trimmedRow(consoleOf(window), 0), "");

    // Logging is switched on so that the window closes with a log in use.
    window->btnLogging->click();
    QPointer<TfrmTermWin> watched(window);
    // Copied before closing, so that the expected record does not depend on the window still being
    // there.
    const int32_t tag = int32_t(window->Tag);
    window->close();
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, buildPortAttachRecord(uint16_t(tag), s_port, PA_DETACH));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
    EXPECT_FALSE(main->LastTermWin);
}

TEST_F(TerminalWindow, TheTerminalListOpensTheChosenPort)
{
    hgtesting::FormWatch watch;
    // The steps are registered before the menu item is triggered, because the list is answered
    // while that call is running. When it returns, the terminal window is already open.
    watch.whenShown<TfrmTerminals>([&](TfrmTerminals& terminals) {
        const std::vector<SentMessage> request = shell.takeSent();
        // A failed ASSERT leaves only this lambda, not the test, so the checks after the trigger
        // still run.
        ASSERT_EQ(request.size(), 1u);
        shell.receive(s_mainSession, commListReply(uint16_t(terminals.Tag), {{"tty2", 1}, {"Chat", 3}}));
        // The reply names "tty2" first, but the list is sorted and puts "Chat" above it. Row 1 is
        // therefore "tty2", as the window title confirms below.
        terminals.lstPorts->setCurrentRow(1); // sorted: "Chat  (3)", "tty2  (1)"
        terminals.btnOpen->click();
        EXPECT_EQ(terminals.modalResult(), ModalResult::Ok);
    });
    main->menuItem(MenuCommand::Terminals)->trigger();
    ASSERT_TRUE(main->LastTermWin);
    EXPECT_EQ(main->LastTermWin->windowTitle(), "Tty2 Terminal");
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[0], MT_PORTATTACH);
}

} // namespace

namespace {

TEST_F(TerminalWindow, AFailedOpenerTakesItsWindowAwayAndKeepsTheLastOne)
{
    TfrmTermWin* first = openAttached("tty1");
    std::vector<QWidget*> closed;
    // Notes which window is unregistered and closes it, so the test can tell the failed window
    // from the first one.
    shell.intf->CloseWorkingWindow = [&](QWidget* window) {
        closed.push_back(window);
        window->close();
    };
    // Selecting comes after the window has been created and registered, so throwing here makes the
    // opener fail late, when there is something to undo.
    shell.intf->SelectWorkingWindow = [](const QString&) { throw std::runtime_error("no such window"); };
    m_boxes.answer(ModalResult::Ok);
    EXPECT_EQ(main->OpenTermWin("tty2", s_port), nullptr);
    EXPECT_EQ(m_boxes.texts().back(), "Attempt to create Terminal window failed.");
    ASSERT_EQ(closed.size(), 1u); // registered, so unregistered again
    EXPECT_NE(closed[0], first);
    // The failed attempt must not leave the pointer on a window that is about to be freed. It
    // still names the first one.
    EXPECT_EQ(main->LastTermWin, first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Counted after the pending deletes have run: only the first window is left in the panel.
    EXPECT_EQ(main->pnlClient->findChildren<TfrmTermWin*>().size(), 1);
}

} // namespace
