// The script player on a fake shell: its own session and sign-on, the script's lines and directives, the error
// stop, logging, output in pieces, session events, printing, and the main form's script and help commands.
#include "PluginFixture.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/QNHelp.h"
#include "admin/frame/ScrMaker.h"
#include "admin/frame/ScrPlayer.h"

#include "ui/FileChooser.h"
#include "ui/Report.h"
#include "ui/Timer.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Fixture in which one fake shell carries two sessions, the main form's and the player's. SetUp
// opens the main form, play starts a script and completes its sign-on, and a test then alternates
// sentCommands and reply: the first reads what went out and keeps its tag, the second answers
// under that tag. A reply with no sentCommands call before it would go out under an older tag.
class ScriptPlayer : public PluginTest
{
protected:
    void SetUp() override
    {
        // The login form is passed over here: account and password are put straight into the main
        // form. The player takes its sign-off record from them, as the closing test checks byte by
        // byte.
        main = open(shell);
        main->Account = "ADMIN";
        main->Password.assign("SECRET");
        // Drops what opening the main form sent, so that play can expect exactly one message, the
        // player's sign-on.
        shell.takeSent();
    }
    // The chooser is set for the whole ui library. One left behind by a test would hold references
    // to that test's dead locals.
    void TearDown() override { ui::setFileChooser({}); }

    //! A player of the script, signed on: the first command has gone out.
    TfrmScrPlayer* play(const std::string& script)
    {
        // A fixed name, since window titles are checked against it. A second call in the same test
        // writes the new script over the old one.
        const std::filesystem::path file = m_folder / "night.scr";
        writeFile(file, script);
        TfrmScrPlayer* player = main->OpenScrPlayer(file.string());
        EXPECT_NE(player, nullptr);
        // EXPECT_NE records a failure but goes on, so the null player must be turned away here.
        // The callers stop on it with ASSERT_NE.
        if (!player)
            return nullptr;
        // Read afresh for each player, as the tests with a table of cases open several one after
        // the other.
        m_session = player->SessionID;
        // Status 3 makes the player send its sign-on. The echo must carry that message's form id
        // and result 0; on it the player sends the script's first command.
        shell.status(m_session, 3);
        const std::vector<SentMessage> signon = shell.takeSent();
        EXPECT_EQ(signon.size(), 1u);
        if (!signon.empty())
            shell.receive(m_session, signonEcho(signon[0].formId(), 0));
        return player;
    }

    //! The command lines sent on the player's session since the last call.
    std::vector<std::string> sentCommands()
    {
        // takeSent empties the shell's record, so a second call with no traffic in between gives
        // an empty list. The tests use this to show that nothing went out.
        std::vector<std::string> lines;
        for (const SentMessage& message : shell.takeSent()) {
            // Proves as well that the script does not run on the main form's session.
            EXPECT_EQ(message.netId, m_session);
            lines.push_back(message.text());
            // After several messages the last one's id stays; after none, the earlier id is kept.
            m_lastTag = message.formId();
        }
        return lines;
    }

    // Answers the command last seen by sentCommands. SEQ_ONLY marks a reply complete in one piece;
    // SEQ_FIRST, SEQ_NEXT and SEQ_LAST cut one reply into several.
    void reply(std::string_view text, uint8_t sequence = SEQ_ONLY)
    {
        shell.receive(m_session, commandReply(m_lastTag, text, sequence));
    }

    FakeShell shell;
    TfrmMain* main = nullptr;
    // Form id that reply sends back. It is 0 until sentCommands has seen a message.
    uint16_t m_lastTag = 0;
    // Session of the player opened last, set by play.
    int32_t m_session = 0;
};

TEST_F(ScriptPlayer, RunsTheScriptOnItsOwnSessionLineByLine)
{
    // One line of each kind: a comment after ";", a line indented by a space, commands and blank
    // lines. The comment and the indented line are passed over, so SHOW TIME is the first command
    // sent, and the blank line between the two commands does not end the run.
    TfrmScrPlayer* player = play("; nightly check\r\n SHOW INDENTED\r\nSHOW TIME\r\n\r\nSHOW VSET * /FULL\r\n\r\n");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->windowTitle(), "Script: night.scr");
    EXPECT_EQ(player->lblTitle->text(), "Script: night.scr");
    EXPECT_EQ(player->Hint.toStdString(), (m_folder / "night.scr").string());
    EXPECT_EQ(main->LastScrPlayer, player);
    EXPECT_EQ(player->parentWidget(), main->pnlClient);
    // The player does not share the main form's session; the disconnect checked in the closing
    // test names this same 8.
    EXPECT_EQ(player->SessionID, 8);

    EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW TIME"});
    // The message timer belongs to the main form and runs while the player's command waits for its
    // reply.
    EXPECT_TRUE(main->tmrMsg->running());
    reply("05-DEC-2026 14:30:00 ");
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW VSET * /FULL"});
    reply("VSET PRIMARY1 \\VSET ARCHIVE ");
    EXPECT_TRUE(sentCommands().empty()); // the empty last line ends the run
    EXPECT_EQ(player->request(), TfrmScrPlayer::Request::None);

    // The indexes follow from the order of writing: 0 blank, 1 date, 2 command, 3 blank, 4 output;
    // then 5 blank, 6 date, 7 command, 8 blank, 9 and 10 output; 11 is the closing date line.
    const QStringList lines = player->mmoMsg->toPlainText().split('\n');
    // A blank line, the date and time, the command, a blank line, then its output without a break of its own.
    ASSERT_GE(lines.size(), 11) << player->mmoMsg->toPlainText().toStdString();
    EXPECT_EQ(lines[0], " ");
    EXPECT_EQ(lines[2], "SHOW TIME");
    EXPECT_EQ(lines[3], " ");
    EXPECT_EQ(lines[4], "05-DEC-2026 14:30:00 ");
    EXPECT_EQ(lines[5], " ");
    EXPECT_EQ(lines[7], "SHOW VSET * /FULL");
    EXPECT_EQ(lines[9], "VSET PRIMARY1 ");
    EXPECT_EQ(lines[10], "VSET ARCHIVE ");
    // The closing date-and-time line has the form of the command's.
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[11].size(), lines[1].size());
    EXPECT_FALSE(lines[11].isEmpty());
    EXPECT_FALSE(player->mmoScript->isVisible());
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(ScriptPlayer, AnErrorWarningOrFatalMessageStopsAtIfErrorStop)
{
    struct Case
    {
        const char* output;
        bool stops;
    };
    const Case cases[] = {
        {"%QN-E-NOVSET, no such VSET \\", true},
        {"%QN-W-EMPTY, nothing to show", true},
        {"%QN-F-DOWN, the database is closed", true},
        {"%QN-I-DONE, 2 volumes \\", false},
        {"VOL001 ONLINE \\", false},
        {"APICMDEND", false},
    };
    for (const Case& c : cases) {
        // The player carries out the line in square brackets itself and does not send it. After a
        // harmless reply the next message is therefore SHOW TIME, and after an error there is
        // none.
        TfrmScrPlayer* player = play("SHOW VSET NOSUCH\r\n[If Error, Stop]\r\nSHOW TIME\r\n");
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW VSET NOSUCH"});
        reply(c.output);
        EXPECT_EQ(player->errorFlag(), c.stops) << c.output;
        if (c.stops) {
            EXPECT_TRUE(sentCommands().empty()) << c.output;
            EXPECT_EQ(player->statusText(), "Stopped due to Arkelon error msg");
            // The message id is shown as it came, backslashes and all.
            EXPECT_TRUE(player->mmoMsg->toPlainText().contains(QString::fromLatin1(c.output))) << c.output;
        } else {
            EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW TIME"}) << c.output;
            EXPECT_TRUE(player->statusText().isEmpty());
            // Answers the second command too, so that this run is over before its player is
            // closed.
            reply("05-DEC-2026 14:30:00 ");
        }
        EXPECT_FALSE(player->errorFlag() && !c.stops);
        player->close();
        // Carries out the deletion posted by close at once, since no event loop runs between the
        // rows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing sends a sign-off. Left in the record, it would break the count of one message in
        // the next call of play.
        shell.takeSent();
    }
}

TEST_F(ScriptPlayer, TheNextCommandWaitsForTheLastPieceOfTheOutput)
{
    TfrmScrPlayer* player = play("SHOW FILE * /FULL\r\n[If Error, Stop]\r\nSHOW TIME\r\n");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW FILE * /FULL"});
    // The first two pieces leave the request open. Neither the directive nor SHOW TIME is reached
    // until SEQ_LAST arrives, or the directive would judge a reply that is still incomplete.
    reply("FILE A ", SEQ_FIRST);
    reply("FILE B ", SEQ_NEXT);
    EXPECT_TRUE(sentCommands().empty());
    reply("%QN-E-CUT, the list was cut", SEQ_LAST);
    // The error came in the last piece, and "[If Error, Stop]" saw it.
    EXPECT_TRUE(sentCommands().empty());
    EXPECT_EQ(player->statusText(), "Stopped due to Arkelon error msg");
    // The pieces are joined as they came, with no line break put between them.
    EXPECT_TRUE(player->mmoMsg->toPlainText().contains("FILE A FILE B %QN-E-CUT"));
}

TEST_F(ScriptPlayer, ACommandWithoutOutputAddsOnlyTheDateLine)
{
    TfrmScrPlayer* player = play("SET VSET PRIMARY1 /MEMO=X\r\n");
    ASSERT_NE(player, nullptr);
    (void)sentCommands();
    // Keeps the text so far, so that the checks look at what the reply alone adds.
    const QString before = player->mmoMsg->toPlainText();
    // The reply of a command that prints nothing. The player takes it as the end of the command
    // and does not show the word.
    reply("APICMDEND");
    const QString added = player->mmoMsg->toPlainText().mid(before.size());
    EXPECT_FALSE(added.contains("APICMDEND"));
    // One date line, and the closing date line of the run.
    EXPECT_EQ(added.count('\n'), 2) << added.toStdString();
}

TEST_F(ScriptPlayer, LoggingWritesEachCommandAndOutputPieceWithPasswordsMasked)
{
    // The first SHOW TIME comes before logging starts and SHOW GROUP after it stops. Between them
    // lie two commands, one whole reply and one reply in two pieces, which makes the five lines
    // expected below.
    const std::filesystem::path log = m_folder / "scrlog.log";
    TfrmScrPlayer* player =
        play("SHOW TIME\r\n[Start Logging to " + log.string() + "]\r\nCREATE ACCOUNT NEWBIE /REPORT TOPSECRET\r\n" +
             "SHOW TIME\r\n[Stop Logging]\r\nSHOW GROUP\r\n");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW TIME"});
    reply("05-DEC-2026 14:30:00 ");
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"CREATE ACCOUNT NEWBIE /REPORT TOPSECRET"});
    // One reply has taken the player over the directive and on to the next command, so logging was
    // already on when CREATE ACCOUNT went out.
    EXPECT_EQ(player->logFileName(), log);
    EXPECT_EQ(player->statusText().toStdString(), "Logging to " + log.string() + "]");
    reply("%QN-I-CREATED, account NEWBIE created");
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW TIME"});
    // Each piece gets a log line of its own, although the window would join the two.
    reply("05-DEC-2026 ", SEQ_FIRST);
    reply("14:30:01 ", SEQ_LAST);
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW GROUP"});
    EXPECT_TRUE(player->statusText().isEmpty());
    reply("GROUP USERS ");

    const std::string written = readFile(log);
    // The last line ends with a break as well; skipping empty parts keeps that from counting as a
    // sixth line.
    const QStringList lines = QString::fromStdString(written).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << written;
    // Compared by their ends, as other text stands before each entry. The password is masked in
    // the log alone: the command sent above still carries it.
    EXPECT_TRUE(lines[0].endsWith(" CREATE ACCOUNT NEWBIE /REPORT ********")) << written;
    EXPECT_TRUE(lines[1].endsWith(" %QN-I-CREATED, account NEWBIE created"));
    EXPECT_TRUE(lines[2].endsWith(" SHOW TIME"));
    EXPECT_TRUE(lines[3].endsWith(" 05-DEC-2026 "));
    EXPECT_TRUE(lines[4].endsWith(" 14:30:01 "));
    EXPECT_EQ(written.find("TOPSECRET"), std::string::npos);
    EXPECT_EQ(written.find("GROUP USERS"), std::string::npos);
    // The window shows what the script says.
    EXPECT_TRUE(player->mmoMsg->toPlainText().contains("CREATE ACCOUNT NEWBIE /REPORT TOPSECRET"));
}

TEST_F(ScriptPlayer, SessionEventsStopTheRunAndTheWindowStays)
{
    struct Case
    {
        int16_t status;
        const char* panel;
        const char* text;
    };
    // Statuses -5 and 10 have a panel text and a message of their own. Status -7 leaves the panel
    // empty and puts its number into the message.
    const Case cases[] = {
        {-5, "Session failed.",
         "The server communications session failed before this task completed. The server application may be down, "
         "or the network may be having difficulties. Consult your in-house technical support staff."},
        {10, "Session ended.",
         "The server ended the network connection for this task. The server application may be down, or the network "
         "may be having difficulties. Re-try this task or consult your in-house technical support staff."},
        {-7, "", "Network Error: -7 occurred."},
    };
    for (const Case& c : cases) {
        TfrmScrPlayer* player = play("SHOW TIME\r\nSHOW GROUP\r\n");
        ASSERT_NE(player, nullptr);
        (void)sentCommands();
        // A QPointer becomes null when its object is deleted, which makes it the witness that the
        // window outlived the event.
        QPointer<TfrmScrPlayer> watched(player);
        shell.status(m_session, c.status);
        EXPECT_EQ(player->statusText(), c.panel);
        EXPECT_TRUE(player->mmoMsg->toPlainText().endsWith(QString::fromLatin1(c.text) + "\n"))
            << player->mmoMsg->toPlainText().toStdString();
        // The SHOW TIME still unanswered is given up, so the player waits for no reply on a
        // session that is gone.
        EXPECT_EQ(player->request(), TfrmScrPlayer::Request::None);
        // Had the event posted a deletion of the window, it would be carried out here, before the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched);
        player->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.takeSent();
    }
}

TEST_F(ScriptPlayer, AFailedSendStopsWithItsBoxAndClosingSignsOff)
{
    TfrmScrPlayer* player = play("SHOW TIME\r\nSHOW GROUP\r\n");
    ASSERT_NE(player, nullptr);
    (void)sentCommands();
    // The shell now returns -3 for a send. The reply below makes the player try SHOW GROUP, which
    // fails.
    shell.sendResult = -3;
    // Queued beforehand, because the box comes up inside the call of reply.
    m_boxes.answer(ModalResult::Ok);
    reply("05-DEC-2026 14:30:00 ");
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"SendRequest.NetSend failed, returned -3"});
    // A command that could not be sent is not shown in the window either.
    EXPECT_FALSE(player->mmoMsg->toPlainText().contains("SHOW GROUP"));

    // Sending works again, so that closing can send the sign-off.
    shell.sendResult = 0;
    player->close();
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 2u); // the failed command, then the sign-off
    EXPECT_EQ(sent[1].bytes, buildSignonRecord(sent[1].formId(), "ADMIN", "SECRET", SO_SIGNOFF, "ARK1"));
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{8});
}

TEST_F(ScriptPlayer, ChangedSessionDefaultsAreSetFirst)
{
    // With changed defaults the player puts a SET USER before the script's first line. A default
    // of "none" is left out: USERS, none and DATA give /GROUP=USERS /FSET=DATA with no /VSET.
    main->DefaultsChanged = true;
    main->DefGroup = "USERS";
    main->DefVSET = "none";
    main->DefFSET = "DATA";
    TfrmScrPlayer* player = play("SHOW TIME\r\n");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"SET USER /GROUP=USERS /FSET=DATA"});
    // The script's own first line waits for the reply to SET USER.
    reply("APICMDEND");
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"SHOW TIME"});
}

TEST_F(ScriptPlayer, PrintShowsTheOutputAsATaskReport)
{
    TfrmScrPlayer* player = play("SHOW TIME\r\n");
    ASSERT_NE(player, nullptr);
    (void)sentCommands();
    reply("05-DEC-2026 14:30:00 ");
    std::vector<ui::report::Document> shown;
    // The presenter is handed the finished document, which lets the test read the report's texts.
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    player->btnPrint->click();
    // Taken back at once, since it holds a reference to the local list.
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Arkelon ARK1 Task");
    QStringList texts;
    for (const ui::report::PlacedText& text : shown[0].pages.at(0).texts)
        texts << text.text;
    EXPECT_TRUE(texts.contains("Arkelon Task"));
    EXPECT_TRUE(texts.contains("SHOW TIME"));
}

TEST_F(ScriptPlayer, ThePlayerCommandAsksForTheFileAndConfirms)
{
    const std::filesystem::path file = m_folder / "weekly.scr";
    writeFile(file, "SHOW TIME\r\n");
    AdminPrefs.ScriptDir = m_folder.path().string();
    ui::FileRequest asked;
    // Stands in for the file dialog: it keeps the request for the checks and returns the script as
    // the chosen file.
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    // First round: the file is chosen but the start is declined, so no player may be opened.
    m_boxes.answer(ModalResult::Cancel);
    main->menuItem(MenuCommand::ScrPlayer)->trigger();
    EXPECT_EQ(asked.filter, "Script files (*.scr)|*.SCR");
    EXPECT_EQ(asked.folder.toStdString(), m_folder.path().string());
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].text.toStdString(), "Start playback of script file\r\n" + file.string() + "'?");
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ModalResult::Ok);
    EXPECT_EQ(main->LastScrPlayer, nullptr);

    // Second round with the same file: OK opens the player.
    m_boxes.answer(ModalResult::Ok);
    main->menuItem(MenuCommand::ScrPlayer)->trigger();
    ASSERT_NE(main->LastScrPlayer, nullptr);
    EXPECT_EQ(main->LastScrPlayer->windowTitle(), "Script: weekly.scr");
}

TEST_F(ScriptPlayer, TheHelpAndMakerCommandsOpenTheirDialogsModally)
{
    AdminPrefs.ScriptDir = m_folder.path().string();
    // Lies in the folder that ScriptDir names before either dialog opens; the test expects to end
    // without a message box.
    writeFile(m_folder / "QN.cmd", "QN  Commands for ScriptMaker\r\n");
    for (MenuCommand command : {MenuCommand::CmdLangHelp, MenuCommand::ScrMaker}) {
        bool seen = false;
        // trigger does not return while the dialog is open, so the work on the dialog is queued
        // first and runs inside the dialog's own loop.
        QTimer::singleShot(0, main, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* help = dynamic_cast<TfrmQNHelp*>(modal)) {
                seen = true;
                const std::vector<SentMessage> sent = shell.takeSent();
                // EXPECT and not ASSERT: leaving the lambda before the click would keep the dialog
                // open and the test waiting.
                EXPECT_EQ(sent.size(), 1u);
                EXPECT_TRUE(!sent.empty() && sent[0].text() == "HELP");
                help->btnCancel->click();
            } else if (auto* maker = dynamic_cast<TfrmScrMaker*>(modal)) {
                seen = true;
                EXPECT_EQ(maker->windowTitle(), "Script Maker");
                maker->btnOK->click();
            } else if (modal) {
                // An unexpected dialog is closed too, or trigger would not return. seen stays
                // false and the test fails.
                modal->close();
            }
        });
        main->menuItem(command)->trigger();
        EXPECT_TRUE(seen);
        shell.takeSent();
    }
    EXPECT_TRUE(m_boxes.records().empty());
}

} // namespace
