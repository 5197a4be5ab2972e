// The command-language console on a fake shell: its own session signs on and reads the session line, commands go
// out as the rules make them, replies are listed with one echo each, the exchange is logged (passwords masked),
// and the console closes after five silent seconds of a long command.
#include "PluginFixture.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/CmdCons.h"

#include "ui/ColorFontChooser.h"
#include "ui/FileChooser.h"
#include "ui/Report.h"
#include "ui/Timer.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// The session id the console is expected to get. Replies and status changes in these tests are
// addressed to it, and the first test checks it against SessionID.
constexpr uint32_t s_session = 8;

// Each test starts with an open main window that has an account and password, an emptied list of
// sent messages and a log folder inside the test's own folder. Tests then drive the console
// through the fake shell: take what was sent, and answer with the same form id.
class CommandConsole : public PluginTest
{
protected:
    void SetUp() override
    {
        main = open(shell);
        main->Account = "ADMIN";
        main->Password.assign("SECRET");
        // The log folder is a shared preference that outlives the test, so the old value is kept
        // here for TearDown to put back.
        m_logDir = AdminPrefs.LogDir;
        AdminPrefs.LogDir = (m_folder.path() / "logs").string() + "/";
        // Drops what opening the main window may have sent, so that the counts below cover the
        // console's own messages alone.
        shell.takeSent();
    }
    void TearDown() override
    {
        AdminPrefs.LogDir = m_logDir;
        // The choosers are installed globally and one captures a test's local variables by
        // reference. Left in place, it would refer to variables that are gone.
        ui::setColorChooser({});
        ui::setFileChooser({});
    }

    //! Opens a console and runs its sign-on and "SHOW USER".
    TfrmCmdCons* openSignedOn()
    {
        TfrmCmdCons* console = main->OpenCmdCons();
        EXPECT_NE(console, nullptr);
        // Status 3 makes the console send its sign-on record. "SHOW USER" follows only once the
        // echo with that record's form id has come back, which is why each stage expects exactly
        // one message.
        shell.status(s_session, 3);
        std::vector<SentMessage> sent = shell.takeSent();
        EXPECT_EQ(sent.size(), 1u);
        shell.receive(s_session, signonEcho(sent[0].formId(), 0));
        sent = shell.takeSent();
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].text(), "SHOW USER");
        shell.receive(s_session,
                      commandReply(sent[0].formId(), "AID=ADMIN UID=00001 GROUP=SYSTEM VSET=DEFAULT FSET=STD \\"));
        return console;
    }

    //! Types a line and sends it; what went out on the console's session.
    std::vector<SentMessage> send(TfrmCmdCons* console, const QString& line)
    {
        console->mmoCmd->setPlainText(line);
        // A click on a disabled button does nothing in Qt, so the button is enabled first,
        // whatever state the console left it in.
        console->btnExecute->setEnabled(true);
        console->btnExecute->click();
        return shell.takeSent();
    }

    FakeShell shell;
    TfrmMain* main = nullptr;
    std::string m_logDir;
};

TEST_F(CommandConsole, SignsOnOnItsOwnSessionAndShowsTheSessionLine)
{
    TfrmCmdCons* console = main->OpenCmdCons();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(main->LastCmdCons, console);
    EXPECT_EQ(console->windowTitle(), "Interactive Arkelon Command Language");
    EXPECT_EQ(console->parentWidget(), main->pnlClient);
    EXPECT_EQ(console->SessionID, int32_t(s_session));
    EXPECT_EQ(shell.selected, std::vector<QString>{"Interactive Arkelon Command Language"});
    EXPECT_EQ(console->textColor(), 0x00FFFFFFu);
    // Red is in the low byte, so 0x00FF0000 is blue: a new console shows white text on blue. The
    // colour test relies on this when it picks blue for the text.
    EXPECT_EQ(console->windowColor(), 0x00FF0000u);
    shell.status(s_session, 3);
    std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].netId, s_session);
    // The form id is chosen by the console, so the expected record is built from the one that was
    // sent. All other bytes must match.
    EXPECT_EQ(sent[0].bytes, buildSignonRecord(sent[0].formId(), "ADMIN", "SECRET", SO_SIGNON, "ARK1"));
    shell.receive(s_session, signonEcho(sent[0].formId(), 0));
    sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), "SHOW USER");
    shell.receive(s_session, commandReply(sent[0].formId(), "AID=ADMIN UID=00001 GROUP=SYSTEM VSET=DEFAULT FSET=STD"));
    EXPECT_EQ(console->pnlStatus->text(),
              " This session - Account: ADMIN  User: 00001   Defaults:  Group=SYSTEM  VSET=DEFAULT  FSET=STD");
    EXPECT_EQ(console->Kind, TfrmCmdCons::Pending::Idle);
}

TEST_F(CommandConsole, CommandsGoOutAsTheRulesMakeThem)
{
    TfrmCmdCons* console = openSignedOn();
    std::vector<SentMessage> sent = send(console, "export volume x");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].netId, s_session);
    EXPECT_EQ(sent[0].text(), "export volume x /NOCONFIRM");
    // The startsTimer flag of the prepared command shows up here as the running reply timer. The
    // first reply has to stop it, since the timer closes the console when it fires.
    EXPECT_TRUE(console->tmrQNReply->running());
    EXPECT_TRUE(main->tmrMsg->running());
    EXPECT_EQ(main->tmrMsg->Tag, 200);
    shell.receive(s_session, commandReply(sent[0].formId(), "%EXPORT-I-STARTED\\"));
    EXPECT_FALSE(console->tmrQNReply->running());

    sent = send(console, "MIGRATE FILE A /VSET=B");
    EXPECT_EQ(sent[0].text(), "MIGRATE FILE A /VSET=B");
    EXPECT_FALSE(console->tmrQNReply->running()); // a migration keeps its console
    // "MIG" inside the pool name is enough to keep /NOCONFIRM from being added, yet the command is
    // not a MIGRATE and so still starts the timer.
    sent = send(console, "MOVE VOLUME X /TO=MIGPOOL");
    EXPECT_EQ(sent[0].text(), "MOVE VOLUME X /TO=MIGPOOL");
    EXPECT_TRUE(console->tmrQNReply->running());
    // The move gets no reply in this test, so its timer is stopped by hand before the next
    // command.
    console->tmrQNReply->setEnabled(false);
    sent = send(console, "RUN NIGHTLY /X");
    EXPECT_EQ(sent[0].text(), "RUN HELMGATE NIGHTLY /X");
    // Only the four typed commands count. The "SHOW USER" the console sent by itself is not in the
    // history.
    EXPECT_EQ(console->History.count(), 4);
    EXPECT_TRUE(console->btnPrev->isEnabled());
    EXPECT_TRUE(console->btnNext->isEnabled());

    // Enter in the memo sends, and the key itself goes nowhere.
    console->mmoCmd->setPlainText("SHOW TIME");
    QTest::keyClick(console->mmoCmd, Qt::Key_Return);
    sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), "SHOW TIME");
    EXPECT_EQ(console->mmoCmd->toPlainText(), "SHOW TIME");
}

// A command enters the history only when its send succeeds. After the failed one the count is
// still 0, so "ONE" becomes entry 1 and "TWO" entry 2.
TEST_F(CommandConsole, AFailedSendLeavesTheHistoryAndPrevAndNextWalkIt)
{
    TfrmCmdCons* console = openSignedOn();
    shell.sendResult = -4;
    // The answer has to be queued before the send, because the box comes up while the click is
    // still being handled.
    m_boxes.answer(ModalResult::Ok);
    send(console, "SHOW TIME");
    EXPECT_EQ(m_boxes.texts().back(), "NetSend failed, returned -4");
    EXPECT_EQ(console->History.count(), 0);
    shell.sendResult = 0;
    send(console, "ONE");
    send(console, "TWO");
    console->btnPrevClick();
    EXPECT_EQ(console->mmoCmd->toPlainText(), "ONE");
    EXPECT_FALSE(console->btnPrev->isEnabled());
    console->btnPrevClick(); // at 1: nothing
    EXPECT_EQ(console->mmoCmd->toPlainText(), "ONE");
    // From position 1, Next goes to 2, which is "TWO", and then to 3, one past the last entry,
    // where the memo empties and Next is disabled.
    console->btnNextClick();
    EXPECT_EQ(console->mmoCmd->toPlainText(), "TWO");
    console->btnNextClick();
    EXPECT_EQ(console->mmoCmd->toPlainText(), "");
    EXPECT_FALSE(console->btnNext->isEnabled());
}

TEST_F(CommandConsole, AReplyInPiecesIsListedAndLoggedWithOneEcho)
{
    TfrmCmdCons* console = openSignedOn();
    console->btnLogging->click();
    const auto logA = m_folder.path() / "logs" / "IACL-A.log";
    EXPECT_EQ(console->lblLogging->text().toStdString(), "Logging to: " + logA.string());
    std::vector<SentMessage> sent = send(console, "SHOW VSET * /BRIEF");
    const uint16_t tag = sent[0].formId();
    console->mmoCmd->setPlainText("typed meanwhile"); // the echo names what was sent
    // The three pieces carry the same form id and are told apart by their sequence flags. The echo
    // line is put before the first piece only.
    shell.receive(s_session, commandReply(tag, "BACKUP1 \\BACKUP2 ", SEQ_FIRST));
    shell.receive(s_session, commandReply(tag, "DEFAULT ", SEQ_NEXT));
    shell.receive(s_session, commandReply(tag, "%SHOW-I-END\\", SEQ_LAST));
    // Of the two empty lines at the end, one comes from the backslash that closes the last piece
    // and the other is added once the reply is complete.
    EXPECT_EQ(console->resultLines(),
              (QStringList{"> SHOW VSET * /BRIEF", "BACKUP1 ", "BACKUP2 ", "DEFAULT ", "%SHOW-I-END", "", ""}));
    EXPECT_TRUE(console->btnSave->isEnabled());
    EXPECT_TRUE(console->btnPrint->isEnabled());
    const std::string log = readFile(logA);
    EXPECT_TRUE(log.starts_with("Began IACL logging session: ")) << log;
    // The log is laid out differently from the list: an empty line follows every piece, so there
    // is one between "BACKUP2 " and "DEFAULT " that the list does not have.
    EXPECT_NE(log.find("\r\n\r\n> SHOW VSET * /BRIEF\r\nBACKUP1 \r\nBACKUP2 \r\n\r\nDEFAULT \r\n\r\n%SHOW-I-END\r\n"
                       "\r\n\r\n"),
              std::string::npos)
        << log;

    // A password typed into a command is on the screen but not in the log.
    sent = send(console, "CREATE ACCOUNT NEWUSER /REPORT Hunter22 /GROUP=OPS");
    shell.receive(s_session, commandReply(sent[0].formId(), "%CREATE-I-DONE\\"));
    EXPECT_TRUE(console->resultLines().contains("> CREATE ACCOUNT NEWUSER /REPORT Hunter22 /GROUP=OPS"));
    // The log is read while logging is still on, so the console must have written the reply
    // through to the file by now. Masking applies to the log alone and replaces the value after
    // /REPORT with asterisks.
    EXPECT_EQ(readFile(logA).find("Hunter22"), std::string::npos);
    EXPECT_NE(readFile(logA).find("CREATE ACCOUNT NEWUSER /REPORT ********"), std::string::npos) << readFile(logA);

    // Logging on again: A becomes B, the new A begins anew.
    const std::string before = readFile(logA);
    // The first click only turns logging off and leaves A as it is. It is the second click,
    // starting a new log, that moves A to B.
    console->btnLogging->click();
    EXPECT_EQ(console->lblLogging->text(), "Logging: Off");
    console->btnLogging->click();
    EXPECT_EQ(readFile(m_folder.path() / "logs" / "IACL-B.log"), before);
    EXPECT_TRUE(readFile(logA).starts_with("Began IACL logging session: "));
    EXPECT_EQ(readFile(logA).find("SHOW VSET"), std::string::npos);
}

TEST_F(CommandConsole, AStatusRecordOnTheSessionIsListedNotReadAsOutput)
{
    TfrmCmdCons* console = openSignedOn();
    std::vector<SentMessage> sent = send(console, "EXPORT VOLUME " + QString(20000, 'X'));
    EXPECT_TRUE(console->tmrQNReply->running());
    // A status record answers the command in place of a reply, so it has to end the wait as a
    // reply would: the timer stops and the cursor returns to normal.
    shell.receive(s_session, statusRecord(sent[0].formId(), SC_MSG_TOO_LONG, "Message too long"));
    EXPECT_FALSE(console->tmrQNReply->running());
    EXPECT_EQ(console->resultLines().at(1), "Status 17002: Message too long");
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
}

TEST_F(CommandConsole, ALongCommandWithoutOutputClosesTheConsoleAfterItsBox)
{
    TfrmCmdCons* console = openSignedOn();
    // A QPointer becomes null when its object is destroyed, so it can be tested after the console
    // is gone, where a plain pointer would dangle.
    QPointer<TfrmCmdCons> watched(console);
    send(console, "EXPORT VOLUME TFA002:A");
    m_boxes.answer(ModalResult::Ok);
    // The timer's handler is called directly, so the test does not wait the five seconds.
    console->tmrQNReply->fired(); // the five seconds are up
    EXPECT_TRUE(m_boxes.texts().back().startsWith("A separate IACL session has been started"));
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u); // the sign-off
    EXPECT_EQ(sent[0].bytes, buildSignonRecord(sent[0].formId(), "ADMIN", "SECRET", SO_SIGNOFF, "ARK1"));
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{int32_t(s_session)});
    // The console is deleted through a deferred delete event. No event loop runs here, so the
    // event is delivered by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
    EXPECT_FALSE(main->LastCmdCons);
}

TEST_F(CommandConsole, ASessionThatFailsClosesTheConsoleWithItsBox)
{
    TfrmCmdCons* console = main->OpenCmdCons();
    QPointer<TfrmCmdCons> watched(console);
    // Both answers are queued up front because the single status call below brings up both boxes.
    // The sign-off also fails with -1, and the console must close all the same.
    m_boxes.answer(ModalResult::Ok); // the failure
    m_boxes.answer(ModalResult::Ok); // the sign-off that cannot go out
    shell.sendResult = -1;
    shell.status(s_session, -5);
    EXPECT_TRUE(m_boxes.texts().front().startsWith("The server communications session failed"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
}

TEST_F(CommandConsole, ColoursAreCheckedAndKeptSaveAndPrintTakeTheList)
{
    TfrmCmdCons* console = openSignedOn();
    ui::setColorChooser([](QWidget*, const ui::ColorRequest&) { return std::optional<QColor>(QColor(0, 0, 255)); });
    m_boxes.answer(ModalResult::Ok);
    // The chosen blue equals the window colour, so the box appears and the text stays white.
    console->btnTextClr->click(); // blue on blue
    EXPECT_EQ(m_boxes.texts().back(), "The font and background colors cannot be the same.");
    EXPECT_EQ(console->textColor(), 0x00FFFFFFu);
    ui::setColorChooser([](QWidget*, const ui::ColorRequest&) { return std::optional<QColor>(QColor(0, 0, 0)); });
    console->btnWndClr->click();
    EXPECT_EQ(console->windowColor(), 0u);

    m_boxes.answer(ModalResult::Ok);
    // The list is still empty, as the sign-on's "SHOW USER" reply is not listed. The button is
    // enabled by hand so that the click reaches the check for an empty list.
    console->btnPrint->setEnabled(true);
    console->btnPrint->click();
    EXPECT_EQ(m_boxes.texts().back(), "There is nothing to print.");

    std::vector<SentMessage> sent = send(console, "SHOW TIME");
    shell.receive(s_session, commandReply(sent[0].formId(), "10:00:00\\"));
    const auto target = m_folder.path() / "results.txt";
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        EXPECT_EQ(request.fileName, "*.txt");
        return std::optional<QStringList>(QStringList{QString::fromStdString(target.string())});
    });
    m_boxes.answer(ModalResult::Ok);
    console->btnSave->click();
    EXPECT_EQ(m_boxes.texts().back(), "Results list sucessfully written to file.");
    // Each list line is saved with its own CR LF, so the two empty lines that end a reply are
    // written as well.
    EXPECT_EQ(readFile(target), "> SHOW TIME\r\n10:00:00\r\n\r\n\r\n");

    std::vector<ui::report::Document> shown;
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    console->btnPrint->click();
    // The presenter refers to the local list, so it is removed before the ASSERT, which would
    // leave the test at once on failure.
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Arkelon ARK1 Command Interface Session");

    m_boxes.answer(ModalResult::Ok);
    console->btnClear->click();
    EXPECT_EQ(m_boxes.texts().back(), "Clear the list of Arkelon responses?");
    EXPECT_EQ(console->lstResult->count(), 0);
    EXPECT_FALSE(console->btnSave->isEnabled());

    console->close();
    // Closing the console stores the colours. The fallback of 1 differs from both expected values,
    // so a value that was never written fails the check instead of passing as black.
    EXPECT_EQ(m_registry.readDword(PrefsStore::kKey, "CmdConsWColor").valueOr(1), 0u);
    EXPECT_EQ(m_registry.readDword(PrefsStore::kKey, "CmdConsTColor").valueOr(1), 0x00FFFFFFu);
    TfrmCmdCons* next = main->OpenCmdCons();
    EXPECT_EQ(next->windowColor(), 0u);
}

} // namespace

namespace {

// A SET USER command may change the defaults shown in the session line, so SetUsFlag holds a "SHOW
// USER" back until the last piece has arrived. Sent earlier, it would overlap the output still
// coming in.
TEST_F(CommandConsole, ASetUserCommandRefreshesTheSessionLineAfterItsOutput)
{
    TfrmCmdCons* console = openSignedOn();
    std::vector<SentMessage> sent = send(console, "SET USER /VSET=BACKUP1");
    shell.receive(s_session, commandReply(sent[0].formId(), "%SET-I-DONE\\", SEQ_FIRST));
    EXPECT_TRUE(shell.takeSent().empty()); // not before the last piece
    shell.receive(s_session, commandReply(sent[0].formId(), "APICMDEND", SEQ_LAST));
    sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), "SHOW USER");
    shell.receive(s_session, commandReply(sent[0].formId(), "AID=ADMIN UID=00001 GROUP=SYSTEM VSET=BACKUP1 FSET=STD"));
    EXPECT_TRUE(console->pnlStatus->text().contains("VSET=BACKUP1"));
    EXPECT_FALSE(console->SetUsFlag);
    // The refresh leaves no trace in the list: neither its echo nor its reply appears. "APICMDEND"
    // adds no text either, only the closing empty line of the finished reply.
    EXPECT_EQ(console->resultLines(), (QStringList{"> SET USER /VSET=BACKUP1", "%SET-I-DONE", "", ""}));
}

} // namespace
