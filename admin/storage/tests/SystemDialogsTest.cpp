// The checkpoint, new-log and reserve-system dialogs on the fake shell: the line each sends or hands over, the
// task window of the checkpoint, the answers that close a dialog or keep it open, the Schedule button only with
// the SCHEDULE privilege, and the reservation text refused when it would change the command.
#include "admin/frame/QNTask.h"
#include "admin/storage/ChkPnt.h"
#include "admin/storage/Migrate.h"
#include "admin/storage/NewLog.h"
#include "admin/storage/RsrvSys.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/SendMsg.h"
#include "admin/storage/ShutDown.h"

#include "shell/testing/WhenShown.h"
#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"

#include "../../browser/tests/BrowserFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Tests start with all privileges and release 5.6. A test that needs others changes main before it
// shows a dialog, since the dialogs take their buttons and options from these values. Several
// dialogs of one test can exist side by side, and their answers are kept apart by Tag.
class SystemDialogs : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        main->Privs = Priv::ALLPRIVILEGE;
        main->QNVer.Release = "5.6";
    }

    template <typename Dialog> Dialog& shown()
    {
        // The dialog is shown with show() and not run modally, so control comes straight back and
        // the test clicks and answers in plain sequence. It stays valid after it has closed, which
        // lets a test read modalResult() then.
        auto* dialog = new Dialog(main); // owned by the main form
        dialog->frmMain = main;
        dialog->show();
        return *dialog;
    }

    void replyTo(const TStorageDialog& dialog, std::string_view text)
    {
        // The reply is addressed by the dialog's Tag, cut to 16 bits, so it reaches the dialog
        // that asked even while earlier ones still exist.
        shell.receive(netId, commandReply(uint16_t(dialog.Tag), text));
    }

    //! The verb and parameters the schedule dialog comes up with when the button hands the line over.
    std::pair<QString, QString> handedOver(TStorageDialog& dialog)
    {
        std::pair<QString, QString> handed;
        // The handler is registered first because the click opens the schedule dialog. It copies
        // the two fields and cancels, so nothing gets scheduled. If no schedule dialog comes up,
        // the pair stays empty and the comparison in the test fails.
        watch.whenShown<TfrmSchedule>([&handed](TfrmSchedule& schedule) {
            handed = {schedule.cbxCmd->currentText(), schedule.edtParams->text()};
            schedule.btnCancel->click();
        });
        // The dialog must have a Schedule button: the reserve-system dialog has none, and its
        // pointer is null.
        static_cast<QPushButton*>(dialog.btnSchedule)->click();
        return handed;
    }

    hgtesting::FormWatch watch;
};

TEST_F(SystemDialogs, CheckpointRunsInATaskWindowOrIsHandedToTheSchedule)
{
    auto& dialog = shown<TfrmChkPnt>();
    EXPECT_EQ(dialog.windowTitle(), "Checkpoint");
    EXPECT_TRUE(dialog.btnSchedule->isVisible());
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "checkpoint").isEmpty());
    dialog.btnYes->click();
    ASSERT_NE(main->LastTask, nullptr);
    // The line is not sent over the dialog's own connection but given to a task window, whose Hint
    // holds it.
    EXPECT_EQ(main->LastTask->Hint, "CHECKPOINT /REPORT /NOCONFIRM");
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);

    // A new dialog is shown because the first one has already finished with Ok.
    auto& again = shown<TfrmChkPnt>();
    // On handing over, the line is split into the verb and the rest: "CHECKPOINT" and "/REPORT
    // /NOCONFIRM".
    EXPECT_EQ(handedOver(again), (std::pair<QString, QString>{"CHECKPOINT", "/REPORT /NOCONFIRM"}));
    EXPECT_EQ(again.modalResult(), ModalResult::Ok);

    // The privileges are changed before the next dialog is made; these two do not include
    // SCHEDULE.
    main->Privs = Priv::OPERATOR | Priv::SHOW;
    EXPECT_FALSE(shown<TfrmChkPnt>().btnSchedule->isVisible());
}

TEST_F(SystemDialogs, NewLogSendsTheChosenLogsAndClosesAfterTheAnswer)
{
    struct Case
    {
        bool admin;
        bool user;
        const char* line; // empty: nothing sent
    };
    // All four combinations of the two boxes are run, each on a new dialog, because both boxes
    // start checked there.
    for (const Case& c :
         {Case{true, true, "NEWLOG /ADMINISTRATION /USER /REPORT"}, Case{true, false, "NEWLOG /ADMINISTRATION /REPORT"},
          Case{false, true, "NEWLOG /USER /REPORT"}, Case{false, false, ""}}) {
        auto& dialog = shown<TfrmNewLog>();
        EXPECT_TRUE(dialog.chkAdmin->isChecked());
        EXPECT_TRUE(dialog.chkUser->isChecked());
        dialog.chkAdmin->setChecked(c.admin);
        dialog.chkUser->setChecked(c.user);
        dialog.btnYes->click();
        const std::vector<std::string> sent = commands();
        if (!*c.line) {
            EXPECT_TRUE(sent.empty());
            // The button is clicked directly and not through handedOver(), since no schedule
            // dialog is expected that a handler could read. The result None shows that the dialog
            // stays open.
            static_cast<QPushButton*>(dialog.btnSchedule)->click(); // nothing handed over either
            EXPECT_EQ(dialog.modalResult(), ModalResult::None);
            continue;
        }
        EXPECT_EQ(sent, std::vector<std::string>{c.line});
        // The success box opens while the reply is being handled, so its answer is queued before
        // the reply is given.
        m_boxes.answer(ModalResult::Ok);
        replyTo(dialog, "APICMDEND");
        EXPECT_EQ(m_boxes.texts().back(), "The new log(s) were opened successfully.");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    }

    // An advisory is shown and the dialog closes without the success text.
    auto& dialog = shown<TfrmNewLog>();
    dialog.btnYes->click();
    // Reads the NEWLOG line away, so that it cannot turn up in a later check.
    commands();
    // The count is taken before the reply. Exactly one more box afterwards means that the advisory
    // was not followed by the success text.
    const size_t before = m_boxes.texts().size();
    m_boxes.answer(ModalResult::Ok);
    replyTo(dialog, "%QN-E-NOPRIV, insufficient privilege");
    ASSERT_EQ(m_boxes.texts().size(), before + 1);
    EXPECT_TRUE(m_boxes.texts().back().contains("NOPRIV"));
    EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    // The cursor must be back to normal after a failed command too.
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(SystemDialogs, NewLogsScheduleHandsOverTheLogsWithoutReport)
{
    auto& dialog = shown<TfrmNewLog>();
    // /REPORT is part of the line that is sent at once, but not of the one that is handed to the
    // schedule.
    EXPECT_EQ(handedOver(dialog), (std::pair<QString, QString>{"NEWLOG", "/ADMINISTRATION /USER"}));
    auto& userOnly = shown<TfrmNewLog>();
    userOnly.chkAdmin->setChecked(false);
    EXPECT_EQ(handedOver(userOnly), (std::pair<QString, QString>{"NEWLOG", "/USER"}));
}

TEST_F(SystemDialogs, ReserveSystemRestrictsWithItsTextOrEndsTheRestriction)
{
    struct Case
    {
        bool cancel;
        const char* text;
        const char* line;
    };
    // A text goes into double quotes, which lets it contain a slash and an exclamation mark. An
    // empty text leaves the operand out altogether, and ending the restriction ignores whatever
    // text is in the field.
    for (const Case& c : {Case{false, "Back at 6 / maintenance!", "RESERVE SYSTEM \"Back at 6 / maintenance!\""},
                          Case{false, "", "RESERVE SYSTEM"}, Case{true, "ignored", "RESERVE SYSTEM /CANCEL"}}) {
        auto& dialog = shown<TfrmRsrvSys>();
        EXPECT_FALSE(dialog.btnSchedule);
        dialog.edtLoginMsg->setText(c.text);
        dialog.radCancel->setChecked(c.cancel);
        EXPECT_EQ(dialog.edtLoginMsg->isEnabled(), !c.cancel);
        dialog.btnYes->click();
        EXPECT_EQ(commands(), std::vector<std::string>{c.line});
        m_boxes.answer(ModalResult::Ok);
        replyTo(dialog, "APICMDEND");
        EXPECT_EQ(m_boxes.texts().back(), "The system reservation status was set successfully.");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    }
}

TEST_F(SystemDialogs, ReserveSystemRefusesATextThatWouldChangeTheCommandAndStaysAfterAnAdvisory)
{
    auto& dialog = shown<TfrmRsrvSys>();
    // A double quote would end the quoted text early and let the rest be read as part of the
    // command. The tilde is refused in the same way. After each refusal the focus is back in the
    // field, so the text can be corrected.
    for (const char* text : {"say \"no\"", "off~SHUTDOWN /NOW"}) {
        dialog.edtLoginMsg->setText(text);
        m_boxes.answer(ModalResult::Ok);
        dialog.btnYes->click();
        EXPECT_TRUE(commands().empty()) << text;
        EXPECT_TRUE(m_boxes.texts().back().startsWith("The Text displayed while restricted may not contain"))
            << m_boxes.texts().back().toStdString();
        EXPECT_EQ(dialog.focusWidget(), dialog.edtLoginMsg);
    }
    // The same dialog is used on, which shows that the refusals left it in working order.
    dialog.edtLoginMsg->setText("maintenance");
    dialog.btnYes->click();
    commands();
    m_boxes.answer(ModalResult::Ok);
    replyTo(dialog, "%QN-W-RESERVED, the system is reserved by account OPER");
    EXPECT_TRUE(m_boxes.texts().back().contains("RESERVED"));
    // Unlike the new-log dialog, which ends with Cancel after an advisory, this one stays open
    // with its button enabled for another try.
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    EXPECT_TRUE(dialog.btnYes->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "reserve-system").isEmpty());
}

TEST_F(SystemDialogs, ShutdownSendsItsChoiceAndReadsEachAnswer)
{
    // One row is a whole run: the choice made, the line that must go out, the answer given to it,
    // and then the box, the modal result and the Hint the dialog must end with.
    struct Case
    {
        const char* choice; // radNow, radAfter, radCancel
        bool timeout;
        const char* broadcast;
        const char* line;
        const char* answer;
        const char* box; // empty: none
        ModalResult result;
        const char* hint;
    };
    // In the second case the broadcast loses its double quotes and its line break becomes a blank,
    // so it fits between one pair of quotes. The delay of 10 is set below; the timeout of 30 is
    // what the field starts with. The last three cases send the same line, so the answer alone
    // decides between the cancelled text, the text that no shutdown is in progress, and no box at
    // all.
    const Case cases[] = {
        {"radNow", false, "", "SHUTDOWN /NOW /NOCONFIRM", "APICMDEND", "The Arkelon system shutdown process has begun.",
         ModalResult::Ok, "Shutdown"},
        {"radAfter", true, "Going \"down\"\nsoon", "SHUTDOWN \"Going down soon\" /DELAY=10 /TIMEOUT=30 /NOCONFIRM",
         "Arkelon QN: SHUTDOWN COMMENCES IN 10 MINUTES", "The Arkelon system shutdown commences in 10 minutes",
         ModalResult::Ok, ""},
        {"radAfter", false, "", "SHUTDOWN /DELAY=10 /NOCONFIRM", "APICMDEND",
         "The Arkelon system shutdown process has begun.", ModalResult::Ok, ""},
        {"radCancel", false, "", "SHUTDOWN /CANCEL /NOCONFIRM", "SHUTDOWN CANCELLED",
         "The Arkelon system shutdown has been cancelled.", ModalResult::None, ""},
        {"radCancel", false, "", "SHUTDOWN /CANCEL /NOCONFIRM", "%QN-I-XSSNSHUT, no shutdown pending",
         "A Arkelon system shutdown is not in progress.", ModalResult::None, ""},
        {"radCancel", false, "", "SHUTDOWN /CANCEL /NOCONFIRM", "APICMDEND", "", ModalResult::Ok, ""},
    };
    for (const Case& c : cases) {
        auto& dialog = shown<TfrmShutDown>();
        // The radio button is looked up by its object name, so the choice strings must match those
        // names exactly; a wrong one would give a null pointer.
        dialog.findChild<QRadioButton*>(c.choice)->setChecked(true);
        EXPECT_EQ(dialog.edtDelay->isEnabled(), std::string_view(c.choice) == "radAfter") << c.line;
        dialog.edtDelay->setValue(10);
        dialog.chkTimeout->setChecked(c.timeout);
        EXPECT_EQ(dialog.edtTimeout->isEnabled(), c.timeout) << c.line;
        dialog.edtBroadcast->setPlainText(c.broadcast);
        // A shutdown is confirmed first, while cancelling one is sent without a question.
        const bool asks = std::string_view(c.choice) != "radCancel";
        if (asks)
            m_boxes.answer(ModalResult::Ok);
        const size_t before = m_boxes.texts().size();
        dialog.btnOK->click();
        if (asks) {
            ASSERT_EQ(m_boxes.texts().size(), before + 1);
            EXPECT_EQ(m_boxes.texts().back(), "Proceed with the Arkelon system shutdown?");
            // Cancel is the default button, so pressing Enter without reading does not start a
            // shutdown.
            EXPECT_EQ(m_boxes.records().back().defaultButton, ModalResult::Cancel);
        }
        EXPECT_EQ(commands(), std::vector<std::string>{c.line});
        // The timer runs from the sending of the line until its answer comes; the reply below has
        // to stop it.
        EXPECT_TRUE(dialog.tmrWait->running());
        if (*c.box)
            m_boxes.answer(ModalResult::Ok);
        // Counted anew after the question, so that the box belonging to the answer is told apart
        // from the confirmation.
        const size_t asked = m_boxes.texts().size();
        replyTo(dialog, c.answer);
        EXPECT_FALSE(dialog.tmrWait->running()) << c.line;
        if (*c.box) {
            ASSERT_EQ(m_boxes.texts().size(), asked + 1) << c.line;
            EXPECT_EQ(m_boxes.texts().back(), c.box);
        } else {
            EXPECT_EQ(m_boxes.texts().size(), asked) << c.line;
        }
        // Ok closes the dialog. The two cancel answers that show a box leave it open with None.
        EXPECT_EQ(dialog.modalResult(), c.result) << c.line;
        EXPECT_EQ(dialog.Hint, c.hint) << c.line;
        EXPECT_EQ(cursor(), ui::Cursor::Default);
    }
}

TEST_F(SystemDialogs, AShutdownWithoutAnswerCountsAsBegunAndALateAnswerIsDropped)
{
    auto& dialog = shown<TfrmShutDown>();
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "shutdown").isEmpty());
    // Two boxes come up in this test: the question, answered here, and the result text once the
    // wait has run out, answered further down.
    m_boxes.answer(ModalResult::Ok);
    dialog.btnOK->click();
    // The tag is kept now, because the late answer has to carry it after the dialog has closed.
    const auto tag = uint16_t(dialog.Tag);
    EXPECT_EQ(commands(), std::vector<std::string>{"SHUTDOWN /NOW /NOCONFIRM"});
    EXPECT_EQ(dialog.tmrWait->interval(), 5000);
    m_boxes.answer(ModalResult::Ok);
    // The signal is emitted by hand, so the test does not wait the 5000 milliseconds. Running out
    // of time is treated like the answer that the shutdown has begun: same text, same Hint, result
    // Ok.
    emit dialog.tmrWait->fired(); // the wait runs out before any answer
    EXPECT_EQ(m_boxes.texts().back(), "The Arkelon system shutdown process has begun.");
    EXPECT_EQ(dialog.Hint, "Shutdown");
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    EXPECT_FALSE(dialog.tmrWait->running());
    dialog.close();
    const size_t shownBoxes = m_boxes.texts().size();
    // The answer arrives under the tag of the closed dialog. Even an error must then bring up no
    // box.
    shell.receive(netId, commandReply(tag, "%QN-E-LINKLOST, link lost"));
    EXPECT_EQ(m_boxes.texts().size(), shownBoxes);
}

TEST_F(SystemDialogs, AShutdownCancelledAtTheQuestionOrWithABadBroadcastSendsNothing)
{
    auto& dialog = shown<TfrmShutDown>();
    m_boxes.answer(ModalResult::Cancel);
    dialog.btnOK->click();
    EXPECT_TRUE(commands().empty());
    // Nothing was sent, so there is no answer to wait for.
    EXPECT_FALSE(dialog.tmrWait->running());

    // The broadcast belongs to the delayed shutdown, so that choice is made before the text is put
    // in.
    dialog.radAfter->setChecked(true);
    dialog.edtBroadcast->setPlainText("down~SET SYSTEM");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnOK->click();
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The Broadcast message may not contain"))
        << m_boxes.texts().back().toStdString();
    // Leaving the delayed choice clears the timeout and greys its controls.
    dialog.chkTimeout->setChecked(true);
    dialog.radNow->setChecked(true);
    EXPECT_FALSE(dialog.chkTimeout->isChecked());
    EXPECT_FALSE(dialog.edtBroadcast->isEnabled());
    EXPECT_FALSE(dialog.edtTimeout->isEnabled());
}

TEST_F(SystemDialogs, MigratingThePerformanceBufferReadsTheAnswerAndCloses)
{
    struct Case
    {
        const char* release;
        bool all;
        const char* line;
        const char* answer;
        const char* box;
    };
    // In the last case the box is checked but the release is 5.3, where the option is hidden, so
    // /ALL stays out of the line. Its error answer is shown as it comes, which is why the box text
    // is searched for a part and not compared as a whole.
    const Case cases[] = {
        {"5.6", true, "MIGRATE /ALL", "%QN-I-XWOK, request queued",
         "Your migration request has been successfully queued."},
        {"5.6", false, "MIGRATE", "%QN-I-XRMIGNOTREQ, migration not required",
         "Migration is not required at this time; your request has not been executed."},
        {"5.3", true, "MIGRATE", "%QN-E-NOPRIV, insufficient privilege", "NOPRIV"},
    };
    for (const Case& c : cases) {
        main->QNVer.Release = c.release;
        auto& dialog = shown<TfrmMigrate>();
        // The releases are compared as text, character by character: "5.6" is above "5.4" because
        // 6 is above 4. This works as long as each part has one digit; "10.0" would sort below
        // "5.4".
        EXPECT_EQ(dialog.chkAll->isVisible(), std::string_view(c.release) >= "5.4") << c.release;
        EXPECT_FALSE(dialog.grpByVSET->isEnabled());
        dialog.chkAll->setChecked(c.all);
        dialog.btnMigrate->click();
        EXPECT_EQ(commands(), std::vector<std::string>{c.line});
        m_boxes.answer(ModalResult::Ok);
        replyTo(dialog, c.answer);
        EXPECT_TRUE(m_boxes.texts().back().contains(c.box)) << m_boxes.texts().back().toStdString();
        // The dialog closes after any of the three answers, the error included.
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    }
    // The loop ended with 5.3; /ALL needs the newer release again.
    main->QNVer.Release = "5.6";
    auto& dialog = shown<TfrmMigrate>();
    dialog.chkAll->setChecked(true);
    EXPECT_EQ(handedOver(dialog), (std::pair<QString, QString>{"MIGRATE", "/ALL"}));
}

TEST_F(SystemDialogs, MigratingByVSETFollowsTheRelease)
{
    struct Case
    {
        const char* release;
        const char* min;
        const char* max;
        const char* line; // empty: refused with the box
        const char* box;
    };
    // The same boxes are checked in all four cases, so the release decides what is sent. At 5.6
    // the maximum is hidden and not looked at: a minimum of 5 with a maximum of 1 goes through as
    // /MINIMUM=5G, with /WAIT. At 4.9 the same pair is refused, and a valid pair is sent with
    // /MANDATORY and /MAXIMUM but without /WAIT. "1,000" is refused because of its comma.
    const Case cases[] = {
        {"5.6", "5", "1", "MIGRATE /BY_VSET PRIMARY1 /WAIT /ORDER_BY=LAST /MINIMUM=5G BACKUP1", ""},
        {"4.9", "2", "8",
         "MIGRATE /BY_VSET PRIMARY1 /MANDATORY=DEACTIVATED,EXPIRED /ORDER_BY=LAST /MAXIMUM=8G "
         "/MINIMUM=2G BACKUP1",
         ""},
        {"4.9", "5", "1", "", "Maximum value cannot be less than minimum value."},
        {"5.6", "1,000", "1", "", "The Min must be a whole number."},
    };
    for (const Case& c : cases) {
        main->QNVer.Release = c.release;
        auto& dialog = shown<TfrmMigrate>();
        const bool from50 = std::string_view(c.release) >= "5.0";
        EXPECT_EQ(dialog.edtMax->isVisible(), !from50) << c.release;
        EXPECT_EQ(dialog.chkWait->isVisible(), from50) << c.release;
        // Before 5.0 the list has DISMOUNT as its second entry. From 5.0 on it is not at that
        // place.
        EXPECT_EQ(dialog.cbxTimeStamps->findText("DISMOUNT") == 1, !from50) << c.release;
        EXPECT_EQ(dialog.cbxTimeStamps->currentText(), "LAST");
        dialog.cbxSource->addItems({"PRIMARY1", "BACKUP1"});
        dialog.cbxTarget->addItems({"PRIMARY1", "BACKUP1"});
        // The source stays on its first entry, so the two differ and the check for equal
        // selections does not step in.
        dialog.cbxTarget->setCurrentIndex(1);
        dialog.radByVSET->setChecked(true);
        EXPECT_TRUE(dialog.grpByVSET->isEnabled());
        EXPECT_FALSE(dialog.cbxTimeStamps->isEnabled());
        dialog.chkSortOn->setChecked(true);
        EXPECT_TRUE(dialog.cbxTimeStamps->isEnabled());
        dialog.chkDeactivated->setChecked(true); // hidden from 5.0, and then never sent
        dialog.chkExpired->setChecked(true);
        dialog.chkWait->setChecked(true);
        dialog.chkMinMax->setChecked(true);
        dialog.edtMin->setText(c.min);
        dialog.edtMax->setText(c.max);
        dialog.cbxMin->setCurrentIndex(2);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the test emits it. The unit of the maximum then follows that of the
        // minimum.
        emit dialog.cbxMin->activated(2);
        EXPECT_EQ(dialog.cbxMax->currentText(), "GB");
        if (*c.box)
            m_boxes.answer(ModalResult::Ok);
        dialog.btnMigrate->click();
        if (*c.box) {
            EXPECT_EQ(m_boxes.texts().back(), c.box);
            EXPECT_EQ(dialog.modalResult(), ModalResult::None);
            continue;
        }
        ASSERT_NE(main->LastTask, nullptr);
        // The migration by VSET runs in a task window, whereas the plain MIGRATE of the test
        // before goes over the dialog's own connection and is answered there.
        EXPECT_EQ(main->LastTask->Hint.toStdString(), c.line);
        EXPECT_TRUE(commands().empty()); // the task window's session runs it
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    }
}

TEST_F(SystemDialogs, MigratingByVSETNeedsBothPrivilegesAndTwoDifferentVSETs)
{
    // One of the two privileges is not enough: COPY without ALLOCATION leaves the choice disabled.
    // The second dialog is made after the change to both.
    main->Privs = Priv::COPY | Priv::SHOW;
    EXPECT_FALSE(shown<TfrmMigrate>().radByVSET->isEnabled());
    main->Privs = Priv::COPY | Priv::ALLOCATION;
    auto& dialog = shown<TfrmMigrate>();
    EXPECT_TRUE(dialog.radByVSET->isEnabled());
    dialog.radByVSET->setChecked(true);
    // Each list gets the same single entry, which makes the two selections equal.
    dialog.cbxSource->addItem("PRIMARY1");
    dialog.cbxTarget->addItem("PRIMARY1");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnMigrate->click();
    EXPECT_EQ(m_boxes.texts().back(), "Source and target VSET selections cannot be the same.");
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "migrate").isEmpty());
}

class SendMessage : public SystemDialogs
{
protected:
    //! The dialog with its user list answered by the text.
    TfrmSendMsg& withUsers(std::string_view users)
    {
        // Showing the dialog is enough to make it ask for the users. The request is read here, so
        // the next commands() in a test starts with what the test itself causes.
        auto& dialog = shown<TfrmSendMsg>();
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW USER * /NOCURRENT /XML"});
        replyTo(dialog, users);
        return dialog;
    }

    static QStringList entries(const TfrmSendMsg& dialog)
    {
        QStringList texts;
        for (int row = 0; row < dialog.clbAccts->count(); ++row)
            texts << dialog.clbAccts->item(row)->text();
        return texts;
    }

    // The text must match one entry exactly. The size check also protects front(), and a failure
    // in it leaves this helper but not the test that called it.
    static void check(TfrmSendMsg& dialog, const QString& entry)
    {
        const auto found = dialog.clbAccts->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        found.front()->setCheckState(Qt::Checked);
    }

    // Three users are in the document, but two can be used: the id A/B contains a slash, which
    // would start an option in the command.
    static constexpr const char* kTwoUsers = "<USERS><USERINFO><AID>OPER</AID><UID>U1</UID></USERINFO>"
                                             "<USERINFO><AID>SQLBK</AID><UID>U2</UID></USERINFO>"
                                             "<USERINFO><AID>ODD</AID><UID>A/B</UID></USERINFO></USERS>";
};

TEST_F(SendMessage, TheListHasAllUsersFirstAndLeavesOutUserIdsThatWouldChangeTheCommand)
{
    auto& dialog = withUsers(kTwoUsers);
    EXPECT_EQ(entries(dialog), (QStringList{"All Users", "OPER - U1", "SQLBK - U2"}));
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "send-message").isEmpty());

    auto& fromSite = withUsers(siteReply("SHOW USER * /NOCURRENT /XML"));
    EXPECT_EQ(entries(fromSite).first(), "All Users");
    EXPECT_TRUE(entries(fromSite).contains("SQLBK - 0901")) << entries(fromSite).join('|').toStdString();

    // The document breaks off in the middle, so a box opens while withUsers() gives the reply; the
    // answer must be waiting by then. The list stays empty, without even the entry for all users.
    m_boxes.answer(ModalResult::Ok);
    auto& invalid = withUsers("<USERS><USERINFO>");
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X243)"));
    EXPECT_EQ(invalid.clbAccts->count(), 0);
}

TEST_F(SendMessage, TheLineCarriesTheTextRecipientsAndOptionsInOrder)
{
    // The options are pointers to members because a new dialog is made for each case; they are
    // applied to that dialog in the loop.
    struct Case
    {
        std::vector<QString> checked;
        const char* text;
        std::vector<QCheckBox * TfrmSendMsg::*> options;
        const char* line;
    };
    // One recipient is written plainly as /UID=U1, and two go into parentheses. With "All Users"
    // checked, the single user beside it is dropped and /UID=* remains. The options have a fixed
    // order in the line: checked as operator, log, system, they go out as /SYSTEM /LOG /OPERATOR.
    const Case cases[] = {
        {{"OPER - U1", "SQLBK - U2"},
         "Backup at 6",
         {&TfrmSendMsg::chkBell},
         "MESSAGE \"Backup at 6\" /UID=(U1,U2) /BELL"},
        {{"OPER - U1"}, "hi", {}, "MESSAGE \"hi\" /UID=U1"},
        {{"All Users", "OPER - U1"},
         "System / going down!",
         {&TfrmSendMsg::chkOperator, &TfrmSendMsg::chkLog, &TfrmSendMsg::chkSystem},
         "MESSAGE \"System / going down!\" /UID=* /SYSTEM /LOG /OPERATOR"},
        {{}, "", {&TfrmSendMsg::chkCancel}, "MESSAGE /CANCEL"},
    };
    for (const Case& c : cases) {
        auto& dialog = withUsers(kTwoUsers);
        for (const QString& entry : c.checked)
            check(dialog, entry);
        dialog.edtMsg->setText(c.text);
        for (QCheckBox* TfrmSendMsg::*option : c.options)
            (dialog.*option)->setChecked(true);
        dialog.btnSend->click();
        EXPECT_EQ(commands(), std::vector<std::string>{c.line});
        m_boxes.answer(ModalResult::Ok);
        replyTo(dialog, "%QN-I-MSGSENT, message sent");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok) << c.line;
    }
}

TEST_F(SendMessage, RestoringTheWelcomeMessageGreysTheTextAndAQuotedTextIsRefused)
{
    auto& dialog = withUsers(kTwoUsers);
    // The text and the restore option exclude each other, and whichever is used first greys the
    // other. Unchecking the option makes the text field usable again.
    dialog.chkCancel->setChecked(true);
    EXPECT_FALSE(dialog.edtMsg->isEnabled());
    dialog.chkCancel->setChecked(false);
    dialog.edtMsg->setText("x");
    EXPECT_FALSE(dialog.chkCancel->isEnabled());

    dialog.edtMsg->setText("say \"hi\"");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnSend->click();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(m_boxes.texts().back(), "The Message may not contain a double quote (\").");
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);

    // The refused text is replaced in the same dialog, and the new one is handed over with its
    // quotes and recipient as the parameters.
    dialog.edtMsg->setText("lunch");
    check(dialog, "OPER - U1");
    EXPECT_EQ(handedOver(dialog), (std::pair<QString, QString>{"MESSAGE", "\"lunch\" /UID=U1"}));
}

// The older configuration: the plain user listing, the shorter shutdown question and no reserved-space migration.
class OlderSystemDialogs : public SendMessage
{
protected:
    // Chosen in the constructor, ahead of SetUp(). withUsers() expects the XML request, so the
    // tests here show the dialog and answer the plain request themselves.
    OlderSystemDialogs() { m_configuration = Configuration::Older; }
};

TEST_F(OlderSystemDialogs, SendMessageReadsThePlainUserListing)
{
    // Confirms that the configuration has reached the main form; the checks below mean nothing
    // without it.
    ASSERT_TRUE(main->OlderBuild());
    auto& dialog = shown<TfrmSendMsg>();
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW USER * /NOCURRENT"});
    // Items in any order, a continuation line, a quoted id and a heading line without a user.
    replyTo(dialog, "Users signed on: 3 \\UID=U1 AID=OPER \\AID=SQLBK \\  UID=U2 GROUP=none \\"
                    "AID=ODD UID=\"A B\" \\AID=ODD2 UID=A/B");
    // A backslash ends a line of this listing. SQLBK gets its U2 from the indented line after it.
    // ODD with the id "A B" and ODD2 with A/B are left out, since a blank or a slash in an id
    // would change the command.
    EXPECT_EQ(entries(dialog), (QStringList{"All Users", "OPER - U1", "SQLBK - U2"}));

    auto& fromSite = shown<TfrmSendMsg>();
    const std::vector<std::string> sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    // The request just read is passed to the site, so the same parsing is also run on the site's
    // own plain listing.
    replyTo(fromSite, siteReply(sent.front()));
    EXPECT_TRUE(entries(fromSite).contains("SQLBK - 0901")) << entries(fromSite).join('|').toStdString();
    EXPECT_EQ(entries(fromSite).first(), "All Users");
}

TEST_F(OlderSystemDialogs, ShutdownAsksTheShorterQuestion)
{
    auto& dialog = shown<TfrmShutDown>();
    dialog.findChild<QRadioButton*>("radNow")->setChecked(true);
    m_boxes.answer(ModalResult::Cancel);
    dialog.btnOK->click();
    // Guards back(), which must not be called on an empty list if no question came up.
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(), "Proceed with shutdown?");
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
}

TEST_F(OlderSystemDialogs, MigrateHasNoReservedSpaceOptionAtAnyRelease)
{
    auto& dialog = shown<TfrmMigrate>();
    // The release is still the 5.6 from SetUp(), at which the current build shows this box, so it
    // is the older build that hides it.
    EXPECT_FALSE(dialog.chkAll->isVisible());
    dialog.chkAll->setChecked(true); // even if it were checked
    dialog.btnMigrate->click();
    EXPECT_EQ(commands(), std::vector<std::string>{"MIGRATE"});
    m_boxes.answer(ModalResult::Ok);
    replyTo(dialog, "%QN-I-XWOK, request queued");
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    auto& handing = shown<TfrmMigrate>();
    handing.chkAll->setChecked(true);
    // The schedule gets the bare verb with empty parameters: the checked but hidden box adds
    // nothing on this path either.
    EXPECT_EQ(handedOver(handing), (std::pair<QString, QString>{"MIGRATE", ""}));
}

} // namespace
