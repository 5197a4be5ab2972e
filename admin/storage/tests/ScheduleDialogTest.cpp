// The schedule dialog on the fake shell, answered by the sample site's engine: the storage manager's time proposed
// plus one minute, the event list with its frequency texts, adding, changing (and a change the storage manager
// refuses, which puts the old event back), removing with and without the question, an event removed meanwhile,
// the validation boxes, a handed-over command kept through the refreshes, Cancel abandoning a change, sorting and
// printing an empty list and a printed list.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/QNHelp.h"
#include "admin/storage/Schedule.h"

#include "sim/engine/QnDate.h"

#include "ui/ListView.h"
#include "ui/Report.h"
#include "ui/testing/ReportPages.h"
#include "ui/testing/Screenshot.h"

#include "../../browser/tests/BrowserFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include <chrono>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Runs the schedule dialog without its modal loop against a simulated engine that really carries
// out the commands. shown() opens the dialog, which at once asks for the time; answerAll() passes
// each request to the engine and returns its reply until the dialog is quiet, and the tests
// compare the lines sent and the rows listed. The engine keeps its events between commands, so
// siteReply() can prepare a schedule beforehand or change it behind the dialog's back. Box answers
// have to be queued before the click or reply that raises the box.
class ScheduleDialog : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        main->Privs = Priv::ALLPRIVILEGE;
        main->QNVer.Release = "5.6";
        m_confirmDel = AdminPrefs.ConfirmDel;
        // With the question off, a removal or change goes straight to the storage manager, and the
        // boxes a test counts are the errors alone. Tests about the question switch it on
        // themselves.
        AdminPrefs.ConfirmDel = false;
        siteReply("SHOW TIME"); // the site's clock: 05-DEC-2026 14:30:00
    }

    void TearDown() override
    {
        // AdminPrefs outlives the single test, so the saved value is put back for the next one.
        AdminPrefs.ConfirmDel = m_confirmDel;
        BrowserTest::TearDown();
    }

    //! The dialog shown without its modal loop, its clock half an hour before the site's.
    TfrmSchedule& shown(bool fromMenu = true, const std::function<void(TfrmSchedule&)>& preset = {})
    {
        auto* dialog = new TfrmSchedule(main); // owned by the main form
        dialog->frmMain = main;
        dialog->FromMenu = fromMenu;
        // Fixed at 14:00 so that the two clocks can be told apart: a proposed 14:31 can only come
        // from the site's 14:30, while this clock would give 14:01. It is also the clock that
        // decides what lies in the past.
        dialog->Clock = [] { return *makeDateTime(2026, 12, 5, 14, 0); };
        // Runs before show(), because showing the dialog starts its requests and a handed-over
        // command has to be in place by then.
        if (preset)
            preset(*dialog);
        dialog->show();
        return *dialog;
    }

    //! Answers the dialog's requests with the site's replies until it sends no more; the lines sent.
    std::vector<std::string> answerAll(TfrmSchedule& dialog)
    {
        std::vector<std::string> lines;
        // The bound ends the loop for a dialog that would go on asking forever; the longest
        // exchange here takes five steps.
        for (int step = 0; step < 20; ++step) {
            const std::vector<std::string> sent = commands();
            if (sent.empty())
                break;
            lines.insert(lines.end(), sent.begin(), sent.end());
            // siteReply() executes the command, so a REMOVE or SCHEDULE answered here changes what
            // the following SHOW SCHEDULE lists. The reply carries the tag cut to 16 bits, as the
            // requests do.
            shell.receive(netId, commandReply(uint16_t(dialog.Tag), siteReply(sent.back())));
        }
        return lines;
    }

    static QStringList column(const ui::TListView& list, int index)
    {
        // Column 0 is the row's caption and the others are sub-items counted from 0, so column 1,
        // the event ID, is SubItem(0) and column 4, the command, is SubItem(3).
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << (index == 0 ? list.item(row)->Caption() : list.item(row)->SubItem(index - 1));
        return texts;
    }

    static void choose(QComboBox* box, const QString& text)
    {
        // Setting the index from code does not emit activated(), which Qt keeps for choices made
        // by the user, so the signal is sent by hand for the dialog to react. A text that is not
        // in the box gives -1 and clears the choice.
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }

    static void selectRow(TfrmSchedule& dialog, const QString& id)
    {
        // Leaves the wanted row as the only one selected, whatever a test had chosen before.
        dialog.lvEvents->clearSelection();
        const int row = int(column(*dialog.lvEvents, 1).indexOf(id));
        // Stops only this helper when the ID is not listed; the calling test goes on with nothing
        // selected.
        ASSERT_GE(row, 0) << id.toStdString();
        dialog.lvEvents->item(row)->setSelected(true);
    }

    bool m_confirmDel = true;
};

// The opening sequence: the time first, then the list, with the form left empty for a new event.
TEST_F(ScheduleDialog, FromTheMenuItListsTheEventsAndProposesTheSitesTimePlusOneMinute)
{
    TfrmSchedule& dialog = shown();
    // Read before any answer is given, so this is the text shown while the list is awaited.
    EXPECT_EQ(dialog.pnlCount->text(), " Wait... getting schedule info");
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW TIME", "SHOW SCHEDULE /XML"}));
    EXPECT_EQ(dialog.pnlCount->text(), " 2 events found");
    EXPECT_EQ(column(*dialog.lvEvents, 1), (QStringList{"1", "2"}));
    EXPECT_EQ(column(*dialog.lvEvents, 2), (QStringList{"ADMIN", "OPER"}));
    EXPECT_EQ(column(*dialog.lvEvents, 3), (QStringList{"Daily:1", "Weekly"}));
    EXPECT_EQ(column(*dialog.lvEvents, 4), (QStringList{"NEWLOG /ADMINISTRATION /USER", "UP DEVICE L00D02"}));
    EXPECT_EQ(dialog.dtpDate->date(), QDate(2026, 12, 5));
    // The site's 14:30:00 plus one minute.
    EXPECT_EQ(dialog.dtpTime->time(), QTime(14, 31, 0));
    EXPECT_TRUE(dialog.dtpDate->displayFormat().contains("yyyy"));
    EXPECT_EQ(dialog.cbxCmd->currentIndex(), -1);
    EXPECT_EQ(dialog.edtParams->text(), "");
    EXPECT_EQ(dialog.cbxFreq->currentIndex(), -1);
    // Nothing is chosen yet, neither a command for Add nor a row for Edit and Remove.
    EXPECT_FALSE(dialog.btnAdd->isEnabled());
    EXPECT_FALSE(dialog.btnEdit->isEnabled());
    EXPECT_FALSE(dialog.btnRemove->isEnabled());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_TRUE(m_boxes.records().empty());
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "schedule-list").isEmpty());
}

TEST_F(ScheduleDialog, AnEmptyScheduleShowsNoEventsWithEditAndRemoveDisabled)
{
    // The engine's two events are taken out before the dialog opens, so its first listing is empty
    // already.
    siteReply("REMOVE SCHEDULE 1 /REPORT");
    siteReply("REMOVE SCHEDULE 2 /REPORT");
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    EXPECT_EQ(dialog.pnlCount->text(), " 0 events found");
    EXPECT_EQ(dialog.lvEvents->count(), 0);
    EXPECT_FALSE(dialog.btnEdit->isEnabled());
    EXPECT_FALSE(dialog.btnRemove->isEnabled());
    EXPECT_TRUE(dialog.btnCancel->isEnabled());
    EXPECT_TRUE(m_boxes.records().empty());
    // Print on an empty list raises a box instead of a report, and the box needs its answer ready.
    m_boxes.answer(ModalResult::Ok);
    dialog.btnPrint->click();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "There are no items in the list to print.");
}

TEST_F(ScheduleDialog, AScheduleBeyondTheLimitIsRefusedWithItsText)
{
    // Six events, and a cap the answer passes.
    for (int event = 0; event < 4; ++event)
        siteReply("SCHEDULE /START=06-DEC-2026:0" + std::to_string(event) + ":00:00 !NEWLOG /USER");
    TfrmSchedule& dialog = shown();
    // Set before the first reply is handed in. The time's answer fits into 400 characters and the
    // listing of six events does not, so exactly one box appears.
    dialog.ReplyBuffer.setLimit(400);
    m_boxes.answer(ModalResult::Ok);
    answerAll(dialog);
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], TfrmSchedule::kTooMuch);
    EXPECT_EQ(dialog.lvEvents->count(), 0);
    // Having given up on the answer, the dialog must not go on waiting for it, or it could send
    // nothing more.
    EXPECT_FALSE(dialog.requestOutstanding());
}

TEST_F(ScheduleDialog, ThePrintListsTheEventsUnderItsTitle)
{
    std::vector<ui::report::Document> shown;
    // Takes the finished document in place of the usual display. The function refers to the local
    // list, so it has to be taken out again before the test returns.
    ui::report::setPresenter([&shown](const ui::report::Document& document) { shown.push_back(document); });
    // The local list of documents hides the fixture's method of the same name, hence this->.
    TfrmSchedule& dialog = this->shown();
    answerAll(dialog);
    dialog.btnPrint->click();
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_FALSE(shown.front().pages.empty());
    const QStringList texts = ui::testing::textsOf(shown.front());
    for (const char* expected : {"Scheduled Events", "Start", "Event ID", "Owner", "Freq", "Command", "ADMIN", "Weekly",
                                 "NEWLOG /ADMINISTRATION /USER", "UP DEVICE L00D02", "2 Events"})
        EXPECT_TRUE(texts.contains(expected)) << expected << ": " << texts.join('|').toStdString();
    EXPECT_TRUE(ui::testing::savePages(shown.front(), "schedule_print"));
}

TEST_F(ScheduleDialog, CommandHelpOpensTheHelpViewerOnTheChosenCommand)
{
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    choose(dialog.cbxCmd, "NEWLOG");
    QString topic;
    std::vector<std::string> asked;
    // The help viewer is modal, so the click below returns only once it is closed. The check is
    // therefore queued beforehand and runs inside the viewer's own event loop.
    QTimer::singleShot(0, main, [&] {
        if (auto* help = dynamic_cast<TfrmQNHelp*>(QApplication::activeModalWidget())) {
            topic = help->Hint;
            // Taken while the viewer is still open, before the click that closes it.
            asked = commands();
            help->btnCancel->click();
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            // Some other modal window is closed as well, so that the test fails on the empty topic
            // instead of hanging.
            other->close();
        }
    });
    dialog.btnCmdHelp->click();
    EXPECT_EQ(topic, "NEWLOG");
    EXPECT_EQ(asked, std::vector<std::string>{"HELP"});
}

// Opened by another form instead of the menu, the dialog arrives with a command filled in, and
// neither the first listing nor the refresh after Add may clear it.
TEST_F(ScheduleDialog, AHandedOverCommandStaysThroughTheList)
{
    TfrmSchedule& dialog = shown(false, [](TfrmSchedule& schedule) {
        schedule.selectCommand("NEWLOG");
        schedule.edtParams->setText("/ADMINISTRATION /USER");
    });
    answerAll(dialog);
    EXPECT_EQ(dialog.pnlCount->text(), " 2 events found");
    EXPECT_EQ(dialog.cbxCmd->currentText(), "NEWLOG");
    EXPECT_EQ(dialog.edtParams->text(), "/ADMINISTRATION /USER");
    choose(dialog.cbxFreq, "Once");
    dialog.btnAdd->click();
    // An event that runs once is sent without a /SCHEDULE qualifier. The start is the proposed
    // 14:31, taken over unchanged.
    EXPECT_EQ(answerAll(dialog),
              (std::vector<std::string>{"SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 !NEWLOG /ADMINISTRATION /USER",
                                        "SHOW TIME", "SHOW SCHEDULE /XML"}));
    EXPECT_EQ(dialog.cbxCmd->currentText(), "NEWLOG");
    EXPECT_EQ(dialog.edtParams->text(), "/ADMINISTRATION /USER");
    EXPECT_EQ(column(*dialog.lvEvents, 3).back(), "Once");
}

// Weekly has no code of its own: it is sent as DAILY:7, and a listed DAILY:7 is shown as Weekly
// again.
TEST_F(ScheduleDialog, AWeeklyEventIsSentAsEverySevenDaysAndListedAsWeekly)
{
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    choose(dialog.cbxCmd, "NEWLOG");
    dialog.edtParams->setText("/USER");
    choose(dialog.cbxFreq, "Weekly");
    // The seven days are fixed, so there is no multiplier to enter.
    EXPECT_FALSE(dialog.edtMultiplier->isEnabled());
    EXPECT_TRUE(dialog.btnAdd->isEnabled());
    dialog.btnAdd->click();
    EXPECT_EQ(answerAll(dialog),
              (std::vector<std::string>{"SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=DAILY:7 !NEWLOG /USER",
                                        "SHOW TIME", "SHOW SCHEDULE /XML"}));
    EXPECT_EQ(dialog.pnlCount->text(), " 3 events found");
    EXPECT_EQ(column(*dialog.lvEvents, 1).back(), "3");
    EXPECT_EQ(column(*dialog.lvEvents, 3).back(), "Weekly");
    EXPECT_EQ(column(*dialog.lvEvents, 4).back(), "NEWLOG /USER");
    // Once something has been changed on the storage manager there is nothing left to cancel, and
    // the button says so.
    EXPECT_EQ(dialog.btnCancel->text(), "Done");
    // From the menu the command is cleared again for the next event.
    EXPECT_EQ(dialog.cbxCmd->currentIndex(), -1);
}

TEST_F(ScheduleDialog, IncompleteOrPastEventsAreRefusedWithTheirBoxAndTheFocus)
{
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    struct Case
    {
        const char* command;
        const char* frequency;
        QTime time; // on the dialog clock's day (14:00)
        const char* text;
        const char* focus;
    };
    // One fault a row, with the rest valid. The past is judged to the minute against the dialog's
    // 14:00: 13:59 is refused, 15:00 is not.
    const Case cases[] = {
        {"", "Once", QTime(15, 0), "Please select a command to run", "cbxCmd"},
        {"NEWLOG", "", QTime(15, 0), "Please select a frequency", "cbxFreq"},
        {"NEWLOG", "Once", QTime(13, 59), "You cannot schedule an event in the past", "dtpDate"},
    };
    for (const Case& c : cases) {
        dialog.cbxCmd->setCurrentIndex(dialog.cbxCmd->findText(c.command));
        dialog.cbxFreq->setCurrentIndex(dialog.cbxFreq->findText(c.frequency));
        dialog.dtpDate->setDate(QDate(2026, 12, 5));
        dialog.dtpTime->setTime(c.time);
        // Switched on by hand so that the click reaches the checks behind the button even with an
        // incomplete form.
        dialog.btnAdd->setEnabled(true);
        m_boxes.answer(ModalResult::Ok);
        dialog.btnAdd->click();
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), c.text);
        EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), c.focus) << c.text;
        // A refusal has to come before anything is sent.
        EXPECT_TRUE(commands().empty()) << c.text;
    }
    // A multiplier of the wrong form goes no further.
    choose(dialog.cbxCmd, "NEWLOG");
    choose(dialog.cbxFreq, "Daily");
    // Daily takes a number of days, unlike Weekly, which keeps this field off.
    EXPECT_TRUE(dialog.edtMultiplier->isEnabled());
    dialog.dtpTime->setTime(QTime(15, 0));
    // A number with a comma is not a whole number of days; the focus goes to the field to be
    // corrected.
    dialog.edtMultiplier->setText("2,5");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnAdd->click();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(dialog.focusWidget(), dialog.edtMultiplier);
}

// A change is two commands, a remove and a new SCHEDULE, which is why the event comes back under
// another ID.
TEST_F(ScheduleDialog, EditAndChangeToEveryOtherDayReAddsTheEventUnderANewId)
{
    AdminPrefs.ConfirmDel = true;
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    selectRow(dialog, "1");
    EXPECT_FALSE(dialog.btnAdd->isEnabled());
    EXPECT_TRUE(dialog.btnEdit->isEnabled());
    EXPECT_TRUE(dialog.btnRemove->isEnabled());
    // The first click on this button loads the selected event into the form and turns it into
    // Change; the second click carries the change out.
    dialog.btnEdit->click();
    EXPECT_EQ(dialog.btnEdit->text(), "Change");
    EXPECT_EQ(dialog.cbxCmd->currentText(), "NEWLOG");
    EXPECT_EQ(dialog.edtParams->text(), "/ADMINISTRATION /USER");
    EXPECT_EQ(dialog.cbxFreq->currentText(), "Daily");
    EXPECT_EQ(dialog.edtMultiplier->text(), "1");
    // While the event is being changed it cannot be removed from under the form.
    EXPECT_FALSE(dialog.btnRemove->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "schedule-change").isEmpty());

    dialog.edtMultiplier->setText("2");
    dialog.dtpDate->setDate(QDate(2026, 12, 8));
    m_boxes.answer(ModalResult::Ok);
    dialog.btnEdit->click();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "Change event ID #1?");
    // Pressing Enter without reading leaves the event alone.
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ModalResult::Cancel);
    // Only the day and the multiplier were altered, so the event's own 02:00:00 stays: the new
    // start is 08-DEC-2026:02:00:00 and DAILY:1 becomes DAILY:2. The refresh follows once both
    // commands are answered.
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{
                                     "REMOVE SCHEDULE 1 /REPORT",
                                     "SCHEDULE /REPORT /START=08-DEC-2026:02:00:00 /SCHEDULE=DAILY:2 !NEWLOG "
                                     "/ADMINISTRATION /USER",
                                     "SHOW TIME",
                                     "SHOW SCHEDULE /XML",
                                 }));
    // Event 1 is gone and its successor is number 3, listed after the untouched event 2.
    EXPECT_EQ(column(*dialog.lvEvents, 1), (QStringList{"2", "3"}));
    EXPECT_EQ(column(*dialog.lvEvents, 3), (QStringList{"Weekly", "Daily:2"}));
    EXPECT_EQ(dialog.btnEdit->text(), "Edit");
    EXPECT_EQ(dialog.btnCancel->text(), "Done");
}

// The remove has already gone through when the new event is refused, so without a second SCHEDULE
// the user would lose the event altogether.
TEST_F(ScheduleDialog, AChangeTheStorageManagerRefusesPutsTheOldEventBack)
{
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    selectRow(dialog, "2");
    dialog.btnEdit->click();
    EXPECT_EQ(dialog.cbxCmd->currentText(), "UP DEVICE");
    EXPECT_EQ(dialog.cbxFreq->currentText(), "Weekly");
    dialog.edtParams->setText("L00D02 /NOSUCHQUALIFIER");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnEdit->click();
    // The third line repeats the second without the bad qualifier: the old parameters, start and
    // frequency had to be kept from before the change.
    EXPECT_EQ(answerAll(dialog),
              (std::vector<std::string>{
                  "REMOVE SCHEDULE 2 /REPORT",
                  "SCHEDULE /REPORT /START=07-DEC-2026:03:00:00 /SCHEDULE=DAILY:7 !UP DEVICE L00D02 /NOSUCHQUALIFIER",
                  "SCHEDULE /REPORT /START=07-DEC-2026:03:00:00 /SCHEDULE=DAILY:7 !UP DEVICE L00D02",
                  "SHOW TIME",
                  "SHOW SCHEDULE /XML",
              }));
    // The only box is the refusal; putting the old event back is done without a message.
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "Parameters for the selected command are missing or incorrect.");
    // The IDs are not compared, because an event scheduled again does not keep its number.
    EXPECT_EQ(column(*dialog.lvEvents, 4), (QStringList{"NEWLOG /ADMINISTRATION /USER", "UP DEVICE L00D02"}));
    EXPECT_EQ(column(*dialog.lvEvents, 3), (QStringList{"Daily:1", "Weekly"}));
    EXPECT_EQ(dialog.btnEdit->text(), "Edit");
}

// The counterpart of the refused SCHEDULE: here the first of the two commands fails, and sending
// the second would leave the old and the changed event side by side.
TEST_F(ScheduleDialog, AChangeWhoseRemoveIsRefusedSchedulesNothing)
{
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    selectRow(dialog, "2");
    dialog.btnEdit->click();
    choose(dialog.cbxFreq, "Daily");
    dialog.edtMultiplier->setText("3");
    dialog.dtpDate->setDate(QDate(2026, 12, 9));
    dialog.btnEdit->click();
    // Reading the request here takes it from the shell, so the test can answer with a refusal of
    // its own instead of the engine's reply.
    EXPECT_EQ(commands(), std::vector<std::string>{"REMOVE SCHEDULE 2 /REPORT"});
    m_boxes.answer(ModalResult::Ok);
    shell.receive(netId, commandReply(uint16_t(dialog.Tag), "%QN-E-NOPRIV, not allowed to remove event 2"));
    // Neither the SCHEDULE nor a refresh follows, so the rows compared below are still those of
    // the first listing.
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].contains("NOPRIV"));
    EXPECT_EQ(column(*dialog.lvEvents, 1), (QStringList{"1", "2"}));
}

TEST_F(ScheduleDialog, RemoveAsksOnlyUnderTheConfirmPreferenceAndAVanishedEventRefreshesTheList)
{
    AdminPrefs.ConfirmDel = true;
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    selectRow(dialog, "2");
    // Refusing the question must leave the storage manager untouched, which the empty list of
    // commands shows.
    m_boxes.answer(ModalResult::Cancel);
    dialog.btnRemove->click();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "Remove event ID #2?");
    EXPECT_TRUE(commands().empty());

    AdminPrefs.ConfirmDel = false;
    selectRow(dialog, "2");
    dialog.btnRemove->click();
    EXPECT_EQ(answerAll(dialog),
              (std::vector<std::string>{"REMOVE SCHEDULE 2 /REPORT", "SHOW TIME", "SHOW SCHEDULE /XML"}));
    EXPECT_EQ(column(*dialog.lvEvents, 1), QStringList{"1"});
    // Still the one box from the first attempt, so this removal asked nothing.
    EXPECT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(dialog.btnCancel->text(), "Done");

    // Another console removes event 1 meanwhile: the advisory, then the list as it now is.
    siteReply("REMOVE SCHEDULE 1 /REPORT");
    // The dialog has not heard of the other removal and still lists event 1, so the row can be
    // chosen.
    selectRow(dialog, "1");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnRemove->click();
    // The same three lines as after a successful removal: the refresh follows the error too, and
    // that is what takes the vanished event off the list.
    EXPECT_EQ(answerAll(dialog),
              (std::vector<std::string>{"REMOVE SCHEDULE 1 /REPORT", "SHOW TIME", "SHOW SCHEDULE /XML"}));
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_TRUE(m_boxes.texts()[1].contains("XTNOFIND")) << m_boxes.texts()[1].toStdString();
    EXPECT_EQ(dialog.pnlCount->text(), " 0 events found");
}

// Cancel has two meanings, depending on whether a change has been started.
TEST_F(ScheduleDialog, CancelAbandonsAChangeAndOtherwiseCloses)
{
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    selectRow(dialog, "1");
    dialog.btnEdit->click();
    // With a change under way the button only drops it: the form and the selection are cleared,
    // the dialog stays open and the list is fetched anew.
    dialog.btnCancel->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.btnEdit->text(), "Edit");
    EXPECT_EQ(dialog.cbxCmd->currentIndex(), -1);
    EXPECT_EQ(dialog.edtParams->text(), "");
    EXPECT_EQ(dialog.lvEvents->selCount(), 0);
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW TIME", "SHOW SCHEDULE /XML"}));
    EXPECT_EQ(dialog.pnlCount->text(), " 2 events found");
    // No change is pending any more, so this time the dialog closes.
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
}

TEST_F(ScheduleDialog, AnUnrecognisableCommandCannotBeEdited)
{
    TfrmSchedule& dialog = shown();
    // The requests are answered one by one, because answerAll() would fetch the real listing where
    // the test needs one of its own.
    const std::vector<std::string> sent = commands();
    ASSERT_EQ(sent, std::vector<std::string>{"SHOW TIME"});
    shell.receive(netId, commandReply(uint16_t(dialog.Tag), siteReply(sent.back())));
    ASSERT_EQ(commands(), std::vector<std::string>{"SHOW SCHEDULE /XML"});
    shell.receive(netId, commandReply(uint16_t(dialog.Tag),
                                      "<SCHEDULE><SCHEDINFO><START>10-DEC-2026 01:00:00</START><ID>7</ID>"
                                      "<ACCOUNT>ADMIN</ACCOUNT><SCHEDULE>FORTNIGHT</SCHEDULE>"
                                      "<COMMAND>DISMOUNT VOLUME TAA001</COMMAND></SCHEDINFO></SCHEDULE>"));
    // A schedule code without a text of its own is listed as it was reported.
    EXPECT_EQ(column(*dialog.lvEvents, 3), QStringList{"FORTNIGHT"});
    selectRow(dialog, "7");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnEdit->click();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("The selected event can't be edited"));
    // The refusal leaves the button at Edit, so the next click does not take an empty form for a
    // change.
    EXPECT_EQ(dialog.btnEdit->text(), "Edit");
    EXPECT_TRUE(commands().empty());
}

TEST_F(ScheduleDialog, StartSortsByDateAndAgainInReverse)
{
    // The site takes no start before its own time: the earliest event starts an hour after it, before the site's
    // two events of the following days.
    const auto siteNow = qnsim::parseQnDate(siteReply("SHOW TIME"));
    // The start below is calculated from this value, so an unreadable time ends the test here.
    ASSERT_TRUE(siteNow);
    std::string soon = qnsim::formatQnDate(*siteNow + std::chrono::hours(1));
    // The printed date has a space before the time, where the command expects a colon:
    // "05-DEC-2026 15:30:00" becomes "05-DEC-2026:15:30:00".
    soon[soon.find(' ')] = ':';
    // The latest event is created first and gets ID 3, the earliest gets 4, so the order of the
    // IDs cannot pass for the order of the dates. As reported text, 01-JAN-2027 would even come
    // before 05-DEC-2026.
    siteReply("SCHEDULE /REPORT /START=01-JAN-2027:01:00:00 !CHECKPOINT");
    // The expected orders below name the event by its ID, so it is made certain first that it
    // became number 4.
    ASSERT_NE(siteReply("SCHEDULE /REPORT /START=" + soon + " !CHECKPOINT").find("Event ID 4 Created"),
              std::string::npos);
    TfrmSchedule& dialog = shown();
    answerAll(dialog);
    dialog.lvEventsColumnClick(0);
    EXPECT_EQ(column(*dialog.lvEvents, 1), (QStringList{"4", "1", "2", "3"}));
    // A second click on the same column turns the order round.
    dialog.lvEventsColumnClick(0);
    EXPECT_EQ(column(*dialog.lvEvents, 1), (QStringList{"3", "2", "1", "4"}));
    // Another column starts in ascending order again, although the last sort was a reversed one.
    dialog.lvEventsColumnClick(2);
    EXPECT_EQ(column(*dialog.lvEvents, 2).first(), "ADMIN");
    EXPECT_EQ(column(*dialog.lvEvents, 2).last(), "OPER");
}

// The older configuration: the plain listing, events only added and removed, no command help, no REPLICATE, and
// Cancel only closes.
class OlderScheduleDialog : public ScheduleDialog
{
protected:
    // The constructor runs before SetUp(), so the main form is built for this configuration from
    // the start.
    OlderScheduleDialog() { m_configuration = Configuration::Older; }
};

TEST_F(OlderScheduleDialog, ItReadsThePlainListingAndOnlyAddsAndRemovesEvents)
{
    // The rest makes sense only if the setting has reached the main form.
    ASSERT_TRUE(main->OlderBuild());
    // An event whose command holds quotes, which the plain listing doubles inside its quoted value.
    siteReply(R"(SCHEDULE /START=06-DEC-2026:01:00:00 /SCHEDULE=EOM !RUN HELMGATE "./arkdb_backup -n ARKDB1")");
    TfrmSchedule& dialog = shown();
    // The listing is asked for without /XML and comes back as plain text.
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW TIME", "SHOW SCHEDULE"}));
    EXPECT_EQ(dialog.pnlCount->text(), " 3 events found");
    EXPECT_EQ(column(*dialog.lvEvents, 1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(*dialog.lvEvents, 2), (QStringList{"ADMIN", "OPER", "ADMIN"}));
    EXPECT_EQ(column(*dialog.lvEvents, 3), (QStringList{"Daily:1", "Weekly", "End-of-Month"}));
    // The doubled quotes of the plain listing are single again here, as the command was entered.
    EXPECT_EQ(column(*dialog.lvEvents, 4), (QStringList{"NEWLOG /ADMINISTRATION /USER", "UP DEVICE L00D02",
                                                        R"(RUN HELMGATE "./arkdb_backup -n ARKDB1")"}));
    EXPECT_EQ(dialog.lvEvents->item(2)->Caption().toStdString(), GenFuncs::QNDateToStr("06-DEC-2026 01:00:00"));
    EXPECT_EQ(dialog.dtpTime->time(), QTime(14, 31, 0));
    // isHidden() tells that the button itself was hidden, whatever the state of the window around
    // it.
    EXPECT_TRUE(dialog.btnEdit->isHidden());
    EXPECT_TRUE(dialog.btnCmdHelp->isHidden());
    EXPECT_EQ(dialog.cbxCmd->findText("REPLICATE"), -1);
    // Shows that the box is filled, so the missing REPLICATE above is not just the result of an
    // empty list.
    EXPECT_GE(dialog.cbxCmd->findText("RESTORE DIRECTORY"), 0);
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "schedule-older").isEmpty());

    choose(dialog.cbxCmd, "NEWLOG");
    dialog.edtParams->setText("/USER");
    choose(dialog.cbxFreq, "Weekly");
    dialog.btnAdd->click();
    EXPECT_EQ(answerAll(dialog),
              (std::vector<std::string>{"SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=DAILY:7 !NEWLOG /USER",
                                        "SHOW TIME", "SHOW SCHEDULE"}));
    // The engine held three events, so the added one is number 4. It is sent and read back as
    // DAILY:7 here too.
    EXPECT_EQ(column(*dialog.lvEvents, 1).back(), "4");
    EXPECT_EQ(column(*dialog.lvEvents, 3).back(), "Weekly");

    selectRow(dialog, "3");
    dialog.btnRemove->click();
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"REMOVE SCHEDULE 3 /REPORT", "SHOW TIME", "SHOW SCHEDULE"}));
    EXPECT_EQ(column(*dialog.lvEvents, 1), (QStringList{"1", "2", "4"}));

    // With a row chosen Cancel still closes the dialog.
    selectRow(dialog, "1");
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    // Closing with a row chosen neither removes the event nor asks for the list again.
    EXPECT_TRUE(commands().empty());
}

} // namespace
