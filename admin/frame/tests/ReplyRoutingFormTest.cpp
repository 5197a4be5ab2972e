// The main form's senders and its routing of delivered messages, on a fake shell: tags, replies to the right
// dialog, reply time-outs, status records, task sessions, two instances in one shell, and exceptions.
#include "PluginFixture.h"

#include "admin/frame/Debug.h"
#include "admin/frame/StartupSequence.h"

#include "ui/Timer.h"

#include <QPlainTextEdit>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// A start-up chain that records what the main form hands it.
class RecordingChain : public StartupSequence
{
public:
    using StartupSequence::StartupSequence;
    // Does nothing, so that the chain adds no traffic of its own to what the shell records.
    void ConnectServer() override {}
    void sessionStatus(int16_t status) override { statuses.push_back(status); }
    // Copies the bytes, because the span is only a view of a message that belongs to the caller.
    void reply(std::span<const uint8_t> message) override { replies.emplace_back(message.begin(), message.end()); }

    std::vector<int16_t> statuses;
    std::vector<Bytes> replies;
};

// Opens a main form in a fake shell and puts a recording chain in place of its start-up sequence.
// Tests then feed messages in through the shell and look at which dialog, task form or chain
// received them.
class Routing : public PluginTest
{
protected:
    void SetUp() override
    {
        main = open(shell);
        auto chain = std::make_unique<RecordingChain>(*main);
        // The raw pointer is taken before the move, since the main form owns the chain from then
        // on. The local variable hides the member of the same name, hence this->.
        this->chain = chain.get();
        main->setStartupSequence(std::move(chain));
        mainSession = shell.intf->NetId;
        ASSERT_GT(mainSession, 0);
        // Throws away whatever opening the form has sent, so that a test counts only its own
        // records.
        shell.takeSent();
    }

    // A dialog that sends one command request, as the dialogs do.
    std::unique_ptr<RecordingDialog> dialogWithRequest(const std::string& command)
    {
        // The dialog takes its tag before the request goes out under the same number. That number
        // is what leads the reply back to this dialog.
        auto dialog = std::make_unique<RecordingDialog>(main);
        dialog->Tag = main->NextTag();
        main->SendCLRequest(true, CMD_TEXT, int32_t(dialog->Tag), command);
        return dialog;
    }

    // Turns the diagnostics window on, so that diagnostics lines can be read.
    QStringList diagnostics()
    {
        // The window is opened once and reused. Tests call this before the traffic they want to
        // read, and again afterwards to fetch the lines.
        if (!main->frmDebug) {
            AdminPrefs.Debug = true;
            main->OpenDebug();
        }
        return main->frmDebug->mmoDebug->toPlainText().split('\n');
    }

    FakeShell shell;
    TfrmMain* main = nullptr;
    RecordingChain* chain = nullptr;
    int32_t mainSession = 0;
};

TEST_F(Routing, TagsRunFromOneTo65535AndStartAgainAtOne)
{
    EXPECT_EQ(main->NextTag(), 1);
    // TagCounter holds the tag given last: from 65534 the next is 65535, and the one after that is
    // 1. Tags travel in 16 bits, and 0 is left out.
    main->TagCounter = 65534;
    EXPECT_EQ(main->NextTag(), 65535);
    EXPECT_EQ(main->NextTag(), 1);

    // After the wrap, replies keep reaching their dialogs.
    main->TagCounter = 65535;
    auto dialog = dialogWithRequest("SHOW TIME");
    EXPECT_EQ(dialog->Tag, 1);
    shell.receive(mainSession, commandReply(1, "02-JAN-2024 10:00:00"));
    ASSERT_EQ(dialog->replies.size(), 1u);
}

TEST_F(Routing, CommandRequestIsSentWithTheDialogsTagAndArmsTheTimer)
{
    auto dialog = dialogWithRequest("SHOW VSET * /XML");
    const auto sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].netId, mainSession);
    const Bytes expected = buildCommandRequest(uint16_t(dialog->Tag), CMD_TEXT, "SHOW VSET * /XML");
    EXPECT_EQ(sent[0].bytes, expected);
    // Twelve bytes in front of the text, the 16 characters of the command and the closing zero.
    EXPECT_EQ(sent[0].bytes.size(), 12u + 16u + 1u);
    EXPECT_TRUE(main->tmrMsg->running());
    // The timer's Tag tells what is being waited for: 200 after a command request, 201 after an
    // SQL statement.
    EXPECT_EQ(main->tmrMsg->Tag, 200);
    // The preference is in seconds and the timer counts milliseconds, so 60 becomes 60000.
    EXPECT_EQ(main->tmrMsg->interval(), AdminPrefs.TimeOutSecs * 1000);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::HourGlass);

    // Without WaitReply nothing is armed; a failed send says so and still arms when asked to.
    main->stopReplyTimer();
    main->SendCLRequest(false, CMD_TEXT, 5, "SHOW TIME");
    EXPECT_FALSE(main->tmrMsg->running());
    shell.sendResult = -3;
    // The answer has to be queued before the call that shows the box.
    m_boxes.answer(ModalResult::Ok);
    main->SendCLRequest(true, CMD_TEXT, 6, "SHOW TIME");
    EXPECT_EQ(m_boxes.texts().back(), "SendCLRequest failed, returning Error Code -3");
    EXPECT_TRUE(main->tmrMsg->running());
}

// The replies come back in the opposite order to the requests, and one of them in two pieces, so
// only the tag can bring them to the right dialog.
TEST_F(Routing, TwoOpenDialogsGetTheirOwnReplies)
{
    auto first = dialogWithRequest("SHOW VSET * /XML");
    auto second = dialogWithRequest("SHOW FSET * /XML");
    shell.receive(mainSession, commandReply(uint16_t(second->Tag), "second"));
    shell.receive(mainSession, commandReply(uint16_t(first->Tag), "first", SEQ_FIRST));
    shell.receive(mainSession, commandReply(uint16_t(first->Tag), "first again", SEQ_LAST));
    ASSERT_EQ(first->replies.size(), 2u);
    ASSERT_EQ(second->replies.size(), 1u);
    EXPECT_EQ(replyText(first->replies[1]), "first again");
    EXPECT_EQ(replyText(second->replies[0]), "second");
    // The chain listens under the main form's own tag, which neither reply carries.
    EXPECT_TRUE(chain->replies.empty());
}

TEST_F(Routing, ReplyWithTheMainFormsTagGoesToTheChainFirst)
{
    auto dialog = dialogWithRequest("SHOW TIME");
    main->Tag = dialog->Tag; // the chain and a dialog share a tag: the chain wins
    shell.receive(mainSession, commandReply(uint16_t(dialog->Tag), "chain"));
    EXPECT_EQ(chain->replies.size(), 1u);
    EXPECT_TRUE(dialog->replies.empty());
    // A reply taken by the chain ends the wait just as one taken by a dialog does.
    EXPECT_FALSE(main->tmrMsg->running());
}

TEST_F(Routing, TimeOutShowsItsBoxAndALateReplyReachesTheDialogOnlyWhileItWaits)
{
    auto dialog = dialogWithRequest("SHOW VSET * /XML");
    const intptr_t firstTag = dialog->Tag;
    m_boxes.answer(ModalResult::Ok);
    // Raises the timer's signal directly, so the test need not wait for the real interval.
    emit main->tmrMsg->fired();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("No response to the last Command Language request was received"));
    EXPECT_FALSE(main->tmrMsg->running());
    // In normal running a time-out only tells the user; the plugin stays open and the dialog keeps
    // its tag.
    EXPECT_EQ(shell.host.closeCount, 0);

    // Late, but the dialog still waits for it.
    shell.receive(mainSession, commandReply(uint16_t(firstTag), "late"));
    EXPECT_EQ(dialog->replies.size(), 1u);

    // After a new request of the dialog, a piece of the old reply finds nobody.
    dialog->Tag = main->NextTag();
    // The dialog now waits under a new tag, so a message with the old one no longer matches it.
    main->SendCLRequest(true, CMD_TEXT, int32_t(dialog->Tag), "SHOW TIME");
    shell.receive(mainSession, commandReply(uint16_t(firstTag), "later"));
    EXPECT_EQ(dialog->replies.size(), 1u);

    // After the dialog closed, its own reply finds nobody either.
    const intptr_t secondTag = dialog->Tag;
    dialog.reset();
    shell.receive(mainSession, commandReply(uint16_t(secondTag), "too late"));
    // Still the one box from the time-out: replies that find no dialog are dropped without
    // troubling the user.
    EXPECT_EQ(m_boxes.records().size(), 1u);
}

TEST_F(Routing, StartUpTimeOutEndsThePlugin)
{
    // With this flag set the same time-out is fatal, because the program cannot run without the
    // start-up data.
    main->StartUpPending = true;
    main->armReplyTimer(ReplyWatch::CommandLanguage);
    m_boxes.answer(ModalResult::Ok);
    emit main->tmrMsg->fired();
    EXPECT_TRUE(
        m_boxes.texts()[0].startsWith("Aborting: The HG Server did not provide critical start-up information."));
    EXPECT_TRUE(shell.intf->CloseNoAsk);
    // The close request is posted, not carried out inside the timer's handler, so the host counts
    // it only after the posted events have been delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shell.host.closeCount, 1);
}

TEST_F(Routing, OnlyStatementsWithoutRowsTimeOut)
{
    // The row limit holds for one request. It goes into the next SQL request and falls back to 0,
    // which is why the DELETE further down is expected with a limit of 0.
    main->SQLRowLimit = 1000;
    main->SendSQLRequest(SQL_QUERY, 42, 9, "SELECT * FROM T");
    auto sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, buildSQLRequest(9, SQL_QUERY, 42, 1000, "SELECT * FROM T"));
    EXPECT_EQ(sent[0].bytes.size(), 15u + 17u);
    EXPECT_EQ(main->SQLRowLimit, 0);
    EXPECT_FALSE(main->tmrMsg->running()); // a query never times out
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::SQLWait);

    main->SendSQLRequest(SQL_STATEMENT, 42, 10, "DELETE FROM T");
    EXPECT_EQ(shell.takeSent()[0].bytes, buildSQLRequest(10, SQL_STATEMENT, 42, 0, "DELETE FROM T"));
    EXPECT_TRUE(main->tmrMsg->running());
    EXPECT_EQ(main->tmrMsg->Tag, 201);
    m_boxes.answer(ModalResult::Ok);
    emit main->tmrMsg->fired();
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("No response to the last SQL execute statement was received"));
    // StartUpPending is not set here, so the time-out shows its box and leaves the plugin running.
    EXPECT_FALSE(shell.intf->CloseNoAsk);

    // TimeOutSecs 0: armed with interval 0, never running.
    AdminPrefs.TimeOutSecs = 0;
    main->SendSQLRequest(SQL_STATEMENT, 42, 11, "DELETE FROM T");
    EXPECT_EQ(main->tmrMsg->interval(), 0);
    EXPECT_FALSE(main->tmrMsg->running());
    // Put back so that the 0 stays confined to the case above.
    AdminPrefs.TimeOutSecs = 60;

    shell.sendResult = -2;
    m_boxes.answer(ModalResult::Ok);
    main->SendSQLRequest(SQL_QUERY, 42, 12, "SELECT 1");
    EXPECT_EQ(m_boxes.texts().back(), "E001  SendSQLRequest failed, returning Error Code -2");
}

TEST_F(Routing, StatusRequestIsThirteenBytesAndArmsNoTimer)
{
    main->RequestStatusUpdate(CMD_REFRESH_DEVICES);
    auto sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The request carries the main form's own tag, so an answer to it is routed to the chain and
    // not to a dialog.
    EXPECT_EQ(sent[0].bytes, buildStatusRequest(uint16_t(main->Tag), CMD_REFRESH_DEVICES));
    EXPECT_EQ(sent[0].bytes.size(), 13u);
    EXPECT_EQ(main->State, 16);
    EXPECT_FALSE(main->tmrMsg->running());
    main->RequestStatusUpdate(CMD_REFRESH_ALL);
    // The second request, for everything, leaves State at 16.
    EXPECT_EQ(main->State, 16);
}

TEST_F(Routing, QNDisconnectedOnAnySessionEndsTheWholePluginAfterItsBox)
{
    RecordingTaskForm task(main, 31);
    // Armed first, so that the check below proves the disconnect stops a wait that was really
    // running.
    main->armReplyTimer(ReplyWatch::CommandLanguage);
    m_boxes.answer(ModalResult::Ok);
    // The record comes in on a task session with form id 0, so neither the main session nor a
    // waiting dialog is needed for it to take effect.
    shell.receive(31, statusRecord(0, SC_QN_DISCONNECTED));
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0],
              "Arkelon system \"ARK1\" has unexpectly disconnected from the HG Server and may be down.This program "
              "will now end; restart it and you may be able to access ARK1 via a special terminal window. If not, "
              "see your system administrator for further information.");
    // The main form deals with this code before it looks for a task form, so the task never sees
    // the record.
    EXPECT_TRUE(task.messages.empty());
    EXPECT_FALSE(main->tmrMsg->running());
    EXPECT_TRUE(shell.intf->CloseNoAsk);
    // As with the start-up time-out, the close is posted and takes effect only when events are
    // delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shell.host.closeCount, 1);
}

TEST_F(Routing, OtherStatusRecordsShowTheirBoxOrGoOnLikeReplies)
{
    auto dialog = dialogWithRequest("SHOW VSET * /XML");
    // Two answers, one for each of the boxes that the next two records bring up.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    shell.receive(mainSession, statusRecord(uint16_t(dialog->Tag), SC_CMD_ABORTED, "Command aborted"));
    shell.receive(mainSession, statusRecord(uint16_t(dialog->Tag), SC_UNKNOWN_TYPE));
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[0], "Arkelon system \"ARK1\" aborted the current command due to an external Arkelon "
                                  "process. Retry the last procedure.");
    EXPECT_EQ(m_boxes.texts()[1], "Arkelon system \"ARK1\" received a bad command and cannot determine what to do. "
                                  "Retry the last procedure.");
    // Both records carry the dialog's tag, but these codes end at their box and are not passed on.
    EXPECT_TRUE(dialog->replies.empty());

    // 17002 answers the request whose FormId it carries.
    shell.receive(mainSession, statusRecord(uint16_t(dialog->Tag), SC_MSG_TOO_LONG, "Message too long"));
    ASSERT_EQ(dialog->replies.size(), 1u);
    // The dialog is handed the record as it came, with the status type still in byte 0, so a
    // handler can tell it from a command reply.
    EXPECT_EQ(dialog->replies[0][0], MT_STATUS);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    EXPECT_FALSE(shell.intf->CloseNoAsk);
}

TEST_F(Routing, TaskSessionsGetTheirOwnTrafficByTheirSessionId)
{
    RecordingTaskForm first(main, 31);
    RecordingTaskForm second(main, 32);
    first.Tag = 5; // tags do not route task-session traffic
    shell.receive(32, commandReply(5, "for second"));
    shell.status(31, 3);
    shell.status(mainSession, 10);
    // No form has session 33. Its message and its status must vanish instead of falling to the
    // main form or to another task.
    shell.receive(33, commandReply(5, "nobody's"));
    shell.status(33, 3);
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(replyText(second.messages[0]), "for second");
    EXPECT_TRUE(first.messages.empty());
    EXPECT_EQ(first.statuses, std::vector<int16_t>{3});
    EXPECT_TRUE(second.statuses.empty());
    // Status 10 came on the main session, so it belongs to the chain and to no task form.
    EXPECT_EQ(chain->statuses, std::vector<int16_t>{10});

    // A push on a task session goes nowhere and leaves the reply timer running; any other message stops it.
    main->armReplyTimer(ReplyWatch::CommandLanguage);
    shell.receive(31, pushRecord(1, "<?xml version=\"1.0\" ?><MONITOR/>"));
    EXPECT_TRUE(first.messages.empty());
    EXPECT_TRUE(main->tmrMsg->running());
    shell.receive(33, commandReply(5, "still nobody's"));
    // The timer stops for a message that nobody takes, too: it is the arrival that counts, not the
    // delivery.
    EXPECT_FALSE(main->tmrMsg->running());

    // The status as the shell gives it: the transport's code in the low 16 bits, read signed.
    shell.status(31, int32_t(0x0000FFFB));
    // 0xFFFB is 65531 unsigned; read as a signed 16-bit number it is 65531 - 65536 = -5. The upper
    // bits are zero, so reading all 32 bits would lose the sign.
    EXPECT_EQ(first.statuses.back(), -5);
}

TEST_F(Routing, TwoInstancesInOneShellNeverSeeEachOthersReplies)
{
    FakeShell otherShell;
    // Gives the second shell session numbers from another range than the first.
    otherShell.nextNetId = 50;
    TfrmMain* other = open(otherShell);
    RecordingDialog mine(main);
    RecordingDialog theirs(other);
    // Both instances count tags from 1.
    mine.Tag = main->NextTag();
    theirs.Tag = other->NextTag();
    ASSERT_EQ(mine.Tag, theirs.Tag);
    RecordingTaskForm myTask(main, 60);
    // Both task forms use session 60 on purpose, as the dialogs share a tag: only the instance
    // they belong to keeps their traffic apart.
    RecordingTaskForm theirTask(other, 60);

    otherShell.receive(uint32_t(otherShell.intf->NetId), commandReply(uint16_t(theirs.Tag), "theirs"));
    shell.receive(mainSession, commandReply(uint16_t(mine.Tag), "mine"));
    shell.receive(60, commandReply(1, "my task's"));
    ASSERT_EQ(mine.replies.size(), 1u);
    ASSERT_EQ(theirs.replies.size(), 1u);
    EXPECT_EQ(replyText(mine.replies[0]), "mine");
    EXPECT_EQ(replyText(theirs.replies[0]), "theirs");
    EXPECT_EQ(myTask.messages.size(), 1u);
    // The other instance's form has the matching session number but is not reached, since the
    // message came in through the first shell.
    EXPECT_TRUE(theirTask.messages.empty());
}

TEST_F(Routing, MalformedRecordsAreDroppedWithADiagnosticsLine)
{
    auto dialog = dialogWithRequest("SHOW TIME");
    const uint16_t tag = uint16_t(dialog->Tag);
    diagnostics();
    // A status record without its code, a command reply without its text field, a message without its header.
    Bytes shortStatus = statusRecord(tag, SC_QN_DISCONNECTED);
    // Six bytes hold the four-byte header and only two bytes of what should follow, so type and
    // tag can be read but the code cannot.
    shortStatus.resize(6);
    Bytes shortReply = commandReply(tag, "");
    shortReply.resize(10);
    shell.receive(mainSession, shortStatus);
    shell.receive(mainSession, shortReply);
    shell.receive(mainSession, Bytes{MT_COMMAND, 0});
    shell.receive(mainSession, Bytes{});
    EXPECT_TRUE(dialog->replies.empty());
    EXPECT_TRUE(m_boxes.records().empty());
    // The cut-off record was built as a disconnect. Had it been acted on, the plugin would be
    // closing now.
    EXPECT_FALSE(shell.intf->CloseNoAsk);
    const QStringList lines = diagnostics();
    EXPECT_TRUE(lines.contains("Malformed message of type 0 dropped: 6 bytes"));
    EXPECT_TRUE(lines.contains("Malformed message of type 2 dropped: 10 bytes"));
    EXPECT_TRUE(lines.contains("Malformed message of type 2 dropped: 2 bytes"));
    // An empty message has no type byte to report, hence the question mark.
    EXPECT_TRUE(lines.contains("Malformed message of type ? dropped: 0 bytes"));

    // A reply that claims more text than the reply buffer holds is ignored.
    Bytes overrun = commandReply(tag, "x");
    // Bytes 8 and 9 hold the text length, low byte first: 0xFF and 0x7F claim 32767 bytes in a
    // record that carries a single character.
    overrun[8] = 0xFF;
    overrun[9] = 0x7F;
    shell.receive(mainSession, overrun);
    EXPECT_TRUE(dialog->replies.empty());
    EXPECT_TRUE(diagnostics().contains("Message buffer overrun; ignored"));
}

TEST_F(Routing, RepliesAndRequestsAreWrittenToTheDiagnosticsWindow)
{
    // The window has to be open before the traffic starts, or there would be nothing to read back.
    diagnostics();
    auto dialog = dialogWithRequest("SHOW VSET * /XML");
    const std::string tag = std::to_string(dialog->Tag);
    shell.receive(mainSession, commandReply(uint16_t(dialog->Tag), "VSET list"));
    // No dialog has tag 77, yet the reply is written down. For SQL the line says only that a
    // response came, while a command reply is shown with its text.
    shell.receive(mainSession, sqlReply(77, 0));
    const QStringList lines = diagnostics();
    EXPECT_TRUE(lines.contains(QString::fromStdString(">> F" + tag + ": SHOW VSET * /XML")));
    EXPECT_TRUE(lines.contains(QString::fromStdString("F" + tag + ": VSET list")));
    EXPECT_TRUE(lines.contains("F77: Response received"));
}

TEST_F(Routing, AnExceptionFromADialogsReplyHandlerEndsThePlugin)
{
    const std::filesystem::path moduleFolder = m_folder / "modules";
    std::filesystem::create_directories(moduleFolder);
    // The exception log is written next to the module, so the path is pointed at the test's own
    // folder.
    shell.intf->ModulePath = (moduleFolder / "libarkadmin.so").string();
    auto dialog = dialogWithRequest("SHOW TIME");
    dialog->throwOnReply = true;
    m_boxes.answer(ModalResult::Ok);
    shell.receive(mainSession, commandReply(uint16_t(dialog->Tag), "boom"));
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Fatal Error: "));
    EXPECT_TRUE(m_boxes.texts()[0].contains("reply handler failed"));
    const std::string log = readFile(moduleFolder / "ARKAdminEx.log");
    // Two line ends: one line for the version and one for the exception.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_TRUE(log.starts_with("Arkelon/Admin Version: "));
    EXPECT_NE(log.find("reply handler failed"), std::string::npos);
    EXPECT_TRUE(shell.intf->CloseNoAsk);
    EXPECT_TRUE(shell.disconnects.empty()); // the main session ends with the instance, not before
}

// A task form's exception is treated more mildly than a dialog's: it leaves a diagnostics line,
// with no box and no end of the plugin.
TEST_F(Routing, AnExceptionFromATaskFormIsLoggedAndTheSearchGoesOn)
{
    diagnostics();
    RecordingTaskForm task(main, 31);
    task.throwOnMessage = true;
    shell.receive(31, commandReply(1, "output"));
    // The form notes the message before it throws, so the count proves that delivery got that far.
    EXPECT_EQ(task.messages.size(), 1u);
    EXPECT_TRUE(m_boxes.records().empty());
    EXPECT_FALSE(shell.intf->CloseNoAsk);
    EXPECT_TRUE(diagnostics().contains("ERROR: Exception in SpecialSessionRecv"));
}

TEST_F(Routing, SQLErrorsAreShownWithTheirCode)
{
    diagnostics();
    Bytes reply = sqlReply(3, 0);
    // An error code of 0 means success: the call returns false, and no answer is queued because no
    // box may appear.
    EXPECT_FALSE(main->CheckDBError(reply));
    reply = header(MT_QDREQUEST, 3);
    // In a failed reply the code follows the four header bytes, and the message text starts right
    // after it at byte 8.
    appendInt32(reply, -104);
    const std::string text = "[Vendor][Driver]syntax error";
    reply.insert(reply.end(), text.begin(), text.end());
    reply.push_back(0);
    m_boxes.answer(ModalResult::Ok);
    EXPECT_TRUE(main->CheckDBError(reply));
    // Two blanks are put between the bracketed driver names and the message. The box breaks the
    // line after the code, while the diagnostics line has two blanks there.
    EXPECT_EQ(m_boxes.texts()[0], "Database Error: -104\r\n[Vendor][Driver]  syntax error");
    EXPECT_TRUE(diagnostics().contains("DB Error: -104  [Vendor][Driver]  syntax error"));
}

} // namespace
