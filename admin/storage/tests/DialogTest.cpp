// The storage-dialog base on the fake shell, with a test dialog that creates and lists groups: the opener's steps,
// route A with the sample site's real answers (success, advisory, a refused send, a time-out and a late reply, a
// reply after the dialog closed, two requests in flight), the validation path with the line builder's refusals and
// the key filters, release and privilege gates, the piece rule of list replies, the task window (route B) and the
// hand-off to the schedule dialog (route E).
#include "admin/frame/QNTask.h"
#include "admin/storage/Schedule.h"

#include "shell/testing/WhenShown.h"
#include "ui/testing/Screenshot.h"

#include "../../browser/tests/BrowserFixture.h"
#include "TestDialog.h"

#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Fixture for the storage-dialog base. Tests of the opener arm a handler on watch and then call
// openDialog, which returns when the dialog closes; tests of the reply paths use shown() and feed
// replies step by step with replyTo().
class Dialogs : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // All privileges and release 5.6 keep the gates open by default; the gate tests set lower
        // values before they open a dialog.
        main->Privs = Priv::ALLPRIVILEGE;
        main->QNVer.Release = "5.6";
    }

    //! A dialog shown without its modal loop (the reply paths need only an open dialog).
    TfrmTestGroup& shown()
    {
        auto* dialog = new TfrmTestGroup(main); // owned by the main form
        // Set by hand because no opener runs here; the dialog needs it before it is shown or sends
        // anything.
        dialog->frmMain = main;
        dialog->show();
        // The reference stays usable after close(), which hides the dialog without deleting it. A
        // test below reads Hint from a closed one.
        return *dialog;
    }

    // Answers the dialog's latest request, since the Tag is read at the moment of the call. To
    // answer an earlier request a test must save its tag before the next one is sent. The default
    // sequence makes the text a whole reply in one piece.
    void replyTo(const TStorageDialog& dialog, std::string_view text, uint8_t sequence = SEQ_ONLY)
    {
        shell.receive(netId, commandReply(uint16_t(dialog.Tag), text, sequence));
    }

    static bool anyTestDialog()
    {
        // The list holds guarded pointers, so a form already deleted gives null, the cast fails
        // and the entry is passed over.
        for (const QPointer<ui::TForm>& form : ui::Screen::instance().forms())
            if (dynamic_cast<TfrmTestGroup*>(form.data()))
                return true;
        return false;
    }

    hgtesting::FormWatch watch;
};

TEST_F(Dialogs, ACreatedGroupSetsModifiedAndClosesAndTheOpenerReadsIt)
{
    // Armed before openDialog, which blocks until the dialog closes; everything between showing
    // and closing has to happen in this handler.
    watch.whenShown<TfrmTestGroup>([this](TfrmTestGroup& dialog) {
        EXPECT_FALSE(dialog.btnOK->isEnabled()); // until the first change
        QTest::keyClicks(dialog.edtName, "g9");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        dialog.btnOK->click();
        EXPECT_EQ(commands(), std::vector<std::string>{"CREATE GROUP g9 /REPORT"});
        // While the request is in flight both buttons are off and the hourglass is up, so a second
        // click cannot send the line again.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_FALSE(dialog.btnSchedule->isEnabled());
        EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
        // The site's success answer ends the dialog with Ok, and this is what lets openDialog
        // return.
        replyTo(dialog, siteReply("CREATE GROUP g9 /REPORT"));
    });
    const DialogResult result = openDialog<TfrmTestGroup>(*main, main);
    // The hint was set on the dialog, which no longer exists at this point; the opener has to copy
    // it into the result before it releases the dialog.
    EXPECT_EQ(result.hint, "Modified");
    EXPECT_EQ(result.result, ModalResult::Ok);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_TRUE(m_boxes.records().empty());
    EXPECT_FALSE(anyTestDialog()); // released by the opener
}

TEST_F(Dialogs, AnAdvisoryIsShownAndTheDialogStaysWithItsButtonsBack)
{
    // Queued before the dialog opens, because the advisory's box appears inside replyTo() and
    // needs its answer there.
    m_boxes.answer(ModalResult::Ok);
    watch.whenShown<TfrmTestGroup>([this](TfrmTestGroup& dialog) {
        // The sample site already has a group of this name, so its real answer to the create line
        // is the DUPNAME advisory.
        QTest::keyClicks(dialog.edtName, "SQLDATA");
        dialog.btnOK->click();
        replyTo(dialog, siteReply(commands().at(0)));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_TRUE(dialog.btnSchedule->isEnabled());
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        // An advisory leaves the dialog open, so the test has to close it or openDialog would not
        // return.
        dialog.btnCancel->click();
    });
    const DialogResult result = openDialog<TfrmTestGroup>(*main, main);
    EXPECT_EQ(result.hint, "");
    EXPECT_EQ(result.result, ModalResult::Cancel);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Arkelon returned the following advisory message:"));
    EXPECT_TRUE(m_boxes.texts()[0].contains("DUPNAME")) << m_boxes.texts()[0].toStdString();
}

TEST_F(Dialogs, RefusedFieldsShowTheirBoxTakeTheFocusAndSendNothing)
{
    struct Case
    {
        const char* name;
        const char* buffer;
        std::string memo;
        const char* text;
        const char* focus; // the control's name; empty: none
    };
    // Longer than the 255 characters allowed for a whole line, so the memo is refused by length
    // although each character in it is allowed.
    const std::string longMemo(260, 'm');
    // Each row breaks one rule in one field and leaves the others valid or empty, so the box and
    // the focus can be put down to that field. A blank, an exclamation mark and a slash have texts
    // of their own; other characters, such as "-", get the general text that lists what is
    // accepted.
    const std::vector<Case> cases = {
        {"", "", "", "Please enter a group name.", "edtName"},
        {"G 1", "", "", "The Group Name may not contain a blank.", "edtName"},
        {"G-1", "", "", "The Group Name may not contain \"-\": it accepts letters, digits, \"$\" and \"_\" only.",
         "edtName"},
        {"G!1", "", "", "The Group Name may not contain an exclamation mark (!).", "edtName"},
        {"G/1", "", "", "The Group Name may not contain a slash (/).", "edtName"},
        {"G1", "1.5", "", "The Buffer may not contain \".\": it accepts digits and \",\" only.", "edtBuffer"},
        {"G1", "", "say \"hi\"", "The Memo may not contain a double quote (\").", "edtMemo"},
        {"G1", "", "a~SHUTDOWN /NOW", "The Memo may not contain a tilde (~).", "edtMemo"},
    };
    // One dialog serves the whole table, which also shows that a refusal leaves it fit for the
    // next try.
    TfrmTestGroup& dialog = shown();
    bool pictured = false;
    for (const Case& c : cases) {
        // Set as a paste would: past the key filters.
        dialog.edtName->setText(c.name);
        dialog.edtBuffer->setText(c.buffer);
        dialog.edtMemo->setText(QString::fromStdString(c.memo));
        // The first row leaves the empty fields empty, so no change would enable OK, and a click
        // on a disabled button does nothing.
        dialog.btnOK->setEnabled(true);
        // Puts the focus on the memo first, so that finding it on edtName or edtBuffer afterwards
        // proves that the refusal moved it.
        dialog.edtMemo->setFocus();
        const size_t before = m_boxes.records().size();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        // Exactly one box for each refusal. It has to be an ASSERT, as the next line reads the
        // last text.
        ASSERT_EQ(m_boxes.records().size(), before + 1) << c.name << c.memo;
        const QString box = m_boxes.texts().back();
        EXPECT_EQ(box.toStdString(), c.text) << c.name << c.memo;
        EXPECT_TRUE(shell.takeSent().empty()) << c.name;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        if (*c.focus) {
            // focusWidget() names the focused child of the dialog even when its window is not the
            // active one.
            EXPECT_EQ(dialog.focusWidget()->objectName().toStdString(), c.focus) << box.toStdString();
        }
        // Takes one picture, at the first row with a refused name that is not empty, "G 1".
        if (!pictured && std::string_view(c.focus) == "edtName" && *c.name) {
            EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "dialog-refused-field").isEmpty());
            pictured = true;
        }
    }
    // The exact text of the long line.
    dialog.edtName->setText("G1");
    dialog.edtBuffer->clear();
    dialog.edtMemo->setText(QString::fromStdString(longMemo));
    m_boxes.answer(ModalResult::Ok);
    dialog.btnOK->click();
    // The expected length is computed, not written out: the line with an empty memo has 32
    // characters, and with 260 for the memo the box must say 292.
    EXPECT_EQ(m_boxes.texts().back().toStdString(),
              "The command line is too long (" +
                  std::to_string(std::string("CREATE GROUP G1 /MEMO=\"\" /REPORT").size() + longMemo.size()) +
                  " characters); the storage manager accepts at most 255.");
    EXPECT_TRUE(shell.takeSent().empty());
}

TEST_F(Dialogs, AQuestionFirstHasCancelAsItsDefaultAndCancelStops)
{
    TfrmTestGroup& dialog = shown();
    m_boxes.answer(ModalResult::Cancel);
    EXPECT_FALSE(dialog.confirm("Remove group G1?"));
    m_boxes.answer(ModalResult::Ok);
    EXPECT_TRUE(dialog.confirm("Remove group G1?"));
    ASSERT_EQ(m_boxes.records().size(), 2u);
    // With Cancel as the default, pressing Enter without reading does not confirm the operation.
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ModalResult::Cancel);
    EXPECT_TRUE(shell.takeSent().empty());
}

TEST_F(Dialogs, TypedKeysOutsideAFilterAreDroppedAndBackspacePasses)
{
    TfrmTestGroup& dialog = shown();
    // The hyphen, the blank and the slash are dropped one key at a time while the rest arrives, so
    // "G-1 x$/" becomes "G1x$". A rejected key does not spoil the keys after it.
    QTest::keyClicks(dialog.edtName, "G-1 x$/");
    EXPECT_EQ(dialog.edtName->text(), "G1x$");
    // Backspace is not among the accepted characters either, so the filter has to let editing keys
    // through or the text could not be corrected.
    QTest::keyClick(dialog.edtName, Qt::Key_Backspace);
    EXPECT_EQ(dialog.edtName->text(), "G1x");
    QTest::keyClicks(dialog.edtBuffer, "1,5.0a");
    EXPECT_EQ(dialog.edtBuffer->text(), "1,50");
    // The memo has no key filter. Its double quotes can be typed and are refused only when OK
    // builds the line.
    QTest::keyClicks(dialog.edtMemo, "any \"text\"");
    EXPECT_EQ(dialog.edtMemo->text(), "any \"text\"");
}

TEST_F(Dialogs, ReleaseAndPrivilegeGatesHoldAtShowAndInTheLine)
{
    struct Case
    {
        const char* release;
        uint32_t privs;
        bool buffer;
        bool schedule;
        const char* line;
    };
    // The buffer option starts with 5.3, so 5.2 hides the box and drops /PERF_BUF even for a user
    // with all rights. The last row lacks SCHEDULE and loses the button while its line stays the
    // same.
    for (const Case& c : std::vector<Case>{
             {"5.2", Priv::ALLPRIVILEGE, false, true, "CREATE GROUP G1 /REPORT"},
             {"5.3", Priv::GROUP | Priv::SCHEDULE, true, true, "CREATE GROUP G1 /PERF_BUF=512 /REPORT"},
             {"5.6", Priv::GROUP, true, false, "CREATE GROUP G1 /PERF_BUF=512 /REPORT"},
         }) {
        // Both values are set before the dialog is shown, because the visibility checked below is
        // settled at that point.
        main->QNVer.Release = c.release;
        main->Privs = c.privs;
        TfrmTestGroup& dialog = shown();
        EXPECT_EQ(dialog.edtBuffer->isVisible(), c.buffer) << c.release;
        EXPECT_EQ(dialog.btnSchedule->isVisible(), c.schedule) << c.release;
        dialog.edtName->setText("G1");
        dialog.edtBuffer->setText("512"); // also where the box is hidden
        dialog.btnOK->setEnabled(true);
        dialog.btnOK->click();
        // Compares the whole list of commands, so each pass must find its own line alone, without
        // those of the passes before.
        EXPECT_EQ(commands(), std::vector<std::string>{c.line}) << c.release;
        dialog.close();
    }
}

TEST_F(Dialogs, ASendTheShellRefusesLeavesTheButtonsAsBeforeTheClick)
{
    TfrmTestGroup& dialog = shown();
    dialog.edtName->setText("G1");
    dialog.btnOK->setEnabled(true);
    // Differs from OK on purpose: after the failed send each button must return to its own earlier
    // state, and simply enabling both would fail this test.
    dialog.btnSchedule->setEnabled(false);
    // The shell's send now fails with -5, the same number the box has to show. As nothing went
    // out, no reply will come, and the dialog must not go on waiting.
    shell.sendResult = -5;
    m_boxes.answer(ModalResult::Ok);
    dialog.btnOK->click();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "SendCLRequest failed, returning Error Code -5");
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_FALSE(dialog.btnSchedule->isEnabled());
    EXPECT_FALSE(dialog.requestOutstanding());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(Dialogs, ALateReplyAfterTheTimeOutIsStillReadWhileTheDialogIsOpen)
{
    TfrmTestGroup& dialog = shown();
    dialog.edtName->setText("G7");
    dialog.btnOK->setEnabled(true);
    dialog.btnOK->click();
    // Answers the box that the time-out brings up in the next step.
    m_boxes.answer(ModalResult::Ok);
    main->tmrMsgFired(); // the main form's reply timer runs out
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    // The time-out gives up waiting but not the tag, so the late answer still finds its request
    // and closes the dialog as a prompt one would.
    replyTo(dialog, siteReply(commands().at(0)));
    EXPECT_EQ(dialog.Hint, "Modified");
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(Dialogs, AReplyAfterTheDialogClosedIsDroppedWithoutABox)
{
    TfrmTestGroup& dialog = shown();
    dialog.edtName->setText("SQLDATA");
    dialog.btnOK->setEnabled(true);
    dialog.btnOK->click();
    // Saved while the dialog is open, so the reply below carries the tag of the request whatever
    // closing does to the dialog's own Tag.
    const auto tag = uint16_t(dialog.Tag);
    const std::string answer = siteReply(commands().at(0)); // an advisory: it would show a box
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    shell.receive(netId, commandReply(tag, answer));
    // No answer was queued for a box here, since a reply to a closed dialog must not bring one up,
    // even though its text is an advisory.
    EXPECT_TRUE(m_boxes.records().empty());
    EXPECT_EQ(dialog.Hint, "");
}

TEST_F(Dialogs, OfTwoRequestsInFlightOnlyTheLastFillsTheDialog)
{
    TfrmTestGroup& dialog = shown();
    dialog.listGroups();
    // The second listGroups() gives the dialog a new Tag, so the first has to be kept here to send
    // its reply later.
    const auto first = uint16_t(dialog.Tag);
    dialog.listGroups();
    // This reply is well formed and would add OLD to the list if the dialog took it; the count of
    // 0 shows that it was dropped because its tag is no longer the current one.
    shell.receive(netId, commandReply(first, "<QN><GROUPINFO><GROUP>OLD</GROUP></GROUPINFO></QN>"));
    EXPECT_EQ(dialog.cbxGroups->count(), 0);
    replyTo(dialog, siteReply("SHOW GROUP * /XML"));
    EXPECT_EQ(dialog.cbxGroups->count(), 3);
    EXPECT_EQ(dialog.cbxGroups->findText("OLD"), -1);
    EXPECT_EQ(dialog.lblCount->text(), " 3 groups");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(Dialogs, AListReplyIsReadByThePieceRule)
{
    TfrmTestGroup& dialog = shown();
    const std::string whole = siteReply("SHOW GROUP * /XML");
    // The cuts pay no heed to tags, so a single piece need not be valid XML. The last piece takes
    // the rest, including the one or two characters left over when the size does not divide by
    // three.
    const size_t third = whole.size() / 3;

    // Parsed at its last piece.
    dialog.listGroups();
    replyTo(dialog, whole.substr(0, third), SEQ_FIRST);
    replyTo(dialog, whole.substr(third, third), SEQ_NEXT);
    EXPECT_EQ(dialog.cbxGroups->count(), 0);
    EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
    replyTo(dialog, whole.substr(2 * third), SEQ_LAST);
    EXPECT_EQ(dialog.cbxGroups->count(), 3);
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // Nothing found on the first piece: the list emptied, its zero count, no box.
    dialog.listGroups();
    // The list still holds three groups from the step before, so a count of 0 shows that it was
    // emptied and not just left unfilled.
    replyTo(dialog, "%QN-E-XTNOFIND, no groups match", SEQ_FIRST);
    replyTo(dialog, "<QN></QN>", SEQ_LAST);
    EXPECT_EQ(dialog.cbxGroups->count(), 0);
    EXPECT_EQ(dialog.lblCount->text(), " 0 groups");
    EXPECT_TRUE(m_boxes.records().empty());

    // A document that is not valid: the parser's text with the dialog's id; the list as it was.
    dialog.cbxGroups->addItem("KEPT");
    // A marker in the list: if it is still there after a failed reply, the list was not cleared
    // before the document proved readable.
    dialog.listGroups();
    m_boxes.answer(ModalResult::Ok);
    replyTo(dialog, "<QN><GROUPINFO>");
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].endsWith(" (X900)")) << m_boxes.texts()[0].toStdString();
    EXPECT_EQ(dialog.cbxGroups->count(), 1);
    EXPECT_TRUE(dialog.btnOK->isEnabled() || !dialog.requestOutstanding());
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // Past the limit: the dialog's own text; the list as it was.
    dialog.ReplyBuffer.setLimit(16);
    // The first piece has 15 characters and fits the limit of 16; the second adds 16 more and goes
    // past it. Joined, the three pieces would be a valid document with group A, so the limit alone
    // can be the reason for the refusal.
    dialog.listGroups();
    m_boxes.answer(ModalResult::Ok);
    replyTo(dialog, "<QN><GROUPINFO>", SEQ_FIRST);
    replyTo(dialog, "<GROUP>A</GROUP>", SEQ_NEXT);
    replyTo(dialog, "</GROUPINFO></QN>", SEQ_LAST);
    // One box for the whole reply, on top of the one from the invalid document, although another
    // piece still arrives after the limit was passed.
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[1], TfrmTestGroup::kTooMuch);
    EXPECT_EQ(dialog.cbxGroups->count(), 1);
    EXPECT_FALSE(dialog.requestOutstanding());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(Dialogs, AReplyOfAKindTheDialogDoesNotExpectIsIgnored)
{
    TfrmTestGroup& dialog = shown();
    // The test dialog handles no reply of kind 7. The text sent back reads like a successful
    // create, so the checks show that the kind of the request decides and not the wording.
    dialog.sendRequest(7, "SHOW TIME");
    replyTo(dialog, "GROUP X Created");
    EXPECT_EQ(dialog.Hint, "");
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(Dialogs, TheTaskWindowRunsTheLineAndTheDialogCloses)
{
    watch.whenShown<TfrmTestGroup>([](TfrmTestGroup& dialog) {
        dialog.edtName->setText("G5");
        dialog.btnOK->setEnabled(true);
        dialog.btnOK->click();
    });
    const DialogResult result =
        openDialog<TfrmTestGroup>(*main, main, [](TfrmTestGroup& dialog) { dialog.Mode = TfrmTestGroup::kTaskMode; });
    // The dialog ends with Ok without any reply: in this mode the line belongs to the task window,
    // and the dialog does not wait for its outcome.
    EXPECT_EQ(result.result, ModalResult::Ok);
    ASSERT_NE(main->LastTask, nullptr);
    EXPECT_EQ(main->LastTask->Hint, "CREATE GROUP G5 /REPORT");
    EXPECT_FALSE(anyTestDialog());
}

TEST_F(Dialogs, TheScheduleButtonHandsTheLineOverWithoutTheImmediateReport)
{
    bool handed = false;
    // Armed before the group dialog opens, because the schedule dialog appears inside the click on
    // btnSchedule, while the group dialog's handler is still running.
    watch.whenShown<TfrmSchedule>([&handed](TfrmSchedule& schedule) {
        EXPECT_EQ(schedule.cbxCmd->currentText(), "CREATE GROUP"); // added: the list lacks it
        // The full line would be "CREATE GROUP G9 /PERF_BUF=512 /REPORT". The verb goes to the
        // command list, and the rest comes here without its closing /REPORT.
        EXPECT_EQ(schedule.edtParams->text(), "G9 /PERF_BUF=512");
        EXPECT_FALSE(schedule.FromMenu);
        EXPECT_NE(schedule.cbxCmd->findText("STAGE"), -1);
        EXPECT_NE(schedule.cbxCmd->findText("VALIDATE VOLUME"), -1);
        EXPECT_FALSE(ui::testing::saveScreenshot(schedule, "schedule-handed-over").isEmpty());
        handed = true;
        schedule.btnCancel->click();
    });
    watch.whenShown<TfrmTestGroup>([](TfrmTestGroup& dialog) {
        dialog.edtName->setText("G9");
        dialog.edtBuffer->setText("512");
        dialog.btnSchedule->click();
    });
    const DialogResult result = openDialog<TfrmTestGroup>(*main, main);
    EXPECT_TRUE(handed);
    // Handing the line over closes the group dialog with Ok, even though the schedule dialog
    // itself was cancelled.
    EXPECT_EQ(result.result, ModalResult::Ok);
    // Only the schedule dialog's own first request: the line runs only by the storage manager's scheduler.
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW TIME"});
    EXPECT_FALSE(anyTestDialog());
}

TEST_F(Dialogs, TheScheduleListHasItsVerbsByReleaseAndAVerbAloneLeavesNoParameters)
{
    struct Case
    {
        const char* release;
        bool validate;
        bool stage;
    };
    for (const Case& c : std::vector<Case>{{"5.0", false, false}, {"5.1", true, false}, {"5.3", true, true}}) {
        main->QNVer.Release = c.release;
        TfrmTestGroup& dialog = shown();
        watch.whenShown<TfrmSchedule>([&c](TfrmSchedule& schedule) {
            EXPECT_EQ(schedule.cbxCmd->currentText(), "NEWLOG") << c.release;
            EXPECT_EQ(schedule.edtParams->text(), "") << c.release;
            const int fixed = int(TfrmSchedule::kCommands.size());
            // The count is the fixed commands plus one for each verb the release adds: none at
            // 5.0, one at 5.1 and two at 5.3. NEWLOG must already be among the fixed ones, or the
            // hand-over would raise the count.
            EXPECT_EQ(schedule.cbxCmd->count(), fixed + int(c.validate) + int(c.stage)) << c.release;
            EXPECT_EQ(schedule.cbxCmd->findText("VALIDATE VOLUME") != -1, c.validate) << c.release;
            EXPECT_EQ(schedule.cbxCmd->findText("STAGE") != -1, c.stage) << c.release;
            schedule.btnCancel->click();
        });
        // The line and its verb are the same text, so nothing is left over for the parameters. The
        // call returns only after the handler above has cancelled the schedule dialog.
        dialog.scheduleLine("NEWLOG", "NEWLOG");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok) << c.release;
    }
    // A handed-over verb of a later release is listed once.
    main->QNVer.Release = "5.3";
    TfrmSchedule schedule(main);
    schedule.frmMain = main;
    // Chosen before the dialog is shown. At 5.3 STAGE also belongs to the list by release, so a
    // count of fixed plus two, for VALIDATE VOLUME and STAGE, shows that it was not entered a
    // second time.
    schedule.selectCommand("STAGE");
    schedule.show();
    EXPECT_EQ(schedule.cbxCmd->count(), int(TfrmSchedule::kCommands.size()) + 2);
    EXPECT_EQ(schedule.cbxCmd->currentText(), "STAGE");
}

} // namespace
