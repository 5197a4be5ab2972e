// The task window on a fake shell: it opens its own session, signs on with the main session's account, runs its
// command, shows the output, and signs off and disconnects when it closes.
#include "PluginFixture.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/QNTask.h"

#include "ui/FileChooser.h"
#include "ui/Report.h"
#include "ui/Timer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Opens the main form on the fake shell and gives it a known account, which the task window has to
// borrow for its own sign-on. The tests then play the server: they push status codes and replies
// for session 8, the task's, and read back what was sent, while the main form stays on session 7.
class TaskWindow : public PluginTest
{
protected:
    void SetUp() override
    {
        main = open(shell);
        main->Account = "ADMIN";
        main->Password.assign("SECRET");
        // Drops whatever opening the main form has sent, so that the counts in the tests cover the
        // task's records alone.
        shell.takeSent();
    }

    QString memo(const TfrmQNTask* task) const { return task->mmoMsg->toPlainText(); }

    FakeShell shell;
    TfrmMain* main = nullptr;
};

TEST_F(TaskWindow, RunsItsCommandOnItsOwnSessionAndShowsTheOutput)
{
    // At 98 characters the command is longer than both limits checked below. The window title
    // keeps the first 20, "SHOW VOLUME * /FULL " with its blank, and the label keeps the first 80.
    // The hint, the memo and the record sent hold the whole text.
    const std::string command = "SHOW VOLUME * /FULL /LOCATION=ALL /NOCONFIRM /REPORT AND A GOOD DEAL MORE TEXT TO "
                                "GO BEYOND EIGHTY";
    TfrmQNTask* task = main->OpenQNTask(command);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(main->LastTask, task);
    EXPECT_EQ(task->parentWidget(), main->pnlClient);
    EXPECT_EQ(task->windowTitle(), "Task: SHOW VOLUME * /FULL ...");
    EXPECT_EQ(task->lblTitle->text().toStdString(), "Task: " + command.substr(0, 80) + "...");
    EXPECT_EQ(task->Hint.toStdString(), command);
    ASSERT_EQ(shell.connects.size(), 2u); // the main session, then the task's
    EXPECT_EQ(shell.connects[1].first, main);
    EXPECT_EQ(shell.connects[1].second, "127.0.0.1,8020");
    EXPECT_EQ(task->SessionID, 8);
    ASSERT_EQ(shell.intf->WindowList.size(), 1u);
    EXPECT_EQ(shell.selected, std::vector<QString>{task->windowTitle()});

    // Connected: the sign-on goes out on the task's session, watched by the main form's timer.
    shell.status(8, 3);
    EXPECT_TRUE(task->statusText().startsWith(" Started: "));
    auto sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].netId, 8);
    // The form id is assigned while the window opens, so it is read back from the record itself.
    // The replies below must carry the same id to reach this window.
    EXPECT_EQ(sent[0].bytes, buildSignonRecord(sent[0].formId(), "ADMIN", "SECRET", SO_SIGNON, "ARK1"));
    // The window has no timer of its own for this. The main form's timer is running from the
    // sign-on until the echo arrives, and is found stopped right after it.
    EXPECT_TRUE(main->tmrMsg->running());
    EXPECT_EQ(main->tmrMsg->Tag, 200);

    // The echo (its result is not judged): the command follows at once, the defaults being unchanged.
    shell.receive(8, signonEcho(sent[0].formId(), 0));
    EXPECT_FALSE(main->tmrMsg->running());
    sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), command);
    EXPECT_EQ(memo(task).toStdString(), "Task: " + command + "\nProcessing...");

    // The reply comes in two pieces. The backslash within the first becomes a line break, and the
    // second piece starts on a new line, but the backslash that ends the last piece stays in the
    // text.
    shell.receive(8, commandReply(sent[0].formId(), "VOL001 ONLINE \\VOL002 OFFLINE ", SEQ_FIRST));
    shell.receive(8, commandReply(sent[0].formId(), "%QN-I-DONE, 2 volumes \\", SEQ_LAST));
    EXPECT_EQ(memo(task).toStdString(), "Task: " + command +
                                            "\nProcessing...\nVOL001 ONLINE \nVOL002 OFFLINE \n"
                                            "%QN-I-DONE, 2 volumes \\");
    // The last piece is what ends the task: the end time appears in the status line and the wait
    // cursor is gone.
    EXPECT_TRUE(task->statusText().contains("     Ended: "));
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    // The main session saw none of it.
    EXPECT_TRUE(m_boxes.records().empty());

    // Closing: sign-off on the task's session, then its disconnect; the main session stays.
    QPointer<TfrmQNTask> watched(task);
    task->close();
    sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].netId, 8);
    EXPECT_EQ(sent[0].bytes, buildSignonRecord(sent[0].formId(), "ADMIN", "SECRET", SO_SIGNOFF, "ARK1"));
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{8});
    // Closing only schedules the deletion. No event loop runs in the test, so the pending delete
    // has to be delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
    EXPECT_EQ(shell.intf->NetId, 7);
}

TEST_F(TaskWindow, ACommandThatPrintsNothingEndsWithCommandEnded)
{
    TfrmQNTask* task = main->OpenQNTask("SET VSET TEST /REPORT");
    shell.status(8, 3);
    shell.receive(8, signonEcho(shell.takeSent()[0].formId(), 0));
    const auto sent = shell.takeSent();
    // The end marker is not output and does not appear in the memo. As nothing was printed before
    // it, the window writes "Command ended." in its place.
    shell.receive(8, commandReply(sent[0].formId(), "APICMDEND"));
    EXPECT_EQ(memo(task), "Task: SET VSET TEST /REPORT\nProcessing...\nCommand ended.");
}

TEST_F(TaskWindow, SessionEventsAreShownInTheWindow)
{
    TfrmQNTask* task = main->OpenQNTask("SHOW TIME");
    // The codes -5 and 10 each set a status text of their own, while -7 is reported by its number
    // in the memo. They are pushed one after another into the same window, which has to stay
    // usable, and none of them may raise a box.
    shell.status(8, -5);
    EXPECT_EQ(task->statusText(), "Session failed.");
    EXPECT_TRUE(memo(task).startsWith("The server communications session failed before this task completed."));
    shell.status(8, 10);
    EXPECT_EQ(task->statusText(), "Session ended.");
    shell.status(8, -7);
    EXPECT_TRUE(memo(task).endsWith("Network Error: -7 occurred."));
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(TaskWindow, ClosingAWindowWhoseSessionNeverCameUpShowsTheFailedSignOff)
{
    TfrmQNTask* task = main->OpenQNTask("SHOW TIME");
    // No connected status was delivered, yet closing still tries to sign off. The failed send must
    // not keep the window open or skip the disconnect, or session 8 would be left behind.
    shell.sendResult = -1;
    // The answer is queued before the close because the box appears, and wants its answer, inside
    // that call.
    m_boxes.answer(ModalResult::Ok);
    task->close();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"FormCloseQuery.NetSend failed, returned -1"});
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{8});
}

TEST_F(TaskWindow, OutputGoesToTheLogFileWhileLoggingIsOn)
{
    TfrmQNTask* task = main->OpenQNTask("SHOW TIME");
    const std::filesystem::path file = m_folder / "task.log";
    // Replaces the window's own way of asking for a file, so the click starts logging without a
    // dialog.
    task->chooseLogFile = [&](const QString&) { return std::optional<QString>(QString::fromStdString(file)); };
    task->btnLog->click();
    EXPECT_EQ(task->logFileName(), file);
    shell.status(8, 3);
    shell.receive(8, signonEcho(shell.takeSent()[0].formId(), 0));
    const auto sent = shell.takeSent();
    shell.receive(8, commandReply(sent[0].formId(), "01-FEB-2024 10:00:00 "));
    task->btnLog->click(); // released: nothing more is written
    shell.receive(8, commandReply(sent[0].formId(), "APICMDEND"));
    const std::string log = readFile(file);
    // Two replies arrived but only the first came while logging was on, so the file holds a single
    // line. Just the end of that line is compared, which leaves open what precedes the output.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_TRUE(log.ends_with(" 01-FEB-2024 10:00:00 \n")) << log;

    // Print shows the memo report of the output.
    std::vector<ui::report::Document> shown;
    // Catches the finished document instead of showing it. The presenter is shared by the program
    // and this one refers to a local vector, so it is taken out again right after the click.
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    task->btnPrint->click();
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Arkelon ARK1 Task");
    QStringList texts;
    for (const ui::report::PlacedText& text : shown[0].pages.at(0).texts)
        texts << text.text;
    for (const char* expected : {"Arkelon Task", "Arkelon System \"ARK1\"", "Page 1"})
        EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join('|').toStdString();
    EXPECT_TRUE(texts.filter("01-FEB-2024 10:00:00").size() == 1) << texts.join('|').toStdString();

    m_boxes.answer(ModalResult::Ok);
    // A new window has shown no output yet, so printing is refused, whatever the first window has
    // collected.
    TfrmQNTask* empty = main->OpenQNTask("SHOW TIME");
    empty->btnPrint->click();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"There is nothing to print."});
}

TEST_F(TaskWindow, TheLogFileIsAskedForThroughTheProgramsFileChooser)
{
    TfrmQNTask* task = main->OpenQNTask("SHOW TIME");
    const std::filesystem::path file = m_folder / "chosen.log";
    ui::FileRequest asked;
    // The window's own hook is left alone here, so the request travels on to the chooser shared by
    // the program, where its kind, title and extension can be inspected.
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    task->btnLog->click();
    ui::setFileChooser({});
    EXPECT_EQ(asked.kind, ui::FileRequest::Kind::Save);
    EXPECT_EQ(asked.title, "Log To File");
    EXPECT_EQ(asked.defaultExtension, "log");
    EXPECT_EQ(task->logFileName(), file);
}

} // namespace
